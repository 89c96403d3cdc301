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

// Never destroyed: Qt's application lives until the process ends, as the
// windows that the program may still hold.
extern "C" __attribute__((visibility("default"))) lumivel::qt::QtModule* LumivelMakeQtModule(
    int argc, char** argv) {
  static auto* module = new lumivel::qt::QtModuleOfToolkit(argc, argv);
  return module;
}
