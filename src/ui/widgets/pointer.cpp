// Modifier keys and the wheel as the toolkit reports them for this frame.
#include "ui/widgets/pointer.h"

#include <imgui.h>
#include <imgui_internal.h>

namespace velkor {

bool shift_held() {
    return ImGui::GetIO().KeyShift;
}

bool ctrl_held() {
    return ImGui::GetIO().KeyCtrl || ImGui::GetIO().KeySuper;
}

bool pointer_resting_on_item(float seconds) {
    // The time of the last movement is kept in the toolkit's storage under the item's id.
    ImGuiStorage* storage = ImGui::GetStateStorage();
    const ImGuiID id = ImGui::GetItemID();
    const float now = static_cast<float>(ImGui::GetTime());
    const ImVec2 moved = ImGui::GetIO().MouseDelta;
    float* still_since = storage->GetFloatRef(id, now);
    if (!ImGui::IsItemHovered() || moved.x != 0.0f || moved.y != 0.0f) {
        *still_since = now;
        return false;
    }
    return now - *still_since >= seconds;
}

float wheel_points() {
    return ImGui::GetIO().MouseWheel * 40.0f;
}

} // namespace velkor
