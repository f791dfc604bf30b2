// The graphics engine's files: BMP export and import of a full-HD picture (beside SDL2's BMP
// functions with conversion to ARGB8888), JPEG encoding and decoding at quality 85 (beside plain
// libjpeg code with its own memory source and destination), and resource-file SAVE and LOAD of a
// tree with one 2048 x 2048 image and 10,000 small nodes (beside writing and reading the same
// bytes in one call).
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "bench/BenchSize.h"
#include "engine/data/Jpeg.h"
#include "engine/data/Resource.h"
#include "platform/PathMap.h"

#if ZRV_HAVE_SDL2
#include <SDL.h>
#endif
#if ZRV_HAVE_LIBJPEG
#include <jpeglib.h>
#endif

namespace {

using namespace zrv::nerrix;

// Everything below takes its sizes from these two through the picture, so no code here may assume
// 1920 x 1080.
const int32_t kWidth = zrv::benchSize(1920, 64);
const int32_t kHeight = zrv::benchSize(1080, 64);

// A scratch folder for the run's files, removed at exit (a plain array: it outlives the exit
// handlers).
char scratchFolder[] = "/tmp/zrv-bench-engine-XXXXXX";

// The static initialiser runs once, on the first call: mkdtemp makes the folder and writes its
// real name over the X's in the array, and later calls just return that name. A failure aborts,
// because every later file path would otherwise point into a folder that does not exist.
const char* folder() {
  static const bool made = [] {
    if (!mkdtemp(scratchFolder)) std::abort();
    // atexit takes a plain function pointer, so the lambda may capture nothing; it can still read
    // the array because that has static storage.
    std::atexit([] { std::system((std::string("rm -rf '") + scratchFolder + "'").c_str()); });
    return true;
  }();
  (void)made;
  return scratchFolder;
}

// Both helpers name the same file in two spellings: SDL and the system calls get the host path,
// the engine gets the Windows form.
std::string hostFile(const char* name) { return std::string(folder()) + "/" + name; }
std::string winFile(const char* name) { return zrv::path::toWindows(hostFile(name)); }

// A picture with smooth areas and edges, like a photo.
const RESOURCE& picture() {
  // Built once and shared by the BMP and JPEG runs; each of them asks for it before its timed
  // loop, so drawing the picture is not measured.
  static const RESOURCE img = [] {
    RESOURCE r(kWidth, kHeight, "photo");
    for (int32_t y = 0; y < kHeight; ++y)
      for (int32_t x = 0; x < kWidth; ++x) {
        // Red swings between 28 and 228, so the cast never sees a negative number. Green climbs
        // with y, reaching 254 in row 1079 of 1080, and blue switches between 40 and 200 in
        // squares of 64 pixels.
        auto red = static_cast<uint32_t>(128 + 100 * std::sin(x / 37.0));
        auto green = static_cast<uint32_t>(255 * y / kHeight);
        auto blue = static_cast<uint32_t>(((x / 64 + y / 64) % 2) ? 200 : 40);
        // Pixels are 0x00RRGGBB, stored row by row without padding. The first one has red 128,
        // green 0 and blue 40, which gives 0x800028.
        r.longData[y * kWidth + x] = (red << 16) | (green << 8) | blue;
      }
    return r;
  }();
  return img;
}

// ---- BMP ----

void BM_BmpExport_Engine(benchmark::State& state) {
  const RESOURCE& img = picture();
  std::string path = winFile("export.bmp");
  // Each pass writes the same path again, so the time covers the file write as well as the
  // conversion.
  for (auto _ : state) benchmark::DoNotOptimize(img.EXPORT(path.c_str()));
}
BENCHMARK(BM_BmpExport_Engine)->Unit(benchmark::kMillisecond);

void BM_BmpImport_Engine(benchmark::State& state) {
  std::string path = winFile("import.bmp");
  // The file is written ahead of the loop, so only the import is timed.
  picture().EXPORT(path.c_str());
  for (auto _ : state) {
    // A new object for each pass keeps pixels of the previous import out of the next one; making
    // and destroying it is part of the time.
    RESOURCE r;
    benchmark::DoNotOptimize(r.IMPORT(path.c_str()));
  }
}
BENCHMARK(BM_BmpImport_Engine)->Unit(benchmark::kMillisecond);

#if ZRV_HAVE_SDL2
void BM_BmpExport_SDL2(benchmark::State& state) {
  const RESOURCE& img = picture();
  // The surface borrows the picture's pixels instead of copying them, so the picture must outlive
  // it. The pitch is in bytes, four per pixel, and this format ignores the top byte, which the
  // picture leaves at zero.
  SDL_Surface* s = SDL_CreateRGBSurfaceWithFormatFrom(img.longData, img.width, img.height, 32, img.width * 4,
                                                       SDL_PIXELFORMAT_RGB888);
  std::string path = hostFile("export-sdl.bmp");
  for (auto _ : state) benchmark::DoNotOptimize(SDL_SaveBMP(s, path.c_str()));
  SDL_FreeSurface(s);
}
BENCHMARK(BM_BmpExport_SDL2)->Unit(benchmark::kMillisecond);

void BM_BmpImport_SDL2(benchmark::State& state) {
  std::string path = hostFile("import-sdl.bmp");
  // The engine writes the input for SDL too, so both importers read the same kind of file.
  picture().EXPORT(zrv::path::toWindows(path).c_str());
  for (auto _ : state) {
    SDL_Surface* loaded = SDL_LoadBMP(path.c_str());
    SDL_Surface* argb = SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_ARGB8888, 0);
    benchmark::DoNotOptimize(argb);
    // Conversion returns a second surface, so both must be freed in each pass or memory would grow
    // with the iteration count.
    SDL_FreeSurface(argb);
    SDL_FreeSurface(loaded);
  }
}
BENCHMARK(BM_BmpImport_SDL2)->Unit(benchmark::kMillisecond);
#endif

