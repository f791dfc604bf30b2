// What the three typed-item files have in common: the record file (cls_File), the universal text
// file (cls_FileTUF) and the compact record file (cls_FileCompact).
//
// They share their members, open modes, error sources and texts, and differ only in how a typed
// item looks on disk. This base holds everything but that item codec: opening a name in one of
// the five modes, downloading "HTTP://" and "FTP://" names through the one fetch hook, the
// buffered channel (RecordFormat.h), POSITION and SIZE, the raw line and byte members, property
// lines (the string package's, coded like value lines when a password is set) and the guard that
// stops arrays and objects nested too deeply. The public member table is FileMembers.h.
//
// Output (mode 2, what every SAVE uses) never touches the old file until it is complete: it goes
// to an exclusive temporary file beside the target, and CLOSEURL writes it out, syncs it and
// renames it over the target. A file released without CLOSEURL is written out the same way, unless
// one of its store members failed or discard() was called: then the old file stays as it was and the
// temporary file goes. A link at the target is replaced by the new
// file, never followed. The new file keeps the permission bits of the regular file it replaces
// (and its owner and group where allowed); a new name gets 0666 less the umask, as creating it
// directly would. A target that is a folder or another special file, or a regular file we may not
// write, is refused as before. The other modes (append, random, binary) work in place.
//
// Advisory locks stand in for the platform's share modes, so that the file tool's ACCESS sees a
// file one of our objects has open: an open file holds a shared lock (input) or an exclusive one
// (the other modes; output holds it on the file being replaced) when no other open holds one. They
// never refuse an open: a file someone else holds opens as before, without a lock.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "classlib/core/Interfaces.h"
#include "classlib/data/RecordFormat.h"
#include "platform/Object.h"
#include "platform/TempFile.h"

namespace zrv::stavik {

enum enm_FileOpenMode : int32_t {
  ID_FileOpen_Input = 1,
  ID_FileOpen_Output = 2,
  ID_FileOpen_Append = 3,
  ID_FileOpen_Random = 4,
  ID_FileOpen_Binary = 5,
};

// The download of "HTTP://" and "FTP://" names for OPENURL (modes 1 and 5 with pAllowInternet),
// set by the transfer layer: it fetches the address within pTimeLimit seconds (0: the download's
// own default) into a new temporary file made through platform/TempFile.h and returns its names,
// or raises. The file opens that temporary file and deletes it at CLOSEURL. While no fetcher is
// set, or when it fails, such names raise 4000 "FILE_OPEN_xxx" "Can't get internet file".
using InternetFetch = std::function<temp::Name(const std::string& pURL, double pTimeLimit)>;
void setInternetFetch(InternetFetch pFetch);

class FileBase : public Object, public tmp_FileIO {
 public:
  ~FileBase() override;
  FileBase(const FileBase&) = delete;
  FileBase& operator=(const FileBase&) = delete;

  // Modes: 1 input (a missing file leaves the object closed; reads deliver nothing), 2 output,
  // 3 append (read and write, positioned at the end), 4 random (as 5), 5 binary (read and write).
  bool OPENURL(const std::string& pFilename, int32_t pOpenMode = 1, const std::string& pPassword = "",
               bool pRaiseError = true, bool pAllowInternet = true, const ObjectRef& pProcess = nullptr);
  // Writes out what is buffered; output that cannot be written out, or a new file that cannot
  // replace its target, raises 4000 "FILE_STORE" (a silently short file would let SAVE answer
  // True). Every other failure of closing is ignored.
  void CLOSEURL();
  // Drops what output mode (2) wrote so far without touching the target, and closes. Savers call
  // it when storing failed half-way, so a cut-off file never replaces a complete one.
  void discard() noexcept;
  // Output mode (2) creates the new file readable and writable by its owner only, whatever the
  // replaced file allowed: for files that hold passwords. Set before OPENURL.
  void setOwnerOnly(bool pOwnerOnly) { ownerOnly_ = pOwnerOnly; }
  // A finished output-mode file (2) waiting under its temporary name to replace its target:
  // written out but neither synced nor renamed, and holding the target's lock until committed or
  // dropped.
  struct Pending {
    std::string temp;  // host path of the new file
    std::string host;  // host path of the target
    std::string name;  // the target as the caller named it, for errors
    int lock = -1;
  };
  // Output mode (2) only, set before OPENURL: CLOSEURL writes the new file out but leaves it under
  // its temporary name for takePending(), so a caller replacing many files syncs them together
  // (commitPending) instead of one by one.
  void setDeferCommit(bool pDefer) { deferCommit_ = pDefer; }
  // The file the last deferred CLOSEURL left waiting; empty temp when there is none. The caller
  // owns it from here on: it must commit or drop it.
  Pending takePending() noexcept;
  // Puts waiting files in place in their order: all of them synced, then each renamed over its
  // target, so none stands under its final name
  // before its content is on the disk. A failure raises 4000 "FILE_STORE" as CLOSEURL would; the
  // files renamed before it stay in place and the rest are dropped. The list is empty afterwards.
  static void commitPending(std::vector<Pending>& rFiles);
  // Removes waiting files without touching their targets.
  static void dropPending(std::vector<Pending>& rFiles) noexcept;
  // Append, random and binary modes open only a file that exists (a missing one raises 53) instead
  // of creating it: for callers that checked beforehand and must not make a file appear when it
  // went away meanwhile. Set before OPENURL.
  void setExistingOnly(bool pExistingOnly) { existingOnly_ = pExistingOnly; }
  // The morphing flag is kept but codes nothing differently, so seeking readers find every line.
  void PASSWORD(const std::string& pNewPassword = "", bool pMorphing = true);
  int32_t POSITION() override;  // 1-based byte position; 0 when closed
  void letPOSITION(int32_t pValue);
  int32_t SIZE();
  bool ENDOFFILE() override;
  void STOREDIRECT(std::string& rData) override;
  void STORELINE(const std::string& rData) override;
  std::string READDIRECT(int32_t pLen) override;
  void READLINE(std::string& rData) override;
  std::string READALL();
  void STORE(ParamArray rData) override;
  void READ(ParamArray rData) override;
  Variant READFNC() override;
  void STOREPROPERTY(const std::string& pName, const Variant& pValue, int32_t pIndent = 4) override;
  void READPROPERTY(std::string& rName, Variant& rValue, bool pRaiseError = true) override;

