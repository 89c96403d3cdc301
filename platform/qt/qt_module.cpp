#include "platform/qt/qt_module.h"

#include "platform/qt/qt_dialogs.h"
#include "platform/qt/qt_message_boxes.h"
#include "platform/qt/qt_toolkit.h"

namespace lumivel::qt {

namespace {

class QtModuleOfToolkit final : public QtModule {
 public:
  QtModuleOfToolkit(int argc, char** argv) : toolkit_(argc, argv) {}
  std::unique_ptr<MessageBoxes> MakeMessageBoxes(BoxOwner* owner) override {
    return std::make_unique<QtMessageBoxes>(toolkit_, owner);
  }
  std::unique_ptr<DialogToolkit> MakeDialogToolkit() override {
    return MakeQtDialogToolkit(&toolkit_);
  }

 private:
  QtToolkit toolkit_;
};

}  // namespace

}  // namespace lumivel::qt

// The caller owns it, and destroys it (Qt's application with it) after the
// boxes and forms it made.
extern "C" __attribute__((visibility("default"))) lumivel::qt::QtModule* LumivelMakeQtModule(
    int argc, char** argv) {
  return new lumivel::qt::QtModuleOfToolkit(argc, argv);
}
