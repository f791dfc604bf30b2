// STAND-INS of three forms of the dialog library, registered with the dialog bridge under their
// names for the stand-in factory to make (docs/STANDINS.md): the progress window
// "frm_DialogProcess", the help window "frm_DialogHelp" and the XML inspector
// "frm_DialogXMLInspector".
//
// They have the public members their callers use and nothing drawn. Instead they record, in order,
// what was done to them (`steps`), so tests see the order of bar settings, the detail line, the
// showing and the unloading; and they answer what a user would through DialogFormStandIns (the
// Abort button, closing the help window). The progress and help windows own the dialog front's
// parameter block (CONNECT, cls_Connect).
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/Declare.h"

namespace zrv::stavik {

class cls_Connect;
class cls_Process;

// What a stand-in form records: one line per step, "ValueMax=50", "CAPTION=copying", "SHOW" ...
// Shared by the form and its controls, so a control kept after its form still has somewhere to
// write.
using FormSteps = std::vector<std::string>;
using FormStepLog = std::shared_ptr<FormSteps>;

// The percent bar of the progress window: each setting is recorded in its form's steps.
class frm_DialogProcessBar : public Object {
  ZRV_OBJECT(frm_DialogProcessBar)
 public:
  double ValueMin() const { return min_; }
  void setValueMin(double v);
  double ValueMax() const { return max_; }
  void setValueMax(double v);
  double ValueCur() const { return cur_; }
  void setValueCur(double v);

  FormStepLog log;

 private:
  double min_ = 0, max_ = 100, cur_ = 0;
};

// A label: its caption settings are recorded in its form's steps.
class frm_DialogProcessLabel : public Object {
  ZRV_OBJECT(frm_DialogProcessLabel)
 public:
  std::string CAPTION() const { return caption_; }
  void setCAPTION(const std::string& v);

  FormStepLog log;

 private:
  std::string caption_;
};

class frm_DialogProcess : public Object {
  ZRV_OBJECT(frm_DialogProcess)
 public:
  frm_DialogProcess();
  Ref<cls_Connect> CONNECT() const { return connect_; }
  Ref<cls_Process> PROCESS() const { return process_; }
  void setPROCESS(const Ref<cls_Process>& pValue) { process_ = pValue; }
  bool PROCESS_ABORT() const;
  // Without argument: shown without waiting. Runs the load handler first.
  void SHOW(const Variant& pModal = Variant::missing());
  void UNLOAD();
  Ref<frm_DialogProcessBar> bar() const { return bar_; }
  Ref<frm_DialogProcessLabel> lab_Details() const { return details_; }

  // What the load handler made of the parameter block.
  std::string caption, description, iconPath;
  ObjectRef iconPicture;
  bool iconShown = false, canAbort = false, loaded = false;
  const FormSteps& steps() const { return *log_; }

  // The user's press on Abort.
  void pressAbort();

 private:
  FormStepLog log_ = std::make_shared<FormSteps>();
  Ref<cls_Connect> connect_;
  Ref<cls_Process> process_;
  Ref<frm_DialogProcessBar> bar_;
  Ref<frm_DialogProcessLabel> details_;
};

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
Ref<frm_DialogProcess> lastProcessWindow();
Ref<frm_DialogHelp> lastHelpWindow();
Ref<frm_DialogXMLInspector> lastInspector();
// How many forms of each were made.
int32_t processWindowsMade();
int32_t helpWindowsMade();
void reset();
}  // namespace DialogFormStandIns

}  // namespace zrv::stavik
