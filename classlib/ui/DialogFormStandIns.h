// STAND-INS of two forms of the dialog library, registered with the dialog bridge under their
// names for the stand-in factory to make (docs/STANDINS.md): the help window "frm_DialogHelp" and
// the XML inspector "frm_DialogXMLInspector".
//
// They have the public members their callers use and nothing drawn. Instead they record, in order,
// what was done to them (`steps`), so tests see the order of the showing and the unloading; and
// they answer what a user would through DialogFormStandIns (closing the help window). The help
// window owns the dialog front's parameter block (CONNECT, cls_Connect).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/Declare.h"

namespace zrv::stavik {

class cls_Connect;

// What a stand-in form records: one line per step, "SHOW", "Form_Load", "UNLOAD" ...
using FormSteps = std::vector<std::string>;

// The hypertext engine object of the help window's hypertext control (cls_Hypertext of the help
// engine, not here yet): what the window asked it to show.
class StandInHypertext : public Object {
  ZRV_OBJECT(StandInHypertext)
 public:
  int32_t SOURCE = 0;
  std::string DATA;
  std::string PAGE;
};

// The help window's hypertext control (cHyper).
class frm_DialogHelpHyper : public Object {
  ZRV_OBJECT(frm_DialogHelpHyper)
 public:
  Ref<StandInHypertext> HYPERTEXT() const { return engine_; }
  void FULLSELECT(int32_t pSource, const std::string& pData, const std::string& pPage);

 private:
  Ref<StandInHypertext> engine_ = make<StandInHypertext>();
};

class frm_DialogHelp : public Object {
  ZRV_OBJECT(frm_DialogHelp)
 public:
  frm_DialogHelp();
  Ref<cls_Connect> CONNECT() const { return connect_; }
  void SHOW(const Variant& pModal = Variant::missing());
  // Opens the page in the hypertext control, sets the icon, stays on top, marks itself visible.
  void Form_Load();
  void UNLOAD();
  bool vVisible = false;
  Ref<frm_DialogHelpHyper> cHyper() const { return hyper_; }

  std::string caption = "Online Hilfe";
  std::string icon;
  bool topmost = false;
  const FormSteps& steps() const { return steps_; }

  // The user closes the window.
  void userCloses() { UNLOAD(); }

 private:
  FormSteps steps_;
  Ref<cls_Connect> connect_;
  Ref<frm_DialogHelpHyper> hyper_;
};

class frm_DialogXMLInspector : public Object {
  ZRV_OBJECT(frm_DialogXMLInspector)
 public:
  ObjectRef XML() const { return xml_; }
  void setXML(const ObjectRef& pValue) { xml_ = pValue; }
  std::string TITLE;
  void SHOW(const Variant& pModal = Variant::missing());
  void UNLOAD() {}

  // The SHOW arguments given, in order (Missing as -1).
  std::vector<int32_t> shows;

 private:
  ObjectRef xml_;
};

// Test steering, per thread: the forms made last (kept after they unloaded).
namespace DialogFormStandIns {
Ref<frm_DialogHelp> lastHelpWindow();
Ref<frm_DialogXMLInspector> lastInspector();
// How many forms of each were made.
int32_t helpWindowsMade();
void reset();
}  // namespace DialogFormStandIns

}  // namespace zrv::stavik
