#include "platform/qt/qt_dialogs.h"

#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QDialog>
#include <QGroupBox>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QListWidget>
#include <QProxyStyle>
#include <QPushButton>
#include <QScreen>
#include <QScrollBar>
#include <QSignalBlocker>
#include <QStyleFactory>
#include <QStyleOptionComboBox>
#include <QStyledItemDelegate>
#include <algorithm>
#include <cmath>
#include <exception>
#include <optional>
#include <utility>

#include "platform/errors.h"
#include "platform/geometry.h"

namespace lumivel::qt {

namespace {

constexpr int kPathRole = Qt::UserRole;
constexpr int kIndentRole = Qt::UserRole + 1;
constexpr int kIndentPixels = 8;

QString Q(const std::string& text) { return QString::fromStdString(text); }

int ToPixels(Int32 twips) { return int(std::lround(double(twips) / kTwipsPerPixel)); }

QRect ToPixels(const TwipBox& box) {
  return {ToPixels(box.left), ToPixels(box.top), ToPixels(box.width), ToPixels(box.height)};
}

QColor ToQColor(SystemColour colour) {
  switch (colour) {
    case SystemColour::WindowText:
      return QColor(0, 0, 0);
    case SystemColour::CaptionText:
      return QColor(255, 255, 255);
  }
  return QColor(0, 0, 0);
}

// The dialog is laid out in pixels for an 8-point sans-serif font at 96 dots
// per inch: 11 pixels, and preferably a font of Arial's widths (the font
// configuration names its stand-ins; a style hint would override them).
QFont DialogFont() {
  QFont font(QStringLiteral("Arial"));
  font.setPixelSize(11);
  return font;
}

// A control whose texts are wider than its room in the fonts at hand gets a
// narrower font, so that no text is cut.
void NarrowToFit(QWidget* widget, const QStringList& texts, int room) {
  QFont font = widget->font();
  for (int stretch = 100; stretch >= 70; stretch -= 5) {
    font.setStretch(stretch);
    const QFontMetrics metrics(font);
    int widest = 0;
    for (const QString& text : texts) widest = std::max(widest, metrics.horizontalAdvance(text));
    if (widest <= room) break;
  }
  if (font.stretch() != 100) widget->setFont(font);
}

void FitTexts(QWidget* form) {
  for (QLabel* label : form->findChildren<QLabel*>()) {
    const int indent = label->frameWidth() > 0 ? label->fontMetrics().horizontalAdvance('x') : 0;
    NarrowToFit(label, {label->text()}, label->contentsRect().width() - indent);
  }
  for (QComboBox* box : form->findChildren<QComboBox*>()) {
    QStyleOptionComboBox option;
    option.initFrom(box);
    option.editable = box->isEditable();
    const QRect field = box->style()->subControlRect(QStyle::CC_ComboBox, &option,
                                                     QStyle::SC_ComboBoxEditField, box);
    QStringList items;
    for (int i = 0; i < box->count(); ++i) items << box->itemText(i);
    NarrowToFit(box, items, field.width() - 2);
  }
}

// Runs the handlers of the user's actions. An exception cannot cross Qt's
// event loop, so a failure is kept, the form closes, and ShowModal throws it.
class EventGate {
 public:
  std::function<void()> on_failure;

  void Dispatch(const EventHandler& handler) {
    if (failure_ || !handler) return;
    try {
      handler();
    } catch (...) {
      failure_ = std::current_exception();
      if (on_failure) on_failure();
    }
  }
  void RethrowFailure() {
    if (failure_) std::rethrow_exception(std::exchange(failure_, nullptr));
  }

 private:
  std::exception_ptr failure_;
};

class FormDialog final : public QDialog {
 public:
  FormDialog()
      : QDialog(nullptr, Qt::Tool | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                             Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint) {}

  std::function<void()> on_close_box;
  bool closed = false;

  // Escape rejects a Qt dialog; in this one no key cancels.
  void reject() override {}

 protected:
  void closeEvent(QCloseEvent* event) override {
    if (on_close_box) on_close_box();
    event->setAccepted(closed);
  }
};

// A click in the track moves the bar by one page (one position here); it
// never jumps to the place clicked, whatever the style's habit.
class PagingScrollBarStyle final : public QProxyStyle {
 public:
  using QProxyStyle::QProxyStyle;
  int styleHint(StyleHint hint, const QStyleOption* option, const QWidget* widget,
                QStyleHintReturn* data) const override {
    if (hint == SH_ScrollBar_LeftClickAbsolutePosition) return 0;
    return QProxyStyle::styleHint(hint, option, widget, data);
  }
};

// Draws each folder moved right by its depth below the drive's root.
class IndentDelegate final : public QStyledItemDelegate {
 public:
  using QStyledItemDelegate::QStyledItemDelegate;
  void paint(QPainter* painter, const QStyleOptionViewItem& option,
             const QModelIndex& index) const override {
    QStyleOptionViewItem shifted(option);
    shifted.rect.setLeft(shifted.rect.left() + Indent(index));
    QStyledItemDelegate::paint(painter, shifted, index);
  }
  QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override {
    QSize size = QStyledItemDelegate::sizeHint(option, index);
    size.rwidth() += Indent(index);
    return size;
  }

