#include "settings/fm_parm.h"

namespace lumivel {

void RunConfigureMode(Platform&, const Settings&) {}

}  // namespace lumivel
