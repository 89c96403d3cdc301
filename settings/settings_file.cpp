// "Lumivel.par": four lines, read item by item: a line end or a comma ends an
// item, blanks before it are skipped, and a quoted text item is taken whole.

#include <algorithm>
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/base/errors.h"
#include "settings/settings.h"

namespace lumivel {

namespace {

// The file has four short lines; anything beyond this is not read at all.
constexpr std::size_t kMaxSettingsBytes = 64 * 1024;

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

// The file's text with every line decoded on its own (a line that is UTF-8
// stays UTF-8, any other is Windows-1252) and each line end as one '\n'.
std::string DecodeLines(std::string_view bytes) {
  if (bytes.substr(0, 3) == "\xEF\xBB\xBF") bytes.remove_prefix(3);
  std::string text;
  text.reserve(bytes.size());
  std::size_t start = 0;
  while (start < bytes.size()) {
    std::size_t end = bytes.find_first_of("\r\n", start);
    if (end == std::string_view::npos) {
      text += DecodeTextLine(bytes.substr(start));
      break;
    }
    text += DecodeTextLine(bytes.substr(start, end - start));
    text += '\n';
    if (bytes[end] == '\r' && end + 1 < bytes.size() && bytes[end + 1] == '\n') ++end;
    start = end + 1;
  }
  return text;
}

class ItemReader {
 public:
  // cut: the text stops where reading stopped, not where the file ends.
  ItemReader(std::string text, bool cut) : text_(std::move(text)), cut_(cut) {}

  // An item that runs into the end of the file, or a number outside 16 bits,
  // fails; reading goes on after the comma or line end that ended it.
  std::optional<Int16> Number() {
    const std::optional<std::string> item = Raw(false);
    if (!item) return std::nullopt;
    std::string_view digits = *item;
    while (!digits.empty() && IsBlank(digits.back())) digits.remove_suffix(1);
    const bool negative = !digits.empty() && digits[0] == '-';
    if (negative) digits.remove_prefix(1);
    if (digits.empty()) return std::nullopt;
    long value = 0;
    for (const char c : digits) {
      if (c < '0' || c > '9') return std::nullopt;
      value = value * 10 + (c - '0');
      if (value > 32768) return std::nullopt;
    }
    if (negative) value = -value;
    if (value > 32767) return std::nullopt;
    return static_cast<Int16>(value);
  }

  std::optional<std::string> Text() { return Raw(true); }

 private:
  std::optional<std::string> Raw(bool quotes) {
    while (pos_ < text_.size() && IsBlank(text_[pos_])) ++pos_;
    if (pos_ >= text_.size()) return std::nullopt;

    std::string item;
    std::size_t end;
    if (quotes && text_[pos_] == '"') {
      // A quoted item is taken whole, commas included; what follows the
      // closing quote up to the end of the item is dropped.
      const std::size_t line_end = std::min(text_.find('\n', pos_), text_.size());
      const std::size_t close = text_.find('"', pos_ + 1);
      if (close < line_end) {
        item = text_.substr(pos_ + 1, close - pos_ - 1);
        end = std::min(text_.find_first_of(",\n", close + 1), text_.size());
      } else {
        item = text_.substr(pos_ + 1, line_end - pos_ - 1);
        end = line_end;
      }
    } else {
      end = std::min(text_.find_first_of(",\n", pos_), text_.size());
      item = text_.substr(pos_, end - pos_);
    }

    if (end >= text_.size()) {
      pos_ = text_.size();
      if (cut_) return std::nullopt;
      return item;
    }
    pos_ = end + 1;
    if (text_[end] == ',') {
      // A comma at the end of a line ends the item together with that line.
      std::size_t next = pos_;
      while (next < text_.size() && IsBlank(text_[next])) ++next;
      if (next < text_.size() && text_[next] == '\n') pos_ = next + 1;
    }
    return item;
  }

  std::string text_;
  bool cut_;
  std::size_t pos_ = 0;
};

// A number printed with the place of its sign: a blank, or the minus sign.
std::string PrintedNumber(Int16 value) {
  const std::string digits = std::to_string(value);
  return (value < 0 ? digits : " " + digits) + " ";
}

// Line 2: the folder as it stands, or quoted where the reader would otherwise
// cut it (a comma) or change it (leading blanks, a leading quote).
std::string FolderLine(const std::string& folder, const std::string& shown_name) {
  const auto refuse = [&] {
    throw RuntimeError("Impossible d'écrire le fichier " + shown_name +
                       " : nom de dossier incorrect");
  };
  if (folder.find_first_of(std::string("\r\n\0", 3)) != std::string::npos) refuse();
  const bool needs_quotes = folder.find(',') != std::string::npos ||
                            (!folder.empty() && (IsBlank(folder[0]) || folder[0] == '"'));
  if (!needs_quotes) return folder;
  if (folder.find('"') != std::string::npos) refuse();
  return "\"" + folder + "\"";
}

}  // namespace

bool ReadSettingsFile(const FileSystem& files, const std::string& app_folder, Settings& settings) {
  settings = Settings{};

  const std::vector<std::string> found = files.DirectorySearch(app_folder + kSettingsFileName, 1);
  if (found.empty() || UpperCase(found[0]) != UpperCase(kSettingsFileName)) return false;

  // The name as stored: a file written "LUMIVEL.PAR" is this file too.
  const std::string shown_name = app_folder + found[0];
  std::optional<ItemReader> reader;
  SkipOnError([&] {
    std::string bytes = ReadFileBytes(files.Host().reader, files.ToHostPath(shown_name),
                                      kMaxSettingsBytes + 1, shown_name);
    const bool cut = bytes.size() > kMaxSettingsBytes;
    if (cut) bytes.resize(kMaxSettingsBytes);
    reader.emplace(DecodeLines(bytes), cut);
  });
  if (!reader) return true;

  if (const auto v = reader->Number()) settings.display_interval_ms = *v;
  if (auto v = reader->Text()) settings.picture_folder = std::move(*v);
  if (const auto v = reader->Number()) settings.transition_setting = *v;
  if (const auto v = reader->Number()) settings.animation_delay = *v;
  return true;
}

void WriteSettingsFile(const FileSystem& files, Int16 display_interval,
                       const std::string& image_folder, Int16 transition_setting,
                       Int16 animation_delay) {
  WriteSettingsFile(files, files.ProgramFolder(), display_interval, image_folder,
                    transition_setting, animation_delay);
}

void WriteSettingsFile(const FileSystem& files, const std::string& folder, Int16 display_interval,
                       const std::string& image_folder, Int16 transition_setting,
                       Int16 animation_delay) {
  // An existing file keeps the letter case of its name, as it does on Windows.
  std::string name = kSettingsFileName;
  const std::vector<std::string> found = files.DirectorySearch(folder + kSettingsFileName, 1);
  if (!found.empty() && UpperCase(found[0]) == UpperCase(kSettingsFileName)) name = found[0];
  const std::string shown_name = folder + name;

  const std::vector<std::string> lines = {
      PrintedNumber(display_interval),
      FolderLine(image_folder, shown_name),
      std::to_string(transition_setting),
      PrintedNumber(animation_delay),
  };
  WriteTextFileAtomically(files.Host().replacer, files.ToHostPath(shown_name), lines, shown_name);
}

}  // namespace lumivel
