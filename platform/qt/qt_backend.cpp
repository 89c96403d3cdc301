/*
 * Builds the objects behind the platform's interfaces, ties them together by reference in one
 * Platform, and on request gives up the lock and the display connection ahead of the process's
 * end.
 */
#include "platform/qt/qt_backend.h"

#include <unistd.h>
#include <xcb/xcb.h>

#include <QGuiApplication>
#include <string>

#include "platform/decode/picture_decoder.h"
#include "platform/dialog/dialog.h"
#include "platform/posix/posix_system.h"
#include "platform/qt/qt_dialogs.h"

namespace lumivel::qt {

std::string JoinArguments(int argc, char** argv) {
  std::string line;
  for (int i = 1; i < argc; ++i) {
    // Appended piece by piece: GCC 12 takes the temporary string for an overlap (-Wrestrict).
    if (i > 1) line += ' ';
    line += argv[i];
  }
  return line;
}

// Construction follows the order of declaration, so events_ gets references to screen_, timer_ and
// messages_ before these exist and must not use them in its constructor; platform_ comes last,
// once decoder_ and dialogs_ hold their objects.
QtBackend::QtBackend(int argc, char** argv)
    : events_(argc, argv, screen_, timer_, messages_),
      boxes_(screen_),
      messages_(&boxes_, log_),
      dialogs_(MakeQtDialogToolkit()),
      files_(DriveTable::Default(), posix::System()),
      lock_(posix::FileInstanceLock::DefaultPath()),
      decoder_(MakePictureDecoder(posix::Opener())),
      platform_{JoinArguments(argc, argv), screen_, clock_, timer_,    messages_, files_,
                posix::System().folders,   random_, lock_,  *decoder_, events_,   dialogs_.get()} {}

QtBackend::~QtBackend() = default;

void QtBackend::LeaveScreen() {
  lock_.Release();
  // Null without an application or when Qt does not run on X11; then only the lock is released.
  auto* x11 = qApp ? qApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
  // The server drops the windows of a connection that closes.
  if (xcb_connection_t* connection = x11 ? x11->connection() : nullptr)
    close(xcb_get_file_descriptor(connection));
}

}  // namespace lumivel::qt
