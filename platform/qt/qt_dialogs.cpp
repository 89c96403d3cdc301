/*
 * Builds a modal form from Qt widgets behind the DialogForm interface. Each Add call creates a
 * widget under the dialog or a frame, places it, wraps it in a control object that the form keeps,
 * and returns a reference to that control. User events pass through one shared gate; a failure the
 * gate reports closes the form, and ShowModal has the gate rethrow it once the modal loop is over.
 * Controls, tab order and handlers are therefore to be set up before ShowModal, which fits the
 * texts and blocks until Close.
 */
#include "platform/qt/qt_dialogs.h"

#include <QApplication>

#include "platform/qt/qt_dialog_controls.h"
#include "platform/qt/qt_dialog_widgets.h"
#include "platform/qt/qt_file_lists.h"

namespace lumivel::qt {

namespace {

class QtForm final : public DialogForm {
 public:
  // QProxyStyle takes ownership of its base style, so a fresh instance is created from the
  // application style's name; passing QApplication::style() itself would tie the application's
  // style to this form's lifetime.
  QtForm(const std::string& name, const FileSystem& files)
      : files_(files),
        scroll_style_(std::make_unique<PagingScrollBarStyle>(
            QStyleFactory::create(QApplication::style()->name()))),
        dialog_(std::make_unique<FormDialog>()) {
    dialog_->setObjectName(Q(name));
    dialog_->setFont(DialogFont());
    gate_.on_failure = [this] { Close(); };
    dialog_->on_close_box = [this] {
      // FormDialog accepts the close event only if `closed` is set by the time this returns, so a
      // handler that does not call Close keeps the dialog open. With no handler set, the box
      // simply closes it.
      gate_.Dispatch(close_box_ ? close_box_ : EventHandler([this] { Close(); }));
    };
  }

  void SetCaption(const std::string& text) override { dialog_->setWindowTitle(Q(text)); }
  void SetClientSize(Int32 width_twips, Int32 height_twips) override {
    dialog_->setFixedSize(ToPixels(width_twips), ToPixels(height_twips));
  }
  Float32 Width() const override {
    // The frame geometry counts the title bar and borders, so this is more than the client width
    // where the window has a frame.
    return Float32(dialog_->frameGeometry().width() * TwipsPerLogicalPixel());
  }
  Float32 Height() const override {
    return Float32(dialog_->frameGeometry().height() * TwipsPerLogicalPixel());
  }
  void Move(Float32 left, Float32 top) override {
    // Positions count from the primary screen's corner, not the desktop's: if that screen starts
    // at x = 1920, a `left` of 0 moves the dialog to 1920.
    const QPoint origin = QGuiApplication::primaryScreen()->geometry().topLeft();
    dialog_->move(origin + QPoint(int(std::lround(left / TwipsPerLogicalPixel())),
                                  int(std::lround(top / TwipsPerLogicalPixel()))));
  }

  DialogLabel& AddLabel(const std::string& name, DialogFrame* in, const TwipBox& box) override {
    return Keep<QtLabel>(gate_, name, Place(new QLabel(Parent(in)), name, box));
  }
  DialogFrame& AddFrame(const std::string& name, DialogFrame* in, const TwipBox& box) override {
    return Keep<QtFrame>(gate_, name, Place(new QGroupBox(Parent(in)), name, box));
  }
  DialogButton& AddButton(const std::string& name, DialogFrame* in, const TwipBox& box) override {
    return Keep<QtButton>(gate_, name, Place(new QPushButton(Parent(in)), name, box));
  }
  DialogScrollBar& AddScrollBar(const std::string& name, DialogFrame* in,
                                const TwipBox& box) override {
    auto* bar = new ScrollBarWidget(Qt::Horizontal, Parent(in));
    // QWidget::setStyle does not take ownership, so the form itself holds the style for as long as
    // a bar may use it.
    bar->setStyle(scroll_style_.get());
    return Keep<QtScrollBar>(gate_, name, Place(bar, name, box));
  }
  DialogChoiceList& AddChoiceList(const std::string& name, DialogFrame* in,
                                  const TwipBox& box) override {
    return Keep<QtChoiceList>(gate_, name, Place(new QComboBox(Parent(in)), name, box));
  }
  DriveList& AddDriveList(const std::string& name, DialogFrame* in, const TwipBox& box) override {
    return Keep<QtDriveList>(gate_, name, Place(new QComboBox(Parent(in)), name, box), files_);
  }
  FolderList& AddFolderList(const std::string& name, DialogFrame* in, const TwipBox& box) override {
    return Keep<QtFolderList>(gate_, name, Place(new FolderListWidget(Parent(in)), name, box),
                              files_);
  }
  FileList& AddFileList(const std::string& name, DialogFrame* in, const TwipBox& box) override {
    return Keep<QtFileList>(gate_, name, Place(new QListWidget(Parent(in)), name, box), files_);
  }

