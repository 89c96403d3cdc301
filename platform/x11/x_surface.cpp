/*
 * Moves pixels to the window and events back from the connection. Present and TakeNews both drain
 * the queue through ReadEvents, which sorts errors from events and leaves the latter to the
 * subclass's OnEvent; news piles up in news_ until TakeNews empties it.
 */
#include "platform/x11/x_surface.h"

#include <string>
#include <utility>

namespace lumivel::x11 {

void XSurface::Present(Canvas& canvas) {
  // Taken even when nothing can be drawn, so the changes do not pile up.
  const PixelRegion changed = canvas.TakeChanged();
  if (presenter_ && !gone_) presenter_->Put(canvas, changed, Clip());
  ReadEvents();
}

void XSurface::Repaint(const PixelRegion& lost) {
  if (canvas_ && presenter_ && !gone_) presenter_->Put(*canvas_, lost, Clip());
}

void XSurface::ReadEvents() {
  while (EventPtr event = display_.NextEvent()) OnAnyEvent(*event);
  // The first failure is kept, so every later read throws it again.
  if (display_.Broken() && !failure_)
    failure_ = RuntimeError("la connexion au serveur X est perdue.");
  if (failure_) throw *failure_;
}

void XSurface::TakeSize(const xcb_configure_notify_event_t& configure) {
  // Windows of other monitors report here too and must not alter this size.
  if (configure.window != window_) return;
  if (configure.width != width_ || configure.height != height_) news_.resized = true;
  width_ = configure.width;
  height_ = configure.height;
}

SurfaceNews XSurface::TakeNews() {
  ReadEvents();
  return std::exchange(news_, {});
}

void XSurface::OnAnyEvent(const xcb_generic_event_t& event) {
  // Type 0 marks an error rather than an event.
  if (event.response_type != 0) return OnEvent(event);
  const auto& error = reinterpret_cast<const xcb_generic_error_t&>(event);
  if (MeansGone(error)) {
    gone_ = true;
  } else if (!failure_) {
    failure_ = RuntimeError("le serveur X a refusé une requête (erreur " +
                            std::to_string(error.error_code) + ", requête " +
                            std::to_string(error.major_code) + ").");
  }
}

}  // namespace lumivel::x11