 protected:
  // kindName names the file in damage errors ("record file"); fetchTimeLimit is handed to the
  // fetch hook.
  FileBase(const char* kindName, double fetchTimeLimit);

  // ---- the item codec of each kind; called only while the file is open ----
  virtual void storeItems(ParamArray values) = 0;
  virtual Variant readItem() = 0;
  // READ: by default one item per target.
  virtual void readItems(ParamArray targets);
  // Elements of a record read but not handed out yet (the universal text file reads a whole
  // record at a time). Opening, closing, moving the position and the raw and property readers
  // drop them.
  virtual bool holdsItems() const { return false; }
  virtual void dropItems() {}

  record::Channel& channel() noexcept { return ch_; }
  const std::string& password() const noexcept { return password_; }
  // The file as the stream that nested data objects store into and read from.
  Ref<tmp_FileIO> stream();
  // 4000 "FILE_READ" "The <kind> is damaged: <what>".
  [[noreturn]] void damaged(const std::string& what) const;

  // Arrays and objects nest at most record::kMaxDepth deep on both sides: deeper data raises the
  // reader's damage error or the writer's 4000 "FILE_STORE" instead of exhausting the stack.
  class Nest {
   public:
    Nest(FileBase& file, bool reading);
    ~Nest() { --file_.depth_; }
    Nest(const Nest&) = delete;
    Nest& operator=(const Nest&) = delete;

   private:
    FileBase& file_;
  };

 private:
  friend struct FileAccess;
  void openReplacement(const std::string& name, const std::string& host);
  void commitReplacement();
  void discardReplacement() noexcept;
  void deleteDownload() noexcept;
  void releaseTargetLock() noexcept;
  // Runs a store member's writing; a failure marks the output as not to be written out on release.
  template <class F>
  void storing(F&& write);

  const char* kindName_;
  double fetchTimeLimit_;
  record::Channel ch_;
  std::string password_;
  bool morphing_ = true;
  int depth_ = 0;
  bool storeFailed_ = false;  // a store member raised since the file was opened
  std::string downloadHost_;  // a downloaded file that CLOSEURL deletes
  bool ownerOnly_ = false;
  bool existingOnly_ = false;
  std::string replaceTemp_;   // output mode: the temporary file being written ...
  std::string replaceHost_;   // ... and the target it replaces at CLOSEURL
  std::string replaceName_;   // the target as the caller named it, for errors
  int targetLock_ = -1;       // output mode: a descriptor of the target holding its lock
  bool deferCommit_ = false;  // output mode: CLOSEURL leaves the new file waiting in pending_
  Pending pending_;
};

// Internal access for tests and the fuzzers: a file over bytes in memory, read and written by the
// same code as a disk file opened in binary mode (5).
struct FileAccess {
  static void openMemory(FileBase& file, std::string bytes, const std::string& password = "");
  static std::string memoryContent(FileBase& file);
};

}  // namespace zrv::stavik
