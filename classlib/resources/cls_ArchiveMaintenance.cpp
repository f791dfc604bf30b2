// The members of cls_Archive that remove entries and rewrite stored blocks: DELETE, CHECK,
// COMPRESS and PASSWORD, with the working copy that the last two write back and rename.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>
#include <utility>

#include "classlib/resources/ArchiveFormat.h"
#include "classlib/resources/cls_Archive.h"
#include "classlib/tools/cls_StringCode.h"
#include "platform/PathMap.h"

namespace zrv::stavik {

namespace {

[[noreturn]] void copyFailed(const std::string& host, int e) {
  raise(4000, "ARCHIVE", "Could not write the working copy " + host + ": " + std::strerror(e));
}

// The chunk lists of all entries, to put back when a rewrite on the copy fails half-way.
std::vector<std::string> chunkPackages(const Ref<cls_ArchiveHeader>& header) {
  // Saved by place in the entry list, so that list must keep its order until restoreChunks has
  // run.
  std::vector<std::string> saved;
  for (const auto& e : header->entries()) saved.push_back(e->CHUNKS()->DATA()->PACKAGE());
  return saved;
}

// Runs inside the catch block of COMPRESS; a failure here is swallowed so that the first error can
// be rethrown.
void restoreChunks(const Ref<cls_ArchiveHeader>& header, std::vector<std::string>& saved) noexcept {
  try {
    for (size_t i = 0; i < saved.size() && i < header->entries().size(); ++i)
      header->entries()[i]->CHUNKS()->DATA()->letPACKAGE(saved[i]);
  } catch (...) {
  }
}

// Codes one block by itself. The result has to be as long as the input, because PASSWORD writes
// each block back to the position it was read from.
std::string codedBlock(std::string block, const std::string& password, bool decode) {
  if (password.empty()) return block;
  return decode ? cls_StringCode::decrypt(block, password, true) : cls_StringCode::crypt(block, password, true);
}

}  // namespace

// Treats chunks as ranges from start up to, but not including, start + length. Empty chunks take
// no room and stay out of the overlap test. COMPRESS asks for that test because it writes into
// what it takes for gaps; PASSWORD moves nothing and needs only the bounds.
void cls_Archive::checkExtents(bool overlap) const {
  std::vector<std::pair<int64_t, int64_t>> extents;
  for (const auto& e : header_->entries()) {
    const auto chunks = e->CHUNKS();
    for (int32_t k = 1; k <= chunks->count(); ++k) {
      const int64_t start = chunks->START(k);
      const int64_t length = chunks->SIZE(k);
      if (length < 0 || start < archive::kDataStart || start + length > dataEnd_)
        archive::damaged("a chunk of " + e->FILENAME() + " lies outside the data area");
      if (length > 0) extents.emplace_back(start, start + length);
    }
  }
  if (!overlap) return;
  // Once sorted by start, comparing neighbours is enough. Ranges 10 to 20 and 20 to 30 pass, as
  // the end is exclusive; 10 to 20 and 19 to 25 raise.
  std::sort(extents.begin(), extents.end());
  for (size_t i = 1; i < extents.size(); ++i)
    if (extents[i].first < extents[i - 1].second) archive::damaged("chunks overlap");
}

// Returns the host path of a working file holding the bytes before dataEnd_. The caller then has
// to rename or unlink it; when copying fails, the file is removed here before the error is raised.
std::string cls_Archive::makeCopy() const {
  const std::string host = path::toHost(fileName_);
  const std::string copy = copyNameOf(host);
  const int in = ::open(host.c_str(), O_RDONLY | O_CLOEXEC);
  if (in < 0) raise(4000, "ARCHIVE", "Could not read " + fileName_ + ": " + std::strerror(errno));
  struct stat st {};
  ::fstat(in, &st);
  removeLeftCopy(host);  // a file of somebody else's under that name makes the copy fail
  // The copy is written without a name and linked in once its start items are there, so a copy
  // under the working name always shows the header that lets the next open recognise it. A file
  // system without unnamed files gets the named file at once.
  const size_t slash = host.rfind('/');
  const std::string folder = slash == std::string::npos ? "." : slash == 0 ? "/" : host.substr(0, slash);
  // O_TMPFILE gives a file without a directory entry, so it vanishes by itself if the process ends
  // before linkat.
  int out = ::open(folder.c_str(), O_WRONLY | O_TMPFILE | O_CLOEXEC, st.st_mode & 07777);
  const bool unnamed = out >= 0;
  if (!unnamed) out = ::open(copy.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, st.st_mode & 07777);
  if (out < 0) {
    // Kept before close, which may overwrite errno.
    const int e = errno;
    ::close(in);
    copyFailed(copy, e);
  }
  // The start items and the data area; the old header and index are not needed.
  std::vector<char> buffer(1 << 20);
  // Positions count from 1 and dataEnd_ is the first one after the data, so a dataEnd_ of 101
  // means 100 bytes to copy.
  int64_t left = dataEnd_ - 1;
  int failure = 0;
  while (left > 0 && failure == 0) {
    const ssize_t got = ::read(in, buffer.data(), static_cast<size_t>(std::min<int64_t>(left, std::ssize(buffer))));
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) break;  // a new archive's file ends before the data start
    for (ssize_t done = 0; done < got;) {
      const ssize_t put = ::write(out, buffer.data() + done, static_cast<size_t>(got - done));
      if (put < 0 && errno == EINTR) continue;
      if (put <= 0) {
        failure = put < 0 ? errno : EIO;
        break;
      }
      done += put;
    }
    left -= got;
  }
  ::close(in);
  // Tells the cleanup whether this call created the name; a file that linkat found there already
  // must not be deleted.
  bool named = !unnamed;
  if (unnamed && failure == 0) {
    // Never over an existing file: one that appeared meanwhile is somebody else's.
    const std::string self = "/proc/self/fd/" + std::to_string(out);
    if (::linkat(AT_FDCWD, self.c_str(), AT_FDCWD, copy.c_str(), AT_SYMLINK_FOLLOW) == 0)
      named = true;
    else
      failure = errno;
  }
  if (::close(out) != 0 && failure == 0) failure = errno;
  if (failure != 0) {
    if (named) ::unlink(copy.c_str());
    copyFailed(copy, failure);
  }
  return copy;
}

