// SIGINT and SIGTERM as a request to stop, for the command-line tool's long runs: the
// signal only sets a flag, and the run ends at its next look, cleanly.
#pragma once

namespace velkor {

// From now on SIGINT and SIGTERM set the flag instead of ending the process.
void watch_stop_signals();
bool stop_requested();

} // namespace velkor
