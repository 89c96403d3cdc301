#include "platform/qt/qt_message_boxes.h"

#include <QApplication>
#include <QMessageBox>
#include <QString>
#include <QWindow>
#include <cstdio>
#include <memory>

namespace lumivel::qt {

namespace {

// Line breaks as the show writes them (LF CR, CR LF, lone CR) become one break.
QString WithLineBreaks(const std::string& text) {
  QString s = QString::fromStdString(text);
  s.replace(QLatin1String("\n\r"), QLatin1String("\n"));
  s.replace(QLatin1String("\r\n"), QLatin1String("\n"));
  s.replace(QLatin1Char('\r'), QLatin1Char('\n'));
  return s;
}

}  // namespace

void QtMessageBoxes::ShowErrorMessage(const std::string& text, const std::string& title) {
  // The box must get the keys that the show window holds.
  const BoxOwner::Place owner = owner_ ? owner_->PrepareForBox() : BoxOwner::Place{};
  toolkit_.Start();
  QMessageBox box(QMessageBox::Critical, QString::fromStdString(title), WithLineBreaks(text),
                  QMessageBox::Ok);
  box.setTextFormat(Qt::PlainText);
  box.setWindowModality(Qt::ApplicationModal);
  box.winId();
  // Transient for the show window: a window manager keeps it above. Qt
  // cannot tell where another program's window stands: centred here.
  std::unique_ptr<QWindow> show_window(owner.window ? QWindow::fromWinId(WId(owner.window))
                                                    : nullptr);
  if (show_window) {
    box.windowHandle()->setTransientParent(show_window.get());
    box.adjustSize();
    const qreal dpr = box.devicePixelRatioF();
    box.move(int((owner.x + owner.width / 2) / dpr) - box.width() / 2,
             int((owner.y + owner.height / 2) / dpr) - box.height() / 2);
  }
  if (owner_) owner_->BoxMade(std::uintptr_t(box.winId()));
  box.exec();
  if (show_window) box.windowHandle()->setTransientParent(nullptr);
}

void QtMessageBoxes::WriteNote(const std::string& line) {
  std::fprintf(stderr, "Lumivel : %s\n", line.c_str());
  std::fflush(stderr);
}

}  // namespace lumivel::qt
