/*
 * Lays out the settings form, fills it from the settings in memory and writes the user's choices
 * to the settings file on OK. The constructor makes the controls and connects their events, Load
 * puts the current values in, and Show runs the form, so they are called in that order. A change
 * of drive moves the folder list, and a change of folder moves the file list. OnOk turns the bar
 * positions back into milliseconds with the inverse of Load's formulas.
 */
#include "settings/settings_dialog.h"

#include <optional>
#include <string>
#include <utility>

#include "platform/base/errors.h"

namespace lumivel {

namespace {

// Called by the first member initializer, so without a toolkit the error comes before any control
// is made.
std::unique_ptr<DialogForm> MakeForm(Platform& platform) {
  if (!platform.dialogs) {
    throw RuntimeError("la boîte de dialogue des paramètres ne peut pas être affichée");
  }
  return platform.dialogs->MakeForm("SettingsDialog", platform.files);
}

}  // namespace

// The controls are references to what form_ makes, so form_ must be initialized first, and each
// frame before the controls placed in it. Rectangles are left, top, width and height; those of
// controls in a frame count from the frame's corner.
SettingsDialog::SettingsDialog(Platform& platform, const Settings& settings,
                               std::vector<std::string> transition_entries,
                               std::optional<std::string> read_from)
    : form_(MakeForm(platform)),
      slow_caption(form_->AddLabel("slow_caption", nullptr, {180, 300, 855, 255})),
      display_speed_caption(
          form_->AddLabel("display_speed_caption", nullptr, {2220, 300, 2235, 255})),
      fast_caption(form_->AddLabel("fast_caption", nullptr, {5520, 300, 975, 255})),
      display_speed_bar(form_->AddScrollBar("display_speed_bar", nullptr, {180, 660, 6315, 315})),
      folder_frame(form_->AddFrame("folder_frame", nullptr, {180, 1140, 6315, 3195})),
      drive_list(form_->AddDriveList("drive_list", &folder_frame, {240, 360, 2895, 315})),
      folder_list(form_->AddFolderList("folder_list", &folder_frame, {240, 840, 2895, 2115})),
      file_list(form_->AddFileList("file_list", &folder_frame, {3180, 360, 3075, 2625})),
      animation_frame(form_->AddFrame("animation_frame", nullptr, {180, 4440, 4515, 1215})),
      transition_caption(
          form_->AddLabel("transition_caption", &animation_frame, {180, 360, 1455, 255})),
      transition_list(
          form_->AddChoiceList("transition_list", &animation_frame, {1920, 300, 2355, 315})),
      animation_speed_caption(
          form_->AddLabel("animation_speed_caption", &animation_frame, {180, 780, 1695, 255})),
      animation_speed_bar(
          form_->AddScrollBar("animation_speed_bar", &animation_frame, {1920, 780, 2295, 255})),
      ok_button(form_->AddButton("ok_button", nullptr, {5220, 4620, 1275, 375})),
      cancel_button(form_->AddButton("cancel_button", nullptr, {5220, 5280, 1275, 375})),
      platform_(platform),
      settings_(settings),
      transition_entries_(std::move(transition_entries)),
      read_from_(std::move(read_from)) {
  form_->SetCaption("Paramètres");
  form_->SetClientSize(6750, 5850);

  slow_caption.SetCaption("Lent");
  display_speed_caption.SetCaption("Vitesse d'affichage");
  display_speed_caption.SetAlignment(TextAlignment::Centre);
  display_speed_caption.SetBorder(true);
  display_speed_caption.SetColours(SystemColour::CaptionText, SystemColour::WindowText);
  fast_caption.SetCaption("Rapide");
  fast_caption.SetAlignment(TextAlignment::Right);
  // Position 10 is the fastest: the bar runs against the interval, from 10000 ms at 1 down to 1000
  // ms at 10.
  display_speed_bar.SetRange(1, 10);
  folder_frame.SetCaption("Emplacement des images");
  file_list.SetPattern("*.bmp;*.jpg");
  animation_frame.SetCaption("Animation");
  transition_caption.SetCaption("Type d'animation :");
  animation_speed_caption.SetCaption("Vitesse d'animation :");
  animation_speed_bar.SetRange(1, 10);
  ok_button.SetCaption("&OK");
  ok_button.SetDefault(true);
  cancel_button.SetCaption("&Annuler");

  // The tab order is given in full because it differs from the order in which the controls are
  // made.
  form_->SetTabOrder({&display_speed_bar, &display_speed_caption, &slow_caption, &fast_caption,
                      &ok_button, &cancel_button, &folder_frame, &drive_list, &folder_list,
                      &file_list, &animation_frame, &transition_caption, &transition_list,
                      &animation_speed_caption, &animation_speed_bar});

  // The handlers keep a pointer to this object, so it must stay where it was built as long as the
  // form can raise events.
  drive_list.OnChange([this] { OnDriveChange(); });
  folder_list.OnChange([this] { OnFolderChange(); });
  ok_button.OnClick([this] { OnOk(); });
  cancel_button.OnClick([this] { OnCancel(); });
  // Closing the window by its box counts as cancelling: nothing is written.
  form_->OnCloseBox([this] { OnCancel(); });
}

void SettingsDialog::Load() {
  form_->Move((platform_.screen.WidthTwips() - form_->Width()) / 2,
              (platform_.screen.HeightTwips() - form_->Height()) / 2);

  // A shorter interval gives a higher position: 1000 ms gives 10, 5000 ms gives 6.
  display_speed_bar.SetValue(ToInt16(11.0 - double(settings_.display_interval_ms) / 1000.0));
  // One step is 2000 ms here, so the default delay of 10000 ms gives 6.
  animation_speed_bar.SetValue(ToInt16(11.0 - double(settings_.animation_delay) / 2000.0));

  // The entries go in before the selection, which is an index into them.
  for (const std::string& entry : transition_entries_) transition_list.AddItem(entry);
  transition_list.SetListIndex(settings_.transition_setting);

  // The stored folder may no longer exist or its drive may be missing; the dialog must still open
  // so that another can be chosen.
  try {
    SelectFolder(settings_.picture_folder);
  } catch (const RuntimeError&) {
    FallBack();
  }
}

void SettingsDialog::SelectFolder(const std::string& folder) {
  // The first two characters are the drive, "C:" for "C:\Windows\". The drive goes first because
  // OnDriveChange points the folder list at the drive; set last, the full path is the one that
  // stays. Errors are left to the caller.
  drive_list.SetDrive(folder.substr(0, 2));
  folder_list.SetPath(folder);
}

// Tries each folder in turn and stops at the first that opens. When none does, it returns without
// an error and the lists stay as the last attempt left them.
void SettingsDialog::FallBack() {
  try {
    SelectFolder(DefaultPictureFolder(platform_.files));
    return;
  } catch (const RuntimeError&) {
  }
  // Where that folder is missing too: the user's home folder, or else the root
  // of C:. Past that there is nothing left to open.
  const std::optional<std::string> home = platform_.folders.HomeFolder();
  // The home folder is a host path, while the lists take the Windows form; without a home, or
  // without such a form for it, the empty string makes the loop skip it.
  const std::optional<std::string> home_folder =
      home ? platform_.files.ToWindowsPath(*home) : std::nullopt;
  for (const std::string& folder : {home_folder.value_or(""), std::string("C:\\")}) {
    if (folder.empty()) continue;
    try {
      SelectFolder(folder);
      return;
    } catch (const RuntimeError&) {
    }
  }
}

void SettingsDialog::OnDriveChange() { folder_list.SetPath(drive_list.Drive()); }

void SettingsDialog::OnFolderChange() { file_list.SetFolder(folder_list.Path()); }

void SettingsDialog::OnOk() {
  std::string folder = folder_list.Path();
  // The file holds the folder with its final backslash; a root such as "C:\" already has one.
  if (folder.empty() || folder.back() != '\\') folder += '\\';
  // Undoes the formulas in Load: position 6 gives 11000 - 6000 = 5000 ms, and for the animation
  // 22000 - 12000 = 10000 ms. With positions from 1 to 10 every intermediate value fits in 16
  // bits. Only whole steps can be written, so an interval between two steps is not kept exactly.
  const Int16 display_interval = Sub16(11000, Mul16(1000, display_speed_bar.Value()));
  const Int16 animation_delay = Sub16(22000, Mul16(2000, animation_speed_bar.Value()));
  const Int16 transition_setting = transition_list.ListIndex();
  // The places are looked up when OK is pressed, so the check for a writable program folder
  // reflects that moment.
  const std::string settings_folder =
      SettingsFolderToWrite(platform_.files, FindSettingsPlaces(platform_.files), read_from_);
  // A failed write throws here, before Close is reached.
  WriteSettingsFile(platform_.files, settings_folder, display_interval, folder, transition_setting,
                    animation_delay);
  form_->Close();
}

void SettingsDialog::OnCancel() { form_->Close(); }

void SettingsDialog::Show() { form_->ShowModal(); }

void RunConfigureMode(Platform& platform, const Settings& settings,
                      std::vector<std::string> transition_entries,
                      const std::optional<std::string>& read_from) {
  // The dialog lives on this stack frame; that is long enough for its handlers, as Show returns
  // only after the form has closed.
  SettingsDialog form(platform, settings, std::move(transition_entries), read_from);
  form.Load();
  form.Show();
}

}  // namespace lumivel
