/*
 * Saves and loads a control's design as a property bag file and keeps the user's style folder in
 * the registry. Saving runs the control's writer on a fresh bag and stores its bytes. Loading runs
 * the writer too, as a snapshot to fall back on, before the control's reader gets the file's bag.
 */
#include "controls/foundation/ControlStyles.h"

#include <cstdint>
#include <vector>

#include "classlib/system/cls_FileTool.h"
#include "classlib/system/cls_Registry.h"
#include "classlib/system/cls_RegistryRead.h"
#include "classlib/system/cls_RegistryStore.h"
#include "controls/foundation/mdl_GlobalExtern.h"
#include "platform/Error.h"

namespace zrv::kavrin {

namespace {

constexpr int32_t kCurrentUser = static_cast<int32_t>(0x80000001u);

}  // namespace

void saveControlStyle(const std::string& pFile, const StyleWriter& pWrite) {
  forms::PropertyBagRef bag = forms::PropertyBagRef::create();
  pWrite(bag);
  const std::vector<uint8_t> bytes = bag.contents();
  // One character per byte: the file gets the bag's bytes unchanged.
  mdl_GlobalExtern::hFile()->STOREBINARY(pFile, std::string(bytes.begin(), bytes.end()), true);
}

void loadControlStyle(const std::string& pFile, const StyleWriter& pWrite, const StyleReader& pRead) {
  const std::string text = mdl_GlobalExtern::hFile()->READBINARY(pFile, true);
  if (text.empty()) raise(err::Subscript, "ctrlLoadStyle", "Subscript out of range");
  forms::PropertyBagRef bag = forms::PropertyBagRef::create();
  bag.setContents(std::vector<uint8_t>(text.begin(), text.end()));  // 4000 before anything changes

  // The snapshot must be taken before pRead runs, since the reader may already have changed
  // properties when it raises.
  forms::PropertyBagRef before = forms::PropertyBagRef::create();
  pWrite(before);
  try {
    pRead(bag);
  } catch (const Error&) {
    // A reader that stops halfway: nothing of the file stays.
    pRead(before);
    raise(err::TypeMismatch, "ctrlLoadStyle", "Type mismatch");
  }
}

std::string styleFolder() {
  std::string folder = mdl_GlobalExtern::hReg()->READ()->STRINGVAL(kCurrentUser, std::string(kStyleFolderKey) + "\\" +
                                                                                         kStyleFolderValue);
  // "C:\Looks" becomes "C:\Looks\", while "C:\Looks/" stays as it is. An empty folder gets no
  // separator, so callers can still tell that none is set.
  if (!folder.empty() && folder.back() != '\\' && folder.back() != '/') folder += '\\';
  return folder;
}

void setStyleFolder(const std::string& pFolder) {
  mdl_GlobalExtern::hReg()->STORE()->STRINGVAL(kCurrentUser, std::string(kStyleFolderKey) + "\\" + kStyleFolderValue,
                                               pFolder);
}

}  // namespace zrv::kavrin
