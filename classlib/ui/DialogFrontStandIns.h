// STAND-INS of the dialog library's forms that the dialog front opens through the dialog bridge
// (docs/STANDINS.md): the folder and older path forms, one class under their form names
// ("frm_DialogFolder", "frm_DialogPath"), registered with mdl_Dialog::hRegisterStandIn.
//
// Nothing is drawn. Each form has the members the front sets and reads (its own parameter block
// CONNECT, vConnect of the folder form, vPW, the safety
// question's WAIT, TEXT, TITLE, CHOICES, Icons, OK, RESULT) and keeps the protocol of the real
// form: the folder form sets CHOICE 2 as it opens. SHOW runs what a test set as the
// user (DialogFrontStandIns::answer); without one the form closes unconfirmed. Every form shown is
// kept, in order, for the tests to read.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "platform/Declare.h"

namespace zrv::stavik {

class cls_Collection;
class cls_Connect;

class frm_DialogFrontStandIn : public Object {
  ZRV_OBJECT(frm_DialogFrontStandIn)
 public:
  explicit frm_DialogFrontStandIn(std::string formName = std::string());

  Ref<cls_Connect> CONNECT() const { return connect_; }
  // The caller's block of the folder form.
  ObjectRef vConnect() const { return vConnect_; }
  void setvConnect(const ObjectRef& pValue) { vConnect_ = pValue; }
  bool vPW = false;
  int32_t WAIT = 0;
  std::string TEXT;
  std::string TITLE;
  Ref<cls_Collection> CHOICES;
  Ref<cls_Collection> Icons;
  bool OK = false;
  int32_t RESULT = 0;

  void SHOW(const Variant& pModal = Variant::missing());
  void UNLOAD() {}

  // ---- for tests ----
  const std::string& name() const { return name_; }
  // The block the form works on: vConnect when given, else its own.
  Ref<cls_Connect> block() const;
  // What the user does on the folder form: picks the entry (inserted at position 1 of
  // the block's ITEMS) and confirms.
  void choose(const std::string& pEntry);
  // The pointer that the screen showed while the form was up.
  int16_t pointerWhileShown = -1;
  int32_t shows = 0;

 private:
  std::string name_;
  Ref<cls_Connect> connect_;
  ObjectRef vConnect_;
};

// Test steering, per thread.
namespace DialogFrontStandIns {
using UserAction = std::function<void(frm_DialogFrontStandIn&)>;
// What the user does on the next form shown (queued, in order).
void answer(UserAction pAction);
// Every form shown since the last reset, in order.
const std::vector<Ref<frm_DialogFrontStandIn>>& shown();
// The last form shown under that name, Nothing when none.
Ref<frm_DialogFrontStandIn> last(const std::string& pFormName);
// Forgets the forms shown, the queued actions and the standing answer.
void reset();
}  // namespace DialogFrontStandIns

}  // namespace zrv::stavik
