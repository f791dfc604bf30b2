// libjpeg reports fatal errors by calling back, and the only way back out is a long jump; so the
// functions that set the jump point hold nothing but plain C data, and the node (which has a
// destructor) is reached through a pointer and changed only by calls that libjpeg is not inside.
#include "engine/data/Jpeg.h"

#include <climits>
#include <csetjmp>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <jpeglib.h>

#include "engine/data/Stream.h"

namespace zrv::nerrix {

namespace {
namespace enginejpeg {

constexpr size_t kSlice = 4096;

// pub has to stay the first member: libjpeg knows only the jpeg_error_mgr, and the callbacks cast
// c->err back to a Reporter to reach jump. The jump is valid only while the function that called
// setjmp is still running.
struct Reporter {
  jpeg_error_mgr pub;
  std::jmp_buf jump;
};

// libjpeg requires that error_exit does not return. The message goes out before the jump, because
// runEncode or runDecode destroys the codec object right after it.
[[noreturn]] void onError(j_common_ptr c) {
  (*c->err->output_message)(c);
  std::longjmp(reinterpret_cast<Reporter*>(c->err)->jump, 1);
}

// The glue's own refusals go the way of the library's messages: a line on standard error, then
// back to the glue.
[[noreturn]] void refuse(j_common_ptr c, const char* text) {
  std::fprintf(stderr, "%s\n", text);
  std::longjmp(reinterpret_cast<Reporter*>(c->err)->jump, 1);
}

// ---- encoding ----

struct Destination {
  jpeg_destination_mgr pub;
  JOCTET* buffer;
  size_t capacity;
  size_t written;
};

// Runs inside jpeg_start_compress. libjpeg counts free_in_buffer down from the full capacity,
// which destTerm relies on.
void destInit(j_compress_ptr c) {
  auto* d = reinterpret_cast<Destination*>(c->dest);
  d->pub.next_output_byte = d->buffer;
  d->pub.free_in_buffer = d->capacity;
}

// The buffer is all there is: a stream that does not fit ends the encode.
boolean destFull(j_compress_ptr c) { std::longjmp(reinterpret_cast<Reporter*>(c->err)->jump, 1); }

// Runs inside jpeg_finish_compress. With a capacity of 2048 and 1500 bytes still free, the stream
// is 548 bytes long.
void destTerm(j_compress_ptr c) {
  auto* d = reinterpret_cast<Destination*>(c->dest);
  d->written = d->capacity - d->pub.free_in_buffer;
}

struct EncodeJob {
  const uint32_t* pixels;
  int width;
  int height;
  int quality;
  unsigned char* out;
  size_t capacity;
  size_t written;
};

// Feeds the pixels to libjpeg one row at a time. A library error or a full buffer comes back
// through the setjmp as false; job->written is then not set, and out may hold part of a stream.
bool runEncode(EncodeJob* job) {
  jpeg_compress_struct cinfo;
  Reporter err;
  Destination dest;
  // Zeroing first keeps the clean-up valid even if creation itself fails: jpeg_destroy_compress
  // releases nothing for an object that has no memory manager yet.
  std::memset(&cinfo, 0, sizeof cinfo);
  cinfo.err = jpeg_std_error(&err.pub);
  err.pub.error_exit = onError;
  if (setjmp(err.jump)) {
    jpeg_destroy_compress(&cinfo);
    return false;
  }
  jpeg_create_compress(&cinfo);
  dest.pub.init_destination = destInit;
  dest.pub.empty_output_buffer = destFull;
  dest.pub.term_destination = destTerm;
  dest.buffer = job->out;
  dest.capacity = job->capacity;
  dest.written = 0;
  // Has to follow jpeg_create_compress, which resets the object and would wipe the pointer.
  cinfo.dest = &dest.pub;
  cinfo.image_width = static_cast<JDIMENSION>(job->width);
  cinfo.image_height = static_cast<JDIMENSION>(job->height);
  cinfo.input_components = 3;
  cinfo.in_color_space = JCS_RGB;
  jpeg_set_defaults(&cinfo);
  // The second call replaces the tables of the first. At quality 10 the scale is 500 percent, so a
  // base entry of 61 becomes 305, which TRUE would clip to 255 and FALSE keeps.
  jpeg_set_quality(&cinfo, job->quality, TRUE);
  jpeg_set_quality(&cinfo, job->quality, FALSE);
  jpeg_start_compress(&cinfo, TRUE);
  // The row comes from the library's image pool, so destroying the object frees it, after a jump
  // too.
  JSAMPARRAY row = (*cinfo.mem->alloc_sarray)(reinterpret_cast<j_common_ptr>(&cinfo), JPOOL_IMAGE,
                                              static_cast<JDIMENSION>(job->width) * 3, 1);
  while (cinfo.next_scanline < cinfo.image_height) {
    const uint32_t* src = job->pixels + static_cast<size_t>(cinfo.next_scanline) * static_cast<size_t>(job->width);
    JSAMPLE* p = row[0];
    for (int x = 0; x < job->width; ++x, p += 3) {
      // A pixel of 0x80112233 becomes the bytes 0x11, 0x22, 0x33.
      p[0] = static_cast<JSAMPLE>((src[x] >> 16) & 0xFF);
      p[1] = static_cast<JSAMPLE>((src[x] >> 8) & 0xFF);
      p[2] = static_cast<JSAMPLE>(src[x] & 0xFF);
    }
    // The result needs no check: destFull jumps instead of asking for a pause, so a call that
    // returns has taken the row and advanced next_scanline.
    jpeg_write_scanlines(&cinfo, row, 1);
  }
  jpeg_finish_compress(&cinfo);
  job->written = dest.written;
  jpeg_destroy_compress(&cinfo);
  return true;
}

// ---- decoding ----

struct DecodeJob;
// Steps of the decode that touch the node, outside any frame libjpeg is in.
bool prepareNode(DecodeJob* job, int width, int height);
void storeRow(DecodeJob* job, const JSAMPLE* rgb, int row, int width);

// Shared by the source callbacks and the node steps. data is borrowed from the caller; position
// counts the bytes already copied and does not pass length.
struct DecodeJob {
  RESOURCE* target;
  const JOCTET* data;
  size_t length;
  size_t position;
  int64_t maxBytes;
};

// pub comes first for the same reason as in Reporter: the callbacks cast c->src back to a Source.
struct Source {
  jpeg_source_mgr pub;
  DecodeJob* job;
  JOCTET buffer[kSlice + 2];  // two bytes of room before each slice for bytes put back
};

void srcInit(j_decompress_ptr) {}

// Data of 5000 bytes arrives as 4096 and then 904; a third call finds nothing left and is refused,
// as is the first call on empty data. FALSE is not returned, so the decoder is not suspended.
boolean srcFill(j_decompress_ptr c) {
  auto* s = reinterpret_cast<Source*>(c->src);
  DecodeJob* job = s->job;
  size_t left = job->length - job->position;
  size_t n = left < kSlice ? left : kSlice;
  if (n == 0) refuse(reinterpret_cast<j_common_ptr>(c), "Unexpected EOF in JPEG file");
  std::memcpy(s->buffer + 2, job->data + job->position, n);
  job->position += n;
  s->pub.next_input_byte = s->buffer + 2;
  s->pub.bytes_in_buffer = n;
  return TRUE;
}

// A skip may cross slices. With 100 bytes buffered and 5000 to skip, it drops the 100, fills and
// drops 4096, fills again and steps over the last 804. Running out of data on the way ends in
// srcFill's refusal.
void srcSkip(j_decompress_ptr c, long count) {
  auto* s = reinterpret_cast<Source*>(c->src);
  if (count <= 0) return;
  auto n = static_cast<size_t>(count);
  while (n > s->pub.bytes_in_buffer) {
    n -= s->pub.bytes_in_buffer;
    s->pub.bytes_in_buffer = 0;
    srcFill(c);
  }
  s->pub.next_input_byte += n;
  s->pub.bytes_in_buffer -= n;
}

void srcTerm(j_decompress_ptr) {}

// Checks colour space and size before the node is prepared, then stores row after row. A failure
// before prepareNode leaves the node alone; a later one answers false with the rows decoded so far
// already stored.
bool runDecode(DecodeJob* job) {
  jpeg_decompress_struct cinfo;
  Reporter err;
  Source src;
  std::memset(&cinfo, 0, sizeof cinfo);
  cinfo.err = jpeg_std_error(&err.pub);
  err.pub.error_exit = onError;
  if (setjmp(err.jump)) {
    jpeg_destroy_decompress(&cinfo);
    return false;
  }
  jpeg_create_decompress(&cinfo);
  src.pub.init_source = srcInit;
  src.pub.fill_input_buffer = srcFill;
  src.pub.skip_input_data = srcSkip;
  src.pub.resync_to_restart = jpeg_resync_to_restart;
  src.pub.term_source = srcTerm;
  src.pub.next_input_byte = nullptr;
  src.pub.bytes_in_buffer = 0;
  src.job = job;
  cinfo.src = &src.pub;
  jpeg_read_header(&cinfo, TRUE);
  // Grey and CMYK pictures decode in their own colour space, which the pixel sink refuses.
  if (cinfo.jpeg_color_space == JCS_GRAYSCALE)
    cinfo.out_color_space = JCS_GRAYSCALE;
  else if (cinfo.jpeg_color_space == JCS_CMYK || cinfo.jpeg_color_space == JCS_YCCK)
    cinfo.out_color_space = JCS_CMYK;
  else
    cinfo.out_color_space = JCS_RGB;
  // These settings must follow jpeg_read_header, which fills in its own defaults. With
  // quantize_colors off, the two-pass, dither and colour count values have no effect.
  cinfo.output_gamma = 1.0;
  cinfo.quantize_colors = FALSE;
  cinfo.two_pass_quantize = TRUE;
  cinfo.dither_mode = JDITHER_NONE;
  cinfo.desired_number_of_colors = 256;
  cinfo.do_block_smoothing = TRUE;
  cinfo.do_fancy_upsampling = FALSE;
  cinfo.scale_num = 1;
  cinfo.scale_denom = 1;
  if (cinfo.out_color_space != JCS_RGB) refuse(reinterpret_cast<j_common_ptr>(&cinfo), "Output mus by RGB!");
  // Gives the output size before decompression starts, so an oversized picture is refused early.
  // 30000 by 20000 pixels need 2400000000 bytes, more than the 2147483647 that JPEGDecode allows.
  jpeg_calc_output_dimensions(&cinfo);
  if (static_cast<int64_t>(cinfo.output_width) * cinfo.output_height * 4 > job->maxBytes)
    refuse(reinterpret_cast<j_common_ptr>(&cinfo), "JPEG image too large");
  jpeg_start_decompress(&cinfo);
  if (cinfo.output_components != 3) refuse(reinterpret_cast<j_common_ptr>(&cinfo), "Output mus by RGB!");
  int width = static_cast<int>(cinfo.output_width);
  if (!prepareNode(job, width, static_cast<int>(cinfo.output_height)))
    refuse(reinterpret_cast<j_common_ptr>(&cinfo), "JPEG image too large");
  JSAMPARRAY row = (*cinfo.mem->alloc_sarray)(reinterpret_cast<j_common_ptr>(&cinfo), JPOOL_IMAGE,
                                              cinfo.output_width * 3, 1);
  while (cinfo.output_scanline < cinfo.output_height) {
    // Taken before the read, which advances output_scanline.
    int y = static_cast<int>(cinfo.output_scanline);
    // Leaving the loop early makes jpeg_finish_decompress raise an error over the missing rows, so
    // the answer is still false.
    if (jpeg_read_scanlines(&cinfo, row, 1) != 1) break;
    storeRow(job, row[0], y, width);
  }
  jpeg_finish_decompress(&cinfo);
  jpeg_destroy_decompress(&cinfo);
  return true;
}

// A node that already has the size and a block keeps its name and children; otherwise CREATE
// replaces the content. CREATE leaves an image it finds too large without pixels, so success is
// read from the node afterwards.
bool prepareNode(DecodeJob* job, int width, int height) {
  RESOURCE& node = *job->target;
  if (node.width != width || node.height != height || !node.longData) node.CREATE(ID_ResType_Bitmap, "", width, height);
  return node.longData && node.width == width && node.height == height;
}

// The bytes 0x11, 0x22, 0x33 become 0x00112233. The checks on row, block size and width keep the
// writes inside the block.
void storeRow(DecodeJob* job, const JSAMPLE* rgb, int row, int width) {
  RESOURCE& node = *job->target;
  if (row >= node.height || int64_t{node.dataSize} < int64_t{node.pixelCount} * 4) return;
  uint32_t* out = node.longData + static_cast<int64_t>(row) * node.width;
  int n = width < node.width ? width : node.width;
  for (int x = 0; x < n; ++x, rgb += 3) out[x] = (uint32_t{rgb[0]} << 16) | (uint32_t{rgb[1]} << 8) | rgb[2];
}

// The stream of an image, or false when it has no usable pixels or does not fit capacity.
bool encodeNode(const RESOURCE& source, int32_t quality, unsigned char* out, size_t capacity, size_t& written) {
  // An image of no pixels passes this test and is refused by libjpeg instead.
  if (source.width < 0 || source.height < 0 ||
      (source.pixelCount > 0 && (!source.longData || int64_t{source.dataSize} < int64_t{source.width} * source.height * 4)))
    return false;
  EncodeJob job{source.longData, source.width, source.height, quality, out, capacity, 0};
  if (!runEncode(&job)) return false;
  written = job.written;
  return true;
}

// 16 by 16 pixels give 256 * 4 + 1024 = 2048 bytes. JPEGEncodeX allocates this much and
// JPEGEncodeDirect assumes it of the caller's buffer, so both depend on the formula.
size_t outputCapacity(const RESOURCE& source) {
  int64_t n = int64_t{source.pixelCount} * 4 + 1024;
  return n < 1024 ? 1024 : static_cast<size_t>(n);
}

}  // namespace enginejpeg
}  // namespace

STRING* JPEGEncodeX(const RESOURCE& source, int32_t quality) {
  size_t capacity = enginejpeg::outputCapacity(source);
  auto* buffer = new unsigned char[capacity];
  size_t written = 0;
  STRING* result = new STRING();
  if (enginejpeg::encodeNode(source, quality, buffer, capacity, written) && written <= INT32_MAX)
    result->SET(reinterpret_cast<const char*>(buffer), static_cast<int32_t>(written));
  delete[] buffer;
  return result;
}

int32_t JPEGEncodeDirect(const RESOURCE& source, int32_t quality, char* buffer) {
  size_t written = 0;
  if (!enginejpeg::encodeNode(source, quality, reinterpret_cast<unsigned char*>(buffer),
                              enginejpeg::outputCapacity(source), written) ||
      written > INT32_MAX)
    return 0;
  return static_cast<int32_t>(written);
}

// Encodes in memory first, so the file is opened only when the encoder has finished.
void JPEGEncode(const RESOURCE& source, const char* path, int32_t quality) {
  STRING* stream = JPEGEncodeX(source, quality);
  QZFILE out;
  out.OPENOUTPUT(STRING(path));
  out.WRITE(stream->buffer, stream->LEN());
  out.CLOSE();
  delete stream;
}

// A negative length counts as 0, which the first srcFill refuses before the node is touched.
bool decodeJpegBounded(RESOURCE& target, const char* data, int32_t length, int64_t maxImageBytes) {
  enginejpeg::DecodeJob job{&target, reinterpret_cast<const JOCTET*>(data), length > 0 ? static_cast<size_t>(length) : 0,
                            0, maxImageBytes};
  return enginejpeg::runDecode(&job);
}

void JPEGDecode(RESOURCE& target, const char* data, int32_t length) {
  decodeJpegBounded(target, data, length, INT32_MAX);
}

void JPEGDecode(RESOURCE& target, const char* path) {
  QZFILE in;
  int64_t size = in.OPENINPUT(STRING(path)) ? in.REMAINING() : 0;
  // A file that cannot be opened or measured decodes as empty data.
  if (size > INT32_MAX) size = 0;
  auto n = static_cast<int32_t>(size);
  char* data = new char[n ? static_cast<size_t>(n) : 1];
  // A failed read is treated as empty data, so the node keeps its content.
  if (n && !in.READ(data, n)) n = 0;
  in.CLOSE();
  JPEGDecode(target, data, n);
  delete[] data;
}

void RESOURCE::SAVEJPEG(const char* path, int32_t quality) { JPEGEncode(*this, path, quality); }
int32_t RESOURCE::STOREJPEG(char* buffer, int32_t quality) { return JPEGEncodeDirect(*this, quality, buffer); }
void RESOURCE::LOADJPEG(const char* path) { JPEGDecode(*this, path); }
void RESOURCE::READJPEG(const char* data, int32_t length) { JPEGDecode(*this, data, length); }

}  // namespace zrv::nerrix
