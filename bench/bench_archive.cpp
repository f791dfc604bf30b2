// Package archives: adding 1,000 files of 100 KB (100 MB) and extracting them again, without a
// password, one EXTRACT at a time and as one job, beside libarchive writing and reading an
// uncompressed tar of the same files (in place; as `tar -x` and `sync` would; and synced file by
// file); and compaction of an archive whose every other entry was deleted.
#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

#include "bench/BenchSize.h"
#include "classlib/resources/cls_Archive.h"
#include "platform/PathMap.h"

#ifdef ZRV_HAVE_LIBARCHIVE
#include <archive.h>
#include <archive_entry.h>
#endif

namespace {

namespace fs = std::filesystem;
using namespace zrv;
using namespace zrv::stavik;

// The smoke run would get 1000 / 100 = 10 files, which is under the floor, so it uses 20: still
// two for each of the ten folder names.
constexpr int kFiles = benchSize(1000, 20);
constexpr size_t kFileSize = 100 * 1024;

// Writes the input files once for all benchmarks here and removes the whole temporary folder on
// destruction. The four lists run in parallel: index i means the same file in each, and the tar
// readers rely on that order too.
class Sources {
 public:
  Sources() {
    std::string pattern = (fs::temp_directory_path() / "zrv-bench-archive-XXXXXX").string();
    if (::mkdtemp(pattern.data()) == nullptr) std::abort();
    root_ = pattern;
    fs::create_directories(root_ / "src");
    fs::create_directories(root_ / "out");
    std::string content(kFileSize, '\0');
    // The seed is fixed, so each run of the program writes the same bytes, and x carries on from
    // file to file, so the files differ from one another.
    uint32_t x = 7;
    for (int i = 0; i < kFiles; ++i) {
      for (auto& c : content) {
        x = x * 1103515245u + 12345u;
        // Bits 16 to 23 are taken because the lowest bits of such a generator repeat after a few
        // steps. The first step gives 3429651764, whose byte there is 108.
        c = static_cast<char>(x >> 16);
      }
      const fs::path p = root_ / "src" / ("file" + std::to_string(i) + ".bin");
      std::ofstream(p, std::ios::binary).write(content.data(), static_cast<std::streamsize>(content.size()));
      // Entry names spread over ten folders, so file 13 becomes Dir3\file13.bin; the running
      // number keeps them unique.
      names_.push_back("Dir" + std::to_string(i % 10) + "\\file" + std::to_string(i) + ".bin");
      hosts_.push_back(p.string());
      windows_.push_back(path::toWindows(p.string()));
      // All targets lie in one flat folder shared by every extracting benchmark, so after the
      // first pass an extraction meets existing files.
      outs_.push_back(path::toWindows((root_ / "out" / ("file" + std::to_string(i) + ".bin")).string()));
    }
  }
  ~Sources() {
    // With an error code a failed removal is dropped instead of thrown; an exception leaving a
    // destructor would end the program.
    std::error_code ec;
    fs::remove_all(root_, ec);
  }
  std::string file(const std::string& name) const { return (root_ / name).string(); }

