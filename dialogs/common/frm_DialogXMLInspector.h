// The XML inspector: a tag of the class library (XML, a cls_XMLTag) drawn by the tag's own TREE
// into a tree view, the tag as a root node with its properties and child tags beneath it and the
// tags that follow it as further roots. TITLE, when not empty, replaces the caption "XML-Struktur".
// The command bar's OK closes the window, its Help shows a short note; nothing is answered.
//
// Layout (twips): sizable window 8970 x 7905, window-colour background; bar_Buttons at the right
// (1455) with OK and Help, bar_Status at the bottom (120), tvw_XML at 120, 120 taking the room
// left of the bar and above the status strip with the same margins as the window is resized (a
// window too small for the margins leaves the tree as it was). The tree's pictures come from
// img_XML under the keys "tag.closed", "tag.open", "property" and "lt".
#pragma once

#include "dialogs/common/DialogForm.h"

namespace zrv::forms {
class ImageList;
class TreeView;
}  // namespace zrv::forms
namespace zrv::kavrin {
class ctl_CmdBar;
class ctl_StatusBar;
}  // namespace zrv::kavrin

namespace zrv::gorvan {

class frm_DialogXMLInspector : public DialogForm {
  ZRV_OBJECT(frm_DialogXMLInspector)
 public:
  frm_DialogXMLInspector();

  ObjectRef XML() const { return xml_; }
  void setXML(const ObjectRef& pValue) { xml_ = pValue; }
  std::string TITLE;

  kavrin::ctl_CmdBar& bar_Buttons();
  kavrin::ctl_StatusBar& bar_Status();
  forms::ImageList& img_XML();
  forms::TreeView& tvw_XML();

  void Form_Load() override;
  void Form_Resize() override;
  void connectControl(forms::Control& pControl) override;
  // The command bar's script: "DIALOG.OK();" closes, "DIALOG.HELP();" shows the note.
  void barExecute(const std::string& pScript);

 private:
  ObjectRef xml_;
};

}  // namespace zrv::gorvan
