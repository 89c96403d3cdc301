#pragma once
// Everything the program reaches of its system, one small interface per
// concern. A backend (qt/ or headless/) fills it in.

#include <string>

#include "platform/clock.h"
#include "platform/event_loop.h"
#include "platform/file_system.h"
#include "platform/instance_lock.h"
#include "platform/messages.h"
#include "platform/picture_file.h"
#include "platform/random.h"
#include "platform/screen.h"
#include "platform/timer.h"
#include "platform/user_folders.h"

namespace lumivel {

class DialogToolkit;  // the settings dialog's controls, see platform/dialog.h

struct Platform {
  std::string command_line;  // the arguments, without the program's name
  Screen& screen;
  Clock& clock;
  TimerBackend& timer;
  MessageBoxes& messages;
  FileSystem& files;
  const UserFolders& folders;
  RandomSource& random;
  InstanceLock& lock;
  PictureDecoder& decoder;
  EventLoop& events;
  DialogToolkit* dialogs = nullptr;
};

}  // namespace lumivel