// ---- JPEG ----

void BM_JpegEncode_Engine(benchmark::State& state) {
  const RESOURCE& img = picture();
  // The encoder is given no length, so the buffer must hold the whole stream: four bytes per pixel
  // plus 1024, or 8,295,424 bytes at 1920 x 1080. It is allocated once, outside the timing.
  std::vector<char> buffer(static_cast<size_t>(img.pixelCount) * 4 + 1024);
  for (auto _ : state) benchmark::DoNotOptimize(JPEGEncodeDirect(img, 85, buffer.data()));
}
BENCHMARK(BM_JpegEncode_Engine)->Unit(benchmark::kMillisecond);

const std::string& jpegStream() {
  static const std::string bytes = [] {
    // The caller owns the returned string. It is copied by length, since JPEG data contains zero
    // bytes, and then deleted; both decoders read this one stream.
    STRING* s = JPEGEncodeX(picture(), 85);
    std::string b(s->buffer, static_cast<size_t>(s->LEN()));
    delete s;
    return b;
  }();
  return bytes;
}

void BM_JpegDecode_Engine(benchmark::State& state) {
  const std::string& bytes = jpegStream();
  for (auto _ : state) {
    RESOURCE r;
    JPEGDecode(r, bytes.data(), static_cast<int32_t>(bytes.size()));
    benchmark::DoNotOptimize(r.longData);
  }
}
BENCHMARK(BM_JpegDecode_Engine)->Unit(benchmark::kMillisecond);

#if ZRV_HAVE_LIBJPEG
// Plain libjpeg: the library's own memory destination and source, the same settings.
void BM_JpegEncode_Libjpeg(benchmark::State& state) {
  const RESOURCE& img = picture();
  std::vector<JSAMPLE> row(static_cast<size_t>(img.width) * 3);
  for (auto _ : state) {
    jpeg_compress_struct c;
    jpeg_error_mgr err;
    c.err = jpeg_std_error(&err);
    jpeg_create_compress(&c);
    unsigned char* out = nullptr;
    unsigned long size = 0;
    // With a null pointer and size zero, libjpeg allocates the output itself. The pointer and size
    // are final only after jpeg_finish_compress, and the memory is the caller's to free.
    jpeg_mem_dest(&c, &out, &size);
    c.image_width = static_cast<JDIMENSION>(img.width);
    c.image_height = static_cast<JDIMENSION>(img.height);
    c.input_components = 3;
    c.in_color_space = JCS_RGB;
    // The defaults depend on the input colour space, so that is set first; the quality follows,
    // because the defaults would overwrite it.
    jpeg_set_defaults(&c);
    jpeg_set_quality(&c, 85, TRUE);
    jpeg_start_compress(&c, TRUE);
    // jpeg_write_scanlines advances next_scanline, which is what ends this loop.
    while (c.next_scanline < c.image_height) {
      const uint32_t* src = img.longData + static_cast<size_t>(c.next_scanline) * static_cast<size_t>(img.width);
      for (int32_t x = 0; x < img.width; ++x) {
        // The casts keep the low eight bits, so 0x800028 becomes 0x80, 0x00, 0x28.
        row[3 * x] = static_cast<JSAMPLE>(src[x] >> 16);
        row[3 * x + 1] = static_cast<JSAMPLE>(src[x] >> 8);
        row[3 * x + 2] = static_cast<JSAMPLE>(src[x]);
      }
      JSAMPROW rows[1] = {row.data()};
      jpeg_write_scanlines(&c, rows, 1);
    }
    jpeg_finish_compress(&c);
    jpeg_destroy_compress(&c);
    benchmark::DoNotOptimize(size);
    std::free(out);
  }
}
BENCHMARK(BM_JpegEncode_Libjpeg)->Unit(benchmark::kMillisecond);

