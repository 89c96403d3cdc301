#pragma once
// Configure mode: the settings dialog SettingsDialog, shown modal; it returns when the
// dialog has closed.

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/dialog/dialog.h"
#include "platform/platform.h"
#include "settings/settings.h"

namespace lumivel {

// Shows the settings and writes them to "Lumivel.par" on OK, into the folder
// they were read from (see SettingsFolderToWrite). The settings in memory are
// never changed. The transition list shows the entries it is given, entry i
// for setting i: the transitions' own names, which the program hands it.
class SettingsDialog {
 private:
  // Declared first: the controls below are made by it, in this order.
  std::unique_ptr<DialogForm> form_;

 public:
  SettingsDialog(Platform& platform, const Settings& settings,
                 std::vector<std::string> transition_entries,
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
  std::vector<std::string> transition_entries_;
  std::optional<std::string> read_from_;  // the folder whose file the settings came from
};

// Configure mode: SettingsDialog is loaded and shown modal. Without a dialog
// toolkit this is a run-time error.
void RunConfigureMode(Platform& platform, const Settings& settings,
                      std::vector<std::string> transition_entries,
                      const std::optional<std::string>& read_from = std::nullopt);

}  // namespace lumivel