// Completes the copy with header and index at headerPos, then renames it over the archive, so the
// name leads to either the old file or the finished new one. The members below are set only after
// the rename; if it fails, the caller unlinks the copy.
void cls_Archive::replaceWithCopy(const std::string& copyHost, int32_t headerPos, const std::string& password) {
  const BackWritten at = writeBack(path::toWindows(copyHost), password, headerPos);
  const std::string host = path::toHost(fileName_);
  if (::rename(copyHost.c_str(), host.c_str()) != 0) copyFailed(host, errno);
  const auto slash = host.rfind('/');
  const std::string folder = slash == std::string::npos ? "." : (slash == 0 ? "/" : host.substr(0, slash));
  const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  // Syncing the folder helps the rename itself survive a crash; the archive is already replaced by
  // then, so a folder that does not open is no error.
  if (fd >= 0) {
    ::fsync(fd);
    ::close(fd);
  }
  dataEnd_ = headerPos;
  indexPos_ = at.indexPos;
  diskEnd_ = at.indexEnd;
  password_ = password;
  changed_ = false;
}

// Takes the entry out of the header in memory. Its bytes stay in the data area as a gap until
// COMPRESS runs, which happens here only if pCompress is set.
bool cls_Archive::DELETE(const std::string& pFile, bool /*pRaiseError*/, bool pCompress,
                         const Ref<cls_Process>& /*pProcess*/) {
  if (!EXISTS(pFile)) return false;
  HEADERLOAD();
  HEADER()->REMOVE(Variant(pFile));
  rebuildIndex();
  changed_ = true;
  if (pCompress) COMPRESS(true, nullptr);
  return true;
}

