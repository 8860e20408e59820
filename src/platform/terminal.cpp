// Whether standard error is a terminal, for the command-line tool's progress lines.
#include "platform/terminal.h"

#ifdef _WIN32
#include <io.h>
#define velkor_isatty _isatty
#else
#include <unistd.h>
#define velkor_isatty isatty
#endif

namespace velkor {

bool stderr_is_terminal() {
    return velkor_isatty(2) != 0;
}

} // namespace velkor
