// STAND-INS of the dialog front's forms; see DialogFrontStandIns.h.
#include "classlib/ui/DialogFrontStandIns.h"

#include <array>
#include <deque>

#include "classlib/Library.h"
#include "classlib/data/cls_Collection.h"
#include "classlib/tools/mdl_Dialog.h"
#include "classlib/ui/cls_Connect.h"
#include "platform/ThreadExit.h"
#include "platform/forms/Form.h"

namespace zrv::stavik {

// Registers the members that the front uses by name. The test helpers, such as choose, block and
// shows, are not registered and are reached from C++ alone.
ZRV_CLASS(frm_DialogFrontStandIn, kLibrary, ClassKind::NotCreatable, "") {
  using C = frm_DialogFrontStandIn;
  c.get("CONNECT", &C::CONNECT);
  c.propSet("vConnect", &C::vConnect, &C::setvConnect);
  c.field("vPW", &C::vPW);
  c.field("WAIT", &C::WAIT);
  c.field("TEXT", &C::TEXT);
  c.field("TITLE", &C::TITLE);
  c.field("CHOICES", &C::CHOICES);
  c.field("Icons", &C::Icons);
  c.field("OK", &C::OK);
  c.field("RESULT", &C::RESULT);
  c.method("SHOW", &C::SHOW, {opt("pModal")});
  c.method("UNLOAD", &C::UNLOAD);
}

namespace {

// Actions are used up from the front, one for each SHOW, while shown grows until reset and holds a
// reference to every form in it.
struct FrontsiFrontStandInState {
  std::deque<DialogFrontStandIns::UserAction> actions;
  std::vector<Ref<frm_DialogFrontStandIn>> shown;
};

FrontsiFrontStandInState& frontSiFrontStandIns() {
  thread_local ThreadObject<FrontsiFrontStandInState> state;
  return *state;
}

// The forms of the dialog library that the front asks for.
constexpr std::array<const char*, 2> kFrontsiFrontForms = {
    "frm_DialogFolder", "frm_DialogPath",
};

// The bridge takes a plain function without arguments, so the form's name travels in the template
// index: I = 0 makes a form named "frm_DialogFolder", I = 1 one named "frm_DialogPath".
template <size_t I>
ObjectRef frontSiMakeFrontForm() {
  return make<frm_DialogFrontStandIn>(kFrontsiFrontForms[I]);
}

// The fold registers each name with the factory of the same index. A form added to the array is
// registered too, once the array's size is raised.
template <size_t... I>
bool frontSiRegisterFrontForms(std::index_sequence<I...>) {
  (mdl_Dialog::hRegisterStandIn(kFrontsiFrontForms[I], &frontSiMakeFrontForm<I>), ...);
  return true;
}

// Exists for its initialiser, which registers the forms when the unit's statics are set up.
[[maybe_unused]] const bool frontSiFrontFormsRegistered = frontSiRegisterFrontForms(std::make_index_sequence<kFrontsiFrontForms.size()>{});

}  // namespace

frm_DialogFrontStandIn::frm_DialogFrontStandIn(std::string formName)
    : CHOICES(make<cls_Collection>()), Icons(make<cls_Collection>()), name_(std::move(formName)),
      connect_(make<cls_Connect>()) {}

// An empty vConnect, or an object of another class, fails the cast and leads to the form's own
// block.
Ref<cls_Connect> frm_DialogFrontStandIn::block() const {
  if (auto given = std::dynamic_pointer_cast<cls_Connect>(vConnect_)) return given;
  return connect_;
}

// The entry goes to position 1 and CHOICE becomes 1, replacing the 2 that SHOW set on the folder
// form. Both land in the block the caller reads.
void frm_DialogFrontStandIn::choose(const std::string& pEntry) {
  block()->FILE()->ITEMS()->INSERT(pEntry, 1);
  block()->DIALOG()->CHOICE = 1;
}

// The form is recorded before the user action runs, so the action already finds it in shown(). A
// form shown twice is listed twice. The form must be held by a Ref, since shared_from_this needs
// an owner.
void frm_DialogFrontStandIn::SHOW(const Variant& /*pModal*/) {
  FrontsiFrontStandInState& state = frontSiFrontStandIns();
  ++shows;
  state.shown.push_back(std::static_pointer_cast<frm_DialogFrontStandIn>(shared_from_this()));
  pointerWhileShown = forms::screenObject()->MousePointer();
  // Must come before the action, or it would overwrite the user's choice. A vConnect set after
  // this point would miss the value.
  if (name_ == "frm_DialogFolder") block()->DIALOG()->CHOICE = 2;
  if (!state.actions.empty()) {
    // The action leaves the queue before it runs, so an action that shows another form gives that
    // form the next entry and not itself.
    DialogFrontStandIns::UserAction action = std::move(state.actions.front());
    state.actions.pop_front();
    action(*this);
  }
}

namespace DialogFrontStandIns {
void answer(UserAction pAction) { frontSiFrontStandIns().actions.push_back(std::move(pAction)); }
const std::vector<Ref<frm_DialogFrontStandIn>>& shown() { return frontSiFrontStandIns().shown; }
Ref<frm_DialogFrontStandIn> last(const std::string& pFormName) {
  const auto& all = frontSiFrontStandIns().shown;
  // Searches from the newest: after folder, path, folder, asking for "frm_DialogFolder" gives the
  // third form.
  for (auto it = all.rbegin(); it != all.rend(); ++it)
    if ((*it)->name() == pFormName) return *it;
  return nullptr;
}
void reset() { frontSiFrontStandIns() = FrontsiFrontStandInState(); }
}  // namespace DialogFrontStandIns

}  // namespace zrv::stavik
