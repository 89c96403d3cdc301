#pragma once
// The show window ShowWindow: the show's start, the slide cycle of each timer firing, and
// the input that ends the show.

#include <string>

#include "platform/errors.h"
#include "platform/picture_prefetch.h"
#include "platform/platform.h"
#include "platform/timer.h"
#include "platform/window.h"
#include "settings/settings.h"
#include "stage/stage.h"

namespace lumivel {

// picture_count is 16-bit: a folder with more pictures shows the first ones.
inline constexpr int kMaxImages = 32766;

class ShowWindow final : public WindowHandlers {
 public:
  explicit ShowWindow(Platform& platform);

  // The show's start from the settings that start-up read: the pictures, the
  // holders, the timer and the first decode. Runs through RunHandler.
  void Load(const Settings& from_file, const std::string& program_folder);
  void OnResize(int width_px, int height_px) override;
  void OnKeyUp() override { DisableAndClose(); }
  void OnMouseUp() override { DisableAndClose(); }
  void OnCanvasClick() override { DisableAndClose(); }
  void OnCanvasKeyUp() override { DisableAndClose(); }
  // A click on a picture holder ends the show and leaves the timer as it is.
  void OnHolderClick() { Close(); }
  void OnShowTimer() override { SlideCycle(); }
  Canvas& ShowCanvas() override { return stage.canvas; }

  void SlideCycle();

  Settings settings;
  Stage stage;
  ShowTimer show_timer;
  PicturePrefetcher pictures;

 private:
  void ListImages();
  // The name to load the picture by; the message and the end where it is gone.
  std::string CheckPictureStillThere(const std::string& name);
  void Place();
  void ChooseTransition();
  std::string PicturePath(Int16 index) const;
  // What the decode ahead decodes first of a picture larger than the screen.
  PictureDecoder::FirstParts PartsAhead(bool first_picture) const;
  [[noreturn]] void Report(const std::string& text, const std::string& title);
  [[noreturn]] void Close() { EndProgram(kExitNormal); }
  [[noreturn]] void DisableAndClose() {
    show_timer.Disable();
    Close();
  }

  Platform& platform_;
};

// The per-cycle step of a slide: (22000 - animation_delay) / 1000 x 2, nearest,
// formed in 16 bits and single precision.
Int16 StepPixelsFor(Int16 animation_delay);

// Where the slide cycle puts a picture of `size` twips on a screen of `screen`
// twips: centred, nearest, and not before the screen's edge.
Int32 CentredOrigin(double screen, double size);

}  // namespace lumivel
