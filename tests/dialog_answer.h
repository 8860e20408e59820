// The answer of a native dialog, waited for the way a frame loop asks for it: again and again
// until it comes.
#pragma once

#include <chrono>
#include <thread>

#include "platform/file_dialog.h"

namespace velkor::test {

inline DialogResult wait_for_answer(ShownDialog& dialog) {
    for (;;) {
        if (std::optional<DialogResult> answer = dialog.answer()) return *answer;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
}

inline DialogResult saved_file(const SaveFileRequest& request) {
    return wait_for_answer(*make_native_file_dialogs()->show_save(request));
}

inline DialogResult opened_file(const OpenFileRequest& request) {
    return wait_for_answer(*make_native_file_dialogs()->show_open(request));
}

} // namespace velkor::test
