// Terminal queries for the command-line tool.
#pragma once

namespace velkor {

// True when standard error is an interactive terminal (progress output makes sense).
bool stderr_is_terminal();

} // namespace velkor
