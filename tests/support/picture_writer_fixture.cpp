/*
 * Writes BMP files by hand and JPEG files through libjpeg, in the layouts a test asks for, and
 * puts bytes on disk. For a BMP, rows are packed first and MakeBmp sets headers, masks and palette
 * before whatever data it is given. For a JPEG, JpegBytes checks the image and owns the buffers,
 * while Compress drives libjpeg. An error inside libjpeg jumps back to Compress through
 * LeaveOnError, and JpegBytes turns it into an exception.
 */
#include "tests/support/picture_writer_fixture.h"

// clang-format off
#include <cstdio>  // jpeglib.h needs FILE and size_t first
#include <jpeglib.h>
// clang-format on

#include <algorithm>
#include <csetjmp>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <stdexcept>

namespace lumivel::test {

namespace {

void Put16(std::string& s, std::uint32_t v) {
  s += char(v & 0xFF);
  s += char((v >> 8) & 0xFF);
}

void Put32(std::string& s, std::uint32_t v) {
  Put16(s, v & 0xFFFF);
  Put16(s, v >> 16);
}

// One stored row of `width` values, padded to 4 bytes.
void PackBmpRow(std::string& out, const std::uint32_t* row, std::size_t width, int bits) {
  // Padding is counted from here, so it comes out right whatever `out` already holds.
  const std::size_t start = out.size();
  if (bits < 8) {
    const std::size_t per_byte = std::size_t(8 / bits);
    for (std::size_t x = 0; x < width; x += per_byte) {
      std::uint32_t byte = 0;
      for (std::size_t k = 0; k < per_byte; ++k) {
        const std::uint32_t v = x + k < width ? row[x + k] : 0;
        // The first pixel takes the highest bits: at 4 bits, the values 1 and 2 make 0x12. A value
        // must fit its bits or it spills into its neighbour. Places past the row's end stay 0.
        byte |= v << (8 - bits * int(k + 1));
      }
      out += char(byte);
    }
  } else {
    // Low byte first: at 24 bits 0xRRGGBB is stored as blue, green, red, and the value's top byte
    // is dropped.
    for (std::size_t x = 0; x < width; ++x)
      for (int b = 0; b < bits / 8; ++b) out += char((row[x] >> (8 * b)) & 0xFF);
  }
  while ((out.size() - start) % 4) out += '\0';
}

// `manager` must stay the first member: libjpeg knows only its address, and LeaveOnError casts
// that back to the whole struct.
struct JpegError {
  jpeg_error_mgr manager;
  std::jmp_buf back;
  char text[JMSG_LENGTH_MAX];
};

// libjpeg's own handler ends the process: come back to JpegBytes instead.
[[noreturn]] void LeaveOnError(j_common_ptr info) {
  auto* error = reinterpret_cast<JpegError*>(info->err);
  // The text is made before the jump, because Compress destroys the compressor on its way out.
  info->err->format_message(info, error->text);
  std::longjmp(error->back, 1);
}

// The samples of one row as libjpeg takes them for the model.
void FillRow(const std::uint32_t* pixel, int width, JpegOptions::Model model, JSAMPLE* row) {
  using Model = JpegOptions::Model;
  for (int x = 0; x < width; ++x) {
    const std::uint32_t v = pixel[x];
    if (model == Model::Grey) {
      row[x] = JSAMPLE(v & 0xFF);
    } else if (model == Model::Cmyk || model == Model::Ycck) {
      // The first ink is in the top byte: 0x11223344 gives the samples 0x11, 0x22, 0x33, 0x44.
      for (int b = 0; b < 4; ++b) row[std::size_t(x) * 4 + b] = JSAMPLE((v >> (24 - 8 * b)) & 0xFF);
    } else {
      for (int b = 0; b < 3; ++b) row[std::size_t(x) * 3 + b] = JSAMPLE((v >> (16 - 8 * b)) & 0xFF);
    }
  }
}

// Between setjmp and a longjmp out of libjpeg only plain C data lives here:
// `row` is made by the caller, so no destructor is ever skipped.
bool Compress(const RgbImage& image, const JpegOptions& options, std::vector<JSAMPLE>& row,
              unsigned char** out, unsigned long* out_size, JpegError& error) {
  using Model = JpegOptions::Model;
  jpeg_compress_struct info;
  // The handler and the return point are set before the first libjpeg call that can fail.
  info.err = jpeg_std_error(&error.manager);
  error.manager.error_exit = LeaveOnError;
  // setjmp gives 0 on the first pass and 1 when LeaveOnError jumps back here.
  if (setjmp(error.back)) {
    jpeg_destroy_compress(&info);
    return false;
  }
  jpeg_create_compress(&info);
  jpeg_mem_dest(&info, out, out_size);
  info.image_width = JDIMENSION(image.width);
  info.image_height = JDIMENSION(image.height);
  const bool grey = options.model == Model::Grey;
  const bool four = options.model == Model::Cmyk || options.model == Model::Ycck;
  info.input_components = grey ? 1 : four ? 4 : 3;
  info.in_color_space = grey ? JCS_GRAYSCALE : four ? JCS_CMYK : JCS_RGB;
  // The defaults depend on in_color_space, so it is set before them. They would store RGB input as
  // YCbCr and CMYK input as CMYK; the two calls below change that for the Rgb and Ycck models.
  jpeg_set_defaults(&info);
  if (options.model == Model::Rgb) jpeg_set_colorspace(&info, JCS_RGB);
  if (options.model == Model::Ycck) jpeg_set_colorspace(&info, JCS_YCCK);
  jpeg_set_quality(&info, options.quality, TRUE);
  if (options.model == Model::YCbCr || options.model == Model::Ycck) {
    // Component 0 is luma and 3 is the black of YCCK, which is sampled like luma. YCbCr has no
    // component 3 and skips it. With the colour components at 1 x 1, luma factors of 2 and 1 halve
    // the colour across only.
    for (const int c : {0, 3}) {
      if (c >= info.num_components) continue;
      info.comp_info[c].h_samp_factor = options.luma_h;
      info.comp_info[c].v_samp_factor = options.luma_v;
    }
  }
  info.optimize_coding = options.optimize_coding ? TRUE : FALSE;
  info.arith_code = options.arithmetic ? TRUE : FALSE;
  info.restart_in_rows = options.restart_rows;
  // The scan script depends on the number of components and the stored colour space, so it is made
  // after both are settled.
  if (options.progressive) jpeg_simple_progression(&info);
  jpeg_start_compress(&info, TRUE);
  // jpeg_write_scanlines moves next_scanline on, which is what ends this loop.
  while (info.next_scanline < info.image_height) {
    FillRow(image.Row(int(info.next_scanline)), image.width, options.model, row.data());
    JSAMPROW rows[] = {row.data()};
    jpeg_write_scanlines(&info, rows, 1);
  }
  // Writes the end of the file and settles the final buffer and size in `out` and `out_size`.
  jpeg_finish_compress(&info);
  jpeg_destroy_compress(&info);
  return true;
}

}  // namespace

std::string MakeBmp(const BmpLayout& layout) {
  // A header size given by the layout wins; otherwise it is 40 bytes, or 124 when there are masks.
  const std::uint32_t info_size = layout.header_size     ? std::uint32_t(layout.header_size)
                                  : layout.masks.empty() ? 40
                                                         : 124;
  const bool core = info_size == 12;
  // Headers of 108 bytes or more hold the masks themselves; after a shorter one they follow as 12
  // bytes. A 40-byte header with masks and no palette thus makes 14 + 40 + 12 = 66 bytes before
  // the data.
  const bool masks_after = !layout.masks.empty() && info_size < 108;
  // Palette entries after a 12-byte header have three bytes, otherwise a fourth that is 0.
  const std::uint32_t entry = core ? 3 : 4;
  const std::uint32_t headers =
      14 + info_size + (masks_after ? 12 : 0) + entry * std::uint32_t(layout.palette.size());
  // A negative offset means the counted one. A given offset changes only this field: the data
  // still follows the headers directly.
  const std::uint32_t offset = layout.offset >= 0 ? std::uint32_t(layout.offset) : headers;
  std::string s = "BM";
  Put32(s, headers + std::uint32_t(layout.data.size()));
  Put32(s, 0);
  Put32(s, offset);
  Put32(s, info_size);
  // A negative height marks rows stored from the top: -2 is written as 0xFFFFFFFE.
  const std::uint32_t height = std::uint32_t(layout.top_down ? -layout.height : layout.height);
  if (core) {
    Put16(s, std::uint32_t(layout.width));
    Put16(s, height);
    Put16(s, std::uint32_t(layout.planes));
    Put16(s, std::uint32_t(layout.bits));
  } else {
    Put32(s, std::uint32_t(layout.width));
    Put32(s, height);
    Put16(s, std::uint32_t(layout.planes));
    Put16(s, std::uint32_t(layout.bits));
    Put32(s, std::uint32_t(layout.compression));
    Put32(s, std::uint32_t(layout.data.size()));
    Put32(s, 2835);  // 72 dots per inch
    Put32(s, 2835);
    Put32(s, std::uint32_t(layout.colours_used >= 0 ? layout.colours_used : layout.palette.size()));
    Put32(s, 0);
    if (info_size >= 108) {
      for (std::size_t i = 0; i < 4; ++i) Put32(s, i < layout.masks.size() ? layout.masks[i] : 0);
      Put32(s, 0x73524742);             // "sRGB"
      s += std::string(36 + 12, '\0');  // end points, gammas
    }
    if (info_size >= 124) {
      Put32(s, 4);  // intent
      Put32(s, 0);
      Put32(s, 0);
      Put32(s, 0);
    }
    // Brings the header to the size it claims. A size of 64 gets 24 zero bytes after the 40
    // written above, and a size under 40 loses the fields past its end.
    s.resize(14 + info_size, '\0');
  }
  if (masks_after)
    for (std::size_t i = 0; i < 3; ++i) Put32(s, i < layout.masks.size() ? layout.masks[i] : 0);
  for (std::uint32_t c : layout.palette) {
    // Together with the next line this stores 0xRRGGBB as blue, green, red.
    Put16(s, c & 0xFFFF);
    s += char((c >> 16) & 0xFF);
    if (!core) s += '\0';
  }
  return s + layout.data;
}

std::string PackBmpRows(const PixelRows& rows, int bits, bool top_down) {
  std::string out;
  const int height = int(rows.size());
  for (int i = 0; i < height; ++i) {
    // Rows are stored from the bottom unless top_down is set: of three rows, i = 0 takes rows[2].
    const auto& row = rows[std::size_t(top_down ? i : height - 1 - i)];
    PackBmpRow(out, row.data(), row.size(), bits);
  }
  return out;
}

std::string BmpBytes(const RgbImage& image) {
  BmpLayout layout;
  layout.width = image.width;
  layout.height = image.height;
  // Rows are rounded up to a multiple of 4 bytes: a width of 5 takes 15 bytes, stored as 16.
  layout.data.reserve(std::size_t((image.width * 3 + 3) & ~3) * std::size_t(image.height));
  for (int y = image.height - 1; y >= 0; --y)
    PackBmpRow(layout.data, image.Row(y), std::size_t(image.width), 24);
  return MakeBmp(layout);
}

std::string BmpBytes(int width, int height, std::uint32_t rgb) {
  return BmpBytes(RgbImage(width, height, 0xFF000000u | rgb));
}

std::string JpegBytes(const RgbImage& image, const JpegOptions& options) {
  // Compress reads width * height pixels through Row, so a pixel vector of another size is refused
  // here.
  if (image.width <= 0 || image.height <= 0 ||
      image.pixels.size() != std::size_t(image.width) * std::size_t(image.height)) {
    throw std::runtime_error("JPEG: no picture of " + std::to_string(image.width) + " x " +
                             std::to_string(image.height));
  }
  // Four samples a pixel is the most FillRow writes, for CMYK and YCCK; the other models leave the
  // rest unused.
  std::vector<JSAMPLE> row(std::size_t(image.width) * 4);
  unsigned char* out = nullptr;
  unsigned long out_size = 0;
  JpegError error{};
  const bool done = Compress(image, options, row, &out, &out_size, error);
  std::string bytes = done ? std::string(reinterpret_cast<const char*>(out), out_size) : "";
  // libjpeg's memory destination takes its buffer from malloc, so free gives it back, once the
  // bytes are copied and before anything is thrown for a failed run.
  std::free(out);
  if (!done) throw std::runtime_error(std::string("JPEG: ") + error.text);
  return bytes;
}

std::string JpegBytes(const PixelRows& rows, const JpegOptions& options) {
  // The first row sets the width. Without rows the image is 0 x 0, which the other JpegBytes
  // refuses.
  RgbImage image(rows.empty() ? 0 : int(rows[0].size()), int(rows.size()));
  for (int y = 0; y < image.height; ++y) {
    const auto& row = rows[std::size_t(y)];
    if (row.size() != std::size_t(image.width))
      throw std::runtime_error("JPEG: rows of two widths");
    std::copy(row.begin(), row.end(), image.Row(y));
  }
  return JpegBytes(image, options);
}

void WriteFileBytes(const std::string& path, const std::string& bytes) {
  // The bytes go to a neighbouring file that is then renamed, so `path` does not hold a
  // half-written file if the writing fails.
  const std::string part = path + ".part";
  {
    std::ofstream file(part, std::ios::binary | std::ios::trunc);
    file.write(bytes.data(), std::streamsize(bytes.size()));
    // Closing flushes the last bytes, so a failure there, such as a full disk, shows in the test
    // below. Windows also needs the file closed before the rename.
    file.close();
    if (!file) throw std::runtime_error("cannot write " + part);
  }
  std::error_code error;
  std::filesystem::rename(part, path, error);
  if (error) {
    // This overwrites `error`, which has already done its work in the test above.
    std::filesystem::remove(part, error);
    throw std::runtime_error("cannot replace " + path);
  }
}

}  // namespace lumivel::test
