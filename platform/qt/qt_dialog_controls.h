/*
 * Adapts Qt widgets to the dialog's control interfaces, each class holding a plain pointer to a
 * widget made elsewhere. Calls from the dialog go straight to the widget, with text converted by
 * Q. Events go the other way: a Qt signal runs a lambda that passes the stored handler to gate_.
 * The scroll bar and the list block their widget's signals while the program changes them, so that
 * such changes do not come back as the user's.
 */
#pragma once
// The settings dialog's simple controls on Qt widgets: labels, frames,
// buttons, scroll bars and the drop-down list.

#include "platform/dialog/dialog.h"
#include "platform/qt/qt_dialog_widgets.h"

namespace lumivel::qt {

class QtLabel final : public QtControl<DialogLabel> {
 public:
  QtLabel(EventGate& gate, std::string name, QLabel* label)
      : QtControl(gate, std::move(name), label), label_(label) {
    // By default Qt guesses the format, and a caption that looks like markup would be shown as
    // rich text.
    label_->setTextFormat(Qt::PlainText);
    label_->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
  }
  void SetCaption(const std::string& text) override { label_->setText(Q(text)); }
  void SetAlignment(TextAlignment alignment) override {
    Qt::Alignment horizontal = Qt::AlignLeft;
    if (alignment == TextAlignment::Centre) horizontal = Qt::AlignHCenter;
    if (alignment == TextAlignment::Right) horizontal = Qt::AlignRight;
    // Qt replaces both directions at once, so the vertical centring has to be given again.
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
    // Without this the label would not paint the Window colour set above.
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
    // The handler is looked up at each click, so OnClick may come later or replace it. The
    // connection ends with the widget, not with this object, which must therefore outlive the
    // clicks.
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
    // A scroll bar takes no keyboard focus by default; this lets Tab and a click give it.
    bar_->setFocusPolicy(Qt::StrongFocus);
    bar_->setSingleStep(1);
    // Qt's default page step is 10; here a click beside the slider moves by 1, like the arrows.
    bar_->setPageStep(1);
    QObject::connect(bar_, &QScrollBar::valueChanged, bar_, [this] { gate_.Dispatch(change_); });
  }
  void SetRange(Int16 min, Int16 max) override {
    // A new range can clamp the value and emit valueChanged: a value of 50 under a range of 0 to
    // 10 becomes 10, here without running change_.
    const QSignalBlocker quiet(bar_);
    bar_->setRange(min, max);
  }
  void SetValue(Int16 value) override {
    const QSignalBlocker quiet(bar_);
    bar_->setValue(value);
  }
  // The cast loses nothing, as the bounds were themselves given as Int16.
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
    // An index outside the list clears the selection: with three items, 3 and -5 both become -1,
    // which ListIndex then returns.
    box_->setCurrentIndex(index >= 0 && index < box_->count() ? index : -1);
  }
  Int16 ListIndex() const override { return Int16(box_->currentIndex()); }

 private:
  QComboBox* box_;
};

}  // namespace lumivel::qt
