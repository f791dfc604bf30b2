// MDI: an MDI form whose client area is a child window of class "MDIClient", and the MDI child
// forms (MDIChild True) that live inside it.
//
// A thread has one MDI form at a time, as a program has one: the MDI form made last (or, when
// none lives, the one setMdiFormFactory makes). Loading a child loads it first; a child without
// one raises 366. The children are the loaded forms whose windows sit in the client window, in
// load order. One of them is active: its caption shows active, it has the focus while the MDI form
// is the active window, ActiveForm answers it and its menus (when it has visible ones) take the
// MDI form's menu bar. Activation follows showing, a click into a child and the focus moving into
// it; Deactivate goes to the child that loses it (not to one that hides or unloads), then Activate
// to the new one. Unloading the MDI form raises its QueryUnload, then each child's QueryUnload with
// vbFormMDIForm, then the children's Unload, then its own; any cancel keeps everything loaded that
// is still loaded.
#pragma once

#include <functional>
#include <string_view>
#include <vector>

#include "platform/forms/Form.h"

namespace zrv::forms {

enum FormArrangeConstants : int16_t { vbCascade = 0, vbTileHorizontal = 1, vbTileVertical = 2, vbArrangeIcons = 3 };

class MDIForm : public Form {
  ZRV_OBJECT(MDIForm)
 public:
  MDIForm();
  explicit MDIForm(std::string_view designText);
  explicit MDIForm(FormDescription design);
  ~MDIForm() override;

  // The active child; Nothing when none.
  ObjectRef ActiveForm() const;
  // Cascade (0), tile one above the other (1), side by side (2), line up the minimised ones (3).
  void Arrange(int16_t Arrangement);
  // Loading a child shows it (design time only).
  bool AutoShowChildren() const { return autoShowChildren_; }
  void setAutoShowChildren(bool value);

  // ---- for the forms layer ---------------------------------------------------------------------
  HWND clientWindow() const { return client_; }
  Form* activeChild() const;
  // Loaded children in load order; the window list shows the visible ones.
  std::vector<Form*> children() const;
  std::vector<Form*> windowListForms() const;
  // Makes a child the active one (nullptr: none).
  void activateChild(Form* child);

  // The child side, called by Form for forms with MDIChild True.
  static void adoptChild(Form& child);
  static void placeChild(Form& child, bool initial);
  static void showChild(Form& child);
  static void childLoaded(Form& child);
  static void childFocused(Form& child);
  static bool childMessage(Form& child, UINT msg, WPARAM w, LPARAM l, LRESULT& result);
  static MDIForm* parentOf(const Form& child);

 protected:
  LRESULT classMessage(UINT msg, WPARAM w, LPARAM l) override;
  void windowCreated() override;
  bool unloadChildrenFirst() override;
  // The client window takes what the docked picture boxes, toolbars and user controls leave.
  void dockedAreaChanged(const RECT& rest) override;

 private:
  void layoutClient(const RECT& area);
  void activateNextAfter(Form* gone);
  void arrangeIcons();

  HWND client_ = 0;
  Form* active_ = nullptr;
  bool autoShowChildren_ = true;
  bool unloadingChildren_ = false;
};

// The MDI form of an MDI child (nullptr for other forms).
MDIForm* mdiParentOf(const Form& form);
// Makes the MDI form when a child loads and none lives (as a program's one MDI form is there
// whenever a child needs it).
void setMdiFormFactory(std::function<Ref<MDIForm>()> factory);

}  // namespace zrv::forms
