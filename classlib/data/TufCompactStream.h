// The disk side shared by the universal text file (cls_FileTUF) and the compact record file
// (cls_FileCompact).
//
// Both classes have the record file's members (OPENURL, CLOSEURL, POSITION, the raw line and
// byte members, property lines) and differ only in how a typed item looks. This helper holds the
// part that is the same: opening a name in one of the five modes (a missing input file leaves the
// stream closed and reads nothing), downloading "HTTP://" and "FTP://" names into an exclusive
// temporary file that CLOSEURL deletes, the buffered channel (RecordFormat.h), the raw members
// with the record file's error sources and texts, and property lines coded like value lines when
// a password is set. The item formats themselves live in the two classes.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "classlib/data/RecordFormat.h"
#include "classlib/data/cls_File.h"
#include "platform/Variant.h"

namespace zrv::stavik::tufcompact {

// The download hook of both classes (set through setCompactInternetFetch, cls_FileCompact.h).
InternetFetch internetFetch();
void setInternetFetch(InternetFetch pFetch);

class StreamFile {
 public:
  StreamFile() = default;
  StreamFile(const StreamFile&) = delete;
  StreamFile& operator=(const StreamFile&) = delete;
  ~StreamFile();

  // OPENURL of the record file: empty name raises 4000 "OPENURL"; modes 1 to 5; "HTTP://" and
  // "FTP://" names in modes 1 and 5 (with allowInternet) go through the download hook, a failed
  // download raises 4000 "FILE_OPEN_xxx" "Can't get internet file". With raiseError False
  // failures answer False.
  bool open(const std::string& name, int32_t mode, const std::string& password, bool raiseError,
            bool allowInternet);
  // Over bytes in memory, writable (tests and fuzzers drive the disk code path this way).
  void openMemory(std::string bytes, const std::string& password);
  const std::string& memory() const { return ch.memory(); }
  // Writes out what is buffered and closes; output that cannot be written raises 4000 "FILE_STORE".
  void close();

  int32_t position() const;  // 1-based, 0 when closed
  void setPosition(int32_t p);
  int32_t size() const;
  bool atEnd() const { return !ch.isOpen() || ch.atEnd(); }
  bool isOpen() const { return ch.isOpen(); }

  void storeDirect(const std::string& data);
  void storeLine(const std::string& data);
  std::string readDirect(int32_t len);
  void readLine(std::string& data);
  std::string readAll();
  void storeProperty(const std::string& name, const Variant& value, int32_t indent);
  void readProperty(std::string& rName, Variant& rValue, bool raiseError);

  record::Channel ch;
  std::string password;
  bool morphing = true;  // kept; the password codes every value unchanged either way

 private:
  void deleteTemp() noexcept;
  std::string tempHost_;  // a downloaded file that close() deletes
};

}  // namespace zrv::stavik::tufcompact
