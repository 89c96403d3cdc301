#include "platform/decode/jpeg_reader.h"

#include <jerror.h>
#include <jpeglib.h>

#include <algorithm>
#include <bit>
#include <csetjmp>
#include <cstdio>
#include <vector>

#include "platform/decode/orientation.h"

namespace lumivel::decode {

static_assert(std::endian::native == std::endian::little,
              "B, G, R, X bytes in memory are one 0xXXRRGGBB word");

// libjpeg gives up on an error by calling error_exit, which must not return.
// Ours jumps back to the setjmp of the Guarded* function that called into
// libjpeg; between the two there are only libjpeg's C frames and callbacks
// that hold nothing with a destructor. Nothing is ever thrown through libjpeg.
struct ErrorManager {
  jpeg_error_mgr pub;  // first: libjpeg sees this part only
  std::jmp_buf jump;
};

// Where a scan's data ran out: the scan, and the iMCU row being decoded.
struct DataEnd {
  bool seen;
  int scan;
  JDIMENSION imcu_row;
};

struct SourceManager {
  jpeg_source_mgr pub;
  ByteSource* bytes;
  std::exception_ptr* read_error;
  // The input's end, and the first time the entropy decoder lacked bits. That
  // one does not depend on how far libjpeg read ahead, but arithmetic coding
  // never reports it.
  DataEnd input_end;
  DataEnd bits_end;
};

struct JpegState {
  jpeg_decompress_struct cinfo;
  ErrorManager errors;
  SourceManager source;
  jpeg_progress_mgr progress;
  bool created;
};

namespace {

constexpr int kStripRows = 16;
// Real progressive files have about ten scans; thousands of empty ones, each
// a pass over the whole picture, are only a way to make decoding slow.
constexpr int kMostScans = 500;

void Note(DataEnd& end, j_decompress_ptr cinfo) {
  if (end.seen) return;
  end = {true, cinfo->input_scan_number, cinfo->input_iMCU_row};
}

extern "C" {

static void OnErrorExit(j_common_ptr cinfo) {
  std::longjmp(reinterpret_cast<ErrorManager*>(cinfo->err)->jump, 1);
}

// Warnings (corrupt data, a premature end) are counted, never printed.
static void OnEmitMessage(j_common_ptr cinfo, int level) {
  if (level >= 0) return;
  ++cinfo->err->num_warnings;
  if (cinfo->err->msg_code == JWRN_HIT_MARKER && cinfo->is_decompressor) {
    auto* d = reinterpret_cast<j_decompress_ptr>(cinfo);
    if (d->src) Note(reinterpret_cast<SourceManager*>(d->src)->bits_end, d);
  }
}

static void OnOutputMessage(j_common_ptr) {}

static void OnProgress(j_common_ptr cinfo) {
  auto* d = reinterpret_cast<j_decompress_ptr>(cinfo);
  if (d->input_scan_number > kMostScans) ERREXIT(cinfo, JERR_BAD_PROGRESSION);
}

static void InitSource(j_decompress_ptr) {}
static void TermSource(j_decompress_ptr) {}

static boolean FillInputBuffer(j_decompress_ptr cinfo) {
  auto* src = reinterpret_cast<SourceManager*>(cinfo->src);
  std::size_t got = 0;
  bool failed = false;
  try {
    got = src->bytes->Refill();
  } catch (...) {
    *src->read_error = std::current_exception();
    failed = true;
  }
  if (failed) ERREXIT(cinfo, JERR_FILE_READ);
  if (got == 0) {
    // The end, as libjpeg expects it: a warning and an end marker of our own.
    static const JOCTET kEnd[2] = {0xFF, JPEG_EOI};
    Note(src->input_end, cinfo);
    WARNMS(cinfo, JWRN_JPEG_EOF);
    src->pub.next_input_byte = kEnd;
    src->pub.bytes_in_buffer = 2;
    return TRUE;
  }
  src->pub.next_input_byte = src->bytes->Data();
  src->pub.bytes_in_buffer = got;
  return TRUE;
}

static void SkipInputData(j_decompress_ptr cinfo, long count) {
  auto* src = reinterpret_cast<SourceManager*>(cinfo->src);
  if (count <= 0) return;
  while (std::size_t(count) > src->pub.bytes_in_buffer) {
    count -= long(src->pub.bytes_in_buffer);
    FillInputBuffer(cinfo);
    if (src->input_end.seen) return;  // at the end marker put in its place
  }
  src->pub.next_input_byte += count;
  src->pub.bytes_in_buffer -= std::size_t(count);
}

}  // extern "C"

// Each calls libjpeg with its own setjmp; false when libjpeg gave up. They
// hold no local that a longjmp could skip the destructor of.
bool GuardedCreate(JpegState* s) {
  if (setjmp(s->errors.jump)) return false;
  jpeg_create_decompress(&s->cinfo);
  s->created = true;
  return true;
}

bool GuardedReadHeader(JpegState* s) {
  if (setjmp(s->errors.jump)) return false;
  jpeg_save_markers(&s->cinfo, JPEG_APP0 + 1, 0xFFFF);
  return jpeg_read_header(&s->cinfo, TRUE) == JPEG_HEADER_OK;
}

bool GuardedStart(JpegState* s) {
  if (setjmp(s->errors.jump)) return false;
  return jpeg_start_decompress(&s->cinfo);
}

bool GuardedCrop(JpegState* s, JDIMENSION* x, JDIMENSION* width) {
  if (setjmp(s->errors.jump)) return false;
  jpeg_crop_scanline(&s->cinfo, x, width);
  return true;
}

bool GuardedReadRows(JpegState* s, JSAMPARRAY rows, JDIMENSION count, JDIMENSION* got) {
  if (setjmp(s->errors.jump)) return false;
  *got = jpeg_read_scanlines(&s->cinfo, rows, count);
  return true;
}

// CMYK as Adobe software writes it, inverted: 255 is no ink.
void CmykToRgb(std::uint32_t* row, int width) {
  auto* bytes = reinterpret_cast<unsigned char*>(row);
  for (int x = 0; x < width; ++x, bytes += 4) {
    const std::uint32_t k = bytes[3];
    row[x] = kOpaqueBlack | (k * bytes[0] / 255) << 16 | (k * bytes[1] / 255) << 8 |
             (k * bytes[2] / 255);
  }
}

// The next n rows of the output, each whole; false where libjpeg failed.
bool ReadStrip(JpegState* s, JSAMPROW* rows, int n, const std::string& shown_name) {
  for (int got = 0; got < n;) {
    JDIMENSION step = 0;
    if (!GuardedReadRows(s, rows + got, JDIMENSION(n - got), &step)) return false;
    if (step == 0) Fail(kNotAPicture, shown_name);
    got += int(step);
  }
  return true;
}

// The rows above where the data of the first scan ends, as far as libjpeg has
// read (what lies past it comes out flat grey); `reached` until that end is seen.
int RowsReached(const JpegState& s, int reached) {
  const DataEnd& end = s.source.bits_end.seen ? s.source.bits_end : s.source.input_end;
  if (!end.seen || end.scan > 1) return reached;
  const long long imcu_rows = s.cinfo.max_v_samp_factor * DCTSIZE;
  return int(std::min<long long>(s.cinfo.image_height, (end.imcu_row + 1) * imcu_rows));
}

// The stored rectangle that the orientation turns into upright r; w x h is the
// stored size.
PixelRect StoredRect(int orientation, const PixelRect& r, int w, int h) {
  switch (orientation) {
    case 2:
      return {w - r.x1, r.y0, w - r.x0, r.y1};
    case 3:
      return {w - r.x1, h - r.y1, w - r.x0, h - r.y0};
    case 4:
      return {r.x0, h - r.y1, r.x1, h - r.y0};
    case 5:
      return {r.y0, r.x0, r.y1, r.x1};
    case 6:
      return {r.y0, h - r.x1, r.y1, h - r.x0};
    case 7:
      return {w - r.y1, h - r.x1, w - r.y0, h - r.x0};
    case 8:
      return {w - r.y1, r.x0, w - r.y0, r.x1};
    default:
      return r;
  }
}

// Stored pixels [x0, x1) of stored row y, from `from` (stored pixel x0 first),
// where the orientation puts them in the upright picture; w x h is the stored
// size.
void PlaceRun(int orientation, const std::uint32_t* from, int y, int x0, int x1, int w, int h,
              std::uint32_t* upright) {
  if (!SwapsSides(orientation)) {
    std::uint32_t* row = UprightRow(orientation, y, w, h, upright);
    if (MirrorsRows(orientation)) {
      std::reverse_copy(from, from + (x1 - x0), row + (w - x1));
    } else {
      std::copy(from, from + (x1 - x0), row + x0);
    }
    return;
  }
  const bool rows_reversed = orientation == 7 || orientation == 8;
  const bool columns_reversed = orientation == 6 || orientation == 7;
  const std::size_t column = std::size_t(columns_reversed ? h - 1 - y : y);
  for (int x = x0; x < x1; ++x) {
    const std::size_t row = std::size_t(rows_reversed ? w - 1 - x : x);
    upright[row * std::size_t(h) + column] = from[x - x0];
  }
}

// Columns decoded beyond a part on either side, so that the chroma its edge
// pixels are upsampled from is the same as in a whole decode.
constexpr int kCropMargin = 16;

}  // namespace

void JpegStateDeleter::operator()(JpegState* state) const {
  if (state->created) jpeg_destroy_decompress(&state->cinfo);
  delete state;
}

JpegReader::JpegReader(ByteSource& in, const std::string& shown_name)
    : state_(new JpegState()), shown_name_(shown_name) {
  JpegState* s = state_.get();
  jpeg_std_error(&s->errors.pub);
  s->errors.pub.error_exit = OnErrorExit;
  s->errors.pub.emit_message = OnEmitMessage;
  s->errors.pub.output_message = OnOutputMessage;
  s->cinfo.err = &s->errors.pub;
  if (!GuardedCreate(s)) Failed();

  s->source.pub.init_source = InitSource;
  s->source.pub.fill_input_buffer = FillInputBuffer;
  s->source.pub.skip_input_data = SkipInputData;
  s->source.pub.resync_to_restart = jpeg_resync_to_restart;
  s->source.pub.term_source = TermSource;
  // A whole first chunk too, for the same reason as Refill's.
  s->source.pub.bytes_in_buffer = in.Want(ByteSource::kChunk);
  s->source.pub.next_input_byte = in.Data();
  s->source.bytes = &in;
  s->source.read_error = &read_error_;
  s->cinfo.src = &s->source.pub;
  s->progress.progress_monitor = OnProgress;
  s->cinfo.progress = &s->progress;

  if (!GuardedReadHeader(s)) Failed();
  const jpeg_decompress_struct& c = s->cinfo;
  if (OverLimits(c.image_width, c.image_height)) Fail(kTooLarge, shown_name_);
  switch (c.jpeg_color_space) {
    case JCS_GRAYSCALE:
    case JCS_YCbCr:
    case JCS_RGB:
    case JCS_CMYK:
    case JCS_YCCK:
      break;
    default:
      Fail(kNotAPicture, shown_name_);
  }
  for (jpeg_saved_marker_ptr m = c.marker_list; m; m = m->next) {
    const int found = ExifOrientation(m->data, m->data_length);
    if (found != 0) {
      orientation_ = found;
      break;
    }
  }
}

int JpegReader::Width() const {
  const auto& c = state_->cinfo;
  return int(SwapsSides(orientation_) ? c.image_height : c.image_width);
}

int JpegReader::Height() const {
  const auto& c = state_->cinfo;
  return int(SwapsSides(orientation_) ? c.image_width : c.image_height);
}

void JpegReader::Failed() {
  if (read_error_) std::rethrow_exception(read_error_);
  if (state_->errors.pub.msg_code == JERR_OUT_OF_MEMORY) Fail(kNoMemory, shown_name_);
  Fail(kNotAPicture, shown_name_);
}

bool JpegReader::DecodesInParts() const { return !jpeg_has_multiple_scans(&state_->cinfo); }

void JpegReader::StartOutput(bool cmyk) {
  jpeg_decompress_struct& c = state_->cinfo;
  // libjpeg-turbo sets the X byte of each pixel to 0xFF: opaque as decoded.
  c.out_color_space = cmyk ? JCS_CMYK : JCS_EXT_BGRX;
  if (!GuardedStart(state_.get())) Failed();
  if (c.output_width != c.image_width || c.output_height != c.image_height ||
      c.output_components != 4)
    Fail(kNotAPicture, shown_name_);
}

void JpegReader::DecodeParts(const std::vector<PixelRect>& parts, std::uint32_t* pixels) {
  JpegState* s = state_.get();
  jpeg_decompress_struct& c = s->cinfo;
  const bool cmyk = c.jpeg_color_space == JCS_CMYK || c.jpeg_color_space == JCS_YCCK;
  const int w = int(c.image_width);
  const int h = int(c.image_height);
  std::vector<PixelRect> stored;
  PixelRect span;
  for (const PixelRect& part : parts) {
    stored.push_back(StoredRect(orientation_, part, w, h).Intersect({0, 0, w, h}));
    span = span.Union(stored.back());
  }
  if (span.Empty()) return;
  StartOutput(cmyk);
  JDIMENSION x = JDIMENSION(std::max(0, span.x0 - kCropMargin));
  JDIMENSION cropped = JDIMENSION(std::min(w, span.x1 + kCropMargin)) - x;
  if (cropped != JDIMENSION(w) && !GuardedCrop(s, &x, &cropped)) Failed();
  const int x_offset = int(x);
  const int cw = int(c.output_width);
  std::vector<std::uint32_t> strip(std::size_t(kStripRows) * std::size_t(cw));
  const std::vector<std::uint32_t> black(std::size_t(w), kOpaqueBlack);
  JSAMPROW rows[kStripRows];
  for (int i = 0; i < kStripRows; ++i)
    rows[i] = reinterpret_cast<JSAMPROW>(strip.data() + std::size_t(i) * std::size_t(cw));
  // Every strip from the top, as Decode reads them: the rows above the parts
  // are decoded (cropped) and dropped. Where the data ends, and so which rows
  // stay black, depends on how far libjpeg has read; jpeg_skip_scanlines also
  // reads corrupt data otherwise than a decode does.
  // Stored row y, whose first pixel is stored column `first`, where the parts are.
  const auto place = [&](int y, const std::uint32_t* row, int first) {
    for (const PixelRect& part : stored)
      if (y >= part.y0 && y < part.y1 && !part.Empty())
        PlaceRun(orientation_, row + (part.x0 - first), y, part.x0, part.x1, w, h, pixels);
  };
  int reached = h;
  int y0 = 0;
  while (y0 < span.y1 && y0 < reached) {
    const int n = std::min(kStripRows, h - y0);
    if (!ReadStrip(s, rows, n, shown_name_)) Failed();
    reached = RowsReached(*s, reached);
    for (int i = 0; i < n; ++i) {
      const int y = y0 + i;
      if (y < span.y0 || y >= span.y1) continue;
      std::uint32_t* row = strip.data() + std::size_t(i) * std::size_t(cw);
      if (y >= reached) {
        place(y, black.data(), 0);
        continue;
      }
      if (cmyk) CmykToRgb(row, cw);
      place(y, row, x_offset);
    }
    y0 += n;
  }
  for (int y = std::max(y0, span.y0); y < span.y1; ++y) place(y, black.data(), 0);
  jpeg_abort_decompress(&c);
}

DecodedPixels JpegReader::Decode(PixelPool* pool) {
  JpegState* s = state_.get();
  jpeg_decompress_struct& c = s->cinfo;
  const bool cmyk = c.jpeg_color_space == JCS_CMYK || c.jpeg_color_space == JCS_YCCK;
  // libjpeg-turbo sets the X byte of each pixel to 0xFF: opaque as decoded.
  c.out_color_space = cmyk ? JCS_CMYK : JCS_EXT_BGRX;
  const int w = int(c.image_width);
  const int h = int(c.image_height);

  DecodedPixels out;
  out.width = Width();
  out.height = Height();
  out.pixels = TakePixelsForWriting(std::size_t(w) * std::size_t(h), pool, shown_name_);
  std::uint32_t* pixels = out.pixels.data();
  // Upright as stored or mirrored, rows go straight to their place; otherwise
  // through a strip of rows.
  const bool direct = !cmyk && !SwapsSides(orientation_);
  std::vector<std::uint32_t> strip;
  if (!direct) strip.resize(std::size_t(kStripRows) * std::size_t(w));

  if (!GuardedStart(s)) Failed();
  if (int(c.output_width) != w || int(c.output_height) != h || c.output_components != 4)
    Fail(kNotAPicture, shown_name_);

  int reached = h;  // rows the data reached, once it is known to end early
  int written = 0;  // stored rows in place
  JSAMPROW rows[kStripRows];
  while (written < reached && int(c.output_scanline) < h) {
    const int y0 = int(c.output_scanline);
    const int n = std::min(kStripRows, h - y0);
    for (int i = 0; i < n; ++i) {
      std::uint32_t* row = direct ? UprightRow(orientation_, y0 + i, w, h, pixels)
                                  : strip.data() + std::size_t(i) * std::size_t(w);
      rows[i] = reinterpret_cast<JSAMPROW>(row);
    }
    if (!ReadStrip(s, rows, n, shown_name_)) Failed();
    // libjpeg decodes what lies past the end of the first scan as flat grey;
    // those rows stay black.
    reached = RowsReached(*s, reached);
    const int kept = std::clamp(reached - y0, 0, n);
    if (direct) {
      if (MirrorsRows(orientation_))
        for (int i = 0; i < kept; ++i) {
          auto* row = reinterpret_cast<std::uint32_t*>(rows[i]);
          std::reverse(row, row + w);
        }
    } else {
      if (cmyk)
        for (int i = 0; i < kept; ++i) CmykToRgb(strip.data() + std::size_t(i) * std::size_t(w), w);
      PlaceRows(orientation_, strip.data(), kept, y0, w, h, pixels);
    }
    written = y0 + kept;
  }
  // The rest is black, where the orientation puts it.
  if (direct) {
    for (int y = written; y < h; ++y) {
      std::uint32_t* row = UprightRow(orientation_, y, w, h, pixels);
      std::fill(row, row + w, kOpaqueBlack);
    }
  } else if (written < h) {
    std::fill(strip.begin(), strip.end(), kOpaqueBlack);
    for (int y = written; y < h; y += kStripRows)
      PlaceRows(orientation_, strip.data(), std::min(kStripRows, h - y), y, w, h, pixels);
  }
  return out;
}

}  // namespace lumivel::decode
