#include "platform/qt/qt_backend.h"

#include <xcb/xcb.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QImage>
#include <QKeyEvent>
#include <QMessageBox>
#include <QMouseEvent>
#include <QPainter>
#include <QScreen>
#include <QTimer>
#include <QWidget>
#include <QWindow>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <thread>

#include "platform/dispatch.h"
#include "platform/errors.h"
#include "platform/posix/posix_instance_lock.h"
#include "platform/posix/posix_system.h"
#include "platform/qt/decode/qt_picture_decoder.h"
#include "platform/qt/qt_dialogs.h"

namespace lumivel::qt {

namespace {

// A window manager that never maps the window must not stop the show.
constexpr qint64 kWindowWaitMs = 2000;

std::string JoinArguments(int argc, char** argv) {
  std::string line;
  for (int i = 1; i < argc; ++i) {
    if (i > 1) line += ' ';
    line += argv[i];
  }
  return line;
}

class SteadyClock final : public Clock {
 public:
  Micros Now() override {
    using namespace std::chrono;
    return duration_cast<microseconds>(steady_clock::now().time_since_epoch()).count();
  }
  void SleepUntil(Micros t) override {
    const Micros now = Now();
    if (t > now) std::this_thread::sleep_for(std::chrono::microseconds(t - now));
  }
};

// Line breaks as the show writes them (LF CR, CR LF, lone CR) become one break.
QString WithLineBreaks(const std::string& text) {
  QString s = QString::fromStdString(text);
  s.replace(QLatin1String("\n\r"), QLatin1String("\n"));
  s.replace(QLatin1String("\r\n"), QLatin1String("\n"));
  s.replace(QLatin1Char('\r'), QLatin1Char('\n'));
  return s;
}

// Asks the window manager to keep the window out of the task bar and the
// pager; Qt has no word for that. Qt merges its own states into this property.
void KeepOutOfTaskBar(QWidget& window) {
  auto* x11 = qApp->nativeInterface<QNativeInterface::QX11Application>();
  if (!x11 || !x11->connection()) return;
  xcb_connection_t* c = x11->connection();
  auto atom = [c](const char* name) {
    xcb_intern_atom_reply_t* reply = xcb_intern_atom_reply(
        c, xcb_intern_atom(c, 0, std::uint16_t(std::strlen(name)), name), nullptr);
    const xcb_atom_t a = reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
    std::free(reply);
    return a;
  };
  const xcb_atom_t states[] = {atom("_NET_WM_STATE_SKIP_TASKBAR"),
                               atom("_NET_WM_STATE_SKIP_PAGER")};
  xcb_change_property(c, XCB_PROP_MODE_REPLACE, xcb_window_t(window.winId()), atom("_NET_WM_STATE"),
                      XCB_ATOM_ATOM, 32, 2, states);
  xcb_flush(c);
}

}  // namespace

// The show window ShowWindow with its canvas canvas: borderless over the whole
// screen, on top, out of the task bar, pointer hidden. It stays a managed
// window so that the message boxes it owns can stand above it.
class ShowWidget final : public QWidget {
 public:
  ShowWidget(std::function<void(std::function<void(WindowHandlers&)>)> dispatch, Canvas& canvas)
      : QWidget(nullptr, Qt::Window | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint),
        dispatch_(std::move(dispatch)),
        canvas_(canvas) {
    setAttribute(Qt::WA_OpaquePaintEvent);
    setAttribute(Qt::WA_NoSystemBackground);
    setCursor(Qt::BlankCursor);
    setFocusPolicy(Qt::StrongFocus);
    setMouseTracking(false);
    setWindowTitle(QStringLiteral("Lumivel - diaporama"));
  }

  void PresentChanged() {
    const PixelRect r = canvas_.TakeChanged();
    if (r.Empty() || !isVisible()) return;
    const qreal dpr = devicePixelRatioF();
    const QRect logical(int(r.x0 / dpr), int(r.y0 / dpr), int(std::ceil(r.Width() / dpr)) + 1,
                        int(std::ceil(r.Height() / dpr)) + 1);
    repaint(logical);
  }

