// Pointer and modifier state for the views' gestures, read in one place.
#pragma once

namespace velkor {

bool shift_held();
bool ctrl_held();
// Vertical wheel movement of this frame in points, positive away from the user
// (40 points per notch of a line-stepped wheel).
float wheel_points();
// Whether the pointer has rested over the last item for `seconds` without moving, as a
// tooltip waits before it covers what the user is looking at.
bool pointer_resting_on_item(float seconds);

} // namespace velkor
