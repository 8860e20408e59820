// SIGINT and SIGTERM noted in a flag that the long runs read.
#include "platform/stop_signals.h"

#include <csignal>

namespace velkor {

namespace {

volatile std::sig_atomic_t stop_flag = 0;

extern "C" void note_stop(int) {
    stop_flag = 1;
}

} // namespace

void watch_stop_signals() {
    struct sigaction action {};
    action.sa_handler = note_stop;
    sigemptyset(&action.sa_mask);
    sigaction(SIGINT, &action, nullptr);
    sigaction(SIGTERM, &action, nullptr);
}

bool stop_requested() {
    return stop_flag != 0;
}

} // namespace velkor