 protected:
  void paintEvent(QPaintEvent* event) override {
    QPainter painter(this);
    if (canvas_.WidthPixels() == 0) {
      painter.fillRect(event->rect(), QColor(5, 0, 0));
      return;
    }
    QImage image(reinterpret_cast<const uchar*>(canvas_.Pixels()), canvas_.WidthPixels(),
                 canvas_.HeightPixels(), canvas_.WidthPixels() * 4, QImage::Format_RGB32);
    image.setDevicePixelRatio(devicePixelRatioF());
    painter.fillRect(event->rect(), QColor(5, 0, 0));
    painter.drawImage(QPointF(0, 0), image);
  }
  void resizeEvent(QResizeEvent*) override {
    const qreal dpr = devicePixelRatioF();
    const int w = int(std::lround(width() * dpr));
    const int h = int(std::lround(height() * dpr));
    dispatch_([w, h](WindowHandlers& f) { f.OnResize(w, h); });
  }
  void keyReleaseEvent(QKeyEvent* event) override {
    if (event->isAutoRepeat()) return;
    dispatch_([](WindowHandlers& f) { f.OnCanvasKeyUp(); });
  }
  void mouseReleaseEvent(QMouseEvent* event) override {
    if (event->button() == Qt::LeftButton) {
      dispatch_([](WindowHandlers& f) { f.OnCanvasClick(); });
    } else {
      dispatch_([](WindowHandlers& f) { f.OnMouseUp(); });
    }
  }

 private:
  std::function<void(std::function<void(WindowHandlers&)>)> dispatch_;
  Canvas& canvas_;
};

struct QtBackend::Impl final : Screen, TimerBackend, MessageBoxes, DialogToolkit {
  Impl(int argc, char** argv)
      : argc_(argc),
        argv_(argv),
        files(DriveTable::Default(), posix::System()),
        lock(posix::FileInstanceLock::DefaultPath()),
        decoder(MakeQtPictureDecoder()),
        platform{JoinArguments(argc, argv), *this,  clock, *this,    *this, files,
                 posix::System().folders,   random, lock,  *decoder, this} {}

  // --- the application, made on first need
  QApplication& App() {
    if (!app_) {
      if (!std::getenv("DISPLAY") && !std::getenv("WAYLAND_DISPLAY") &&
          !std::getenv("QT_QPA_PLATFORM")) {
        std::fputs("Lumivel : aucun écran n'est disponible (DISPLAY n'est pas défini).\n", stderr);
        std::exit(kExitRuntimeError);
      }
      app_ = std::make_unique<QApplication>(argc_, argv_);
      QApplication::setQuitOnLastWindowClosed(false);
      dialogs = MakeQtDialogToolkit();
    }
    return *app_;
  }

  // --- DialogToolkit: the widgets' toolkit, once the application exists
  std::unique_ptr<DialogForm> MakeForm(const std::string& name, const FileSystem& on) override {
    App();
    return dialogs->MakeForm(name, on);
  }
  QScreen* PrimaryScreen() { return App().primaryScreen(); }

  // --- Screen
  // The screen is asked for only when the show needs it: a run that ends
  // before (preview mode, another copy) never opens the display.
  int WidthPixels() const override { return ScreenRead().screen_w_; }
  int HeightPixels() const override { return ScreenRead().screen_h_; }
  double RefreshHz() const override { return ScreenRead().refresh_hz_; }
  const Impl& ScreenRead() const {
    if (screen_w_ == 0) const_cast<Impl*>(this)->ReadScreen();
    return *this;
  }
  void Present(Canvas&) override {
    if (window) window->PresentChanged();
  }
  void ReadScreen() {
    QScreen* screen = PrimaryScreen();
    const qreal dpr = screen->devicePixelRatio();
    screen_w_ = int(std::lround(screen->geometry().width() * dpr));
    screen_h_ = int(std::lround(screen->geometry().height() * dpr));
    const double hz = screen->refreshRate();
    refresh_hz_ = (hz >= 20 && hz <= 500) ? hz : 60.0;
  }

