// The rich-text editor ("ZRV_Kavrin.ctl_Editor"): the platform rich-text box txt_RTF under a
// toolbar bar_Tools with a font-name combo (lst_Font) and a font-size combo (lst_Size) over the
// toolbar's two place holders, and buttons for cut, copy, paste, undo, bold, italic, underline,
// bullets, indents, the three alignments, the text colour (a drop-down with the library's colour
// picker right below the button) and inserting a picture. Every command acts on the box's
// selection: the toggles turn a mixed selection off, an indent that cannot be changed (paragraphs
// with different indents) falls back to 0.
//
// The font combo completes a typed name to the first font of its sorted list that starts with it
// (any case), the completed part selected, and applies it when chosen, left or confirmed with
// Enter; a name that matches no font applies "Arial". The size combo applies each number typed
// or chosen. Both follow the selection as it changes.
//
// A picture is inserted through the box's own paste: the file goes onto the clipboard as a
// picture, Ctrl+V reaches the box, and the clipboard's earlier text and picture are put back.
//
// Callers read and write the text as plain text (TEXT) or RTF (TextRTF); the design stores the RTF
// and whether the toolbar shows. Without the toolbar the box fills the control.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "controls/chrome/ChromeFrame.h"
#include "platform/forms/ImageList.h"
#include "platform/forms/ListControls.h"
#include "platform/forms/RichTextBox.h"
#include "platform/forms/Toolbar.h"

namespace zrv::kavrin {

class ctl_Editor : public ChromeControl {
  ZRV_OBJECT(ctl_Editor)
 public:
  // The sizes lst_Size offers, in order.
  static const std::vector<int32_t>& fontSizes();

  ctl_Editor();

  bool ToolbarShow() const { return toolbarShow_; }
  void letToolbarShow(bool pValue);
  std::string TEXT() const;
  void letTEXT(const std::string& pValue);
  std::string TextRTF() const;
  void letTextRTF(const std::string& pValue);

  void UserControl_Initialize() override;
  void UserControl_ReadProperties(forms::PropertyBagRef& PropBag) override;
  void UserControl_WriteProperties(forms::PropertyBagRef& PropBag) override;
  void UserControl_Resize() override;
  void UserControl_Terminate() override;
  std::vector<std::string> propertyPages() const override { return {"ZRV_Kavrin.pag_Info"}; }

  // ---- the parts, for tests and the windows that place the editor (nullptr before the window) ---
  forms::Toolbar* bar_Tools() const { return bar_.get(); }
  forms::ComboBox* lst_Font() const { return font_.get(); }
  forms::ComboBox* lst_Size() const { return size_.get(); }
  forms::RichTextBox* txt_RTF() const { return box_.get(); }
  forms::ImageList* lst_Images() const { return images_.get(); }
  // Runs a toolbar command by the button's key, as its click does.
  void command(const std::string& pKey);
  // The path of the picture inserted last ("" before any).
  const std::string& lastPicture() const { return lastPicture_; }

 protected:
  // "D" and "DRAWALL" run the layout; the result is Empty.
  Variant CALLBACK(const ObjectRef& pCaller, const std::string& pTopic, const Variant& pData1, const Variant& pData2,
                   const ObjectRef& pDataObjet) override;
  void windowCreated() override;

 private:
  void makeParts();
  void makeImages();
  void layout();
  void buttonClick(const std::string& key);
  void colorDropDown(const Ref<forms::Button>& button);
  void insertPicture();
  int32_t completion(const std::string& typed) const;
  void fontChange();
  void fontApply();
  void sizeApply();
  void selectionChanged();

  Ref<forms::Toolbar> bar_;
  Ref<forms::ComboBox> font_;
  Ref<forms::ComboBox> size_;
  Ref<forms::RichTextBox> box_;
  Ref<forms::ImageList> images_;
  std::vector<ScopedConnection> partEvents_;
  bool toolbarShow_ = true;
  std::string pendingRtf_;  // the design's text until the box exists
  std::string lastPicture_;
  bool completing_ = false;
  bool applying_ = false;
};

}  // namespace zrv::kavrin
