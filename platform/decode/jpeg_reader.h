#pragma once
// JPEG files through libjpeg: baseline, progressive, greyscale, CMYK and
// YCCK, decoded straight into 0xFFRRGGBB pixels and turned upright by their
// Exif orientation.

#include <exception>
#include <memory>
#include <string>
#include <vector>

#include "platform/decode/decode_support.h"
#include "platform/canvas/geometry.h"

namespace lumivel::decode {

struct JpegState;
struct JpegStateDeleter {
  void operator()(JpegState* state) const;
};

class JpegReader {
 public:
  // Reads the headers from `in`; a file that is no JPEG, or too large a one, is
  // a run-time error.
  JpegReader(ByteSource& in, const std::string& shown_name);
  JpegReader(const JpegReader&) = delete;
  JpegReader& operator=(const JpegReader&) = delete;

  // As shown, upright.
  int Width() const;
  int Height() const;
  int Orientation() const { return orientation_; }

  // The pixels, once. A file cut inside its first scan shows what it holds;
  // the rows the data never reached stay black.
  DecodedPixels Decode(PixelPool* pool);
  // Whether DecodeParts pays: a progressive file is read whole before its
  // first row, so a second pass would read it all again.
  bool DecodesInParts() const;
  // Instead of Decode, once: the pixels of `parts` (upright, inside the
  // picture) into the upright `pixels`, and no pixel outside them. One pass
  // over the rows their stored rectangle spans, cropped to its columns and
  // stopped after its last row. A cut file leaves the same pixels black as
  // Decode does.
  void DecodeParts(const std::vector<PixelRect>& parts, std::uint32_t* pixels);

 private:
  [[noreturn]] void Failed();
  void StartOutput(bool cmyk);

  std::unique_ptr<JpegState, JpegStateDeleter> state_;
  std::exception_ptr read_error_;
  const std::string& shown_name_;
  int orientation_ = 1;
};

}  // namespace lumivel::decode