  // Controls whose widgets refuse the Tab key, such as plain labels, are left out. The rest are
  // linked pairwise from front to back, since each call relies on the link before it: label,
  // button, list gives one link, button to list, and the button gets the first focus.
  void SetTabOrder(const std::vector<DialogControl*>& order) override {
    std::vector<QWidget*> chain;
    for (DialogControl* control : order) {
      auto* holder = dynamic_cast<QtWidgetHolder*>(control);
      if (holder && (holder->Widget()->focusPolicy() & Qt::TabFocus)) {
        chain.push_back(holder->Widget());
      }
    }
    for (std::size_t i = 1; i < chain.size(); ++i) QWidget::setTabOrder(chain[i - 1], chain[i]);
    first_focus_ = chain.empty() ? nullptr : chain.front();
  }

  void OnCloseBox(EventHandler handler) override { close_box_ = std::move(handler); }

  void ShowModal() override {
    if (!dialog_->closed) {
      // Done this late because the fitting measures the labels' texts and the combo boxes' items,
      // which must all be in place by now.
      FitTexts(dialog_.get());
      if (first_focus_) first_focus_->setFocus(Qt::OtherFocusReason);
      dialog_->exec();
      dialog_->hide();
    }
    // Reached even when the form was closed before it was shown, so a failure during set-up still
    // gets to the caller.
    gate_.RethrowFailure();
  }
  void Close() override {
    // Set before the visibility test, so that a Close ahead of ShowModal makes it skip the loop.
    // done() is called directly because FormDialog's reject() does nothing.
    dialog_->closed = true;
    if (dialog_->isVisible()) dialog_->done(QDialog::Rejected);
  }

 private:
  // One logical pixel covers devicePixelRatioF() device pixels: at a ratio of 2 it counts for
  // twice kTwipsPerPixel.
  double TwipsPerLogicalPixel() const { return kTwipsPerPixel * dialog_->devicePixelRatioF(); }

  // A null frame fails the cast and yields the dialog itself. Qt places children relative to their
  // parent, so a box inside a frame is measured from the frame's corner.
  QWidget* Parent(DialogFrame* in) const {
    auto* holder = dynamic_cast<QtWidgetHolder*>(in);
    return holder ? holder->Widget() : dialog_.get();
  }

  template <class Widget>
  static Widget* Place(Widget* widget, const std::string& name, const TwipBox& box) {
    widget->setObjectName(Q(name));
    widget->setGeometry(ToPixels(box));
    return widget;
  }

  // The vector holds pointers, so the returned reference stays valid when later controls make it
  // grow. The widget itself belongs to its Qt parent, not to the control.
  template <class Control, class... Args>
  Control& Keep(Args&&... args) {
    auto control = std::make_unique<Control>(std::forward<Args>(args)...);
    Control& kept = *control;
    controls_.push_back(std::move(control));
    return kept;
  }

  // Destroyed in the reverse order: the dialog and its widgets first, then
  // the style they use, then the controls whose handlers the widgets call.
  const FileSystem& files_;
  EventGate gate_;
  EventHandler close_box_;
  std::vector<std::unique_ptr<DialogControl>> controls_;
  std::unique_ptr<QStyle> scroll_style_;
  std::unique_ptr<FormDialog> dialog_;
  QWidget* first_focus_ = nullptr;
};

class QtDialogToolkit final : public DialogToolkit {
 public:
  explicit QtDialogToolkit(QtToolkit* toolkit) : toolkit_(toolkit) {}
  std::unique_ptr<DialogForm> MakeForm(const std::string& name, const FileSystem& files) override {
    // Must come before the form is made: QtForm's constructor already reads the application's
    // style and creates a widget. Without a toolkit, the caller needs a running QApplication of
    // its own.
    if (toolkit_) toolkit_->Start();
    return std::make_unique<QtForm>(name, files);
  }

 private:
  QtToolkit* toolkit_;
};

}  // namespace

std::unique_ptr<DialogToolkit> MakeQtDialogToolkit(QtToolkit* toolkit) {
  return std::make_unique<QtDialogToolkit>(toolkit);
}

}  // namespace lumivel::qt
