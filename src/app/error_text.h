// An error of the receive library or the devices put into words, in Italian or in English.
#pragma once

#include <string>

#include "base/result.h"

namespace velkor {

std::string error_text(const Error& error, bool english);

} // namespace velkor
