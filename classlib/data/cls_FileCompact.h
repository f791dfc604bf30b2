// The compact record file: typed items in binary form (tmp_FileIO over a disk file).
//
// The same item sequence as the record file - every element of a STORE call is one item, so a
// STORE of n values equals n STOREs of one value - in a small binary layout: a one-byte type
// code, numbers in fixed little-endian sizes, texts with a 32-bit length, arrays with two 32-bit
// bounds and then their elements, data objects as their class name followed by their own record.
// A password codes each value's bytes (the type bytes and lengths stay plain, so the structure is
// readable without it). docs/FORMATS.md ("Compact record file") has the layout.
//
// Readers of outside files are bounded: lengths and array bounds are checked against the bytes
// left before anything is allocated, nesting is limited, and only registered classes are created.
// The members, open modes and error sources are those of the record file (cls_File.h).
#pragma once

#include <memory>
#include <string>

#include "classlib/core/Interfaces.h"
#include "classlib/data/cls_File.h"
#include "platform/Declare.h"

namespace zrv::stavik {

class cls_FileCompact : public Object, public tmp_FileIO {
  ZRV_OBJECT(cls_FileCompact)
 public:
  cls_FileCompact();
  ~cls_FileCompact() override;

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
  friend struct CompactFileAccess;
  struct State;
  std::unique_ptr<State> s_;
};

// The download of "HTTP://" and "FTP://" names for OPENURL of the compact record file and the
// universal text file (modes 1 and 5 with pAllowInternet), set by the transfer layer with
// cls_InternetHTTP.DOWNLOAD: it fetches the address into a new temporary file made through
// platform/TempFile.h and returns its names, or raises. The file opens that temporary file and
// deletes it at CLOSEURL. While no fetcher is set (or it fails), such names raise 4000
// "FILE_OPEN_xxx" "Can't get internet file".
void setCompactInternetFetch(InternetFetch pFetch);

// Internal access for tests and the fuzzer: the file over bytes in memory, read and written by the
// same code as a disk file opened in binary mode (5).
struct CompactFileAccess {
  static void openMemory(cls_FileCompact& file, std::string bytes, const std::string& password = "");
  static std::string memoryContent(cls_FileCompact& file);
};

}  // namespace zrv::stavik
