// The error report "frm_ProcessErrors": after a long operation of the component manager, the list
// of the errors and warnings it collected, with a count line, each entry's full record on request.
// Its caller, the component manager's error list (PARENT, cls_ProcessErrors), fills lst_Error and
// lab_Count itself and shows the window modally; touching the list loads the window, so the
// columns have their widths before the first row comes in. No answer: only OK closes it.
//
// Layout (twips): 9195 x 4740, "Fehlerbericht", fixed dialog border without box buttons, not in
// the task bar, centred; a colour strip Picture1 at the bottom (135), the side panel's holder
// bar_SidebarHolder at the right (1755) holding the frame bar_Sidebar with but_OK (default),
// but_Details (cancel) and but_Help at 480, 360 / 780 / 1200 (1155 x 375) and their pictures
// ico_Button(0 ... 2); Frame3 (120, 120, 7155 x 675) with lab_Count; Frame1 (120, 900, 7155 x
// 3615) with the report list lst_Error (120, 240, 6915 x 3195; columns "Datei" and "Fehler",
// pictures from list_Ani under "error", "warning", "ok", "lt").
//
// Details (the button, Escape or a double click on the list) shows the selected row's full record
// in a message titled "Details", or a hint when no row is selected; Help shows the quick help. The
// handlers do not skip errors.
#pragma once

#include "dialogs/common/DialogForm.h"

namespace zrv::forms {
class ImageList;
class Label;
class ListView;
}  // namespace zrv::forms

namespace zrv::gorvan {

// The pictures the form draws itself: the three button pictures (0 OK, 1 Details, 2 Help) and the
// list's pictures by key ("error", "warning", "ok", "lt").
ObjectRef hReportButtonPicture(int pIndex);
ObjectRef hReportListPicture(const std::string& pKey);

class frm_ProcessErrors : public DialogForm {
  ZRV_OBJECT(frm_ProcessErrors)
 public:
  frm_ProcessErrors();

  ObjectRef PARENT() const { return parent_; }
  void setPARENT(const ObjectRef& pValue) { parent_ = pValue; }

  forms::ListView& lst_Error();
  forms::Label& lab_Count();
  forms::ImageList& list_Ani();
  ObjectRef lst_ErrorObject();
  ObjectRef lab_CountObject();

  void Form_Load() override;
  void connectControl(forms::Control& pControl) override;

 private:
  void details();
  void help();
  ObjectRef parent_;
};

}  // namespace zrv::gorvan
