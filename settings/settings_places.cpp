// Where "Lumivel.par" lives: beside the program, so that a copy carries its
// own settings, or in the user's configuration folder when the program's
// folder is not the user's to write (an installed program).

#include <optional>
#include <string>

#include "platform/base/errors.h"
#include "settings/settings.h"

namespace lumivel {

namespace {

// The folder as the host names it, for the user to look at.
std::string HostFolder(const FileSystem& files, const std::string& folder) {
  try {
    return files.ToHostPath(folder);
  } catch (const RuntimeError&) {
    return folder;
  }
}

}  // namespace

SettingsPlaces FindSettingsPlaces(const FileSystem& files) {
  SettingsPlaces places{files.ProgramFolder(), std::nullopt};
  if (const std::optional<std::string> config = files.Host().folders.ConfigFolder())
    places.user_folder = files.ToWindowsPath(*config + files.Host().folders.OwnFolderName() + "/");
  return places;
}

SettingsRead ReadSettings(const FileSystem& files, const SettingsPlaces& places) {
  SettingsRead read;
  for (const std::optional<std::string>& folder :
       {std::optional<std::string>(places.program_folder), places.user_folder}) {
    if (folder && ReadSettingsFile(files, *folder, read.settings)) {
      read.folder = folder;
      return read;
    }
  }
  read.settings.picture_folder = DefaultPictureFolder(files);
  return read;
}

std::string SettingsFolderToWrite(const FileSystem& files, const SettingsPlaces& places,
                                  const std::optional<std::string>& read_from) {
  if (read_from) return *read_from;
  const FileReplacer& replacer = files.Host().replacer;
  if (!places.user_folder || replacer.CanCreateFilesIn(files.ToHostPath(places.program_folder)))
    return places.program_folder;
  // A folder that cannot be made is reported by the write into it.
  replacer.MakeFolders(files.ToHostPath(*places.user_folder));
  return *places.user_folder;
}

std::string MissingSettingsNote(const FileSystem& files, const SettingsPlaces& places) {
  std::string note = std::string("aucun fichier ") + kSettingsFileName + " dans " +
                     HostFolder(files, places.program_folder);
  if (places.user_folder) note += " ni dans " + HostFolder(files, *places.user_folder);
  return note;
}

std::string DefaultPictureFolder(const FileSystem& files) {
  const std::optional<std::string> pictures = files.Host().folders.PicturesFolder();
  return (pictures ? files.ToWindowsPath(*pictures) : std::nullopt).value_or(kDefaultPictureFolder);
}

}  // namespace lumivel