 private:
  static int Indent(const QModelIndex& index) {
    return index.data(kIndentRole).toInt() * kIndentPixels;
  }
};

// Left and Right move a horizontal bar towards its ends; Qt's scroll bars
// swap the two.
class ScrollBarWidget final : public QScrollBar {
 public:
  using QScrollBar::QScrollBar;

 protected:
  void keyPressEvent(QKeyEvent* event) override {
    if (event->modifiers() == Qt::NoModifier &&
        (event->key() == Qt::Key_Left || event->key() == Qt::Key_Right)) {
      triggerAction(event->key() == Qt::Key_Left ? SliderSingleStepSub : SliderSingleStepAdd);
      event->accept();
      return;
    }
    QScrollBar::keyPressEvent(event);
  }
};

class FolderListWidget final : public QListWidget {
 public:
  using QListWidget::QListWidget;
  std::function<void(QListWidgetItem*)> on_open;

 protected:
  // Enter opens the highlighted folder; it does not press the default button.
  void keyPressEvent(QKeyEvent* event) override {
    const bool enter = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
    if (enter && (event->modifiers() & ~Qt::KeypadModifier) == 0 && currentItem()) {
      event->accept();
      if (on_open) on_open(currentItem());
      return;
    }
    QListWidget::keyPressEvent(event);
  }
};

class QtWidgetHolder {
 public:
  explicit QtWidgetHolder(QWidget* widget) : widget_(widget) {}
  virtual ~QtWidgetHolder() = default;
  QWidget* Widget() const { return widget_; }

 private:
  QWidget* widget_;
};

template <class Interface>
class QtControl : public Interface, public QtWidgetHolder {
 public:
  QtControl(EventGate& gate, std::string name, QWidget* widget)
      : QtWidgetHolder(widget), gate_(gate), name_(std::move(name)) {}
  const std::string& Name() const override { return name_; }

 protected:
  EventGate& gate_;

 private:
  std::string name_;
};

class QtLabel final : public QtControl<DialogLabel> {
 public:
  QtLabel(EventGate& gate, std::string name, QLabel* label)
      : QtControl(gate, std::move(name), label), label_(label) {
    label_->setTextFormat(Qt::PlainText);
    label_->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
  }
  void SetCaption(const std::string& text) override { label_->setText(Q(text)); }
  void SetAlignment(TextAlignment alignment) override {
    Qt::Alignment horizontal = Qt::AlignLeft;
    if (alignment == TextAlignment::Centre) horizontal = Qt::AlignHCenter;
    if (alignment == TextAlignment::Right) horizontal = Qt::AlignRight;
    label_->setAlignment(horizontal | Qt::AlignVCenter);
  }
  void SetBorder(bool single_line) override {
    label_->setFrameStyle(single_line ? QFrame::Box | QFrame::Plain : QFrame::NoFrame);
    label_->setLineWidth(1);
  }
  void SetColours(SystemColour back, SystemColour fore) override {
    QPalette palette = label_->palette();
    palette.setColor(QPalette::Window, ToQColor(back));
    palette.setColor(QPalette::WindowText, ToQColor(fore));
    label_->setPalette(palette);
    label_->setAutoFillBackground(true);
  }

 private:
  QLabel* label_;
};

class QtFrame final : public QtControl<DialogFrame> {
 public:
  QtFrame(EventGate& gate, std::string name, QGroupBox* box)
      : QtControl(gate, std::move(name), box), box_(box) {}
  void SetCaption(const std::string& text) override { box_->setTitle(Q(text)); }

 private:
  QGroupBox* box_;
};

class QtButton final : public QtControl<DialogButton> {
 public:
  QtButton(EventGate& gate, std::string name, QPushButton* button)
      : QtControl(gate, std::move(name), button), button_(button) {
    QObject::connect(button_, &QPushButton::clicked, button_, [this] { gate_.Dispatch(click_); });
  }
  void SetCaption(const std::string& text) override { button_->setText(Q(text)); }
  void SetDefault(bool is_default) override { button_->setDefault(is_default); }
  void OnClick(EventHandler handler) override { click_ = std::move(handler); }

