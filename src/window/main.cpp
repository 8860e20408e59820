// VELKOR: the main window around the receive engine.
#include <cstdio>
#include <string>
#include <vector>

#include "app/options.h"
#include "window/main_window.h"

int main(int argc, char** argv) {
    std::vector<std::string> arguments(argv, argv + argc);
    return velkor::run_main_window(velkor::parse_options(arguments));
}
