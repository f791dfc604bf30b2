// The universal text file: typed records as printable text lines (tmp_FileIO over a disk file).
//
// Unlike the record file, which writes every element of a STORE call as an item of its own, this
// file writes each STORE call as ONE item, a text line that holds all the call's elements
// ("3 8:3:1.0 3:1:5 11:4:True"); a stored 4x4 matrix (version, then sixteen numbers in one call)
// is two lines here. Every element carries its type code and the length of its value text, so
// values need no escaping beyond MODULATE (which keeps CR and LF out of the line) and the type
// information stays readable when a password codes the value texts. Data objects inside a record
// are written as their class name; their own records follow the line, in the order the objects
// appear in it. docs/FORMATS.md ("Universal text file") has the layout.
//
// Reading is record by record: READ takes one record (the rest of one that READFNC has started)
// and assigns its elements to the targets in order - targets beyond the record keep their values,
// elements beyond the targets are dropped; READFNC hands out the elements one at a time, starting
// a new record when the current one is used up. POSITION is the byte position of the next line.
// Readers of outside files are bounded: counts and lengths are checked against the line before
// anything is allocated, nesting is limited, and only registered classes are created.
//
// The members, open modes and error sources are those of the record file (cls_File.h);
// "HTTP://" and "FTP://" names download through the hook set by setCompactInternetFetch
// (cls_FileCompact.h).
#pragma once

#include <memory>
#include <string>

#include "classlib/core/Interfaces.h"
#include "platform/Declare.h"

namespace zrv::stavik {

class cls_FileTUF : public Object, public tmp_FileIO {
  ZRV_OBJECT(cls_FileTUF)
 public:
  cls_FileTUF();
  ~cls_FileTUF() override;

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
  friend struct TufFileAccess;
  struct State;
  std::unique_ptr<State> s_;
};

// Internal access for tests and the fuzzer: the file over bytes in memory, read and written by the
// same code as a disk file opened in binary mode (5).
struct TufFileAccess {
  static void openMemory(cls_FileTUF& file, std::string bytes, const std::string& password = "");
  static std::string memoryContent(cls_FileTUF& file);
};

}  // namespace zrv::stavik
