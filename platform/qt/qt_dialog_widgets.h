#pragma once
// What the settings dialog's Qt controls share: twips to pixels, the dialog's
// font and colours, and the widgets Qt lacks as they are.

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

#include "platform/dialog/dialog_event_gate.h"
#include "platform/base/errors.h"
#include "platform/canvas/geometry.h"
#include "platform/dialog/text_fit.h"

namespace lumivel::qt {

constexpr int kPathRole = Qt::UserRole;
constexpr int kIndentRole = Qt::UserRole + 1;
constexpr int kIndentPixels = 8;

inline QString Q(const std::string& text) { return QString::fromStdString(text); }

inline int ToPixels(Int32 twips) { return int(std::lround(double(twips) / kTwipsPerPixel)); }

inline QRect ToPixels(const TwipBox& box) {
  return {ToPixels(box.left), ToPixels(box.top), ToPixels(box.width), ToPixels(box.height)};
}

inline QColor ToQColor(SystemColour colour) {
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
inline QFont DialogFont() {
  QFont font(QStringLiteral("Arial"));
  font.setPixelSize(11);
  return font;
}

// A control whose texts are wider than its room in the fonts at hand gets a
// narrower font, so that no text is cut.
inline void NarrowToFit(QWidget* widget, const QStringList& texts, int room) {
  QFont font = widget->font();
  const int stretch = FontWidthToFit([&](int percent) {
    font.setStretch(percent);
    const QFontMetrics metrics(font);
    int widest = 0;
    for (const QString& text : texts) widest = std::max(widest, metrics.horizontalAdvance(text));
    return widest <= room;
  });
  if (stretch == 100) return;
  font.setStretch(stretch);
  widget->setFont(font);
}

inline void FitTexts(QWidget* form) {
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

}  // namespace lumivel::qt
