// The record file: typed items over a disk file (tmp_FileIO).
//
// Every data class stores itself through this class (int_Data.SAVE/LOAD, archives, compiled
// scripts, design files), so its bytes are a stored format, documented in docs/FORMATS.md
// ("Record file"): plain type-number lines, value lines made printable by MODULATE or coded by
// CRYPT when a password is set, arrays as bounds and elements, objects as a class name and the
// object's own record. Reading outside files is bounded: arrays the rest of the file cannot fill
// and nesting deeper than record::kMaxDepth raise the reader's own error before anything is
// allocated or recursed into. The value text forms and the buffered byte channel live in
// RecordFormat.h.
//
// Choices where the framework leaves room: mode 3 opens for reading and writing without emptying
// the file, positioned at its end; mode 4 works as mode 5 (binary). The morphing flag is kept but
// codes nothing differently, so seeking readers find every line. Property lines are coded like
// value lines when a password is set. Output is buffered; CLOSEURL ignores every error of closing
// except output that cannot be written out (4000 "FILE_STORE"), so SAVE never answers True for a
// short file; the destructor closes silently.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "classlib/core/Interfaces.h"
#include "platform/Declare.h"
#include "platform/TempFile.h"

namespace zrv::stavik {

enum enm_FileOpenMode : int32_t {
  ID_FileOpen_Input = 1,
  ID_FileOpen_Output = 2,
  ID_FileOpen_Append = 3,
  ID_FileOpen_Random = 4,
  ID_FileOpen_Binary = 5,
};

class cls_File : public Object, public tmp_FileIO {
  ZRV_OBJECT(cls_File)
 public:
  cls_File();
  ~cls_File() override;

  bool OPENURL(const std::string& pFilename, int32_t pOpenMode = 1, const std::string& pPassword = "",
               bool pRaiseError = true, bool pAllowInternet = true, const ObjectRef& pProcess = nullptr);
  void CLOSEURL();
  void PASSWORD(const std::string& pNewPassword = "", bool pMorphing = true);
  int32_t POSITION() override;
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

 private:
  friend struct RecordFileAccess;
  struct State;
  std::unique_ptr<State> s_;
};

// The download of "HTTP://" and "FTP://" names for OPENURL (modes 1 and 5 with pAllowInternet),
// set by the transfer layer: it fetches the address into a new temporary file made through
// platform/TempFile.h and returns its names, or raises. The record file opens that file instead
// and deletes it at CLOSEURL. While no fetcher is set, such names fail with 4000 "FILE_OPEN_xxx"
// "Can't get internet file".
using InternetFetch = std::function<temp::Name(const std::string& pURL)>;
void setInternetFetch(InternetFetch pFetch);

}  // namespace zrv::stavik
