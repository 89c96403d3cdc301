#pragma once
// Configure mode: the settings dialog SettingsDialog, shown modal; it returns when the
// dialog has closed.

#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "platform/dialog/dialog.h"
#include "platform/platform.h"
#include "settings/settings.h"

namespace lumivel {

// Shows the settings and writes them to "Lumivel.par" on OK, into the folder
// they were read from (see SettingsFolderToWrite). The settings in memory are
// never changed.
class SettingsDialog {
 private:
  // Declared first: the controls below are made by it, in this order.
  std::unique_ptr<DialogForm> form_;

 public:
  SettingsDialog(Platform& platform, const Settings& settings,
                 std::optional<std::string> read_from = std::nullopt);

  void Load();
  void OnDriveChange();
  void OnFolderChange();
  void OnOk();
  void OnCancel();

  // Shows the form modal; returns when it has closed.
  void Show();

  DialogLabel& slow_caption;
  DialogLabel& display_speed_caption;
  DialogLabel& fast_caption;
  DialogScrollBar& display_speed_bar;
  DialogFrame& folder_frame;
  DriveList& drive_list;
  FolderList& folder_list;
  FileList& file_list;
  DialogFrame& animation_frame;
  DialogLabel& transition_caption;
  DialogChoiceList& transition_list;
  DialogLabel& animation_speed_caption;
  DialogScrollBar& animation_speed_bar;
  DialogButton& ok_button;
  DialogButton& cancel_button;

 private:
  void SelectFolder(const std::string& folder);
  void FallBack();

  Platform& platform_;
  const Settings& settings_;
  std::optional<std::string> read_from_;  // the folder whose file the settings came from
};

// The entry of transition_list that stands for a transition setting, from 0
// ("Aucune") to 13 ("Aléatoire"); the names of the types are what the user knows them by.
std::string_view TransitionListEntry(Int16 setting);

// Configure mode: SettingsDialog is loaded and shown modal. Without a dialog
// toolkit this is a run-time error.
void RunConfigureMode(Platform& platform, const Settings& settings,
                      const std::optional<std::string>& read_from = std::nullopt);

}  // namespace lumivel
