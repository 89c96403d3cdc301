// The backends of Linux, tried in this order: hack mode in an X screen saver
// host's window, then the show on its own X windows.

#include "app/backends.h"

#include <cstdio>
#include <deque>
#include <memory>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "platform/decode/picture_decoder.h"
#include "platform/dialog/dialog.h"
#include "platform/messages/logged_message_boxes.h"
#include "platform/messages/text_output.h"
#include "platform/posix/posix_instance_lock.h"
#include "platform/posix/posix_module.h"
#include "platform/posix/posix_system.h"
#include "platform/posix/posix_termination_signals.h"
#include "platform/qt/qt_module.h"
#include "platform/time/steady_clock.h"
#include "platform/time/stoppable_clock.h"
#include "platform/x11/x_display.h"
#include "platform/x11/x_event_loop.h"
#include "platform/x11/x_host_screen.h"
#include "platform/x11/x_input_stop.h"
#include "platform/x11/x_show_screen.h"
#include "platform/x11/x_show_timer.h"

namespace lumivel {


namespace {

// Qt's module, loaded at the first box or form: the show and hack mode start
// without Qt's libraries, which take longer to load than the show to start.
class LazyQt {
 public:
  LazyQt(int argc, char** argv) : argc_(argc), argv_(argv) {}

  // Nothing, and the reason in `error`, where the module does not load.
  qt::QtModule* Module(std::string& error) {
    if (module_) return module_.get();
    std::vector<std::string> places;
    if (std::optional<std::string> folder = posix::System().folders.ProgramFolder()) {
      if (!folder->ends_with('/')) *folder += '/';
      places.insert(places.end(), {*folder + "liblumivel-qt.so",
                                   *folder + LUMIVEL_QT_MODULE_INSTALLED});
    }
    const posix::LoadedSymbol make = posix::LoadModuleSymbol(places, qt::kMakeQtModuleSymbol);
    if (!make.address) {
      error = make.error;
      return nullptr;
    }
    module_.reset(reinterpret_cast<qt::MakeQtModuleFunction>(make.address)(argc_, argv_));
    return module_.get();
  }

 private:
  int argc_;
  char** argv_;
  // Goes after the boxes and forms it made: the backends declare LazyQt first.
  std::unique_ptr<qt::QtModule> module_;
};

// Why Qt must not start: it would connect to a server that our own connection
// has lost (one that reset, or went away), and Qt aborts the process when it
// cannot connect. Nothing where it may.
std::optional<std::string> WhyNoToolkit(const x11::XDisplay& display) {
  if (!display.IsOpen()) return "aucun écran n'est ouvert";
  if (display.Broken()) return "la connexion au serveur X est perdue";
  return std::nullopt;
}

// Qt's message boxes, from the first one on.
class LazyMessageBoxes final : public MessageBoxes {
 public:
  LazyMessageBoxes(LazyQt& qt, const x11::XDisplay& display, qt::BoxOwner* owner)
      : qt_(qt), display_(display), owner_(owner) {}
  void ShowErrorMessage(const std::string& text, const std::string& title) override {
    std::string error = WhyNoToolkit(display_).value_or("");
    if (!boxes_ && error.empty()) {
      if (qt::QtModule* module = qt_.Module(error)) boxes_ = module->MakeMessageBoxes(owner_);
    }
    // The message is on standard error already (LoggedMessageBoxes).
    if (!boxes_) return WriteNote("la boîte de message n'a pas pu s'ouvrir (" + error + ").");
    boxes_->ShowErrorMessage(text, title);
  }
  void WriteNote(const std::string& line) override {
    std::fprintf(stderr, "Lumivel : %s\n", line.c_str());
    std::fflush(stderr);
  }

 private:
  LazyQt& qt_;
  const x11::XDisplay& display_;
  qt::BoxOwner* owner_;
  std::unique_ptr<MessageBoxes> boxes_;
};

// The settings dialog's controls as Qt's widgets.
class LazyDialogToolkit final : public DialogToolkit {
 public:
  LazyDialogToolkit(LazyQt& qt, const x11::XDisplay& display) : qt_(qt), display_(display) {}
  std::unique_ptr<DialogForm> MakeForm(const std::string& name, const FileSystem& files) override {
    if (!dialogs_) {
      if (const std::optional<std::string> why = WhyNoToolkit(display_))
        throw RuntimeError(*why + ".");
      std::string error;
      qt::QtModule* module = qt_.Module(error);
      if (!module) throw RuntimeError("le dialogue n'a pas pu s'ouvrir (" + error + ").");
      dialogs_ = module->MakeDialogToolkit();
    }
    return dialogs_->MakeForm(name, files);
  }

 private:
  LazyQt& qt_;
  const x11::XDisplay& display_;
  std::unique_ptr<DialogToolkit> dialogs_;
};

// The message boxes' view of the show window: they stand above it, with the
// keyboard and the pointer it gives up.
class ShowBoxOwner final : public qt::BoxOwner {
 public:
  ShowBoxOwner(x11::XDisplay& display, x11::XShowScreen& screen)
      : display_(display), screen_(screen) {}
  Place PrepareForBox() override {
    screen_.ReleaseInput();
    const PixelRect& box = screen_.WindowBox();
    return {screen_.Window(), box.x0, box.y0, box.Width(), box.Height()};
  }
  void BoxMade(std::uintptr_t box_window) override {
    x11::UseScreenColormap(display_, xcb_window_t(box_window));
  }

