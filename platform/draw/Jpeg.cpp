// JPEG through libjpeg. libjpeg reports fatal errors by calling back, and the only way back out of
// it is a long jump; so each function that sets the jump point holds nothing but plain C data, and
// everything with a destructor lives in its caller, reached through a pointer.
#include "platform/draw/Jpeg.h"

#include <csetjmp>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <jpeglib.h>

namespace zrv::draw {

namespace {
namespace jpegcodec {

// Progressive files may hold any number of scans, each a full pass over the coefficients; real
// encoders write about a dozen.
constexpr int kMaxScans = 256;

struct ErrorExit {
  jpeg_error_mgr pub;
  std::jmp_buf jump;
  char message[JMSG_LENGTH_MAX];
};

[[noreturn]] void onError(j_common_ptr c) {
  auto* e = reinterpret_cast<ErrorExit*>(c->err);
  (*c->err->format_message)(c, e->message);
  std::longjmp(e->jump, 1);
}

// Warnings (corrupt or missing data) are not failures: libjpeg fills what is missing and the
// picture shows as far as it goes, as the platform shows a truncated photo.
void onMessage(j_common_ptr, int) {}

void onProgress(j_common_ptr c) {
  if (c->is_decompressor) {
    auto* d = reinterpret_cast<j_decompress_ptr>(c);
    if (d->input_scan_number > kMaxScans) {
      auto* e = reinterpret_cast<ErrorExit*>(c->err);
      std::snprintf(e->message, sizeof e->message, "more than %d scans", kMaxScans);
      std::longjmp(e->jump, 1);
    }
  }
}

struct DecodeJob {
  Bytes data;
  ImageLimits limits;
  Image* image;
  char failure[JMSG_LENGTH_MAX + 64];
};

uint8_t cmykChannel(unsigned c, unsigned k, bool inverted) {
  // Adobe writes CMYK inverted (0 is full ink); other writers do not.
  return inverted ? static_cast<uint8_t>(c * k / 255) : static_cast<uint8_t>((255 - c) * (255 - k) / 255);
}

bool runDecode(DecodeJob* job) {
  jpeg_decompress_struct cinfo;
  ErrorExit err;
  jpeg_progress_mgr progress;
  std::memset(&cinfo, 0, sizeof cinfo);
  cinfo.err = jpeg_std_error(&err.pub);
  err.pub.error_exit = onError;
  err.pub.emit_message = onMessage;
  err.message[0] = 0;
  if (setjmp(err.jump)) {
    std::snprintf(job->failure, sizeof job->failure, "JPEG: %s", err.message);
    jpeg_destroy_decompress(&cinfo);
    return false;
  }
  jpeg_create_decompress(&cinfo);
  progress.progress_monitor = onProgress;
  cinfo.progress = &progress;
  jpeg_mem_src(&cinfo, job->data.data(), static_cast<unsigned long>(job->data.size()));
  if (jpeg_read_header(&cinfo, TRUE) != JPEG_HEADER_OK) {
    std::snprintf(job->failure, sizeof job->failure, "JPEG stream without an image");
    jpeg_destroy_decompress(&cinfo);
    return false;
  }
  if (!job->limits.fits(cinfo.image_width, cinfo.image_height)) {
    std::snprintf(job->failure, sizeof job->failure, "JPEG image of %u x %u pixels is too large", cinfo.image_width,
                  cinfo.image_height);
    jpeg_destroy_decompress(&cinfo);
    return false;
  }
  const bool cmyk = cinfo.jpeg_color_space == JCS_CMYK || cinfo.jpeg_color_space == JCS_YCCK;
  cinfo.out_color_space = cmyk ? JCS_CMYK : JCS_EXT_BGRA;
  jpeg_start_decompress(&cinfo);
  const JDIMENSION w = cinfo.output_width;
  const JDIMENSION h = cinfo.output_height;
  if (!job->limits.fits(w, h)) {
    std::snprintf(job->failure, sizeof job->failure, "JPEG output of %u x %u pixels is too large", w, h);
    jpeg_destroy_decompress(&cinfo);
    return false;
  }
  Image& img = *job->image;
  img.width = static_cast<int32_t>(w);
  img.height = static_cast<int32_t>(h);
  img.bitsPerPixel = 24;
  img.pixels.assign(static_cast<size_t>(w) * h, 0xFF000000u);
  JSAMPARRAY row = cmyk ? (*cinfo.mem->alloc_sarray)(reinterpret_cast<j_common_ptr>(&cinfo), JPOOL_IMAGE, w * 4, 1)
                        : nullptr;
  while (cinfo.output_scanline < h) {
    uint32_t* dst = img.pixels.data() + static_cast<size_t>(cinfo.output_scanline) * w;
    if (!cmyk) {
      JSAMPROW target = reinterpret_cast<JSAMPROW>(dst);
      if (jpeg_read_scanlines(&cinfo, &target, 1) != 1) break;
      continue;
    }
    if (jpeg_read_scanlines(&cinfo, row, 1) != 1) break;
    const bool inverted = cinfo.saw_Adobe_marker;
    for (JDIMENSION x = 0; x < w; ++x) {
      const JSAMPLE* p = row[0] + 4 * x;
      dst[x] = 0xFF000000u | (static_cast<uint32_t>(cmykChannel(p[0], p[3], inverted)) << 16) |
               (static_cast<uint32_t>(cmykChannel(p[1], p[3], inverted)) << 8) | cmykChannel(p[2], p[3], inverted);
    }
  }
  jpeg_abort_decompress(&cinfo);
  jpeg_destroy_decompress(&cinfo);
  return true;
}

struct EncodeJob {
  const Image* image;
  int quality;
  std::vector<uint8_t>* out;
  std::vector<uint8_t>* row;
  unsigned char* buffer;  // libjpeg's output, kept outside the frame that sets the jump point
  unsigned long size;
};

bool runEncode(EncodeJob* job) {
  jpeg_compress_struct cinfo;
  ErrorExit err;
  std::memset(&cinfo, 0, sizeof cinfo);
  cinfo.err = jpeg_std_error(&err.pub);
  err.pub.error_exit = onError;
  err.pub.emit_message = onMessage;
  if (setjmp(err.jump)) {
    jpeg_destroy_compress(&cinfo);
    std::free(job->buffer);
    job->buffer = nullptr;
    return false;
  }
  jpeg_create_compress(&cinfo);
  jpeg_mem_dest(&cinfo, &job->buffer, &job->size);
  cinfo.image_width = static_cast<JDIMENSION>(job->image->width);
  cinfo.image_height = static_cast<JDIMENSION>(job->image->height);
  cinfo.input_components = 3;
  cinfo.in_color_space = JCS_RGB;
  jpeg_set_defaults(&cinfo);
  jpeg_set_quality(&cinfo, job->quality, TRUE);
  jpeg_start_compress(&cinfo, TRUE);
  const auto w = static_cast<size_t>(job->image->width);
  uint8_t* rowData = job->row->data();
  while (cinfo.next_scanline < cinfo.image_height) {
    const uint32_t* src = job->image->pixels.data() + static_cast<size_t>(cinfo.next_scanline) * w;
    for (size_t x = 0; x < w; ++x) {
      rowData[3 * x] = static_cast<uint8_t>(src[x] >> 16);
      rowData[3 * x + 1] = static_cast<uint8_t>(src[x] >> 8);
      rowData[3 * x + 2] = static_cast<uint8_t>(src[x]);
    }
    JSAMPROW r = rowData;
    jpeg_write_scanlines(&cinfo, &r, 1);
  }
  jpeg_finish_compress(&cinfo);
  job->out->assign(job->buffer, job->buffer + job->size);
  jpeg_destroy_compress(&cinfo);
  std::free(job->buffer);
  job->buffer = nullptr;
  return true;
}

}  // namespace jpegcodec
}  // namespace

DecodeResult decodeJpeg(Bytes data, const ImageLimits& limits) {
  DecodeResult result;
  result.format = ImageFormat::Jpeg;
  Image img;
  jpegcodec::DecodeJob job{data, limits, &img, {}};
  if (!jpegcodec::runDecode(&job)) {
    result.failure = job.failure;
    return result;
  }
  result.images.push_back(std::move(img));
  return result;
}

std::vector<uint8_t> encodeJpeg(const Image& image, int quality) {
  std::vector<uint8_t> out;
  if (image.empty() || image.pixels.size() != static_cast<size_t>(image.width) * static_cast<size_t>(image.height))
    return out;
  std::vector<uint8_t> row(static_cast<size_t>(image.width) * 3);
  jpegcodec::EncodeJob job{&image, quality < 0 ? 0 : (quality > 100 ? 100 : quality), &out, &row, nullptr, 0};
  if (!jpegcodec::runEncode(&job)) out.clear();
  return out;
}

}  // namespace zrv::draw