  // --- TimerBackend
  void Start(int interval_ms) override {
    EnsureTimer();
    timer_->start(interval_ms);
  }
  void Stop() override {
    if (timer_) timer_->stop();
  }
  void EnsureTimer() {
    if (timer_) return;
    App();
    timer_ = std::make_unique<QTimer>();
    timer_->setTimerType(Qt::PreciseTimer);
    QObject::connect(timer_.get(), &QTimer::timeout, [this] {
      // A firing inside a handler (a message box's own event loop) is dropped.
      if (dispatching_) return;
      // Drawn before the window is on screen, a whole transition would be lost.
      if (holding_firings_) {
        held_firing_ = true;
        return;
      }
      Dispatch([](WindowHandlers& f) { f.OnShowTimer(); });
    });
  }
  bool WindowOnScreen() const {
    return window && window->windowHandle() && window->windowHandle()->isExposed();
  }
  // Until the window is on screen, and painted, or a moment has passed.
  void WaitForWindowOnScreen() {
    QElapsedTimer waited;
    waited.start();
    QTimer tick;  // wakes the wait below, so that it ends in time
    tick.start(20);
    holding_firings_ = true;
    while (!ended_ && !WindowOnScreen() && waited.elapsed() < kWindowWaitMs) {
      QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    }
    holding_firings_ = false;
    if (ended_ || !held_firing_) return;
    held_firing_ = false;
    // The firing that came meanwhile runs as soon as the event loop does.
    QTimer::singleShot(0, timer_.get(), [this] {
      if (!dispatching_ && timer_ && timer_->isActive()) {
        Dispatch([](WindowHandlers& f) { f.OnShowTimer(); });
      }
    });
  }

  // --- MessageBoxes
  void ShowErrorMessage(const std::string& text, const std::string& title) override {
    App();
    // The box must get the keys that the show window holds.
    if (window) window->releaseKeyboard();
    QMessageBox box(QMessageBox::Critical, QString::fromStdString(title), WithLineBreaks(text),
                    QMessageBox::Ok, window.get());
    box.setTextFormat(Qt::PlainText);
    box.setWindowModality(Qt::ApplicationModal);
    box.exec();
  }

  // --- event dispatch
  void Dispatch(const std::function<void(WindowHandlers&)>& handler) {
    if (ended_ || !form_) return;
    dispatching_ = true;
    const std::optional<int> code = RunHandler(*this, [&] { handler(*form_); });
    dispatching_ = false;
    if (code) {
      End(*code);
      return;
    }
    Present(form_->ShowCanvas());
  }
  void End(int code) {
    ended_ = true;
    exit_code_ = code;
    Stop();
    if (window) window->hide();
    if (app_) QCoreApplication::exit(code);
  }

  int Run(WindowHandlers& form) {
    form_ = &form;
    dispatching_ = true;
    std::optional<int> code = RunHandler(*this, [&] { form.Load(); });
    dispatching_ = false;
    if (code) return *code;
    window = std::make_unique<ShowWidget>(
        [this](std::function<void(WindowHandlers&)> h) { Dispatch(h); }, form.ShowCanvas());
    window->setGeometry(PrimaryScreen()->geometry());
    window->winId();
    KeepOutOfTaskBar(*window);
    window->showFullScreen();
    window->raise();
    window->activateWindow();
    window->setFocus();
    window->grabKeyboard();
    WaitForWindowOnScreen();
    if (ended_) return exit_code_;
    const int result = App().exec();
    return ended_ ? exit_code_ : result;
  }

  int argc_;
  char** argv_;
  std::unique_ptr<QApplication> app_;
  SteadyClock clock;
  FileSystem files;
  MersenneRandom random;
  posix::FileInstanceLock lock;
  std::unique_ptr<PictureDecoder> decoder;
  std::unique_ptr<DialogToolkit> dialogs;
  Platform platform;
  std::unique_ptr<ShowWidget> window;
  std::unique_ptr<QTimer> timer_;
  WindowHandlers* form_ = nullptr;
  bool dispatching_ = false;
  bool holding_firings_ = false;
  bool held_firing_ = false;
  bool ended_ = false;
  int exit_code_ = 0;
  int screen_w_ = 0;
  int screen_h_ = 0;
  double refresh_hz_ = 60;
};

QtBackend::QtBackend(int argc, char** argv) : impl_(std::make_unique<Impl>(argc, argv)) {}
QtBackend::~QtBackend() = default;
Platform& QtBackend::platform() { return impl_->platform; }
int QtBackend::Run(WindowHandlers& form) { return impl_->Run(form); }

}  // namespace lumivel::qt
