// Pointer and modifier state for the views' gestures, read in one place.
#pragma once

namespace velkor {

bool shift_held();
bool ctrl_held();
// Vertical wheel movement of this frame in points, positive away from the user
// (40 points per notch of a line-stepped wheel).
float wheel_points();

} // namespace velkor