// Drops entries that have no name or whose chunks do not fit the data area or the file. False
// means that entries were dropped or that no file name is set; an archive without entries passes.
bool cls_Archive::CHECK(bool /*pShowInfo*/, bool /*pAutoCorrect*/, const Ref<cls_Process>& /*pProcess*/) {
  if (fileName_.empty()) return false;
  HEADERLOAD();
  const auto header = HEADER();
  if (header->count() == 0) return true;
  bool sound = true;
  auto f = openArchive(ID_FileOpen_Input, false);
  int32_t a = 1;
  while (a <= header->count()) {
    const auto e = header->entries()[static_cast<size_t>(a) - 1];
    bool damaged = e->NAME.empty();
    const auto chunks = e->CHUNKS();
    for (int32_t k = 1; k <= chunks->count() && !damaged; ++k) {
      const int64_t start = chunks->START(k);
      const int64_t length = chunks->SIZE(k);
      if (length == 0 && start == dataEnd_) continue;  // an empty file added last holds no data
      // With dataEnd_ at 101, a chunk at 91 may have 10 bytes, since its last one is at 100; with
      // 11 it is damaged.
      if (length < 0 || start < archive::kDataStart || start >= dataEnd_ || start + length - 1 >= dataEnd_) {
        damaged = true;
      } else if (length > 0) {
        f->letPOSITION(static_cast<int32_t>(start));
        damaged = f->ENDOFFILE();
      }
    }
    if (!damaged) {
      ++a;
      continue;
    }
    sound = false;
    // names_ and positions_ run in parallel, so the last element fills the hole in both. HEADERPOS
    // links an entry to its place there.
    for (size_t k = 1; k < positions_.size(); ++k) {
      if (positions_[k] != e->HEADERPOS) continue;
      names_[k] = names_.back();
      positions_[k] = positions_.back();
      names_.pop_back();
      positions_.pop_back();
      indexChanged();
      break;
    }
    // The last entry takes place a and is examined there next.
    header->removeAt(a);
    changed_ = true;
  }
  f->CLOSEURL();
  return sound;
}