  fs::path root_;
  std::vector<std::string> names_, hosts_, windows_, outs_;
};

// Built on the first call. The benchmarks call it ahead of their timed loops, so writing the
// source files is never measured.
Sources& sources() {
  static Sources s;
  return s;
}

// Starts without a file at host, since entries left from an earlier round would otherwise still be
// there; removing a file that does not exist is no error.
void buildArchive(const std::string& host) {
  const auto& s = sources();
  fs::remove(host);
  cls_Archive a;
  a.OPENURL(path::toWindows(host));
  for (int i = 0; i < kFiles; ++i) a.ADDDIRECT(s.windows_[i], s.names_[i]);
  a.CLOSEURL();
}

void BM_ArchiveAdd(benchmark::State& state) {
  const auto& s = sources();
  const std::string host = s.file("add.zrv-arc");
  // The time covers deleting the previous round's archive and closing the new one as well as the
  // additions.
  for (auto _ : state) buildArchive(host);
  // Widening kFiles first keeps the product in 64 bits: three full rounds make 3 * 1000 * 102,400
  // = 307,200,000 bytes.
  state.SetBytesProcessed(state.iterations() * int64_t{kFiles} * static_cast<int64_t>(kFileSize));
}
// Wall-clock time is used because waiting for the disk costs no processor time and would otherwise
// vanish from the rate.
BENCHMARK(BM_ArchiveAdd)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

void BM_ArchiveExtract(benchmark::State& state) {
  const auto& s = sources();
  const std::string host = s.file("extract.zrv-arc");
  buildArchive(host);
  for (auto _ : state) {
    cls_Archive a;
    a.OPENURL(path::toWindows(host));
    for (int i = 0; i < kFiles; ++i) a.EXTRACT(s.names_[i], s.outs_[i]);
    a.CLOSEURL();
  }
  state.SetBytesProcessed(state.iterations() * int64_t{kFiles} * static_cast<int64_t>(kFileSize));
}
BENCHMARK(BM_ArchiveExtract)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

// The same files as one extraction job: written aside, synced together, renamed into place.
void BM_ArchiveExtractJob(benchmark::State& state) {
  const auto& s = sources();
  const std::string host = s.file("extract.zrv-arc");
  buildArchive(host);
  // The pairs hold entry name and Windows target path; they are collected before the loop so that
  // only the extraction is timed.
  std::vector<std::pair<std::string, std::string>> job;
  for (int i = 0; i < kFiles; ++i) job.emplace_back(s.names_[i], s.outs_[i]);
  for (auto _ : state) {
    cls_Archive a;
    a.OPENURL(path::toWindows(host));
    a.hExtractJob(job);
    a.CLOSEURL();
  }
  state.SetBytesProcessed(state.iterations() * int64_t{kFiles} * static_cast<int64_t>(kFileSize));
}
BENCHMARK(BM_ArchiveExtractJob)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

void BM_ArchiveCompress(benchmark::State& state) {
  const auto& s = sources();
  const std::string host = s.file("compress.zrv-arc");
  for (auto _ : state) {
    // Compaction uses up the deleted entries, so every round needs a fresh archive. Building it
    // and deleting the even-numbered entries (500 of 1,000) stay outside the clock; COMPRESS and
    // the close are inside.
    state.PauseTiming();
    buildArchive(host);
    cls_Archive a;
    a.OPENURL(path::toWindows(host));
    for (int i = 0; i < kFiles; i += 2) a.DELETE(s.names_[i]);
    state.ResumeTiming();
    a.COMPRESS();
    a.CLOSEURL();
  }
}
BENCHMARK(BM_ArchiveCompress)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

#ifdef ZRV_HAVE_LIBARCHIVE

void writeTar(const std::string& host) {
  const auto& s = sources();
  archive* out = archive_write_new();
  archive_write_set_format_pax_restricted(out);
  if (archive_write_open_filename(out, host.c_str()) != ARCHIVE_OK) std::abort();
  // Larger than one file (200,000 against 102,400 bytes), so a single read normally fetches it
  // whole and the next returns 0 and ends the loop.
  std::vector<char> buffer(200000);
  for (int i = 0; i < kFiles; ++i) {
    archive_entry* e = archive_entry_new();
    std::string name = s.names_[i];
    // Tar separates folders with a forward slash; a backslash would be just another character of
    // the file name.
    for (auto& c : name)
      if (c == '\\') c = '/';
    archive_entry_set_pathname(e, name.c_str());
    // The size goes into the header, which precedes the data, so it must be set before
    // archive_write_header.
    archive_entry_set_size(e, static_cast<la_int64_t>(kFileSize));
    archive_entry_set_filetype(e, AE_IFREG);
    archive_entry_set_perm(e, 0644);
    archive_write_header(out, e);
    const int fd = ::open(s.hosts_[i].c_str(), O_RDONLY);
    for (ssize_t n; (n = ::read(fd, buffer.data(), buffer.size())) > 0;) archive_write_data(out, buffer.data(), static_cast<size_t>(n));
    ::close(fd);
    archive_entry_free(e);
  }
  archive_write_close(out);
  archive_write_free(out);
}

void BM_TarWrite(benchmark::State& state) {
  const std::string host = sources().file("peer.tar");
  for (auto _ : state) writeTar(host);
  state.SetBytesProcessed(state.iterations() * int64_t{kFiles} * static_cast<int64_t>(kFileSize));
}
BENCHMARK(BM_TarWrite)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

void BM_TarRead(benchmark::State& state) {
  const auto& s = sources();
  const std::string host = s.file("peer.tar");
  writeTar(host);
  for (auto _ : state) {
    archive* in = archive_read_new();
    archive_read_support_format_tar(in);
    if (archive_read_open_filename(in, host.c_str(), 200000) != ARCHIVE_OK) std::abort();
    archive_entry* e = nullptr;
    int i = 0;
    while (archive_read_next_header(in, &e) == ARCHIVE_OK) {
      // Targets are picked by position, not by entry name: writeTar stores the files in list
      // order, so entry i belongs to outs_[i]. O_TRUNC rewrites an existing file in place.
      const int fd = ::open(path::toHost(s.outs_[i++ % kFiles]).c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
      archive_read_data_into_fd(in, fd);
      ::close(fd);
    }
    archive_read_free(in);
  }
  state.SetBytesProcessed(state.iterations() * int64_t{kFiles} * static_cast<int64_t>(kFileSize));
}
BENCHMARK(BM_TarRead)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

// What `tar -x` followed by `sync` does with the same files: each existing file removed and
// created anew, written, and the file system synced once at the end.
void BM_TarExtractSynced(benchmark::State& state) {
  const auto& s = sources();
  const std::string host = s.file("peer.tar");
  writeTar(host);
  for (auto _ : state) {
    archive* in = archive_read_new();
    archive_read_support_format_tar(in);
    if (archive_read_open_filename(in, host.c_str(), 200000) != ARCHIVE_OK) std::abort();
    archive_entry* e = nullptr;
    int i = 0;
    while (archive_read_next_header(in, &e) == ARCHIVE_OK) {
      const std::string target = path::toHost(s.outs_[i++ % kFiles]);
      ::unlink(target.c_str());
      // O_EXCL refuses a name that exists, so the unlink has to come first; the data then goes
      // into a new file, not a truncated old one.
      const int fd = ::open(target.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
      archive_read_data_into_fd(in, fd);
      ::close(fd);
    }
    archive_read_free(in);
    // syncfs flushes the whole file system that holds the descriptor, so any one output file will
    // do, opened read-only. It runs inside the timed loop, so the write-back counts.
    const int dir = ::open(path::toHost(s.outs_[0]).c_str(), O_RDONLY | O_CLOEXEC);
    ::syncfs(dir);
    ::close(dir);
  }
  state.SetBytesProcessed(state.iterations() * int64_t{kFiles} * static_cast<int64_t>(kFileSize));
}
BENCHMARK(BM_TarExtractSynced)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

// The same, with the destination handling that EXTRACT has: each file written aside, synced and
// renamed into place, so a failure keeps the old one.
void BM_TarReadAside(benchmark::State& state) {
  const auto& s = sources();
  const std::string host = s.file("peer.tar");
  writeTar(host);
  for (auto _ : state) {
    archive* in = archive_read_new();
    archive_read_support_format_tar(in);
    if (archive_read_open_filename(in, host.c_str(), 200000) != ARCHIVE_OK) std::abort();
    archive_entry* e = nullptr;
    int i = 0;
    while (archive_read_next_header(in, &e) == ARCHIVE_OK) {
      const std::string target = path::toHost(s.outs_[i++ % kFiles]);
      // The temporary name extends the target's own path, which keeps both in one folder: rename
      // then stays within one file system and replaces the target in one step. mkstemp overwrites
      // the X characters in this string.
      std::string aside = target + ".XXXXXX";
      const int fd = ::mkstemp(aside.data());
      // The order matters: data, fsync, then rename, so the final name never refers to contents
      // that have not been synced.
      archive_read_data_into_fd(in, fd);
      ::fsync(fd);
      ::close(fd);
      ::rename(aside.c_str(), target.c_str());
    }
    archive_read_free(in);
  }
  state.SetBytesProcessed(state.iterations() * int64_t{kFiles} * static_cast<int64_t>(kFileSize));
}
BENCHMARK(BM_TarReadAside)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

#endif

}  // namespace
