// STAND-IN of "ZRV_Kavrin.ctl_Label"; see ctl_LabelStandIn.h.
#include "dialogs/common/ctl_LabelStandIn.h"

#include "platform/ClassRegistry.h"
#include "platform/forms/ControlClasses.h"

namespace zrv::gorvan {

namespace {
constexpr const char* kLabelClass = "ZRV_Kavrin.ctl_Label";

// The control library's label when the class registry knows one, else the stand-in.
Ref<forms::Control> makeLabel() {
  if (ClassRegistry::instance().find(kLabelClass) != nullptr) {
    if (auto c = std::dynamic_pointer_cast<forms::Control>(ClassRegistry::instance().create(kLabelClass))) return c;
  }
  return make<ctl_LabelStandIn>();
}

[[maybe_unused]] const bool kLabelRegistered = forms::registerControlClass(kLabelClass, &makeLabel);
}  // namespace

ZRV_CLASS(ctl_LabelStandIn, "ZRV_Gorvan", ClassKind::NotCreatable, "") {
  forms::declareControlMembers(c);
  forms::declareFontMembers(c);
  c.prop("TEXT", &ctl_LabelStandIn::TEXT, &ctl_LabelStandIn::letTEXT);
  c.prop("TEXTALIGN", &ctl_LabelStandIn::TEXTALIGN, &ctl_LabelStandIn::letTEXTALIGN);
  c.propSet("TEXTFONT", &ctl_LabelStandIn::TEXTFONT, &ctl_LabelStandIn::setTEXTFONT);
  c.prop("AUTOSIZE", &ctl_LabelStandIn::AUTOSIZE, &ctl_LabelStandIn::letAUTOSIZE);
  c.prop("WORDWRAP", &ctl_LabelStandIn::WORDWRAP, &ctl_LabelStandIn::letWORDWRAP);
  forms::declareInputEvents(c, false);
}

ctl_LabelStandIn::ctl_LabelStandIn() = default;

void ctl_LabelStandIn::initProperties() {
  Label::initProperties();
  setCaption("");
  setUseMnemonic(false);
}

void ctl_LabelStandIn::letTEXT(const std::string& pValue) {
  setCaption(pValue);
  fit();
}

void ctl_LabelStandIn::letTEXTALIGN(int32_t pValue) {
  textAlign_ = pValue;
  // The platform label knows left, right and centre; the other kinds show left.
  const int32_t across = pValue >= 0 && pValue <= 2 ? pValue : 0;
  setAlignment(across == 1 ? forms::vbCenter : across == 2 ? forms::vbRightJustify : forms::vbLeftJustify);
}

void ctl_LabelStandIn::letAUTOSIZE(bool pValue) {
  autoSize_ = pValue;
  fit();
}

void ctl_LabelStandIn::fit() {
  if (!autoSize_) return;
  const float width = Width();
  if (WordWrap()) {
    // The platform label fits both sides; the markup label keeps its width and grows downward.
    setAutoSize(true);
    setAutoSize(false);
    setWidth(width);
  } else {
    setAutoSize(true);
    setAutoSize(false);
  }
}

}  // namespace zrv::gorvan