 private:
  QPushButton* button_;
  EventHandler click_;
};

class QtScrollBar final : public QtControl<DialogScrollBar> {
 public:
  QtScrollBar(EventGate& gate, std::string name, QScrollBar* bar)
      : QtControl(gate, std::move(name), bar), bar_(bar) {
    bar_->setOrientation(Qt::Horizontal);
    bar_->setFocusPolicy(Qt::StrongFocus);
    bar_->setSingleStep(1);
    bar_->setPageStep(1);
    QObject::connect(bar_, &QScrollBar::valueChanged, bar_, [this] { gate_.Dispatch(change_); });
  }
  void SetRange(Int16 min, Int16 max) override {
    const QSignalBlocker quiet(bar_);
    bar_->setRange(min, max);
  }
  void SetValue(Int16 value) override {
    const QSignalBlocker quiet(bar_);
    bar_->setValue(value);
  }
  Int16 Value() const override { return Int16(bar_->value()); }
  void OnChange(EventHandler handler) override { change_ = std::move(handler); }

 private:
  QScrollBar* bar_;
  EventHandler change_;
};

class QtChoiceList final : public QtControl<DialogChoiceList> {
 public:
  QtChoiceList(EventGate& gate, std::string name, QComboBox* box)
      : QtControl(gate, std::move(name), box), box_(box) {
    box_->setEditable(false);
  }
  void AddItem(const std::string& text) override {
    const QSignalBlocker quiet(box_);
    const int selected = box_->currentIndex();
    box_->addItem(Q(text));
    // Adding to an empty list would select the entry; nothing is chosen yet.
    box_->setCurrentIndex(selected);
  }
  void SetListIndex(Int16 index) override {
    const QSignalBlocker quiet(box_);
    box_->setCurrentIndex(index >= 0 && index < box_->count() ? index : -1);
  }
  Int16 ListIndex() const override { return Int16(box_->currentIndex()); }

 private:
  QComboBox* box_;
};

class QtDriveList final : public QtControl<DriveList> {
 public:
  QtDriveList(EventGate& gate, std::string name, QComboBox* box, const FileSystem& files)
      : QtControl(gate, std::move(name), box), box_(box) {
    const QSignalBlocker quiet(box_);
    for (const auto& [letter, host_folder] : files.Drives().drives) {
      box_->addItem(QString(QChar(letter)).toLower() + QLatin1Char(':'), QChar(letter));
    }
    box_->setCurrentIndex(-1);
    QObject::connect(box_, &QComboBox::activated, box_, [this](int index) {
      if (index == shown_) return;
      shown_ = index;
      gate_.Dispatch(change_);
    });
  }
  void SetDrive(const std::string& drive) override {
    const int index = drive.empty() || !IsDriveLetter(drive[0])
                          ? -1
                          : box_->findData(QChar(UpperDriveLetter(drive[0])));
    if (index < 0) throw RuntimeError("lecteur introuvable : " + drive.substr(0, 2));
    if (index == shown_) return;
    {
      const QSignalBlocker quiet(box_);
      box_->setCurrentIndex(index);
    }
    shown_ = index;
    if (change_) change_();
  }
  std::string Drive() const override {
    if (shown_ < 0) return {};
    return DriveText(char(box_->itemData(shown_).toChar().toLatin1()));
  }
  void OnChange(EventHandler handler) override { change_ = std::move(handler); }

 private:
  QComboBox* box_;
  int shown_ = -1;
  EventHandler change_;
};

class QtFolderList final : public QtControl<FolderList> {
 public:
  QtFolderList(EventGate& gate, std::string name, FolderListWidget* list, const FileSystem& files)
      : QtControl(gate, std::move(name), list), list_(list), files_(files) {
    list_->setItemDelegate(new IndentDelegate(list_));
    list_->setSelectionMode(QAbstractItemView::SingleSelection);
    list_->on_open = [this](QListWidgetItem* item) { OpenByUser(item); };
    QObject::connect(list_, &QListWidget::itemDoubleClicked, list_,
                     [this](QListWidgetItem* item) { OpenByUser(item); });
  }

  void SetPath(const std::string& path) override { Open(files_.ResolveFolder(path)); }
  std::string Path() const override { return open_ ? open_->Path() : std::string(); }
  void OnChange(EventHandler handler) override { change_ = std::move(handler); }

 private:
  void Open(const FolderLocation& at) {
    const bool changed = !open_ || open_->Path() != at.Path() || open_->readable != at.readable;
    open_ = at;
    Show();
    if (changed && change_) change_();
  }

