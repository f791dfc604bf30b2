/*
 * Gives a popup menu entry its behaviour: style defaults, building and finding children, showing
 * the popup, and four ways of carrying a whole tree (stored record, package, copy, file). Children
 * are held in the collection base; lookups go through DATABASE, the identifier through DATA.
 * CREATE styles an entry from its parent and imports it, and the EXECUTE calls pass this entry to
 * the menu tool and return its answer. SAVE and LOAD reach dataStore and dataRead through DATA,
 * and nested children travel inside one array value. Reader and writer of each format must list
 * the same values in the same order.
 */
#include "classlib/menus/cls_Menu.h"

#include "classlib/Library.h"
#include "classlib/data/ReadStop.h"
#include "classlib/data/cls_File.h"
#include "classlib/data/int_Database.h"
#include "classlib/data/mdl_package.h"
#include "classlib/menus/cls_MenuTool.h"
#include "classlib/menus/frm_ResourceMenu.h"
#include "classlib/resources/cls_GraphicsColor.h"
#include "classlib/system/cls_APISystem.h"
#include "platform/Release.h"
#include "platform/draw/StdFont.h"

namespace zrv::stavik {

// Publishes the members under their text names. Argument names, order and optional defaults repeat
// the C++ declarations, for instance -1 for pX and pY, so a default changed in one place must be
// changed in the other or the two kinds of caller will differ.
ZRV_CLASS(cls_Menu, kLibrary, ClassKind::Creatable, "") {
  c.field("TEXT", &cls_Menu::TEXT);
  c.field("ICON", &cls_Menu::ICON);
  c.field("ENABLED", &cls_Menu::ENABLED);
  c.field("BOLD", &cls_Menu::BOLD);
  c.field("VISIBLE", &cls_Menu::VISIBLE);
  c.field("CHECKED", &cls_Menu::CHECKED);
  c.field("ALIGN", &cls_Menu::ALIGN);
  c.field("SHORTCUT", &cls_Menu::SHORTCUT);
  c.field("TAG", &cls_Menu::TAG);
  c.field("Width", &cls_Menu::Width);
  c.field("TEXTFONT", &cls_Menu::TEXTFONT);
  c.field("ICONPIC", &cls_Menu::ICONPIC);
  c.field("TEXTCOLOR", &cls_Menu::TEXTCOLOR);
  c.field("BORDERSTYLE", &cls_Menu::BORDERSTYLE);
  c.field("BorderFill", &cls_Menu::BorderFill);
  c.field("BORDERCOLOR", &cls_Menu::BORDERCOLOR);
  c.field("BorderColor2", &cls_Menu::BorderColor2);
  c.field("SELECTFORECOLOR", &cls_Menu::SELECTFORECOLOR);
  c.field("SELECTBACKCOLOR", &cls_Menu::SELECTBACKCOLOR);
  c.propSet("DATABASE", &cls_Menu::DATABASE, ownedBy<cls_Menu>(&cls_Menu::setDATABASE));
  c.propSet("DATA", &cls_Menu::DATA, ownedBy<cls_Menu>(&cls_Menu::setDATA));
  c.prop("ID", &cls_Menu::ID, &cls_Menu::letID);
  c.method("SAVE", &cls_Menu::SAVE, {"pFile", opt("pPW", std::string())});
  c.method("LOAD", &cls_Menu::LOAD, {"pFile", opt("pPW", std::string())});
  c.method("ITEM", &cls_Menu::ITEM, {"pID", opt("pForceIndex", true)});
  c.field("IconSize", &cls_Menu::IconSize);
  c.method("CREATE", &cls_Menu::CREATE,
           {"pText", opt("pID", std::string()), opt("pEnabled", true), opt("pVisible", true), opt("pChecked", false),
            opt("pIcon", Variant(std::string()))});
  c.method("EXECUTE", &cls_Menu::EXECUTE, {opt("pX", -1), opt("pY", -1), opt("pBanner")});
  c.method("EXECUTEPOINT", &cls_Menu::EXECUTEPOINT, {opt("pX", -1), opt("pY", -1), opt("pBanner")});
  c.method("EXECUTEAREA", &cls_Menu::EXECUTEAREA, {"pX1", "pY1", "pX2", "pY2", opt("pBanner")});
  c.method("CHILDREN", &cls_Menu::CHILDREN);
  c.method("CHILD", &cls_Menu::CHILD, {"pIndexOrID"});
  c.field("RADIO", &cls_Menu::RADIO);
  c.field("CHECKBOX", &cls_Menu::CHECKBOX);
  c.field("ICONBARCOLOR", &cls_Menu::ICONBARCOLOR);
  c.field("INACTIVETEXTCOLOR", &cls_Menu::INACTIVETEXTCOLOR);
  c.field("TITLE", &cls_Menu::TITLE);
  c.field("TITLEEXPANDED", &cls_Menu::TITLEEXPANDED);
  c.field("CHECKAUTO", &cls_Menu::CHECKAUTO);
  c.field("CHECKHOLD", &cls_Menu::CHECKHOLD);
  c.prop("SEPERATOR", &cls_Menu::SEPERATOR, &cls_Menu::letSEPERATOR);
  c.method("CREATESEP", &cls_Menu::CREATESEP);
  c.method("CREATETITLE", &cls_Menu::CREATETITLE, {"pText", opt("pID", std::string()), opt("pExpanded", true)});
  c.method("CREATETITLEEND", &cls_Menu::CREATETITLEEND);
  c.method("SELECTABLE", &cls_Menu::SELECTABLE);
  c.method("COPYSTYLE", &cls_Menu::COPYSTYLE, {"pFrom"});
  c.field("BANNER", &cls_Menu::BANNER);
  c.field("BANNERCOLOR", &cls_Menu::BANNERCOLOR);
  c.method("CHILDRECURSION", &cls_Menu::CHILDRECURSION, {"pID"});
  c.implements("tmp_Data");
  c.implements("tmp_Database");
}

namespace {

// Written at the head of each record and compared as text in dataRead, so the order holds only
// while each part is one digit: "1.10" sorts before "1.2". The flag block in dataRead tests for
// equality with this constant; raising it means that test must go on admitting "1.2" records.
constexpr const char* kMenuVersion = "1.2";

// An empty name leaves the new font with the name it was made with.
Ref<draw::StdFont> menuFontNamed(const std::string& name) {
  auto font = make<draw::StdFont>();
  if (!name.empty()) font->setName(name);
  return font;
}

// Gives an empty name for a null reference as well as for an object that is no StdFont; callers
// take that as "keep the present name".
std::string menuFontName(const ObjectRef& font) {
  auto f = std::dynamic_pointer_cast<draw::StdFont>(font);
  return f ? f->Name() : std::string();
}

// A font or picture as its property-bag text; Nothing packs as the bag of Nothing.
std::string packMenuObject(const ObjectRef& o) { return mdl_package::packAny(Variant(o)); }

// Counterpart of packMenuObject. Text that unpacks to something other than an object gives null,
// so TEXTFONT can be null after a read; COPYSTYLE, dataStore and dataPack therefore make a font
// first when there is none.
ObjectRef unpackMenuObject(const std::string& text) {
  const Variant v = mdl_package::unpackAny(text);
  return v.isObject() ? v.objectRef() : nullptr;
}

// A text key is read as a position unless the caller asks for the identifier search; a 32-bit
// whole number is always a position.
bool menuKeyForcesIndex(const Variant& key, bool forceIndex) {
  // A Long 3 gives true even when the caller passed false, while the text "3" with false stays an
  // identifier search.
  return key.type() == VarType::Long && !key.isArray() ? true : forceIndex;
}

}  // namespace

cls_Menu::cls_Menu() {
  auto& colors = cls_GraphicsColor::realColor;
  // The high bit marks the number as a Windows system colour index instead of an RGB value;
  // realColor resolves it, so the fields hold plain colours from here on.
  TEXTCOLOR = colors(static_cast<int32_t>(0x80000000u | 8));
  BORDERCOLOR = colors(static_cast<int32_t>(0x80000000u | 15));
  SELECTFORECOLOR = colors(static_cast<int32_t>(0x80000000u | 14));
  SELECTBACKCOLOR = colors(static_cast<int32_t>(0x80000000u | 13));
  ICONBARCOLOR = colors(static_cast<int32_t>(0x80000000u | 22));
  INACTIVETEXTCOLOR = colors(static_cast<int32_t>(0x80000000u | 16));
  auto form = frm_ResourceMenu::current();
  forms::Label& label = form->lab_Menu();
  // Only the name is taken from the label, into a font object of this entry's own, so no font is
  // shared with the form.
  TEXTFONT = menuFontNamed(menuFontName(label.Font()));
  cls_GraphicsColor tool;
  BorderColor2 = tool.DARKER(colors(label.BackColor()), 5);
}

cls_Menu::~cls_Menu() = default;

std::string cls_Menu::ID() {
  // The identifier is a Variant and is Empty after a record with an unknown version; that case is
  // turned into empty text here.
  const Variant id = DATA()->ID();
  return id.isEmpty() ? std::string() : id.toString();
}

void cls_Menu::letID(const std::string& pValue) { DATA()->letID(Variant(pValue)); }

Ref<cls_Menu> cls_Menu::child(int32_t position) const { return std::dynamic_pointer_cast<cls_Menu>(at(position)); }

int32_t cls_Menu::CHILDREN() { return DATABASE()->count(); }

// The result is null when the item found is not a cls_Menu, since the cast fails quietly.
Ref<cls_Menu> cls_Menu::ITEM(const Variant& pID, bool pForceIndex) {
  return std::dynamic_pointer_cast<cls_Menu>(DATABASE()->ITEMOBJ(pID, menuKeyForcesIndex(pID, pForceIndex)));
}

// Unlike ITEM, the key goes on with forcing off even when it is a whole number, so CHILD(3) can
// find an entry whose identifier is 3 before it falls back to the third position.
Ref<cls_Menu> cls_Menu::CHILD(const Variant& pIndexOrID) {
  return std::dynamic_pointer_cast<cls_Menu>(DATABASE()->ITEMOBJ(pIndexOrID, false));
}

// Searches depth first, but tests the whole level before going down: with the identifier both
// under the first child and on the second child, the second child is returned. The recursion ends
// only because entries form a tree, so an entry must not be placed below itself.
Ref<cls_Menu> cls_Menu::CHILDRECURSION(const std::string& pID) {
  const Variant key(pID);
  // Positions start at 1, so a result above 0 is a hit on this level.
  const int32_t own = DATABASE()->SEARCH(key);
  if (own > 0) return child(own);
  for (int32_t i = 1; i <= size(); ++i) {
    auto c = child(i);
    if (!c) continue;
    if (auto found = c->CHILDRECURSION(pID)) return found;
  }
  return nullptr;
}

bool cls_Menu::SELECTABLE() const {
  // A separator is known by its caption alone and may well be enabled and visible, so it has to be
  // ruled out first. TITLE plays no part here: a visible, enabled title counts as selectable.
  if (TEXT == "-") return false;
  return VISIBLE && ENABLED;
}

// Makes this entry look like pFrom without sharing anything with it. Besides colours and frame it
// carries CHECKHOLD and CHECKAUTO; IconSize, BOLD, ALIGN and Width are not carried over. A null
// pFrom raises ObjectNotSet before anything is changed.
void cls_Menu::COPYSTYLE(const Ref<cls_Menu>& pFrom) {
  if (!pFrom) raise(err::ObjectNotSet);
  // The font name is written into this entry's own font object. Assigning the reference instead
  // would let a later font change on one entry show up on the other. Other font properties stay as
  // they are.
  if (!std::dynamic_pointer_cast<draw::StdFont>(TEXTFONT)) TEXTFONT = make<draw::StdFont>();
  const std::string name = menuFontName(pFrom->TEXTFONT);
  if (!name.empty()) std::static_pointer_cast<draw::StdFont>(TEXTFONT)->setName(name);
  TEXTCOLOR = pFrom->TEXTCOLOR;
  BORDERSTYLE = pFrom->BORDERSTYLE;
  BorderFill = pFrom->BorderFill;
  BORDERCOLOR = pFrom->BORDERCOLOR;
  BorderColor2 = pFrom->BorderColor2;
  SELECTFORECOLOR = pFrom->SELECTFORECOLOR;
  SELECTBACKCOLOR = pFrom->SELECTBACKCOLOR;
  ICONBARCOLOR = pFrom->ICONBARCOLOR;
  INACTIVETEXTCOLOR = pFrom->INACTIVETEXTCOLOR;
  CHECKHOLD = pFrom->CHECKHOLD;
  CHECKAUTO = pFrom->CHECKAUTO;
}

// Style is copied first, then the arguments are applied, and the entry joins the children only at
// the end. An icon that is neither text nor object raises TypeMismatch before the import, so the
// children list stays as it was.
Ref<cls_Menu> cls_Menu::CREATE(const std::string& pText, const std::string& pID, bool pEnabled, bool pVisible,
                               bool pChecked, const Variant& pIcon) {
  auto entry = make<cls_Menu>();
  entry->COPYSTYLE(std::static_pointer_cast<cls_Menu>(shared_from_this()));
  // The size is guessed from the folder in the icon path and set on this menu, not on the new
  // entry, because the window reads it from the entry whose children it shows. "Icons\16\save.ico"
  // contains "16\" and gives 16. Once the size is not 0, later icons no longer change it; within
  // one path the last matching test wins, so 32 beats 16.
  if (IconSize == 0 && pIcon.isString()) {
    const std::string icon = pIcon.toString();
    if (icon.find("16\\") != std::string::npos) IconSize = 16;
    if (icon.find("20\\") != std::string::npos) IconSize = 20;
    if (icon.find("32\\") != std::string::npos) IconSize = 32;
  }
  entry->TEXT = pText;
  entry->ENABLED = pEnabled;
  entry->VISIBLE = pVisible;
  entry->CHECKED = pChecked;
  // An entry that starts out checked is made a checkbox too; an unchecked one keeps the default,
  // and the caller sets CHECKBOX if it is wanted.
  if (pChecked) entry->CHECKBOX = true;
  if (pIcon.isString()) {
    entry->ICON = pIcon.toString();
  } else {
    if (!pIcon.isObject()) raise(err::TypeMismatch);
    entry->ICONPIC = pIcon.objectRef();
  }
  DATABASE()->IMPORT(entry, Variant(pID));
  return entry;
}

// The caption "-" is the whole mark of a separator; SEPERATOR and SELECTABLE test for just that
// text.
void cls_Menu::CREATESEP() { CREATE("-"); }

Ref<cls_Menu> cls_Menu::CREATETITLE(const std::string& pText, const std::string& pID, bool pExpanded) {
  auto entry = CREATE(pText, pID);
  // The title flags can be set after CREATE because the children list refers to this same object.
  entry->TITLE = true;
  entry->TITLEEXPANDED = pExpanded;
  return entry;
}

void cls_Menu::CREATETITLEEND() {
  cls_APISystem system;
  // A fresh GUID gives each end marker an identifier of its own, so several can stand in one menu
  // without clashing in an identifier search.
  auto entry = CREATE("INVISIBLE", system.GUID(std::string(), ID_GUIDType_System));
  entry->VISIBLE = false;
  entry->TITLE = true;
  entry->TITLEEXPANDED = true;
}

std::string cls_Menu::EXECUTE(int32_t pX, int32_t pY, const ObjectRef& pBanner) {
  // shared_from_this needs this entry to be held by a Ref already; an entry on the stack cannot be
  // executed. The same holds for CREATE and dataSpawn. The text returned is the chosen identifier,
  // or empty when the tool was busy or could not open its window.
  return mdl_Global::hMenu()->EXECUTE(std::static_pointer_cast<cls_Menu>(shared_from_this()), pX, pY, pBanner);
}

std::string cls_Menu::EXECUTEPOINT(int32_t pX, int32_t pY, const ObjectRef& pBanner) {
  return mdl_Global::hMenu()->EXECUTEPOINT(std::static_pointer_cast<cls_Menu>(shared_from_this()), pX, pY, pBanner);
}

std::string cls_Menu::EXECUTEAREA(int32_t pX1, int32_t pY1, int32_t pX2, int32_t pY2, const ObjectRef& pBanner) {
  return mdl_Global::hMenu()->EXECUTEAREA(std::static_pointer_cast<cls_Menu>(shared_from_this()), pX1, pY1, pX2, pY2,
                                          pBanner);
}

// ---- persistence --------------------------------------------------------------------------------

ObjectRef cls_Menu::newEntry() { return make<cls_Menu>(); }

// Replaces all children with those of an unpacked array. A value that is no one-dimensional array
// leaves the menu without children.
void cls_Menu::setChildren(const Variant& list) {
  clearEntries();
  if (!list.isArray() || list.array().dimensions() != 1) return;
  const Array& a = list.array();
  // The writers dimension the array 0 to n and fill slots 1 to n, so slot 0 is skipped even when
  // the lower bound is 0. An array 0 to 0 is an empty menu.
  for (int32_t i = std::max(a.lbound(), 1); i <= a.ubound(); ++i) {
    const Variant e = a.get(i);
    auto m = e.isObject() ? std::dynamic_pointer_cast<cls_Menu>(e.objectRef()) : nullptr;
    // A slot that holds no menu becomes a blank entry instead of being dropped, so the entries
    // after it keep their positions.
    append(m ? ObjectRef(m) : make<cls_Menu>());
  }
}

// Writes the version, then 11 values, then 19 more. dataRead takes the last 19 in smaller portions
// (7, 1, 2, 1 and 8), so the order of the values is what binds the two, not the way they are
// grouped.
void cls_Menu::dataStore(const Ref<tmp_FileIO>& pFile) {
  if (!std::dynamic_pointer_cast<draw::StdFont>(TEXTFONT)) TEXTFONT = make<draw::StdFont>();
  // Each child goes in as an object value, which is how the whole subtree gets into the record.
  // The lower bound 0 allows an array even when there are no children.
  Array children(VarType::Object, 0, size());
  for (int32_t i = 1; i <= size(); ++i) children.set(i, Variant(at(i)));
  Variant version[] = {Variant(kMenuVersion)};
  pFile->STORE(version);
  Variant group[] = {DATA()->ID(),         Variant(TEXT),     Variant(ICON),
                     Variant(BOLD),        Variant(ENABLED),  Variant(VISIBLE),
                     Variant(CHECKED),     Variant(ALIGN),    Variant(SHORTCUT),
                     Variant(std::move(children)), Variant(TAG)};
  pFile->STORE(group);
  Variant rest[] = {Variant(BORDERSTYLE),       Variant(BorderFill),      Variant(BORDERCOLOR),
                    Variant(BorderColor2),      Variant(SELECTFORECOLOR), Variant(SELECTBACKCOLOR),
                    Variant(TEXTCOLOR),         Variant(IconSize),        Variant(packMenuObject(TEXTFONT)),
                    Variant(packMenuObject(ICONPIC)), Variant(Width),     Variant(TITLE),
                    Variant(TITLEEXPANDED),     Variant(RADIO),           Variant(CHECKBOX),
                    Variant(INACTIVETEXTCOLOR), Variant(ICONBARCOLOR),    Variant(CHECKAUTO),
                    Variant(CHECKHOLD)};
  pFile->STORE(rest);
}

void cls_Menu::dataRead(const Ref<tmp_FileIO>& pFile) {
  const std::string version = pFile->READFNC().toString();
  // Version text outside the known range, such as "1.3" or "abc", means that the layout of what
  // follows is unknown, so nothing more is read. The read stop is the only signal to the caller,
  // as no error is raised; loadFrom checks it.
  if (version > kMenuVersion || version < "1.0") {
    readstop::mark();
    DATA()->letID(Variant());
    return;
  }
  Variant id;
  Variant children;
  if (version >= "1.1") {
    Variant group[] = {Variant::ref(id),      Variant::ref(TEXT),    Variant::ref(ICON),     Variant::ref(BOLD),
                       Variant::ref(ENABLED), Variant::ref(VISIBLE), Variant::ref(CHECKED),  Variant::ref(ALIGN),
                       Variant::ref(SHORTCUT), Variant::ref(children), Variant::ref(TAG)};
    pFile->READ(group);
  } else {
    // A "1.0" record holds 12 values here, with the tag both third and last. Both must be read to
    // stay in step with the stream; the last one is what TAG keeps.
    Variant group[] = {Variant::ref(id),       Variant::ref(TEXT),    Variant::ref(TAG),     Variant::ref(ICON),
                       Variant::ref(BOLD),     Variant::ref(ENABLED), Variant::ref(VISIBLE), Variant::ref(CHECKED),
                       Variant::ref(ALIGN),    Variant::ref(SHORTCUT), Variant::ref(children), Variant::ref(TAG)};
    pFile->READ(group);
  }
  setChildren(children);
  // Drops the array's references, so that from here on the children are held by the entry list
  // alone.
  children = Variant();
  Variant style[] = {Variant::ref(BORDERSTYLE),     Variant::ref(BorderFill),      Variant::ref(BORDERCOLOR),
                     Variant::ref(BorderColor2),    Variant::ref(SELECTFORECOLOR), Variant::ref(SELECTBACKCOLOR),
                     Variant::ref(TEXTCOLOR)};
  pFile->READ(style);
  // "1.0" records have no icon size. IconSize then keeps the value it had before the read.
  if (version >= "1.1") {
    Variant size[] = {Variant::ref(IconSize)};
    pFile->READ(size);
  }
  TEXTFONT = unpackMenuObject(pFile->READFNC().toString());
  ICONPIC = unpackMenuObject(pFile->READFNC().toString());
  Variant width[] = {Variant::ref(Width)};
  pFile->READ(width);
  // The eight flags and colours came with "1.2"; reading them from an older record would eat into
  // the data that follows it.
  if (version == kMenuVersion) {
    Variant flags[] = {Variant::ref(TITLE),  Variant::ref(TITLEEXPANDED), Variant::ref(RADIO),
                       Variant::ref(CHECKBOX), Variant::ref(INACTIVETEXTCOLOR), Variant::ref(ICONBARCOLOR),
                       Variant::ref(CHECKAUTO), Variant::ref(CHECKHOLD)};
    pFile->READ(flags);
  }
  // The identifier is read into a local and set last, so an error part-way through the reads
  // leaves the old one in place.
  DATA()->letID(id);
}

// Makes this entry a deep copy of the other one. A source that is no cls_Menu raises TypeMismatch
// before any field changes. The source must be a different object, since the children are cleared
// here before the other's are walked.
void cls_Menu::dataCopy(const Ref<tmp_Data>& pOther, bool& /*pcDone*/) {
  auto other = std::dynamic_pointer_cast<cls_Menu>(objectOf(pOther));
  if (!other) raise(err::TypeMismatch);
  TEXT = other->TEXT;
  ICON = other->ICON;
  ENABLED = other->ENABLED;
  BOLD = other->BOLD;
  VISIBLE = other->VISIBLE;
  CHECKED = other->CHECKED;
  CHECKBOX = other->CHECKBOX;
  ALIGN = other->ALIGN;
  SHORTCUT = other->SHORTCUT;
  TAG = other->TAG;
  BORDERSTYLE = other->BORDERSTYLE;
  BorderFill = other->BorderFill;
  BORDERCOLOR = other->BORDERCOLOR;
  BorderColor2 = other->BorderColor2;
  SELECTFORECOLOR = other->SELECTFORECOLOR;
  SELECTBACKCOLOR = other->SELECTBACKCOLOR;
  TEXTCOLOR = other->TEXTCOLOR;
  Width = other->Width;
  RADIO = other->RADIO;
  IconSize = other->IconSize;
  TITLE = other->TITLE;
  TITLEEXPANDED = other->TITLEEXPANDED;
  INACTIVETEXTCOLOR = other->INACTIVETEXTCOLOR;
  ICONBARCOLOR = other->ICONBARCOLOR;
  CHECKAUTO = other->CHECKAUTO;
  CHECKHOLD = other->CHECKHOLD;
  // Packing and unpacking serves as a clone: this entry gets a font and picture of its own instead
  // of references to the other's.
  TEXTFONT = unpackMenuObject(packMenuObject(other->TEXTFONT));
  ICONPIC = unpackMenuObject(packMenuObject(other->ICONPIC));
  clearEntries();
  for (int32_t i = 1; i <= other->size(); ++i) {
    auto source = as<tmp_Data>(other->at(i));
    if (!source) continue;
    // SPAWN gives an empty entry through dataSpawn, and COPY fills it, which comes back to
    // dataCopy for a menu child and so repeats the work for each level below.
    Ref<tmp_Data> copy = source->DATA()->SPAWN();
    copy->DATA()->COPY(source);
    append(objectOf(copy));
  }
  // The companion then copies the other entry's package as well, which brings its identifier.
}

// Builds the 30-value package that dataUnpack reads back by position. It has no version, and its
// order differs from the stored record: IconSize follows Width here but precedes the font there. A
// new value must be added at the same place in both lists.
void cls_Menu::dataPack(std::string& pcPackage) {
  if (!std::dynamic_pointer_cast<draw::StdFont>(TEXTFONT)) TEXTFONT = make<draw::StdFont>();
  Array children(VarType::Object, 0, size());
  for (int32_t i = 1; i <= size(); ++i) children.set(i, Variant(at(i)));
  Variant items[] = {DATA()->ID(),
                     Variant(TEXT),
                     Variant(ICON),
                     Variant(BOLD),
                     Variant(ENABLED),
                     Variant(VISIBLE),
                     Variant(CHECKED),
                     Variant(ALIGN),
                     Variant(SHORTCUT),
                     Variant(std::move(children)),
                     Variant(TAG),
                     Variant(BORDERSTYLE),
                     Variant(BorderFill),
                     Variant(BORDERCOLOR),
                     Variant(BorderColor2),
                     Variant(SELECTFORECOLOR),
                     Variant(SELECTBACKCOLOR),
                     Variant(TEXTCOLOR),
                     Variant(packMenuObject(TEXTFONT)),
                     Variant(packMenuObject(ICONPIC)),
                     Variant(Width),
                     Variant(IconSize),
                     Variant(TITLE),
                     Variant(TITLEEXPANDED),
                     Variant(RADIO),
                     Variant(CHECKBOX),
                     Variant(INACTIVETEXTCOLOR),
                     Variant(ICONBARCOLOR),
                     Variant(CHECKAUTO),
                     Variant(CHECKHOLD)};
  // Packed before the caption is looked at, so the package still holds the original "@" caption
  // while this entry goes on with the replaced one.
  pcPackage = mdl_package::pack(items);
  // A caption "@<package>" carries caption and tag of its own: they replace TEXT and TAG once
  // the entry is packed.
  if (!TEXT.empty() && TEXT[0] == '@') {
    // The results go into locals because the view passed to unpack points into TEXT's own buffer;
    // writing to TEXT while it is being read would invalidate that view.
    std::string text = TEXT;
    std::string tag = TAG;
    Variant refs[] = {Variant::ref(text), Variant::ref(tag)};
    mdl_package::unpack(TEXT.size() > 2 ? std::string_view(TEXT).substr(2) : std::string_view(), refs);
    TEXT = std::move(text);
    TAG = std::move(tag);
  }
}

void cls_Menu::dataUnpack(std::string& prPackage) {
  Variant id;
  Variant children;
  // Font and picture travel as nested package text, so they land in strings first and become
  // objects only after the outer package is open.
  std::string font;
  std::string picture;
  Variant refs[] = {Variant::ref(id),
                    Variant::ref(TEXT),
                    Variant::ref(ICON),
                    Variant::ref(BOLD),
                    Variant::ref(ENABLED),
                    Variant::ref(VISIBLE),
                    Variant::ref(CHECKED),
                    Variant::ref(ALIGN),
                    Variant::ref(SHORTCUT),
                    Variant::ref(children),
                    Variant::ref(TAG),
                    Variant::ref(BORDERSTYLE),
                    Variant::ref(BorderFill),
                    Variant::ref(BORDERCOLOR),
                    Variant::ref(BorderColor2),
                    Variant::ref(SELECTFORECOLOR),
                    Variant::ref(SELECTBACKCOLOR),
                    Variant::ref(TEXTCOLOR),
                    Variant::ref(font),
                    Variant::ref(picture),
                    Variant::ref(Width),
                    Variant::ref(IconSize),
                    Variant::ref(TITLE),
                    Variant::ref(TITLEEXPANDED),
                    Variant::ref(RADIO),
                    Variant::ref(CHECKBOX),
                    Variant::ref(INACTIVETEXTCOLOR),
                    Variant::ref(ICONBARCOLOR),
                    Variant::ref(CHECKAUTO),
                    Variant::ref(CHECKHOLD)};
  mdl_package::unpack(prPackage, refs);
  setChildren(children);
  TEXTFONT = unpackMenuObject(font);
  ICONPIC = unpackMenuObject(picture);
  DATA()->letID(id);
}

// Supplies the blank entry that dataCopy fills for each child. It has this entry's style, but no
// caption, identifier or children.
void cls_Menu::dataSpawn(Ref<tmp_Data>& pcNewInstance) {
  auto entry = make<cls_Menu>();
  entry->COPYSTYLE(std::static_pointer_cast<cls_Menu>(shared_from_this()));
  pcNewInstance = entry;
}

// ---- files --------------------------------------------------------------------------------------

bool cls_Menu::SAVE(const std::string& pFile, const std::string& pPW) {
  try {
    auto file = make<cls_File>();
    file->OPENURL(pFile, 2, pPW, true, true);
    // Any failure while storing discards the file, so CLOSEURL is reached only after a complete
    // store. The rethrow lets the outer handler turn an Error into False; exceptions of other
    // types go on to the caller.
    try {
      DATA()->STORE(file);
    } catch (...) {
      file->discard();
      throw;
    }
    file->CLOSEURL();
    return true;
  } catch (const Error&) {
    return false;
  }
}

// Moves the content of a tree just read into this object, so references that callers hold to this
// entry stay valid. The fresh entry is hollow afterwards and must not be used again. A field added
// to the class has to be added here too, or LOAD will drop it.
void cls_Menu::takeOver(cls_Menu& fresh) {
  TEXT = std::move(fresh.TEXT);
  ICON = std::move(fresh.ICON);
  ENABLED = fresh.ENABLED;
  BOLD = fresh.BOLD;
  VISIBLE = fresh.VISIBLE;
  CHECKED = fresh.CHECKED;
  ALIGN = fresh.ALIGN;
  SHORTCUT = std::move(fresh.SHORTCUT);
  TAG = std::move(fresh.TAG);
  Width = fresh.Width;
  TEXTFONT = std::move(fresh.TEXTFONT);
  ICONPIC = std::move(fresh.ICONPIC);
  TEXTCOLOR = fresh.TEXTCOLOR;
  BORDERSTYLE = fresh.BORDERSTYLE;
  BorderFill = fresh.BorderFill;
  BORDERCOLOR = fresh.BORDERCOLOR;
  BorderColor2 = fresh.BorderColor2;
  SELECTFORECOLOR = fresh.SELECTFORECOLOR;
  SELECTBACKCOLOR = fresh.SELECTBACKCOLOR;
  IconSize = fresh.IconSize;
  RADIO = fresh.RADIO;
  CHECKBOX = fresh.CHECKBOX;
  ICONBARCOLOR = fresh.ICONBARCOLOR;
  INACTIVETEXTCOLOR = fresh.INACTIVETEXTCOLOR;
  TITLE = fresh.TITLE;
  TITLEEXPANDED = fresh.TITLEEXPANDED;
  CHECKAUTO = fresh.CHECKAUTO;
  CHECKHOLD = fresh.CHECKHOLD;
  // A copy of the list keeps the children alive while both lists are cleared; they leave the fresh
  // entry before they join this one.
  std::vector<ObjectRef> kids = fresh.entries();
  fresh.clearEntries();
  clearEntries();
  for (auto& k : kids) append(k);
  DATA()->letID(fresh.DATA()->ID());
}

bool cls_Menu::loadFrom(const Ref<tmp_FileIO>& file) {
  try {
    // Fields an older record does not hold keep this entry's values, as a plain read would.
    auto fresh = make<cls_Menu>();
    // takeOver overwrites these fields whatever the record held, so the fresh entry must start
    // with the present values. With CHECKHOLD true here, a "1.1" file, which has no such flag,
    // leaves it true instead of resetting it to the default.
    fresh->TEXT = TEXT;
    fresh->ICON = ICON;
    fresh->TAG = TAG;
    fresh->IconSize = IconSize;
    fresh->TITLE = TITLE;
    fresh->TITLEEXPANDED = TITLEEXPANDED;
    fresh->RADIO = RADIO;
    fresh->CHECKBOX = CHECKBOX;
    fresh->INACTIVETEXTCOLOR = INACTIVETEXTCOLOR;
    fresh->ICONBARCOLOR = ICONBARCOLOR;
    fresh->CHECKAUTO = CHECKAUTO;
    fresh->CHECKHOLD = CHECKHOLD;
    // The scope must be open before the read starts. A stop marked by a child deep in the tree is
    // caught as well, and then the whole tree is refused.
    readstop::Scope scope;
    fresh->DATA()->READ(file);
    if (scope.stopped()) return false;
    takeOver(*fresh);
    return true;
  } catch (const Error&) {
    return false;
  }
}

bool cls_Menu::LOAD(const std::string& pFile, const std::string& pPW) {
  try {
    auto file = make<cls_File>();
    file->OPENURL(pFile, 1, pPW, true, true);
    // loadFrom reports an Error as false instead of letting it out, so the file is closed after a
    // failed read too.
    const bool read = loadFrom(file);
    file->CLOSEURL();
    return read;
  } catch (const Error&) {
    return false;
  }
}

}  // namespace zrv::stavik
