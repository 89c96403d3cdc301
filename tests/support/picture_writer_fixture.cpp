#include "tests/support/picture_writer_fixture.h"

// clang-format off
#include <cstdio>  // jpeglib.h needs FILE and size_t first
#include <jpeglib.h>
// clang-format on

#include <csetjmp>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <vector>

namespace lumivel::test {

namespace {

void Put(std::string& s, std::uint32_t v, int bytes) {
  for (int i = 0; i < bytes; ++i) s.push_back(char((v >> (8 * i)) & 0xFF));
}

struct JpegError {
  jpeg_error_mgr manager;
  std::jmp_buf back;
  char text[JMSG_LENGTH_MAX];
};

[[noreturn]] void LeaveOnError(j_common_ptr info) {
  auto* error = reinterpret_cast<JpegError*>(info->err);
  info->err->format_message(info, error->text);
  std::longjmp(error->back, 1);
}

// Between setjmp and a longjmp out of libjpeg only plain C data lives here:
// `row` is made by the caller, so no destructor is ever skipped.
bool Compress(const RgbImage& image, const JpegOptions& options, std::vector<JSAMPLE>& row,
              unsigned char** out, unsigned long* out_size, JpegError& error) {
  jpeg_compress_struct info;
  info.err = jpeg_std_error(&error.manager);
  error.manager.error_exit = LeaveOnError;
  if (setjmp(error.back)) {
    jpeg_destroy_compress(&info);
    return false;
  }
  jpeg_create_compress(&info);
  jpeg_mem_dest(&info, out, out_size);
  info.image_width = JDIMENSION(image.width);
  info.image_height = JDIMENSION(image.height);
  info.input_components = 3;
  info.in_color_space = JCS_RGB;
  jpeg_set_defaults(&info);
  jpeg_set_quality(&info, options.quality, TRUE);
  info.optimize_coding = options.optimize_coding ? TRUE : FALSE;
  if (options.progressive) jpeg_simple_progression(&info);
  jpeg_start_compress(&info, TRUE);
  while (info.next_scanline < info.image_height) {
    const std::uint32_t* pixel = image.Row(int(info.next_scanline));
    for (int x = 0; x < image.width; ++x) {
      row[std::size_t(x) * 3] = JSAMPLE(pixel[x] >> 16);
      row[std::size_t(x) * 3 + 1] = JSAMPLE(pixel[x] >> 8);
      row[std::size_t(x) * 3 + 2] = JSAMPLE(pixel[x]);
    }
    JSAMPROW rows[] = {row.data()};
    jpeg_write_scanlines(&info, rows, 1);
  }
  jpeg_finish_compress(&info);
  jpeg_destroy_compress(&info);
  return true;
}

}  // namespace

std::string BmpBytes(const RgbImage& image) {
  const int stride = (image.width * 3 + 3) & ~3;
  const std::uint32_t data_size = std::uint32_t(stride) * std::uint32_t(image.height);
  std::string s;
  s.reserve(54 + data_size);
  s += "BM";
  Put(s, 54 + data_size, 4);
  Put(s, 0, 4);
  Put(s, 54, 4);
  Put(s, 40, 4);
  Put(s, std::uint32_t(image.width), 4);
  Put(s, std::uint32_t(image.height), 4);
  Put(s, 1, 2);
  Put(s, 24, 2);
  Put(s, 0, 4);
  Put(s, data_size, 4);
  Put(s, 2835, 4);  // 72 dots per inch
  Put(s, 2835, 4);
  Put(s, 0, 4);
  Put(s, 0, 4);
  for (int y = image.height - 1; y >= 0; --y) {
    const std::uint32_t* row = image.Row(y);
    for (int x = 0; x < image.width; ++x) Put(s, row[x] & 0xFFFFFF, 3);
    s.append(std::size_t(stride - image.width * 3), '\0');
  }
  return s;
}

std::string JpegBytes(const RgbImage& image, const JpegOptions& options) {
  if (image.width <= 0 || image.height <= 0 || image.width > JPEG_MAX_DIMENSION ||
      image.height > JPEG_MAX_DIMENSION) {
    throw std::runtime_error("JPEG: no picture of " + std::to_string(image.width) + " x " +
                             std::to_string(image.height));
  }
  std::vector<JSAMPLE> row(std::size_t(image.width) * 3);
  unsigned char* out = nullptr;
  unsigned long out_size = 0;
  JpegError error{};
  const bool done = Compress(image, options, row, &out, &out_size, error);
  std::string bytes = done ? std::string(reinterpret_cast<const char*>(out), out_size) : "";
  std::free(out);
  if (!done) throw std::runtime_error(std::string("JPEG: ") + error.text);
  return bytes;
}

void WriteFileBytes(const std::string& path, const std::string& bytes) {
  const std::filesystem::path target(path);
  if (target.has_parent_path()) std::filesystem::create_directories(target.parent_path());
  const std::string part = path + ".part";
  {
    std::ofstream out(part, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), std::streamsize(bytes.size()));
    if (!out.flush()) throw std::runtime_error("cannot write " + part);
  }
  std::filesystem::rename(part, target);
}

}  // namespace lumivel::test
