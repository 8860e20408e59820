// Modifier keys and the wheel as the toolkit reports them for this frame.
#include "ui/widgets/pointer.h"

#include <imgui.h>

namespace velkor {

bool shift_held() {
    return ImGui::GetIO().KeyShift;
}

bool ctrl_held() {
    return ImGui::GetIO().KeyCtrl || ImGui::GetIO().KeySuper;
}

float wheel_points() {
    return ImGui::GetIO().MouseWheel * 40.0f;
}

} // namespace velkor
