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
// The members, open modes, error sources and the way output replaces a file are the shared ones
// of FileBase.h; "HTTP://" and "FTP://" names are fetched with the download's own time limit.
#pragma once

#include <string>

#include "classlib/data/FileBase.h"
#include "platform/Declare.h"

namespace zrv::stavik {

class cls_FileCompact : public FileBase {
  ZRV_OBJECT(cls_FileCompact)
 public:
  cls_FileCompact();

 protected:
  void storeItems(ParamArray values) override;
  Variant readItem() override;

 private:
  void appendCoded(std::string& out, std::string_view bytes) const;
  void appendText(std::string& out, std::string_view text) const;
  void appendScalar(std::string& out, const Variant& v) const;
  void writeItem(const Variant& value);
  std::string take(size_t n);
  std::string takeCoded(size_t n);
  std::string takeText();
  Variant readScalar(VarType t);
};

}  // namespace zrv::stavik
