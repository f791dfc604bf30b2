/*
 * Registers the control tools with the class library and implements them through late-bound member
 * calls and window messages. hCTools fetches the service, each getter makes its tool on first
 * read, and the tools defined here act on the control passed in without keeping anything between
 * calls. The combo and list box tools are thin fronts to the same ctlBox helpers, so a change
 * there reaches both. Tagged entries are built by ControlToolsEntry::tagged and taken apart by
 * split, which finds the tag by its offset alone, so writer and reader have to use the same spacer
 * count.
 */
#include "classlib/ui/cls_ControlTools.h"

#include <array>

#include "classlib/Library.h"
#include "classlib/core/Services.h"
#include "classlib/data/mdl_package.h"
#include "classlib/resources/cls_Resource.h"
#include "classlib/strings/cls_String.h"
#include "classlib/system/cls_API.h"
#include "classlib/system/cls_APIGUI.h"
#include "classlib/tools/cls_StringCut.h"
#include "classlib/ui/cls_ControlToolsListview.h"
#include "classlib/ui/cls_ControltoolsImageList.h"
#include "platform/Dispatch.h"
#include "platform/Text.h"
#include "platform/window/Constants.h"
#include "platform/window/User.h"

namespace zrv::stavik {

ZRV_CLASS(cls_ControlToolsToolbar, kLibrary, ClassKind::NotCreatable, "") {
  c.method("LOADICONS", &cls_ControlToolsToolbar::LOADICONS, {"pToolbar", "pImageList", opt("pSize", 16)});
}

ZRV_CLASS(cls_ControlToolsTextbox, kLibrary, ClassKind::NotCreatable, "") {
  c.method("SELECTALL", &cls_ControlToolsTextbox::SELECTALL, {"pText"});
}

// The optional values repeat the C++ defaults in the header; a changed default belongs in both
// places.
ZRV_CLASS(cls_ControlToolsDrop, kLibrary, ClassKind::NotCreatable, "") {
  using C = cls_ControlToolsDrop;
  c.method("FIND", &C::FIND,
           {"pDropDown", "pItemText", opt("pUsePattern", false), opt("pIgnoreCases", false),
            opt("pReturnOnNotFound", -1)});
  c.method("TOGGLE", &C::TOGGLE, {"pDropDown"});
  c.method("add", &C::add, {"pDropDown", "pText", "pTagData", opt("pSpacerCount", 255)});
  c.method("ITEM", &C::ITEM, {"pDropDown", "pIndex", "pcText", "pcTagData", opt("pSpacerCount", 255)});
  c.method("TEXT", &C::TEXT, {"pDropDown", "pcText", "pcTagData", opt("pSpacerCount", 255)});
  c.method("REDRAW", &C::REDRAW, {"pListBox", "pAutoRedraw"});
}

ZRV_CLASS(cls_ControlToolsListbox, kLibrary, ClassKind::NotCreatable, "") {
  using C = cls_ControlToolsListbox;
  c.method("FIND", &C::FIND,
           {"pListBox", "pItemText", opt("pUsePattern", false), opt("pIgnoreCases", false),
            opt("pReturnOnNotFound", -1)});
  c.method("add", &C::add, {"pListBox", "pText", "pTagData", opt("pSpacerCount", 255)});
  c.method("ITEM", &C::ITEM, {"pListBox", "pIndex", "pcText", "pcTagData", opt("pSpacerCount", 255)});
  c.method("TEXT", &C::TEXT, {"pListBox", "pcText", "pcTagData", opt("pSpacerCount", 255)});
  c.method("REDRAW", &C::REDRAW, {"pListBox", "pAutoRedraw"});
  c.method("ITEMMOUSE", &C::ITEMMOUSE, {"pListBox", opt("pReturnOnNotFound", -1)});
}

ZRV_CLASS(cls_ControlToolsForm, kLibrary, ClassKind::NotCreatable, "") {
  using C = cls_ControlToolsForm;
  c.method("TOPMOST", &C::TOPMOST, {"pForm", opt("pTopMost", true)});
  c.method("FOREGROUND", &C::FOREGROUND, {"pForm"});
  c.method("TRANSPARENT", &C::TRANSPARENT, {"pForm", opt("pTransparency", true)});
}

ZRV_CLASS(cls_ControlTools, kLibrary, ClassKind::NotCreatable, "") {
  using C = cls_ControlTools;
  c.propSet("TOOLBAR", &C::TOOLBAR, &C::setTOOLBAR);
  c.propSet("LISTVIEW", &C::LISTVIEW, &C::setLISTVIEW);
  c.propSet("TEXTBOX", &C::TEXTBOX, &C::setTEXTBOX);
  c.propSet("DROPDOWN", &C::DROPDOWN, &C::setDROPDOWN);
  c.propSet("LISTBOX", &C::LISTBOX, &C::setLISTBOX);
  c.propSet("WINDOW", &C::WINDOW, &C::setWINDOW);
  c.method("FOCUS", &C::FOCUS, {"pControl"});
  c.propSet("IMAGELIST", &C::IMAGELIST, &C::setIMAGELIST);
}
// hCTools looks the service up by this same name, so the two strings have to stay equal.
ZRV_SERVICE("CONTROLTOOLS", cls_ControlTools);

namespace mdl_Global {
Ref<cls_ControlTools> hCTools() { return Services::get<cls_ControlTools>("CONTROLTOOLS"); }
}  // namespace mdl_Global

namespace {

// Fills an empty slot and returns it, so a tool set to null by a caller is simply made anew at the
// next read. make needs the complete type, which is why the list view and image list headers are
// included above.
template <class T>
const Ref<T>& ctlToolOnRead(Ref<T>& slot) {
  if (!slot) slot = make<T>();
  return slot;
}

user::HWND ctlWindowOf(const ObjectRef& control) {
  return static_cast<user::HWND>(dispatch::get(control, "hwnd").toLong());
}

// Strips blanks at both ends but leaves tabs and other white space: "  ab " gives "ab", and a text
// of blanks alone gives an empty one.
std::string ctlTrimBlanks(std::string_view s) {
  const auto first = s.find_first_not_of(' ');
  if (first == std::string_view::npos) return std::string();
  return std::string(s.substr(first, s.find_last_not_of(' ') - first + 1));
}

// Walks the entries from 0 and stops at the first hit. The whole stored entry is compared, so a
// tagged one is matched with its padding and packed tag included.
int32_t ctlBoxFind(const ObjectRef& box, const std::string& itemText, bool usePattern, bool ignoreCases,
                int32_t notFound) {
  // The wanted text is upper-cased once, before the loop. A pattern stays as given, because match
  // receives the case flag itself.
  const std::string wanted = ignoreCases && !usePattern ? upper(itemText) : itemText;
  const int32_t count = dispatch::get(box, "ListCount").toLong();
  for (int32_t i = 0; i < count; ++i) {
    std::array<Variant, 1> index{Variant(i)};
    const std::string entry = dispatch::get(box, "LIST", index).toString();
    const bool hit = usePattern ? cls_String::match(entry, wanted, ignoreCases)
                                : (ignoreCases ? upper(entry) == wanted : entry == wanted);
    if (hit) return i;
  }
  return notFound;
}

void ctlBoxAdd(const ObjectRef& box, const std::string& text, const Variant& tag, int32_t spacerCount) {
  dispatch::invoke(box, "AddItem", ControlToolsEntry::tagged(text, tag, spacerCount));
}

void ctlBoxItem(const ObjectRef& box, int32_t index, std::string& text, Variant& tag, int32_t spacerCount) {
  std::array<Variant, 1> at{Variant(index)};
  ControlToolsEntry::split(dispatch::get(box, "LIST", at).toString(), spacerCount, text, tag);
}

// Works on the box's current TEXT instead of a list index, so it needs no selected position, just
// a text laid out by tagged.
void ctlBoxText(const ObjectRef& box, std::string& text, Variant& tag, int32_t spacerCount) {
  ControlToolsEntry::split(dispatch::get(box, "TEXT").toString(), spacerCount, text, tag);
}

// WM_SETREDRAW is a plain switch: a caller that turns drawing off has to turn it on again, also
// when its bulk change fails, or the box stays undrawn.
void ctlBoxRedraw(const ObjectRef& box, bool autoRedraw) {
  user::SendMessageA(ctlWindowOf(box), user::WM_SETREDRAW, autoRedraw ? 1 : 0, 0);
}

}  // namespace

// ---- tagged entries ----

namespace ControlToolsEntry {

// The packed tag has to begin exactly at offset spacerCount, since split has no other mark to find
// it by. "Red" with a count of 10 becomes three letters, seven blanks and then the package.
std::string tagged(const std::string& text, const Variant& tag, int32_t spacerCount) {
  std::string shown = text;
  mdl_Global::hString()->CUT()->LENGTH(shown, spacerCount, " ", true, false);
  std::array<Variant, 1> values{tag};
  return shown + mdl_package::pack(values);
}

// Inverse of tagged for the same count, except that blanks around the text are lost and a text
// longer than the count comes back cut.
void split(const std::string& entry, int32_t spacerCount, std::string& text, Variant& tag) {
  // A count of zero or less gives n = 0: the text is then empty and the whole entry is read as the
  // package.
  const size_t n = spacerCount > 0 ? static_cast<size_t>(spacerCount) : 0;
  // Limiting the length to the entry's size covers entries shorter than the count, such as a text
  // typed into a combo box; they are all text and leave an empty rest.
  text = ctlTrimBlanks(std::string_view(entry).substr(0, std::min(n, entry.size())));
  const std::string rest = entry.size() > n ? entry.substr(n) : std::string();
  // Unpacking goes into a local value, so the caller's tag is replaced only once unpack has
  // returned.
  Variant value;
  std::array<Variant, 1> targets{Variant::ref(value)};
  mdl_package::unpack(rest, targets);
  tag = value;
}

}  // namespace ControlToolsEntry

// ---- the tools ----

void cls_ControlToolsTextbox::SELECTALL(const ObjectRef& pText) {
  // SelStart comes first because setting it collapses the selection to an insertion point; a
  // length set earlier would be lost.
  dispatch::let(pText, "SelStart", Variant(int32_t{0}));
  dispatch::let(pText, "SelLength", Variant(static_cast<int32_t>(dispatch::get(pText, "TEXT").toString().size())));
}

int32_t cls_ControlToolsDrop::FIND(const ObjectRef& pDropDown, const std::string& pItemText, bool pUsePattern,
                                   bool pIgnoreCases, int32_t pReturnOnNotFound) {
  return ctlBoxFind(pDropDown, pItemText, pUsePattern, pIgnoreCases, pReturnOnNotFound);
}
void cls_ControlToolsDrop::TOGGLE(const ObjectRef& pDropDown) {
  constexpr user::WPARAM kF4 = 0x73;
  // SendMessageA returns after the box has handled the key, so the caller can go on with the list
  // already switched.
  user::SendMessageA(ctlWindowOf(pDropDown), user::WM_KEYDOWN, kF4, 0);
}
void cls_ControlToolsDrop::add(const ObjectRef& pDropDown, const std::string& pText, const Variant& pTagData,
                               int32_t pSpacerCount) {
  ctlBoxAdd(pDropDown, pText, pTagData, pSpacerCount);
}
void cls_ControlToolsDrop::ITEM(const ObjectRef& pDropDown, int32_t pIndex, std::string& pcText, Variant& pcTagData,
                                int32_t pSpacerCount) {
  ctlBoxItem(pDropDown, pIndex, pcText, pcTagData, pSpacerCount);
}
void cls_ControlToolsDrop::TEXT(const ObjectRef& pDropDown, std::string& pcText, Variant& pcTagData,
                                int32_t pSpacerCount) {
  ctlBoxText(pDropDown, pcText, pcTagData, pSpacerCount);
}
void cls_ControlToolsDrop::REDRAW(const ObjectRef& pListBox, bool pAutoRedraw) { ctlBoxRedraw(pListBox, pAutoRedraw); }

int32_t cls_ControlToolsListbox::FIND(const ObjectRef& pListBox, const std::string& pItemText, bool pUsePattern,
                                      bool pIgnoreCases, int32_t pReturnOnNotFound) {
  return ctlBoxFind(pListBox, pItemText, pUsePattern, pIgnoreCases, pReturnOnNotFound);
}
void cls_ControlToolsListbox::add(const ObjectRef& pListBox, const std::string& pText, const Variant& pTagData,
                                  int32_t pSpacerCount) {
  ctlBoxAdd(pListBox, pText, pTagData, pSpacerCount);
}
void cls_ControlToolsListbox::ITEM(const ObjectRef& pListBox, int32_t pIndex, std::string& pcText,
                                   Variant& pcTagData, int32_t pSpacerCount) {
  ctlBoxItem(pListBox, pIndex, pcText, pcTagData, pSpacerCount);
}
void cls_ControlToolsListbox::TEXT(const ObjectRef& pListBox, std::string& pcText, Variant& pcTagData,
                                   int32_t pSpacerCount) {
  ctlBoxText(pListBox, pcText, pcTagData, pSpacerCount);
}
void cls_ControlToolsListbox::REDRAW(const ObjectRef& pListBox, bool pAutoRedraw) { ctlBoxRedraw(pListBox, pAutoRedraw); }

int32_t cls_ControlToolsListbox::ITEMMOUSE(const ObjectRef& pListBox, int32_t pReturnOnNotFound) {
  // The mouse service lives in a layer above this one; it is reached by its service name.
  const ObjectRef mouse = Services::get("MOUSE");
  // LBItemFromPt expects screen coordinates, so x and y of the mouse service have to be given in
  // those. The final 0 keeps the list from scrolling when the pointer is outside it.
  user::POINT p{dispatch::get(mouse, "x").toLong(), dispatch::get(mouse, "y").toLong()};
  const int answer = user::LBItemFromPt(ctlWindowOf(pListBox), p, 0);
  // LBItemFromPt answers -1 when it finds no entry; that is turned into the caller's own value,
  // while 0 is a real answer, the first entry.
  return answer < 0 ? pReturnOnNotFound : answer;
}

void cls_ControlToolsForm::TOPMOST(const ObjectRef& pForm, bool pTopMost) {
  mdl_Global::hAPI()->GUI()->TOPMOST(pForm, pTopMost);
}

void cls_ControlToolsForm::FOREGROUND(const ObjectRef& pForm) {
  try {
    // ZOrder without an argument brings the form to the front.
    dispatch::invoke(pForm, "ZOrder");
  } catch (const Error&) {
  }
}

// Changes one bit of the extended style and keeps the others as read from the window.
void cls_ControlToolsForm::TRANSPARENT(const ObjectRef& pForm, bool pTransparency) {
  const user::HWND hwnd = ctlWindowOf(pForm);
  auto style = static_cast<uint32_t>(user::GetWindowLongA(hwnd, user::GWL_EXSTYLE));
  style = pTransparency ? (style | user::WS_EX_TRANSPARENT) : (style & ~uint32_t{user::WS_EX_TRANSPARENT});
  user::SetWindowLongA(hwnd, user::GWL_EXSTYLE, static_cast<user::LONG>(style));
  // Windows applies a changed frame style only after SetWindowPos with SWP_FRAMECHANGED. The call
  // also takes the form out of the topmost band, so a form that is to be topmost as well needs
  // TOPMOST after this call, not before it.
  user::SetWindowPos(hwnd, static_cast<user::HWND>(user::HWND_NOTOPMOST), 0, 0, 0, 0,
                     user::SWP_FRAMECHANGED | user::SWP_NOMOVE | user::SWP_NOSIZE);
}

// Works in two passes: the first fills the image list and notes which button gets which position,
// the second assigns the positions once the toolbar holds the list.
void cls_ControlToolsToolbar::LOADICONS(const ObjectRef& pToolbar, const ObjectRef& pImageList, int32_t pSize) {
  const ObjectRef images = dispatch::get(pImageList, "ListImages").toObject();
  dispatch::invoke(images, "Clear");
  const ObjectRef buttons = dispatch::get(pToolbar, "Buttons").toObject();
  const int32_t count = dispatch::get(buttons, "Count").toLong();
  const Ref<cls_Resource> resource = mdl_Global::hResource();
  std::vector<std::pair<ObjectRef, int32_t>> placed;
  int32_t next = 0;
  for (int32_t i = 1; i <= count; ++i) {
    std::array<Variant, 1> at{Variant(i)};
    const ObjectRef button = dispatch::get(buttons, "Item", at).toObject();
    const Variant image = dispatch::get(button, "Image");
    // Only a non-empty text in Image counts as a key; a number there is an index into an image
    // list, so the button's Key is used instead.
    const std::string key = image.isString() && !image.toString().empty() ? image.toString()
                                                                           : dispatch::get(button, "Key").toString();
    // Skipped buttons use up no position: if buttons 1 and 3 have keys and button 2 has none,
    // button 1 gets position 1 and button 3 position 2.
    if (key.empty()) continue;
    const Variant picture = resource->ITEM(key);
    // With the index left out the picture is appended, which keeps the running number in step with
    // its place in the list cleared above.
    dispatch::invoke(images, "Add", Variant::missing(), Variant(key), picture);
    placed.emplace_back(button, ++next);
  }
  (void)pSize;
  // The list is attached first because a button's Image number refers to the toolbar's current
  // ImageList.
  dispatch::set(pToolbar, "ImageList", pImageList);
  for (const auto& [button, position] : placed) dispatch::let(button, "Image", Variant(position));
}

// ---- the service ----

Ref<cls_ControlToolsToolbar> cls_ControlTools::TOOLBAR() { return ctlToolOnRead(toolbar_); }
Ref<cls_ControlToolsListview> cls_ControlTools::LISTVIEW() { return ctlToolOnRead(listview_); }
Ref<cls_ControlToolsTextbox> cls_ControlTools::TEXTBOX() { return ctlToolOnRead(textbox_); }
Ref<cls_ControlToolsDrop> cls_ControlTools::DROPDOWN() { return ctlToolOnRead(drop_); }
Ref<cls_ControlToolsListbox> cls_ControlTools::LISTBOX() { return ctlToolOnRead(listbox_); }
Ref<cls_ControlToolsForm> cls_ControlTools::WINDOW() { return ctlToolOnRead(window_); }
Ref<cls_ControltoolsImageList> cls_ControlTools::IMAGELIST() { return ctlToolOnRead(imageList_); }

// Both steps share one try block: when the control's own SetFocus fails, the window call is
// skipped too and the focus is left alone.
void cls_ControlTools::FOCUS(const ObjectRef& pControl) {
  try {
    dispatch::invoke(pControl, "SetFocus");
    user::SetFocus(ctlWindowOf(pControl));
  } catch (const Error&) {
  }
}

}  // namespace zrv::stavik
