#include "platform/qt/qt_dialogs.h"

namespace lumivel::qt {

std::unique_ptr<DialogToolkit> MakeQtDialogToolkit() { return std::make_unique<DialogToolkit>(); }

}  // namespace lumivel::qt