// Fills gaps from the front with data from the chunk that starts last, until the data lies without
// gaps. The work happens on a copy, made only when something has to move or be cut off; on an
// error dataEnd_ and the chunk lists get their old values back.
void cls_Archive::COMPRESS(bool pAutoCheck, const Ref<cls_Process>& pProcess) {
  if (fileName_.empty()) return;
  HEADERLOAD();
  if (pAutoCheck) CHECK(true, true, pProcess);
  const auto header = HEADER();
  if (header->count() == 0) {
    if (dataEnd_ <= archive::kDataStart) return;
    const int32_t before = dataEnd_;
    std::string copy;
    try {
      // makeCopy reads dataEnd_, so lowering it first limits the copy to the start items.
      dataEnd_ = archive::kDataStart;
      copy = makeCopy();
      replaceWithCopy(copy, archive::kDataStart, password_);
    } catch (...) {
      if (!copy.empty()) ::unlink(copy.c_str());
      dataEnd_ = before;
      throw;
    }
    return;
  }
  checkExtents(true);
  const auto& p = pProcess;
  if (p) {
    p->TITLE = "Archiv wird komprimiert";
    const auto main = p->MAINLEVEL();
    main->MAX = dataEnd_;
    main->MIN = 0;
    main->VALUE = 0;
    main->TEXT = "Freie Speicherbereiche werden gesucht";
    p->CSTART();
  }
  int32_t chunkCount = 0;
  for (const auto& e : header->entries()) chunkCount += e->CHUNKS()->count();
  const int32_t savedEnd = dataEnd_;
  auto savedChunks = chunkPackages(header);
  std::string copy;
  bool moved = false;
  try {
    Ref<cls_File> f;
    int32_t a = archive::kDataStart;
    int32_t b = dataEnd_;
    // Every pass fills a free area or moves a whole chunk; more passes than that mean chunks the
    // extent check could not see through (it rules out overlaps), so the loop is bounded anyway.
    int64_t passesLeft = 4 * int64_t{chunkCount} + 16;
    // Each pass finds a, the end of the gapless data at the front, d, the lowest start noted
    // beyond it, and last with k, the chunk that starts highest. With a gap from 100 to 129 and a
    // last chunk of 80 bytes at 500, a is 100, d is 130 and g is 30.
    for (;;) {
      int32_t c = 0;
      int32_t d = 0;
      Ref<cls_ArchiveFile> last;
      int32_t k = 0;
      for (const auto& e : header->entries()) {
        const auto chunks = e->CHUNKS();
        for (int32_t j = 1; j <= chunks->count(); ++j) {
          if (p) {
            p->MAINLEVEL()->VALUE = a;
            p->MAINLEVEL()->MAX = dataEnd_;
            p->CUPDATE();
          }
          const int32_t s = chunks->START(j);
          if (s == a)
            a += chunks->SIZE(j);
          else if (s > a && (d == 0 || s < d))
            d = s;
          if (s > c) {
            c = s;
            last = e;
            k = j;
          }
        }
      }
      b = dataEnd_;
      if (a >= b || d == 0) break;
      // The chunk at d was listed before the one that brought a up to it, so another scan is
      // needed. Since a has grown, such a pass is not counted.
      if (a == d) continue;
      if (--passesLeft < 0) archive::damaged("the chunks cannot be compacted");
      const int32_t g = d - a;
      moved = true;
      if (!f) {
        copy = makeCopy();
        f = openNamed(path::toWindows(copy), ID_FileOpen_Binary, std::string());
      }
      const auto chunks = last->CHUNKS();
      const auto sub = p ? p->SUBLEVEL() : nullptr;
      if (sub) {
        sub->MAX = static_cast<double>(chunks->SIZE(k)) + g;
        sub->MIN = 0;
        sub->VALUE = 0;
        sub->TEXT = "Block zum Auff\xFCllen wird eingelesen";
        sub->DETAILS = "Freier Speicher an " + std::to_string(a) + " mit " + std::to_string(g) +
                       " Bytes - Wird gef\xFCllt mit Block Nr. " + std::to_string(k) + " aus Datei '" +
                       last->FILENAME() + "'";
      }
      std::string buffer;
      const int32_t start = chunks->START(k);
      const int32_t length = chunks->SIZE(k);
      buffer.reserve(static_cast<size_t>(length));
      f->letPOSITION(start);
      for (int32_t done = 0; done < length;) {
        const int32_t want = std::min(archive::kBlockSize, length - done);
        std::string block = f->READDIRECT(want);
        if (static_cast<int32_t>(block.size()) != want) archive::damaged("a chunk reaches beyond the file");
        // Decoded because the moved data gets new block boundaries, counted from its new start.
        buffer += codedBlock(std::move(block), password_, true);
        done += want;
        if (sub) sub->VALUE += want;
      }
      // The chunk is larger than the gap: its last g bytes become a chunk of their own, next in
      // the list so that the content keeps its order. In the example 50 bytes stay at 500 and 30
      // go to position 100.
      if (g < static_cast<int32_t>(buffer.size())) {
        if (sub) sub->TEXT = "Gelesener Block wird aufgeteilt";
        chunks->CHANGE(k, start, length - g);
        chunks->INSERT(k + 1, a, g);
        ++k;
        buffer.erase(0, buffer.size() - static_cast<size_t>(g));
      }
      f->letPOSITION(a);
      for (size_t done = 0; done < buffer.size();) {
        const size_t n = std::min(buffer.size() - done, static_cast<size_t>(archive::kBlockSize));
        std::string block = codedBlock(buffer.substr(done, n), password_, false);
        f->STOREDIRECT(block);
        done += n;
        if (sub) {
          sub->TEXT = "Block wird in freien Speicher geschrieben";
          sub->VALUE += static_cast<double>(n);
        }
      }
      const auto moveLength = static_cast<int32_t>(buffer.size());
      chunks->CHANGE(k, a, moveLength);
      // With dataEnd_ at 580, the example gives 550, and a becomes 130.
      dataEnd_ -= moveLength;
      a += moveLength;
      if (sub) sub->CLEAR();
    }
    if (a != b) {
      // Cuts off free space after the last chunk; this has to precede makeCopy, which copies up to
      // dataEnd_.
      dataEnd_ = a;
      moved = true;
    }
    if (f) f->CLOSEURL();
    if (moved) {
      if (copy.empty()) copy = makeCopy();
      replaceWithCopy(copy, dataEnd_, password_);
    }
  } catch (...) {
    if (!copy.empty()) ::unlink(copy.c_str());
    dataEnd_ = savedEnd;
    restoreChunks(header, savedChunks);
    throw;
  }
  rebuildIndex();
  if (p) p->CDONE();
}

