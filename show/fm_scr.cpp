/*
 * Runs the show from start-up through one picture after another. Form_Load acts on the mode, reads
 * the settings, lists the pictures and starts TmFond; each firing then runs SlideCycle, which
 * loads the current picture, runs the old one's exit and the new one's entry, and prefetches the
 * following one. ShowState carries the positions, the index and the chosen transition from one
 * cycle to the next. Close and Report end the program and do not return, so callers simply go on
 * below them.
 */
#include "show/fm_scr.h"

#include <algorithm>
#include <cmath>

#include "platform/errors.h"
#include "settings/fm_parm.h"
#include "transitions/transitions.h"

namespace lumivel {

namespace {

bool HasRoutines(Int16 type) { return type >= 1 && type <= 12; }

}  // namespace

// A longer delay makes a smaller step: 10000 gives 12000 / 1000 x 2 = 24, and 20000 gives 4. The
// result can be zero or negative, so callers raise it to at least 1.
Int16 StepPixelsFor(Int16 animation_delay) {
  const Int16 span = Sub16(22000, animation_delay);
  Single step = Single(span);
  step = step / 1000.0f;
  step = step * 2.0f;
  return ToInt16(step);
}

FmScr::FmScr(Platform& platform)
    : state(platform.screen, platform.clock),
      TmFond(platform.timer),
      pictures(platform.files, platform.decoder),
      platform_(platform) {}

// The index counts from 1, so it must lie between 1 and ImageCount.
std::string FmScr::PicturePath(Int16 index) const {
  return state.settings.ImageFolder + state.ImageNames[std::size_t(index - 1)];
}

void FmScr::Report(const std::string& text, const std::string& title) {
  platform_.messages.ShowErrorMessage(text, title);
  EndProgram(kExitReportedProblem);
}

void FmScr::Form_Load() {
  const std::string mode = CommandStart();
  if (mode == "/p" || platform_.lock.AnotherCopyRunning()) Close();

  state.AppFolder = platform_.files.ProgramFolder();
  if (state.AppFolder.empty() || state.AppFolder.back() != '\\') state.AppFolder += '\\';

  const bool present = ReadSettingsFile(platform_.files, state.AppFolder, state.settings);
  if (!present && mode != "/c") Report("Le paramétrage n'a pas été effectué", "Lumivel");

  if (mode == "/c") {
    // No names are listed yet, so a SlideCycle firing behind the modal dialog would have no
    // picture to index.
    TmFond.Disable();
    RunConfigureMode(platform_, state.settings);
    Close();
  }

  ListImages();
  if (state.ImageCount < 1) {
    Report("Le répertoire " + state.settings.ImageFolder + " ne contient pas d'images", "Lumivel");
  }

  platform_.random.SeedFromTimeOfDay();
  state.ImageIndex = 1;
  // With no transition chosen yet, the first cycle has no exit to run.
  state.CurrentTransition = 0;

  for (PictureHolder* holder : {&state.ImVide, &state.ImVide2, &state.ImFond2}) {
    holder->SetLeft(state.SW());
    holder->SetTop(state.SH());
  }
  TmFond.SetInterval(10);
  TmFond.Enable();
  // The first picture decodes while the window is being shown. Not earlier:
  // the toolkit must be up before a worker uses its image readers.
  pictures.Prefetch(PicturePath(state.ImageIndex));
}

void FmScr::ListImages() {
  const std::string& folder = state.settings.ImageFolder;
  for (const char* pattern : {"*.jpg", "*.bmp"}) {
    // Both patterns share one limit: 32000 jpg files leave room for 766 bmp files.
    const std::size_t room = kMaxImages - state.ImageNames.size();
    for (std::string& name : platform_.files.DirectorySearch(folder + pattern, room)) {
      state.ImageCount = Add16(state.ImageCount, 1);
      state.ImageNames.push_back(std::move(name));
    }
  }
}

void FmScr::Form_Resize(int width_px, int height_px) {
  state.PbImg.Resize(width_px, state.PbImg.HeightPixels());
  state.PbImg.Resize(width_px, height_px);
}

std::string FmScr::CheckPictureStillThere(const std::string& name) {
  const std::string& folder = state.settings.ImageFolder;
  std::vector<std::string> found = platform_.files.DirectorySearch(folder + name, 1);
  if (!found.empty() && found.front() != name) {
    // Found in other capitals. The host's own names do not ignore letter case:
    // the file goes on under the name found, unless its own name still stands.
    found = platform_.files.DirectorySearch(folder + name);
    if (std::find(found.begin(), found.end(), name) != found.end()) return name;
  }
  // An answer that differs in more than letter case counts as gone too.
  if (found.empty() || UpperCase(found.front()) != UpperCase(name)) {
    Report("L'image " + folder + name + "\n\r" + "n'existe plus ou a été déplacée.", "Affichage");
  }
  return found.front();
}

// Centres the picture, but holds one larger than the screen at 0: a height of 15000 on a screen of
// 12000 gives -1500, raised to 0.
void FmScr::Place() {
  const double top = (double(state.SH()) - double(state.ImFond.Height())) / 2;
  state.ImageTop = std::max<Int32>(ToInt32(top), 0);
  const double left = (double(state.SW()) - double(state.ImFond.Width())) / 2;
  state.ImageLeft = std::max<Int32>(ToInt32(left), 0);
}

void FmScr::ChooseTransition() {
  const Int16 setting = state.settings.TransitionSetting;
  if (setting > 0 && setting == Int16(TransitionType::Random)) {
    const Single r = platform_.random.NextSingle();
    // An r of 0 gives 1 and an r of 0.5 gives 7. The clamp keeps out 13, which is Random itself
    // and has no routines.
    const Single pick = 12.0f * r + 1.0f;
    state.CurrentTransition = Int16(std::clamp(FloorToInt32(pick), 1, 12));
  } else if (setting > 0) {
    state.CurrentTransition = setting;
  }
}

void FmScr::SlideCycle() {
  TmFond.SetInterval(state.settings.DisplayInterval);
  state.PixelWidth = ToInt32(Screen::TwipsPerPixelX());
  state.PixelHeight = ToInt32(Screen::TwipsPerPixelY());
  // A delay of 21750 or more would give no movement at all: the slowest slide instead.
  state.StepPixels = std::max<Int16>(StepPixelsFor(state.settings.AnimationDelay), 1);
  state.StepPixelsPlus1 = Add16(state.StepPixels, 1);

  state.ImVide.SetPicture(state.PbImg.BlankPicture());
  state.ImVide2.SetPicture(state.PbImg.BlankPicture());
  state.ImFond.SetLeft(state.SW());
  state.ImFond.SetTop(state.SH());

  const std::string& listed = state.ImageNames[std::size_t(state.ImageIndex - 1)];
  const std::string name = CheckPictureStillThere(listed);
  state.ImFond.SetPicture(pictures.Load(state.settings.ImageFolder + name));

  // The exit belongs to the picture that is leaving: CurrentTransition, ImageLeft and ImageTop
  // still hold the last cycle's values, so Place and ChooseTransition must come after it.
  if (HasRoutines(state.CurrentTransition)) ExitTransition(state, state.CurrentTransition);

  Place();
  TmFond.Disable();
  // Needs the values from Place: on a screen of 20000 x 12000 with left 2000 and top 0, it is
  // 18000 / 12000 = 1.5.
  state.DiagonalRatio = Single((double(state.SW()) - state.ImageLeft) /
                               (double(state.SH()) - state.ImageTop));
  ChooseTransition();
  if (HasRoutines(state.CurrentTransition)) EntryTransition(state, state.CurrentTransition);

  state.ImFond2.SetLeft(state.SW());
  state.ImFond2.SetTop(state.SH());
  state.ImFond2.SetPicture(state.ImFond.Picture());
  state.DrawPicture(state.ImVide, Single(double(state.ImageLeft) + state.ImFond2.Width()),
                    Single(state.ImageTop));
  state.pacer.Present(state.PbImg);
  TmFond.Enable();

  // The index may stand one past the count for a moment; with at most 32766 pictures that is
  // 32767, which still fits Int16.
  state.ImageIndex = Add16(state.ImageIndex, 1);
  if (state.ImageIndex > state.ImageCount) state.ImageIndex = 1;
  // The next picture decodes while this one stands still.
  pictures.Prefetch(PicturePath(state.ImageIndex));
}

}  // namespace lumivel
