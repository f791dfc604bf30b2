// The parameter and result block of one dialog: the dialog front fills it, a dialog form reads its
// settings and writes the user's answer back into it, and the front reads the answer out again.
//
// The block is made of parts, one class per part, all plain public fields. The parts and the
// collections the forms fill (DIALOG.FILTER, FILE.ITEMS, FILE.FOLDERS) are made in their initial
// state the first time they are read, so a fresh block can be filled and read through its parts
// without creating anything; a caller may put its own object in any of them. LOGON, SELECTION and
// MORE, which no form of the system reads, are made on first read too, so every part behaves alike.
//
// Two parts carry an operation: DIALOG.ICONGET (the dialog's icon as a picture) and POSITION.APPLY
// (move a form or control where the block says).
#pragma once

#include <cstdint>
#include <string>

#include "platform/Declare.h"

namespace zrv::stavik {

class cls_Collection;
class cls_CmdBarButtons;
class cls_Propertylist;

enum enm_DialogMode : int32_t {
  ID_DialogMode_Load = 1,
  ID_DialogMode_Save = 2,
};

enum enm_DialogChoice : int32_t {
  ID_DialogChoice_None = 0,
  ID_DialogChoice_OK = 1,
  ID_DialogChoice_Abort = 2,
  ID_DialogChoice_Retry = 3,
  ID_DialogChoice_Cancel = 4,
  ID_DialogChoice_Help = 5,
  ID_DialogChoice_Yes = 6,
  ID_DialogChoice_No = 7,
};

enum enm_PositionMode : int32_t {
  ID_ConPos_Manual = 0,
  ID_ConPos_Center = 1,
  ID_ConPos_Default = 10,
};

// The OK sign: the icon of a dialog that names none.
inline constexpr const char* kDialogDefaultIcon = "Ico\\32\\Computer\\Signs\\OK.ico";

class cls_ConnectDialog : public Object {
  ZRV_OBJECT(cls_ConnectDialog)
 public:
  int32_t MODE = 0;
  // A picture object or an icon resource path.
  Variant ICON;
  std::string PICTURE;
  std::string PATTERN;
  std::string EXTENSION;
  // Alternating description and pattern entries.
  Ref<cls_Collection> FILTER();
  void setFILTER(const Ref<cls_Collection>& pValue) { filter_ = pValue; }
  int32_t FILTERINDEX = 0;
  int32_t FLAGS = 0;
  bool VISIBLE = false;
  bool HELP = false;
  std::string TITLE;
  int32_t CHOICE = 0;
  std::string MESSAGE;
  // The icon as a resource path; the message and input forms prefer it to ICON when set.
  std::string PARAMETER;
  int32_t COLOR = 0;
  int32_t BUTTONS = 0;
  bool WARNING = false;

  // The dialog's icon as a picture: the resource a non-empty ICON text names, the object ICON
  // holds, else the resource pDefault names (the OK sign when pDefault is empty). Errors of the
  // resource lookup reach the caller.
  Variant ICONGET(const std::string& pDefault = "");

 private:
  Ref<cls_Collection> filter_;
};

class cls_ConnectText : public Object {
  ZRV_OBJECT(cls_ConnectText)
 public:
  std::string DEFAULT;
  std::string TEXT;
  std::string ENTERED;
};

class cls_ConnectFile : public Object {
  ZRV_OBJECT(cls_ConnectFile)
 public:
  // In: the proposed entry and the recent ones, newest first; out: the choice at position 1.
  Ref<cls_Collection> ITEMS();
  void setITEMS(const Ref<cls_Collection>& pValue) { items_ = pValue; }
  int32_t MODE = 0;
  std::string NAME;
  std::string DEFEXT;
  Ref<cls_Collection> FILTER;
  int32_t FILTERINDEX = 0;
  std::string PATH;
  // Extra folder buttons of the file and folder dialogs.
  Ref<cls_CmdBarButtons> FOLDERS();
  void setFOLDERS(const Ref<cls_CmdBarButtons>& pValue) { folders_ = pValue; }

 private:
  Ref<cls_Collection> items_;
  Ref<cls_CmdBarButtons> folders_;
};

class cls_ConnectLogon : public Object {
  ZRV_OBJECT(cls_ConnectLogon)
 public:
  std::string USER;
  std::string PASSWORD;
  std::string REPEAT;
};

class cls_ConnectSelection : public Object {
  ZRV_OBJECT(cls_ConnectSelection)
 public:
  Ref<cls_Collection> ITEMS;
  std::string TEXT;
  int32_t VALUE = 0;
  Variant ID;
  ObjectRef OBJ;
  int32_t COLOR = 0;
  std::string PACKAGE;
  std::string URL;
};

class cls_ConnectCallback : public Object {
  ZRV_OBJECT(cls_ConnectCallback)
 public:
  ObjectRef PREVIEW;
  ObjectRef HELP;
  ObjectRef GENERAL;
};

class cls_ConnectPosition : public Object {
  ZRV_OBJECT(cls_ConnectPosition)
 public:
  double X1 = 0, Y1 = 0, X2 = 0, Y2 = 0;
  double TOP = 0, LEFT = 0, RIGHT = 0;
  double Width = 0, Height = 0;
  int32_t MODE = ID_ConPos_Center;

  // Moves a form or control: a line's end points by name, then by MODE to LEFT/TOP (manual) or the
  // screen's centre; any other mode stays. Steps the object does not support are skipped; never
  // fails.
  void APPLY(const ObjectRef& pObject, bool pApplySize = false);
};

class cls_Connect : public Object {
  ZRV_OBJECT(cls_Connect)
 public:
  Ref<cls_ConnectFile> FILE();
  void setFILE(const Ref<cls_ConnectFile>& pValue) { file_ = pValue; }
  Ref<cls_ConnectText> TEXT();
  void setTEXT(const Ref<cls_ConnectText>& pValue) { text_ = pValue; }
  Ref<cls_ConnectLogon> LOGON();
  void setLOGON(const Ref<cls_ConnectLogon>& pValue) { logon_ = pValue; }
  Ref<cls_ConnectPosition> POSITION();
  void setPOSITION(const Ref<cls_ConnectPosition>& pValue) { position_ = pValue; }
  Ref<cls_ConnectSelection> SELECTION();
  void setSELECTION(const Ref<cls_ConnectSelection>& pValue) { selection_ = pValue; }
  Ref<cls_ConnectDialog> DIALOG();
  void setDIALOG(const Ref<cls_ConnectDialog>& pValue) { dialog_ = pValue; }
  Ref<cls_Propertylist> MORE();
  void setMORE(const Ref<cls_Propertylist>& pValue) { more_ = pValue; }
  Ref<cls_ConnectCallback> CALLBACK();
  void setCALLBACK(const Ref<cls_ConnectCallback>& pValue) { callback_ = pValue; }

 private:
  Ref<cls_ConnectFile> file_;
  Ref<cls_ConnectText> text_;
  Ref<cls_ConnectLogon> logon_;
  Ref<cls_ConnectPosition> position_;
  Ref<cls_ConnectSelection> selection_;
  Ref<cls_ConnectDialog> dialog_;
  Ref<cls_Propertylist> more_;
  Ref<cls_ConnectCallback> callback_;
};

}  // namespace zrv::stavik
