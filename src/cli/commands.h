// The commands of velkor-cli; each takes the arguments after its name and returns the exit status.
#pragma once

#include "cli/arguments.h"

namespace velkor::cli {

int run_decode(Arguments& arguments);
int run_demo(Arguments& arguments);
int run_send(Arguments& arguments);

} // namespace velkor::cli