// Codes each block anew on a copy, at its old position, so the chunk lists need no restoring.
// codedBlock passes data through for an empty password, so the same path also sets or removes one.
void cls_Archive::PASSWORD(const std::string& pNewPassword, const Ref<cls_Process>& pProcess) {
  if (fileName_.empty()) return;
  HEADERLOAD();
  CHECK(true, true, nullptr);
  if (pNewPassword == password_) return;
  const auto header = HEADER();
  checkExtents(false);
  const auto& p = pProcess;
  double total = 0;
  for (const auto& e : header->entries()) total += e->SIZE;
  if (p) {
    p->TITLE = "Passwort wird ge\xE4ndert";
    const auto main = p->MAINLEVEL();
    main->MAX = total;
    main->MIN = 0;
    main->VALUE = 0;
    main->TEXT = "Die enthaltenen Dateien werden neu verschl\xFCsselt.";
    p->CSTART();
  }
  std::string copy;
  try {
    copy = makeCopy();
    auto f = openNamed(path::toWindows(copy), ID_FileOpen_Binary, std::string());
    for (const auto& e : header->entries()) {
      if (p) {
        const auto sub = p->SUBLEVEL();
        sub->MIN = 0;
        sub->MAX = e->SIZE;
        sub->TEXT = "Datei '" + e->FILENAME() + "' wird bearbeitet...";
        p->CUPDATE();
      }
      const auto chunks = e->CHUNKS();
      for (int32_t k = 1; k <= chunks->count(); ++k) {
        const int32_t start = chunks->START(k);
        const int32_t length = chunks->SIZE(k);
        for (int32_t done = 0; done < length;) {
          const int32_t want = std::min(archive::kBlockSize, length - done);
          f->letPOSITION(start + done);
          std::string block = f->READDIRECT(want);
          if (static_cast<int32_t>(block.size()) != want) archive::damaged("a chunk reaches beyond the file");
          block = codedBlock(codedBlock(std::move(block), password_, true), pNewPassword, false);
          // Set again because reading has moved the position on.
          f->letPOSITION(start + done);
          f->STOREDIRECT(block);
          done += want;
          if (p) {
            p->SUBLEVEL()->VALUE += want;
            p->MAINLEVEL()->VALUE += want;
            p->CUPDATE();
          }
        }
      }
    }
    f->CLOSEURL();
    // password_ takes the new value only after the rename; until then the object matches the old
    // archive.
    replaceWithCopy(copy, dataEnd_, pNewPassword);
  } catch (...) {
    if (!copy.empty()) ::unlink(copy.c_str());
    throw;
  }
  if (p) p->CDONE();
}

}  // namespace zrv::stavik
