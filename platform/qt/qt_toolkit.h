#pragma once
// Qt's application, made only when a message box or the settings dialog needs
// it: the show and hack mode run on X alone, and a run with nothing to report
// never starts Qt.

#include <memory>

class QApplication;

namespace lumivel::qt {

class QtToolkit {
 public:
  // Keeps the arguments for the application.
  QtToolkit(int argc, char** argv);
  ~QtToolkit();
  QtToolkit(const QtToolkit&) = delete;
  QtToolkit& operator=(const QtToolkit&) = delete;

  // Makes the application at the first call, unless one exists already.
  void Start();
  bool Started() const { return app_ != nullptr; }

 private:
  int argc_;  // QApplication keeps a reference to it
  char** argv_;
  std::unique_ptr<QApplication> app_;
};

}  // namespace lumivel::qt
