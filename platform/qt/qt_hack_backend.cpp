/*
 * Builds the hack-mode parts on one another and hands them to one Platform.
 */
#include "platform/qt/qt_hack_backend.h"

#include <string>

#include "platform/decode/picture_decoder.h"
#include "platform/posix/posix_system.h"
#include "platform/qt/qt_backend.h"

namespace lumivel::qt {

// events_ is constructed before screen_, timer_, messages_ and stop_, so its constructor may keep
// the references but must not use the objects yet.
QtHackBackend::QtHackBackend(int argc, char** argv, HostWindow host_window)
    : events_(argc, argv, screen_, timer_, messages_, stop_, signals_.WakeDescriptor()),
      screen_(host_window),
      messages_(nullptr, log_),
      stop_(signals_, screen_),
      clock_(steady_, stop_),
      files_(DriveTable::Default(), posix::System()),
      decoder_(MakePictureDecoder(posix::Opener())),
      platform_{JoinArguments(argc, argv), screen_, clock_, timer_,    messages_, files_,
                posix::System().folders,   random_, lock_,  *decoder_, events_,   nullptr} {}

QtHackBackend::~QtHackBackend() = default;

}  // namespace lumivel::qt
