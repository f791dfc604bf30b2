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
// The members, open modes, error sources and the way output replaces a file are the shared ones
// of FileBase.h; "HTTP://" and "FTP://" names are fetched with the download's own time limit.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "classlib/data/FileBase.h"
#include "platform/Declare.h"

namespace zrv::stavik {

class int_Data;

class cls_FileTUF : public FileBase {
  ZRV_OBJECT(cls_FileTUF)
 public:
  cls_FileTUF();

 protected:
  void storeItems(ParamArray values) override;
  Variant readItem() override;
  void readItems(ParamArray targets) override;
  bool holdsItems() const override { return next_ < pending_.size(); }
  void dropItems() override {
    pending_.clear();
    next_ = 0;
  }

 private:
  struct Cursor;
  void appendValue(std::string& out, std::string_view text, bool modulate) const;
  void appendElement(std::string& out, const Variant& value, std::vector<Ref<int_Data>>& objects);
  std::string decoded(std::string_view value, bool modulated) const;
  Variant parseElement(Cursor& c, std::vector<ObjectRef>& objects);
  void readRecord();

  std::vector<Variant> pending_;  // elements of the current record not yet handed out
  size_t next_ = 0;
};

}  // namespace zrv::stavik
