// The real sound card and SDRs behind the application's device services.
#pragma once

#include "app/app_state.h"

namespace velkor {

// Connects the application to the real sound devices and SDRs.
void install_device_services(AppServices& services);

} // namespace velkor