void BM_JpegDecode_Libjpeg(benchmark::State& state) {
  const std::string& bytes = jpegStream();
  for (auto _ : state) {
    jpeg_decompress_struct d;
    jpeg_error_mgr err;
    d.err = jpeg_std_error(&err);
    jpeg_create_decompress(&d);
    jpeg_mem_src(&d, reinterpret_cast<const unsigned char*>(bytes.data()), static_cast<unsigned long>(bytes.size()));
    jpeg_read_header(&d, TRUE);
    // Reading the header fills in default output settings, so changes belong between it and
    // jpeg_start_decompress, which also makes the output size valid.
    d.out_color_space = JCS_RGB;
    d.do_fancy_upsampling = FALSE;
    jpeg_start_decompress(&d);
    std::vector<uint32_t> pixels(static_cast<size_t>(d.output_width) * d.output_height);
    std::vector<JSAMPLE> row(static_cast<size_t>(d.output_width) * 3);
    while (d.output_scanline < d.output_height) {
      // The target row is worked out before the read, because jpeg_read_scanlines moves
      // output_scanline on.
      uint32_t* out = pixels.data() + static_cast<size_t>(d.output_scanline) * d.output_width;
      JSAMPROW rows[1] = {row.data()};
      jpeg_read_scanlines(&d, rows, 1);
      for (JDIMENSION x = 0; x < d.output_width; ++x)
        out[x] = (uint32_t{row[3 * x]} << 16) | (uint32_t{row[3 * x + 1]} << 8) | row[3 * x + 2];
    }
    jpeg_finish_decompress(&d);
    jpeg_destroy_decompress(&d);
    benchmark::DoNotOptimize(pixels.data());
  }
}
BENCHMARK(BM_JpegDecode_Libjpeg)->Unit(benchmark::kMillisecond);
#endif

// ---- resource files ----

const RESOURCE& bigTree() {
  static const RESOURCE tree = [] {
    RESOURCE root;
    root.RENAME("root");
    const int32_t side = zrv::benchSize(2048, 64);
    RESOURCE img(side, side, "image");
    // Unsigned multiplication wraps at 32 bits and the factor is odd, so no two pixels of the
    // image are equal; pixel 1 is 0x9E3779B1.
    for (int32_t i = 0; i < img.pixelCount; ++i) img.longData[i] = static_cast<uint32_t>(i) * 2654435761u;
    root.ADD(img);
    RESOURCE small;
    small.RENAME("small");
    const int32_t count = zrv::benchSize(10000, 100);
    // Odd indexes pass a number and a name, even ones pass the name twice, so of 10,000 nodes each
    // constructor makes 5,000.
    for (int32_t i = 0; i < count; ++i) {
      std::string n = "node" + std::to_string(i);
      if (i % 2)
        small.ADD(RESOURCE(i, n.c_str()));
      else
        small.ADD(RESOURCE(n.c_str(), n.c_str()));
    }
    root.ADD(small);
    return root;
  }();
  return tree;
}

void BM_ResourceSave_Engine(benchmark::State& state) {
  const RESOURCE& tree = bigTree();
  std::string path = winFile("tree.res");
  for (auto _ : state) benchmark::DoNotOptimize(tree.SAVE(path.c_str()));
}
BENCHMARK(BM_ResourceSave_Engine)->Unit(benchmark::kMillisecond);

void BM_ResourceLoad_Engine(benchmark::State& state) {
  std::string path = winFile("tree-load.res");
  bigTree().SAVE(path.c_str());
  for (auto _ : state) {
    RESOURCE r;
    benchmark::DoNotOptimize(r.LOAD(path.c_str()));
  }
}
BENCHMARK(BM_ResourceLoad_Engine)->Unit(benchmark::kMillisecond);

const QZPACKAGE& treeBytes() {
  // The package is held by pointer and lives until the process ends, so no destructor runs for it
  // at exit.
  static const QZPACKAGE* bytes = [] {
    auto* p = new QZPACKAGE();
    bigTree().SAVE(*p);
    return p;
  }();
  return *bytes;
}

// The same bytes in one system call each way: the floor that SAVE and LOAD are held against.
void BM_ResourceSave_OneWrite(benchmark::State& state) {
  const QZPACKAGE& bytes = treeBytes();
  std::string path = hostFile("tree-raw.res");
  for (auto _ : state) {
    // Truncating makes each pass write a file from empty; opening and closing are timed too.
    int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0666);
    benchmark::DoNotOptimize(::write(fd, bytes.data, static_cast<size_t>(bytes.length)));
    ::close(fd);
  }
}
BENCHMARK(BM_ResourceSave_OneWrite)->Unit(benchmark::kMillisecond);

void BM_ResourceLoad_OneRead(benchmark::State& state) {
  const QZPACKAGE& bytes = treeBytes();
  std::string path = hostFile("tree-raw-load.res");
  int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0666);
  // A short write aborts, since the timed reads would then move fewer bytes than LOAD has to
  // handle.
  if (::write(fd, bytes.data, static_cast<size_t>(bytes.length)) != bytes.length) std::abort();
  ::close(fd);
  for (auto _ : state) {
    // A fresh block for each pass puts allocation and zero-filling into the time, much as LOAD
    // starts from a new object.
    std::vector<char> block(static_cast<size_t>(bytes.length));
    int in = ::open(path.c_str(), O_RDONLY);
    benchmark::DoNotOptimize(::read(in, block.data(), block.size()));
    ::close(in);
  }
}
BENCHMARK(BM_ResourceLoad_OneRead)->Unit(benchmark::kMillisecond);

}  // namespace