  void OpenByUser(QListWidgetItem* item) {
    if (!item) return;
    const std::string path = item->data(kPathRole).toString().toStdString();
    gate_.Dispatch([this, path] {
      FolderLocation at;
      try {
        at = files_.ResolveFolder(path);
      } catch (const RuntimeError&) {
        Show();  // gone since it was listed: show what is there now
        return;
      }
      Open(at);
    });
  }

  void Show() {
    const QSignalBlocker quiet(list_);
    list_->clear();
    if (!open_ || !open_->readable) return;
    const QStyle* style = list_->style();
    const QIcon open_icon = style->standardIcon(QStyle::SP_DirOpenIcon);
    const QIcon closed_icon = style->standardIcon(QStyle::SP_DirClosedIcon);
    auto add = [this](const QIcon& icon, const std::string& text, const std::string& path,
                      std::size_t depth) {
      auto* item = new QListWidgetItem(icon, Q(text), list_);
      item->setData(kPathRole, Q(path));
      item->setData(kIndentRole, int(depth));
      return item;
    };
    const FolderLocation& at = *open_;
    QListWidgetItem* current = add(open_icon, at.Path(0), at.Path(0), 0);
    for (std::size_t i = 0; i < at.names.size(); ++i) {
      current = add(open_icon, at.names[i], at.Path(i + 1), i + 1);
    }
    const std::string here = at.Path();
    const std::string separator = at.names.empty() ? "" : "\\";
    for (const std::string& name : files_.Subfolders(at)) {
      add(closed_icon, name, here + separator + name, at.names.size() + 1);
    }
    list_->setCurrentItem(current);
    list_->scrollToItem(current);
  }

  FolderListWidget* list_;
  const FileSystem& files_;
  std::optional<FolderLocation> open_;
  EventHandler change_;
};

class QtFileList final : public QtControl<FileList> {
 public:
  QtFileList(EventGate& gate, std::string name, QListWidget* list, const FileSystem& files)
      : QtControl(gate, std::move(name), list), list_(list), files_(files) {}

  void SetPattern(const std::string& pattern) override {
    patterns_ = SplitPatternList(pattern);
    Show();
  }
  void SetFolder(const std::string& folder) override {
    folder_ = folder;
    Show();
  }
  std::string Folder() const override { return folder_; }

 private:
  void Show() {
    list_->clear();
    std::vector<std::string> names;
    try {
      names = files_.ListFiles(folder_, patterns_);
    } catch (const RuntimeError&) {
      return;  // no readable medium: nothing to show
    }
    for (const std::string& name : names) list_->addItem(Q(name));
  }

  QListWidget* list_;
  const FileSystem& files_;
  std::vector<std::string> patterns_;
  std::string folder_;
};

class QtForm final : public DialogForm {
 public:
  QtForm(const std::string& name, const FileSystem& files)
      : files_(files),
        scroll_style_(std::make_unique<PagingScrollBarStyle>(
            QStyleFactory::create(QApplication::style()->name()))),
        dialog_(std::make_unique<FormDialog>()) {
    dialog_->setObjectName(Q(name));
    dialog_->setFont(DialogFont());
    gate_.on_failure = [this] { Close(); };
    dialog_->on_close_box = [this] {
      gate_.Dispatch(close_box_ ? close_box_ : EventHandler([this] { Close(); }));
    };
  }

  void SetCaption(const std::string& text) override { dialog_->setWindowTitle(Q(text)); }
  void SetClientSize(Int32 width_twips, Int32 height_twips) override {
    dialog_->setFixedSize(ToPixels(width_twips), ToPixels(height_twips));
  }
  Single Width() const override {
    return Single(dialog_->frameGeometry().width() * TwipsPerLogicalPixel());
  }
  Single Height() const override {
    return Single(dialog_->frameGeometry().height() * TwipsPerLogicalPixel());
  }
  void Move(Single left, Single top) override {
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
      FitTexts(dialog_.get());
      if (first_focus_) first_focus_->setFocus(Qt::OtherFocusReason);
      dialog_->exec();
      dialog_->hide();
    }
    gate_.RethrowFailure();
  }
  void Close() override {
    dialog_->closed = true;
    if (dialog_->isVisible()) dialog_->done(QDialog::Rejected);
  }

 private:
  double TwipsPerLogicalPixel() const { return kTwipsPerPixel * dialog_->devicePixelRatioF(); }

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
  std::unique_ptr<DialogForm> MakeForm(const std::string& name, const FileSystem& files) override {
    return std::make_unique<QtForm>(name, files);
  }
};

}  // namespace

std::unique_ptr<DialogToolkit> MakeQtDialogToolkit() { return std::make_unique<QtDialogToolkit>(); }

}  // namespace lumivel::qt
