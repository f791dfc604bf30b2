/*
 * Hosts child forms inside an MDI form: a client window fills the area docked controls leave free,
 * and child windows are reparented into it. Parentage is read from the window tree rather than
 * stored in the child, so a parent's children are the loaded forms whose window sits in its client
 * window. The static functions serve the child side, from adopting and placing a child to showing
 * it and watching its messages. Changes of the active child pass through activateChild, except
 * that a child being hidden or destroyed clears active_ before activateNextAfter looks for a
 * successor.
 */
#include "platform/forms/MdiForm.h"

#include <algorithm>
#include <cmath>

#include "platform/ThreadExit.h"
#include "platform/forms/Menu.h"

namespace zrv::forms {

using namespace user;

ZRV_CLASS(MDIForm, "VB", ClassKind::NotCreatable, "") {
  declareFormMembers(c);
  c.get("ActiveForm", &MDIForm::ActiveForm);
  c.method("Arrange", &MDIForm::Arrange, {"Arrangement"});
  c.prop("AutoShowChildren", &MDIForm::AutoShowChildren, &MDIForm::setAutoShowChildren);
}

namespace {

// The thread's MDI forms that live, oldest first.
thread_local ThreadTable<std::vector<MDIForm*>> tMdiForms;
// Called by adoptChild when the thread has no living MDI form to take a child.
thread_local ThreadTable<std::function<Ref<MDIForm>()>> tMdiFactory;

const char* const kClientClass = "MDIClient";

void ensureClientClass() {
  // The flag is per thread but the window class is shared, so a later thread registers again and
  // the result is ignored.
  thread_local bool registered = false;
  if (registered) return;
  WNDCLASSA wc{};
  wc.lpfnWndProc = defWindowProc();
  wc.lpszClassName = kClientClass;
  wc.hbrBackground = static_cast<HBRUSH>(COLOR_APPWORKSPACE + 1);
  wc.hCursor = LoadCursorA(0, IDC_ARROW);
  RegisterClassA(&wc);  // another thread may have registered it: classes are shared
  registered = true;
}

double mdiTpp() { return static_cast<double>(twipsPerPixel()); }

// Where the n-th child of a client goes by default and how far cascaded windows step.
int cascadeStep() { return GetSystemMetrics(SM_CYCAPTION) + GetSystemMetrics(SM_CYFRAME); }

RECT clientArea(HWND client) {
  RECT r{};
  GetClientRect(client, &r);
  return r;
}

bool shownChild(const Form* f) { return f->window() != 0 && IsWindowVisible(f->window()) != 0; }

}  // namespace

void setMdiFormFactory(std::function<Ref<MDIForm>()> factory) { tMdiFactory = std::move(factory); }

MDIForm* mdiParentOf(const Form& form) { return form.MDIChild() ? MDIForm::parentOf(form) : nullptr; }

// ---- the MDI form ------------------------------------------------------------------------------

MDIForm::MDIForm() { tMdiForms.push_back(this); }

MDIForm::MDIForm(std::string_view designText) : Form(designText) { tMdiForms.push_back(this); }

MDIForm::MDIForm(FormDescription design) : Form(std::move(design)) { tMdiForms.push_back(this); }

MDIForm::~MDIForm() { std::erase(tMdiForms, this); }

void Form::setMDIChild(bool value) {
  designOnly();
  mdiChild_ = value;
}

void MDIForm::windowCreated() {
  Form::windowCreated();
  ensureClientClass();
  RECT r{};
  GetClientRect(window(), &r);
  client_ = CreateWindowExA(WS_EX_CLIENTEDGE, kClientClass, "",
                            WS_CHILD | WS_VISIBLE | WS_CLIPCHILDREN | WS_CLIPSIBLINGS, 0, 0, r.right, r.bottom,
                            window(), 0, 0, 0);
}

void MDIForm::dockedAreaChanged(const RECT& rest) { layoutClient(rest); }

// Fits the client window to the rectangle, then resizes zoomed children by hand, since they do not
// follow the client window by themselves.
void MDIForm::layoutClient(const RECT& r) {
  if (client_ == 0 || window() == 0) return;
  MoveWindow(client_, r.left, r.top, r.right - r.left, r.bottom - r.top, 1);
  // Maximised children keep filling the client area, their side edges outside it as when they
  // were maximised.
  RECT area = clientArea(client_);
  for (Form* f : children()) {
    HWND h = f->window();
    if (IsZoomed(h) == 0) continue;
    RECT outer = area;
    AdjustWindowRectEx(&outer, static_cast<DWORD>(GetWindowLongA(h, GWL_STYLE)), 0,
                       static_cast<DWORD>(GetWindowLongA(h, GWL_EXSTYLE)));
    // With an 800 by 600 area and a 4-pixel frame, AdjustWindowRectEx gives left -4, right 804 and
    // bottom 604. The edge is 4, so the child goes to -4, -4 at 808 by 608: its frame falls
    // outside the area and its caption starts at 0.
    const int edge = area.left - outer.left;
    MoveWindow(h, -edge, -edge, outer.right - outer.left, area.bottom + edge + (outer.bottom - area.bottom), 1);
  }
}

LRESULT MDIForm::classMessage(UINT msg, WPARAM w, LPARAM l) {
  switch (msg) {
    case WM_SETFOCUS:
      // The focus belongs to the active child.
      if (Form* a = activeChild(); a != nullptr && shownChild(a)) {
        user::SetFocus(a->window());
        return 0;
      }
      break;
    // With client_ at 0, children() answers an empty list, so late calls find no child and no
    // active form.
    case WM_NCDESTROY:
      client_ = 0;
      active_ = nullptr;
      break;
    default:
      break;
  }
  return Form::classMessage(msg, w, l);
}

// Works in two passes: each loaded child is asked first, and one refusal stops the unload before
// any child has been finished. loaded() is tested again in both passes because a handler may
// already have unloaded a sibling.
bool MDIForm::unloadChildrenFirst() {
  std::vector<Form*> kids = children();
  // These references keep the forms alive while their handlers run, so the raw pointers in kids
  // stay valid.
  std::vector<Ref<Object>> keep;
  for (Form* k : kids) keep.push_back(k->self());
  for (Form* k : kids)
    if (k->loaded() && !k->queryUnload(vbFormMDIForm)) return false;
  // While set, activateNextAfter does nothing, so activation does not hop through siblings that
  // are about to go. Reset clears it on the early return too.
  unloadingChildren_ = true;
  struct Reset {
    bool& flag;
    ~Reset() { flag = false; }
  } reset{unloadingChildren_};
  for (Form* k : kids)
    if (k->loaded() && !k->finishUnload()) return false;
  return true;
}

ObjectRef MDIForm::ActiveForm() const {
  touch();
  Form* a = activeChild();
  return a != nullptr ? a->self() : ObjectRef();
}

void MDIForm::setAutoShowChildren(bool value) {
  designOnly();
  autoShowChildren_ = value;
}

// Compares active_ with the present children before handing it out, so a pointer to a form that
// has left is never followed.
Form* MDIForm::activeChild() const {
  if (active_ == nullptr) return nullptr;
  for (Form* f : children())
    if (f == active_) return f;
  return nullptr;
}

std::vector<Form*> MDIForm::children() const {
  std::vector<Form*> out;
  if (client_ == 0) return out;
  for (Form* f : loadedForms())
    if (f->mdiChild_ && f->window() != 0 && GetParent(f->window()) == client_) out.push_back(f);
  return out;
}

std::vector<Form*> MDIForm::windowListForms() const {
  std::vector<Form*> out;
  for (Form* f : children())
    if (shownChild(f)) out.push_back(f);
  return out;
}

// Makes a child the active one, or none for nullptr; a child that is not loaded or belongs to
// another MDI form is ignored. The child is raised to the top of the z-order even when it is
// already active.
void MDIForm::activateChild(Form* child) {
  Form* old = activeChild();
  if (child != nullptr && (!child->loaded() || parentOf(*child) != this)) return;
  if (child != nullptr) SetWindowPos(child->window(), HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
  // No events for the child already active; the focus is brought back only if it lies outside that
  // child and the MDI form is the active window.
  if (child == old) {
    if (child != nullptr && GetActiveWindow() == window()) {
      HWND focus = GetFocus();
      if (focus == 0 || (focus != child->window() && IsChild(child->window(), focus) == 0))
        user::SetFocus(child->window());
    }
    return;
  }
  Ref<Object> keepOld = old != nullptr ? old->self() : Ref<Object>();
  Ref<Object> keepNew = child != nullptr ? child->self() : Ref<Object>();
  // Set before the messages, focus changes and events below, so handlers already see the new
  // active child and childFocused, finding it active, does not start a second activation.
  active_ = child;
  if (old != nullptr && old->window() != 0) {
    SendMessageA(old->window(), WM_NCACTIVATE, 0, 0);
    old->raiseActivate(false);
  }
  // The old child's deactivation can run code that activates another child or unloads this one, so
  // both are checked again.
  if (child != nullptr && active_ == child && child->loaded()) {
    SendMessageA(child->window(), WM_NCACTIVATE, 1, 0);
    if (GetActiveWindow() == window()) user::SetFocus(child->window());
    child->raiseActivate(true);
  }
  // The bar shows the new child's menus, or the MDI form's own.
  rebuildMenus(*this);
}

// Needs active_ cleared beforehand, since it returns while an active child exists. The form passed
// in is skipped because its window may still be visible and in the z-order.
void MDIForm::activateNextAfter(Form* gone) {
  if (unloadingChildren_ || activeChild() != nullptr) return;
  // The topmost visible child that remains.
  for (HWND h = GetWindow(client_, GW_CHILD); h != 0; h = GetWindow(h, GW_HWNDNEXT)) {
    if (IsWindowVisible(h) == 0) continue;
    for (Form* f : children())
      if (f != gone && f->window() == h) return activateChild(f);
  }
  // No visible child is left, so the menu bar is rebuilt without one.
  rebuildMenus(*this);
}

void MDIForm::Arrange(int16_t Arrangement) {
  touch();
  if (Arrangement < vbCascade || Arrangement > vbArrangeIcons) raise(err::InvalidPropertyValue);
  if (Arrangement == vbArrangeIcons) return arrangeIcons();
  const RECT area = clientArea(client_);
  const int cx = area.right - area.left, cy = area.bottom - area.top;
  // The normal (not minimised) visible children, bottom of the z-order first, so the active one
  // ends in front.
  std::vector<Form*> list;
  // GetWindow walks from the top down and each form is inserted at the front, which reverses the
  // order.
  for (HWND h = GetWindow(client_, GW_CHILD); h != 0; h = GetWindow(h, GW_HWNDNEXT))
    for (Form* f : windowListForms())
      if (f->window() == h && IsIconic(h) == 0) list.insert(list.begin(), f);
  if (Form* a = activeChild(); a != nullptr && std::find(list.begin(), list.end(), a) != list.end()) {
    std::erase(list, a);
    list.push_back(a);
  }
  const int n = static_cast<int>(list.size());
  if (n == 0) return;
  // A zoomed window is restored first so that it takes its slot as a normal window.
  for (Form* f : list)
    if (IsZoomed(f->window()) != 0) ShowWindow(f->window(), SW_RESTORE);
  for (int i = 0; i < n; ++i) {
    RECT r{};
    if (Arrangement == vbCascade) {
      const int step = cascadeStep();
      // Each window gives up one step per other window but keeps at least half the area. With cx
      // 800 and a step of 30, 4 windows are 710 wide; 20 would leave 230, so they get 400.
      const int w = std::max(cx - step * (n - 1), cx / 2), h = std::max(cy - step * (n - 1), cy / 2);
      r = RECT{step * i, step * i, step * i + w, step * i + h};
    } else if (Arrangement == vbTileHorizontal) {
      // Neighbours compute their shared border from the same expression, so rounding leaves no
      // gap: a height of 100 for 3 windows splits at 33 and 66.
      r = RECT{0, cy * i / n, cx, cy * (i + 1) / n};
    } else {
      r = RECT{cx * i / n, 0, cx * (i + 1) / n, cy};
    }
    MoveWindow(list[static_cast<size_t>(i)]->window(), r.left, r.top, r.right - r.left, r.bottom - r.top, 1);
  }
  if (Arrangement != vbCascade) arrangeIcons();
}

// Lays minimised children in rows from the bottom left upwards. In an area 500 wide, three fit at
// 0, 160 and 320; the next would end at 640, so it starts a new row above.
void MDIForm::arrangeIcons() {
  const RECT area = clientArea(client_);
  const int w = 160;
  const int h = GetSystemMetrics(SM_CYCAPTION) + 2 * GetSystemMetrics(SM_CYFRAME);
  int x = 0, y = area.bottom - h;
  for (Form* f : windowListForms()) {
    if (IsIconic(f->window()) == 0) continue;
    MoveWindow(f->window(), x, y, w, h, 1);
    x += w;
    if (x + w > area.right) {
      x = 0;
      y -= h;
    }
  }
}

// ---- the child side ----------------------------------------------------------------------------

MDIForm* MDIForm::parentOf(const Form& child) {
  if (!child.mdiChild_ || child.window() == 0) return nullptr;
  HWND client = GetParent(child.window());
  for (Form* f : loadedForms())
    if (auto* m = dynamic_cast<MDIForm*>(f); m != nullptr && m->client_ != 0 && m->client_ == client) return m;
  return nullptr;
}

// Puts the child into the thread's most recently created living MDI form, or one from the factory.
// Loading the parent comes first because its client window is created with its window; without
// either, NoMdiForm is raised.
void MDIForm::adoptChild(Form& child) {
  Ref<MDIForm> parent;
  if (!tMdiForms.empty()) parent = tMdiForms.back()->selfAs<MDIForm>();
  if (!parent && tMdiFactory) parent = tMdiFactory();
  if (!parent) raise(err::NoMdiForm);
  parent->loadForm();
  if (parent->client_ == 0) raise(err::NoMdiForm);
  SetParent(child.window(), parent->client_);
}

// Converts the child's stored twips to pixels and moves its window. On first placement, unless the
// start position is manual, the cascade slot replaces the stored position.
void MDIForm::placeChild(Form& child, bool initial) {
  HWND h = child.window();
  const int32_t w = static_cast<int32_t>(std::lround(child.formWidthTw_ / mdiTpp()));
  const int32_t ht = static_cast<int32_t>(std::lround(child.formHeightTw_ / mdiTpp()));
  int32_t x = static_cast<int32_t>(std::lround(child.formLeftTw_ / mdiTpp()));
  int32_t y = static_cast<int32_t>(std::lround(child.formTopTw_ / mdiTpp()));
  if (initial && child.startUpPosition_ != vbStartUpManual) {
    // New children cascade inside the client area.
    int n = 0;
    if (MDIForm* p = parentOf(child))
      for (Form* f : p->children())
        if (f != &child) ++n;
    const int step = cascadeStep();
    // The slot is the number of other children, hidden ones included, modulo 8: with a step of 30
    // the third child lands at 60, 60 and the ninth back at 0, 0. The position is written back in
    // twips so Left and Top agree.
    x = step * (n % 8);
    y = step * (n % 8);
    child.formLeftTw_ = x * mdiTpp();
    child.formTopTw_ = y * mdiTpp();
  }
  MoveWindow(h, x, y, w, ht, 1);
}

void MDIForm::showChild(Form& child) {
  MDIForm* p = parentOf(child);
  if (p == nullptr) return;
  // A child shows inside its MDI form, which shows with it.
  if (IsWindowVisible(p->window()) == 0) p->show(false);
  p->activateChild(&child);
}

void MDIForm::childLoaded(Form& child) {
  if (MDIForm* p = parentOf(child); p != nullptr && p->autoShowChildren_ && !child.Visible()) child.show(false);
}

void MDIForm::childFocused(Form& child) {
  if (MDIForm* p = parentOf(child); p != nullptr && p->activeChild() != &child) p->activateChild(&child);
}

// Answers true, with result set, only for WM_MOVE; for the other messages it does its side work
// and returns false, leaving the message to the caller.
bool MDIForm::childMessage(Form& child, UINT msg, WPARAM w, LPARAM l, LRESULT& result) {
  switch (msg) {
    case WM_MOVE: {
      // A child's Left and Top are in its MDI form's client area.
      RECT r{};
      GetWindowRect(child.window(), &r);
      POINT p{r.left, r.top};
      ScreenToClient(GetParent(child.window()), &p);
      child.formLeftTw_ = p.x * mdiTpp();
      child.formTopTw_ = p.y * mdiTpp();
      result = 0;
      return true;
    }
    case WM_LBUTTONDOWN:
    case WM_RBUTTONDOWN:
    case WM_MBUTTONDOWN:
    case WM_NCLBUTTONDOWN:
    case WM_MOUSEACTIVATE:
      if (MDIForm* p = parentOf(child); p != nullptr && p->activeChild() != &child) p->activateChild(&child);
      return false;
    // Clearing active_ first lets activateNextAfter proceed, and leaves activateChild no old child
    // to raise Deactivate on.
    case WM_SHOWWINDOW:
      if (w == 0)
        if (MDIForm* p = parentOf(child); p != nullptr && p->active_ == &child) {
          // Once hidden (or unloading), the next child takes over; the one that goes hears no
          // Deactivate, as a form that unloads does not.
          p->active_ = nullptr;
          SendMessageA(child.window(), WM_NCACTIVATE, 0, 0);
          p->activateNextAfter(&child);
        }
      return false;
    case WM_DESTROY:
      if (MDIForm* p = parentOf(child)) {
        if (p->active_ == &child) p->active_ = nullptr;
        p->activateNextAfter(&child);
      }
      return false;
    // The icons are arranged from a posted call, after the current message has been handled. It
    // holds a weak reference, so it does nothing if the MDI form has gone by then.
    case WM_SIZE:
      if (w == SIZE_MINIMIZED)
        if (MDIForm* p = parentOf(child)) EventLoop::current().post([weak = p->weak_from_this()] {
            if (auto m = std::dynamic_pointer_cast<MDIForm>(weak.lock())) m->arrangeIcons();
          });
      return false;
    default:
      (void)l;
      return false;
  }
}

}  // namespace zrv::forms
