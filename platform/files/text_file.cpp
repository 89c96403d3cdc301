// Reading and writing the program's small text files.

#include "platform/base/errors.h"
#include "platform/files/file_system.h"
#include "platform/base/utf8.h"

namespace lumivel {

namespace {

// Windows-1252 bytes 0x80 to 0x9F. The five bytes the code page leaves unused
// stand for the control characters of the same number, as Windows maps them,
// so that they come back unchanged.
constexpr char32_t kHighBlock[32] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,
};

char32_t FromWindows1252(unsigned char byte) {
  return (byte >= 0x80 && byte <= 0x9F) ? kHighBlock[byte - 0x80] : byte;
}

// The Windows-1252 byte of a character, or -1 when the code page has none.
int ToWindows1252(char32_t c) {
  if (c < 0x80 || (c >= 0xA0 && c <= 0xFF)) return static_cast<int>(c);
  for (int i = 0; i < 32; ++i) {
    if (kHighBlock[i] == c) return 0x80 + i;
  }
  return -1;
}

}  // namespace

std::string ReadFileBytes(const FileReader& reader, const std::string& host_path,
                          std::size_t max_bytes, const std::string& shown_name) {
  std::optional<std::string> bytes = reader.ReadBytes(host_path, max_bytes);
  if (!bytes) throw RuntimeError("Impossible de lire le fichier " + shown_name);
  return std::move(*bytes);
}

std::string DecodeTextLine(std::string_view bytes) {
  if (utf8::IsValid(bytes)) return std::string(bytes);
  std::string out;
  out.reserve(bytes.size() * 2);
  for (const char b : bytes) utf8::Append(out, FromWindows1252(static_cast<unsigned char>(b)));
  return out;
}

std::string EncodeTextLine(std::string_view utf8_text) {
  std::string out;
  out.reserve(utf8_text.size());
  bool beyond_ascii = false;
  std::size_t pos = 0;
  while (pos < utf8_text.size()) {
    const char32_t c = utf8::Next(utf8_text, pos);
    const int byte = c == utf8::kInvalid ? -1 : ToWindows1252(c);
    if (byte < 0) return std::string(utf8_text);
    beyond_ascii = beyond_ascii || byte >= 0x80;
    out += static_cast<char>(byte);
  }
  if (beyond_ascii && utf8::IsValid(out)) return std::string(utf8_text);
  return out;
}

void WriteTextFileAtomically(const FileReplacer& replacer, const std::string& host_path,
                             const std::vector<std::string>& lines, const std::string& shown_name) {
  std::string content;
  for (const std::string& line : lines) content += EncodeTextLine(line) + "\r\n";
  if (!replacer.Replace(host_path, content))
    throw RuntimeError("Impossible d'écrire le fichier " + shown_name);
}

}  // namespace lumivel
