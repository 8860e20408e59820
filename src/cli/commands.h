// The commands of velkor-cli; each takes the arguments after its name and returns the exit status.
#pragma once

#include <string>

#include "app/error_text.h"
#include "cli/arguments.h"

namespace velkor::cli {

// The tool reports errors in Italian, the texts it has always printed.
inline std::string cli_text(const Error& error) {
    return error_text(error, false);
}

int run_decode(Arguments& arguments);
int run_demo(Arguments& arguments);
int run_send(Arguments& arguments);

} // namespace velkor::cli
