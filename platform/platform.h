#pragma once
// Everything the program reaches of its system, one small interface per
// concern. A backend (x11/ with qt/, win32/, or headless/) fills it in.

#include <string>
#include <vector>

#include "platform/time/clock.h"
#include "platform/display/event_loop.h"
#include "platform/display/monitor_output.h"
#include "platform/files/file_system.h"
#include "platform/files/instance_lock.h"
#include "platform/messages/messages.h"
#include "platform/pictures/picture_file.h"
#include "platform/base/random.h"
#include "platform/display/screen.h"
#include "platform/time/timer.h"
#include "platform/files/user_folders.h"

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
  // The monitors beside the primary one, in the show's order: by their place,
  // left to right, then top to bottom. The show takes them as it loads.
  std::vector<MonitorOutput> other_monitors{};
  MonitorShare share{};
};

}  // namespace lumivel
