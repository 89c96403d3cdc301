#pragma once

#include <memory>

#include "platform/dialog/dialog.h"
#include "platform/qt/qt_toolkit.h"

namespace lumivel::qt {

// The dialog's controls as widgets; `toolkit` (where given) starts Qt at the
// first form.
std::unique_ptr<DialogToolkit> MakeQtDialogToolkit(QtToolkit* toolkit = nullptr);

}  // namespace lumivel::qt
