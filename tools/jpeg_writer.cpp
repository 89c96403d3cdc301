/*
 * Compresses a picture to JPEG bytes in memory with libjpeg and replaces files by way of a
 * temporary one. JpegBytes gives libjpeg two structs of its own: an error manager whose handler
 * jumps back into JpegBytes to become an exception, and a destination whose callbacks gather the
 * output in a string.
 */
#include "tools/jpeg_writer.h"

#include <csetjmp>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

// jpeglib.h needs FILE and size_t declared first.
#include <jpeglib.h>

namespace lumivel::tools {

namespace {

struct ErrorManager {
  // Stays the first member: OnError gets a pointer to this part and casts it to the whole struct.
  // The same holds for the manager in StringDestination.
  jpeg_error_mgr manager;
  std::jmp_buf jump;
  char message[JMSG_LENGTH_MAX];
};

// libjpeg's own handler ends the process: come back to JpegBytes instead.
[[noreturn]] void OnError(j_common_ptr info) {
  auto* errors = reinterpret_cast<ErrorManager*>(info->err);
  (*info->err->format_message)(info, errors->message);
  std::longjmp(errors->jump, 1);
}

// Appends the compressed bytes to a string, a block at a time.
struct StringDestination {
  jpeg_destination_mgr manager;
  std::string* out;
  JOCTET block[1 << 16];
};

void InitDestination(j_compress_ptr info) {
  auto* d = reinterpret_cast<StringDestination*>(info->dest);
  d->manager.next_output_byte = d->block;
  d->manager.free_in_buffer = sizeof d->block;
}

// Called when the block is full, so all 65536 bytes go out whatever free_in_buffer says. TRUE
// tells libjpeg that there is room again.
boolean EmptyOutputBuffer(j_compress_ptr info) {
  auto* d = reinterpret_cast<StringDestination*>(info->dest);
  d->out->append(reinterpret_cast<const char*>(d->block), sizeof d->block);
  InitDestination(info);
  return TRUE;
}

void TermDestination(j_compress_ptr info) {
  auto* d = reinterpret_cast<StringDestination*>(info->dest);
  // The last block is seldom full: with 65000 bytes still free, only the first 536 are appended.
  d->out->append(reinterpret_cast<const char*>(d->block),
                 sizeof d->block - d->manager.free_in_buffer);
}

}  // namespace

std::string JpegBytes(const Image& image, int quality) {
  if (image.width <= 0 || image.height <= 0 ||
      image.pixels.size() != std::size_t(image.width) * std::size_t(image.height))
    throw std::runtime_error("JPEG: no picture to write");
  // Everything that lives across the jump is made before it.
  std::string out;
  std::vector<JSAMPLE> row(std::size_t(image.width) * 3);
  auto destination = std::make_unique<StringDestination>();
  destination->out = &out;
  destination->manager.init_destination = InitDestination;
  destination->manager.empty_output_buffer = EmptyOutputBuffer;
  destination->manager.term_destination = TermDestination;
  jpeg_compress_struct info{};
  ErrorManager errors{};
  // jpeg_std_error fills in the whole manager, error_exit too, so OnError is set after it. Both
  // come before jpeg_create_compress, which can already report an error.
  info.err = jpeg_std_error(&errors.manager);
  errors.manager.error_exit = OnError;
  if (setjmp(errors.jump)) {
    jpeg_destroy_compress(&info);
    throw std::runtime_error(std::string("JPEG: ") + errors.message);
  }
  jpeg_create_compress(&info);
  info.dest = &destination->manager;
  info.image_width = JDIMENSION(image.width);
  info.image_height = JDIMENSION(image.height);
  info.input_components = 3;
  info.in_color_space = JCS_RGB;
  // The defaults depend on in_color_space, so that is set first. They halve the colour resolution,
  // which the loop below undoes.
  jpeg_set_defaults(&info);
  jpeg_set_quality(&info, quality, TRUE);
  for (int c = 0; c < info.num_components; ++c) {
    info.comp_info[c].h_samp_factor = 1;
    info.comp_info[c].v_samp_factor = 1;
  }
  jpeg_start_compress(&info, TRUE);
  // jpeg_write_scanlines advances next_scanline, which is what ends this loop.
  while (info.next_scanline < info.image_height) {
    const int y = int(info.next_scanline);
    for (int x = 0; x < image.width; ++x) {
      const std::uint32_t p = image.Pixel(x, y);
      // 0xFF804020 becomes the bytes 128, 64, 32; the top byte is dropped.
      row[std::size_t(x) * 3 + 0] = JSAMPLE((p >> 16) & 0xFF);
      row[std::size_t(x) * 3 + 1] = JSAMPLE((p >> 8) & 0xFF);
      row[std::size_t(x) * 3 + 2] = JSAMPLE(p & 0xFF);
    }
    JSAMPROW rows[] = {row.data()};
    jpeg_write_scanlines(&info, rows, 1);
  }
  jpeg_finish_compress(&info);
  jpeg_destroy_compress(&info);
  return out;
}

void WriteFileBytes(const std::string& path, const std::string& bytes) {
  const std::string temporary = path + ".part";
  {
    std::ofstream file(temporary, std::ios::binary | std::ios::trunc);
    file.write(bytes.data(), std::streamsize(bytes.size()));
    file.close();
    // Closing flushes the stream, so a full disk shows here, before the old file is replaced.
    if (!file) throw std::runtime_error("cannot write " + temporary);
  }
  std::error_code error;
  std::filesystem::rename(temporary, path, error);
  if (error) {
    std::filesystem::remove(temporary, error);
    throw std::runtime_error("cannot replace " + path);
  }
}

}  // namespace lumivel::tools
