#pragma once
// Configure mode: the settings dialog FmParm, shown modal; it returns when the
// dialog has closed.

#include "platform/platform.h"
#include "settings/settings.h"

namespace lumivel {

void RunConfigureMode(Platform& platform, const Settings& settings);

}  // namespace lumivel
