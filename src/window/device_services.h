// The real sound card behind the application's device services.
#pragma once

#include "app/app_state.h"

namespace velkor {

// Connects the application to the real sound devices.
void install_device_services(AppServices& services);

} // namespace velkor
