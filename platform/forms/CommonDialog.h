// The common dialog control: an invisible control whose ShowOpen and ShowSave ask the user for a
// file name in a modal form of our own (form name CommonDialogForm), built from the file, folder
// and drive boxes of the forms layer.
//
// Filter lists "description|pattern|description|pattern ..." (a pattern may hold several masks,
// "*.txt;*.log"); FilterIndex picks the first shown, from 1, and reads back the one in use when the
// dialog closed. InitDir and FileName are Windows paths, read from the host through
// platform/PathMap; FileName comes back as a full Windows path and FileTitle as its name part. A
// name typed without an extension gets DefaultExt. Flags: OFN_OVERWRITEPROMPT (2) asks before an
// existing file is chosen for saving, OFN_FILEMUSTEXIST (0x1000) and OFN_PATHMUSTEXIST (0x800)
// refuse names that are not there. Cancel (the button, Esc or the close box) keeps FileName and,
// with CancelError, raises 32755.
#pragma once

#include <cstdint>
#include <string>

#include "platform/forms/Control.h"

namespace zrv::forms {

inline constexpr const char* kCommonDialogFormName = "CommonDialogForm";

enum FileOpenConstants : int32_t {
  cdlOFNReadOnly = 0x1,
  cdlOFNOverwritePrompt = 0x2,
  cdlOFNHideReadOnly = 0x4,
  cdlOFNNoChangeDir = 0x8,
  cdlOFNPathMustExist = 0x800,
  cdlOFNFileMustExist = 0x1000,
};

class CommonDialog : public Control {
  ZRV_OBJECT(CommonDialog)
 public:
  CommonDialog();
  bool CancelError() const { return cancelError_; }
  void setCancelError(bool value) { cancelError_ = value; }
  std::string DefaultExt() const { return defaultExt_; }
  void setDefaultExt(const std::string& value) { defaultExt_ = value; }
  std::string DialogTitle() const { return dialogTitle_; }
  void setDialogTitle(const std::string& value) { dialogTitle_ = value; }
  std::string Filter() const { return filter_; }
  void setFilter(const std::string& value);
  int16_t FilterIndex() const { return filterIndex_; }
  void setFilterIndex(int16_t value) { filterIndex_ = value; }
  std::string FileName() const { return fileName_; }
  void setFileName(const std::string& value) { fileName_ = value; }
  std::string FileTitle() const;
  std::string InitDir() const { return initDir_; }
  void setInitDir(const std::string& value) { initDir_ = value; }
  int32_t Flags() const { return flags_; }
  void setFlags(int32_t value) { flags_ = value; }
  int32_t MaxFileSize() const { return maxFileSize_; }
  void setMaxFileSize(int32_t value);
  void ShowOpen();
  void ShowSave();

  bool canFocus() const override { return false; }
  // Invisible on a running form.
  void paint(HDC /*dc*/, const RECT& /*client*/) override {}

 private:
  void show(bool save);
  bool cancelError_ = false;
  std::string defaultExt_;
  std::string dialogTitle_;
  std::string filter_;
  int16_t filterIndex_ = 0;
  std::string fileName_;
  std::string initDir_;
  int32_t flags_ = 0;
  int32_t maxFileSize_ = 260;
};

}  // namespace zrv::forms