 private:
  x11::XDisplay& display_;
  x11::XShowScreen& screen_;
};

// The show on its own windows: the display opened once, Qt only for a box or
// the dialog; the user's input ends a transition at its next frame.
class X11ShowBackend final : public Backend {
 public:
  X11ShowBackend(int argc, char** argv, std::string command_line)
      : qt_(argc, argv),
        screen_(display_),
        timer_(steady_),
        events_(display_, screen_, timer_, messages_),
        owner_(display_, screen_),
        boxes_(qt_, display_, &owner_),
        messages_(&boxes_, log_),
        dialogs_(qt_, display_),
        input_(screen_),
        clock_(steady_, input_),
        files_(DriveTable::Default(), posix::System()),
        lock_(posix::FileInstanceLock::DefaultPath()),
        decoder_(MakePictureDecoder(posix::Opener())),
        platform_{std::move(command_line), screen_, clock_, timer_,    messages_, files_,
                  posix::System().folders, random_, lock_,  *decoder_, events_,   &dialogs_} {
    screen_.on_monitors_read = [this] { TakeOtherMonitors(); };
  }

  Platform& platform() override { return platform_; }
  // A thread that the kernel keeps in a request to a stalled share keeps the
  // process's descriptors open until the share answers, so the server's
  // connection and the lock are closed here, at once.
  void LeaveScreen() override {
    lock_.Release();
    display_.CloseDescriptor();
  }

 private:
  // Each on the steady clock (the show stops their sleeps itself), with random
  // numbers of its own, seeded apart.
  void TakeOtherMonitors() {
    for (const std::unique_ptr<x11::XMonitorScreen>& other : screen_.OtherMonitors()) {
      other_random_.emplace_back().Seed(std::random_device{}());
      platform_.other_monitors.push_back({other.get(), &steady_, &other_random_.back()});
    }
  }

  LazyQt qt_;
  x11::XDisplay display_;
  SteadyClock steady_;
  x11::XShowScreen screen_;
  x11::XShowTimer timer_;
  x11::XEventLoop events_;
  ShowBoxOwner owner_;
  LazyMessageBoxes boxes_;
  StandardError log_;
  LoggedMessageBoxes messages_;  // the boxes, each also a line on standard error
  LazyDialogToolkit dialogs_;
  x11::XInputStop input_;
  StoppableClock clock_;
  FileSystem files_;
  MersenneRandom random_;
  std::deque<MersenneRandom> other_random_;
  posix::FileInstanceLock lock_;
  std::unique_ptr<PictureDecoder> decoder_;
  Platform platform_;
};

// Hack mode: the show drawn into the host's window, the messages on standard
// error only, termination signals caught from the start, a clock whose sleeps
// end the show once a stop is requested. The host owns the input.
class X11HackBackend final : public Backend {
 public:
  X11HackBackend(std::string command_line, HostWindow host_window)
      : screen_(display_, host_window),
        timer_(steady_),
        messages_(nullptr, log_),
        stop_(signals_, screen_),
        events_(display_, screen_, timer_, messages_, &stop_, signals_.WakeDescriptor()),
        clock_(steady_, stop_),
        files_(DriveTable::Default(), posix::System()),
        decoder_(MakePictureDecoder(posix::Opener())),
        platform_{std::move(command_line), screen_, clock_, timer_,    messages_, files_,
                  posix::System().folders, random_, lock_,  *decoder_, events_,   nullptr} {
    screen_.on_monitors_read = [this] { platform_.share = screen_.Share(); };
  }

  Platform& platform() override { return platform_; }
  // The host's window as its background shows it.
  void LeaveScreen() override { screen_.Close(); }

 private:
  // A signal, or the window gone.
  class Stop final : public StopRequest {
   public:
    Stop(const posix::TerminationSignals& signals, const x11::XHostScreen& screen)
        : signals_(signals), screen_(screen) {}
    bool Requested() const override { return signals_.Requested() || screen_.Gone(); }

   private:
    const posix::TerminationSignals& signals_;
    const x11::XHostScreen& screen_;
  };
  // Copies side by side, one per monitor.
  class NoLock final : public InstanceLock {
   public:
    bool AnotherCopyRunning() override { return false; }
  };

  posix::TerminationSignals signals_;  // first: caught from the start
  x11::XDisplay display_;
  SteadyClock steady_;
  x11::XHostScreen screen_;
  x11::XShowTimer timer_;
  StandardError log_;
  LoggedMessageBoxes messages_;
  Stop stop_;
  x11::XEventLoop events_;
  StoppableClock clock_;
  FileSystem files_;
  MersenneRandom random_;
  NoLock lock_;
  std::unique_ptr<PictureDecoder> decoder_;
  Platform platform_;
};

const BackendRow kBackends[] = {
    {"x11-hack", [](const Invocation& i) { return i.mode == RunMode::Hack; },
     [](const Invocation& i, const ProgramArguments& a) -> std::unique_ptr<Backend> {
       return std::make_unique<X11HackBackend>(a.command_line, i.host_window);
     }},
    {"x11", [](const Invocation& i) { return i.mode != RunMode::Hack; },
     [](const Invocation&, const ProgramArguments& a) -> std::unique_ptr<Backend> {
       return std::make_unique<X11ShowBackend>(a.argc, a.argv, a.command_line);
     }},
};

}  // namespace

std::span<const BackendRow> Backends() { return kBackends; }

}  // namespace lumivel
