#include "platform/qt/qt_message_boxes.h"

#include <QMessageBox>
#include <QString>
#include <cstdio>

#include "platform/qt/qt_x11.h"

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
  QWidget* window = screen_.Window();
  // The box must get the keys that the show window holds.
  if (window) window->releaseKeyboard();
  QMessageBox box(QMessageBox::Critical, QString::fromStdString(title), WithLineBreaks(text),
                  QMessageBox::Ok, window);
  box.setTextFormat(Qt::PlainText);
  box.setWindowModality(Qt::ApplicationModal);
  box.winId();
  UseScreenColormap(box);
  box.exec();
}

void QtMessageBoxes::WriteNote(const std::string& line) {
  std::fprintf(stderr, "Lumivel : %s\n", line.c_str());
  std::fflush(stderr);
}

}  // namespace lumivel::qt
