// STAND-IN of the control library's markup label "ZRV_Kavrin.ctl_Label" (docs/STANDINS.md), for
// the dialog forms that place it while the control library has none.
//
// The forms reach the label by its members only (TEXT, TEXTALIGN, TEXTFONT, AUTOSIZE, WORDWRAP),
// late bound, so the real label takes its place without a change to them. This one is the
// platform's label underneath: the text is shown plainly, markup tags and all, left or centred
// (justified and the top-aligned kinds show left). With AUTOSIZE and WORDWRAP on, setting TEXT
// keeps the width and makes the height that of the wrapped text, as the real label does.
//
// The form description names the class "ZRV_Kavrin.ctl_Label": the maker registered under that
// name answers the control library's own label as soon as the class registry has one, so the
// stand-in never hides the real control.
#pragma once

#include <cstdint>
#include <string>

#include "platform/Declare.h"
#include "platform/forms/StdControls.h"

namespace zrv::gorvan {

class ctl_LabelStandIn : public forms::Label {
  ZRV_OBJECT(ctl_LabelStandIn)
 public:
  ctl_LabelStandIn();

  std::string TEXT() const { return Caption(); }
  void letTEXT(const std::string& pValue);
  // enm_TextAlign: 0 left, 1 centre, 2 right, 3 justified, 4 ... 11 the kinds with a vertical place.
  int32_t TEXTALIGN() const { return textAlign_; }
  void letTEXTALIGN(int32_t pValue);
  // The label's font object: changing its Name or Size changes the label's font.
  ObjectRef TEXTFONT() { return Font(); }
  void setTEXTFONT(const ObjectRef& pValue) { setFontObject(pValue); }
  bool AUTOSIZE() const { return autoSize_; }
  void letAUTOSIZE(bool pValue);
  bool WORDWRAP() const { return WordWrap(); }
  void letWORDWRAP(bool pValue) { setWordWrap(pValue); }

  void initProperties() override;

 private:
  void fit();
  int32_t textAlign_ = 0;
  bool autoSize_ = false;
};

}  // namespace zrv::gorvan
