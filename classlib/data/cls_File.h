// The record file: typed items over a disk file (tmp_FileIO).
//
// Every data class stores itself through this class (int_Data.SAVE/LOAD, archives, compiled
// scripts, design files), so its bytes are a stored format, documented in docs/FORMATS.md
// ("Record file"): plain type-number lines, value lines made printable by MODULATE or coded by
// CRYPT when a password is set, arrays as bounds and elements, objects as a class name and the
// object's own record. Reading outside files is bounded: arrays the rest of the file cannot fill
// and nesting deeper than record::kMaxDepth raise the reader's own error before anything is
// allocated or recursed into. The value text forms and the buffered byte channel live in
// RecordFormat.h; opening, closing, the raw members and property lines are the shared ones of
// FileBase.h, which also says how output replaces a file.
//
// Choices where the framework leaves room: mode 3 opens for reading and writing without emptying
// the file, positioned at its end; mode 4 works as mode 5 (binary). The morphing flag is kept but
// codes nothing differently, so seeking readers find every line. Property lines are coded like
// value lines when a password is set. "HTTP://" and "FTP://" names are fetched with a 5 second
// limit.
#pragma once

#include <string>

#include "classlib/data/FileBase.h"
#include "platform/Declare.h"

namespace zrv::stavik {

class cls_File : public FileBase {
  ZRV_OBJECT(cls_File)
 public:
  cls_File();

 protected:
  void storeItems(ParamArray values) override;
  Variant readItem() override;

 private:
  void appendCoded(std::string& out, std::string_view value, bool modulate);
  std::string decoded(std::string_view valueLine, bool modulated) const;
  void appendBound(std::string& out, int32_t bound);
  void writeItem(const Variant& value);
  std::string_view nextLine();
  int32_t readBound();

  std::string line_;  // the item being built
  std::string text_;  // a value's text before coding
};

}  // namespace zrv::stavik
