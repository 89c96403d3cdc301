#pragma once

#include <optional>
#include <string>

namespace lumivel {

// The host folders the system names for this program and its user: absolute,
// ending in "/"; nothing where the system names none.
class UserFolders {
 public:
  virtual ~UserFolders() = default;
  // The folder of the running program's own file.
  virtual std::optional<std::string> ProgramFolder() const = 0;
  virtual std::optional<std::string> HomeFolder() const = 0;
  // Where the user's programs keep their settings.
  virtual std::optional<std::string> ConfigFolder() const = 0;
  // The user's folder for files that last as long as the session.
  virtual std::optional<std::string> RuntimeFolder() const = 0;
  // The folder the settings dialog opens on when the settings name none that
  // exists: the user's pictures. Nothing where the system has its own default.
  virtual std::optional<std::string> PicturesFolder() const = 0;
  // The name of this program's own folder in ConfigFolder(), written the way
  // the system's programs write theirs.
  virtual std::string OwnFolderName() const = 0;
};

}  // namespace lumivel
