// The commands of velkor-cli; each takes the arguments after its name and returns the exit status.
#pragma once

#include <string>

#include "app/error_text.h"
#include "cli/arguments.h"
#include "platform/environment.h"

namespace velkor::cli {

// The tool reports errors in the language of the user's locale, as the window does at its
// first start.
inline std::string cli_text(const Error& error) {
    return error_text(error, !locale_is_italian());
}

int run_decode(Arguments& arguments);
int run_demo(Arguments& arguments);
int run_send(Arguments& arguments);
int run_skim(Arguments& arguments);

} // namespace velkor::cli
