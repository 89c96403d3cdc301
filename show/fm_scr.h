#pragma once
// The show window FmScr: start-up, the slide cycle of each timer firing, and
// the input that ends the show.

#include <string>

#include "platform/errors.h"
#include "platform/picture_prefetch.h"
#include "platform/platform.h"
#include "platform/timer.h"
#include "platform/window.h"
#include "show/show_state.h"

namespace lumivel {

// ImageCount is 16-bit: a folder with more pictures shows the first ones.
inline constexpr int kMaxImages = 32766;

class FmScr final : public WindowHandlers {
 public:
  explicit FmScr(Platform& platform);

  void Form_Load() override;
  void Form_Resize(int width_px, int height_px) override;
  void Form_KeyUp() override { DisableAndClose(); }
  void Form_MouseUp() override { DisableAndClose(); }
  void PbImg_Click() override { DisableAndClose(); }
  void PbImg_KeyUp() override { DisableAndClose(); }
  void ImFond_Click() { Close(); }
  void ImVide_Click() { Close(); }
  void ImFond2_Click() { Close(); }
  void TmFond_Timer() override { SlideCycle(); }
  Canvas& PbImg() override { return state.PbImg; }

  void SlideCycle();

  ShowState state;
  ShowTimer TmFond;
  PicturePrefetcher pictures;

 private:
  std::string CommandStart() const { return platform_.command_line.substr(0, 2); }
  void ListImages();
  // The name to load the picture by; the message and the end where it is gone.
  std::string CheckPictureStillThere(const std::string& name);
  void Place();
  void ChooseTransition();
  std::string PicturePath(Int16 index) const;
  [[noreturn]] void Report(const std::string& text, const std::string& title);
  [[noreturn]] void Close() { EndProgram(kExitNormal); }
  [[noreturn]] void DisableAndClose() {
    TmFond.Disable();
    Close();
  }

  Platform& platform_;
};

// The per-cycle step of a slide: (22000 - AnimationDelay) / 1000 x 2, nearest,
// formed in 16 bits and single precision.
Int16 StepPixelsFor(Int16 animation_delay);

}  // namespace lumivel
