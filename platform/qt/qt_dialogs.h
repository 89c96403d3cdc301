#pragma once

#include <memory>

#include "platform/dialog/dialog.h"

namespace lumivel::qt {

std::unique_ptr<DialogToolkit> MakeQtDialogToolkit();

}  // namespace lumivel::qt
