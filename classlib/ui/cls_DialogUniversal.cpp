/*
 * Describes an input dialog as groups of items, lets a window run it and gives access to the
 * contents. Groups come from the CREATE of the group list; the creators of a group share one
 * builder, which turns a properties text into options and flags, and then store the item under its
 * name. EXECUTE hands the description itself to the window, and ITEM, CONTENT and letCONTENT reach
 * an item by group and name. dataPack and dataUnpack convert the description to and from one
 * package with the groups nested in it, relying on the same order of values.
 */
#include "classlib/ui/cls_DialogUniversal.h"

#include <algorithm>

#include "classlib/Library.h"
#include "classlib/data/cls_Collection.h"
#include "classlib/data/int_Database.h"
#include "classlib/data/mdl_package.h"
#include "classlib/tools/mdl_Dialog.h"
#include "platform/Dispatch.h"
#include "platform/Text.h"

namespace zrv::stavik {

// These strings are the names late-bound callers use, so renaming a C++ member must leave them as
// they are, TOOPLTIP included.
ZRV_CLASS(cls_DialogUniversalItem, kLibrary, ClassKind::Creatable, "") {
  using C = cls_DialogUniversalItem;
  c.field("SORT", &C::SORT);
  c.field("LENGTH", &C::LENGTH);
  c.field("Height", &C::Height);
  c.field("SIZEMODE", &C::SIZEMODE);
  c.field("CAPTION", &C::CAPTION);
  c.field("CONTENT", &C::CONTENT);
  c.field("ENABLED", &C::ENABLED);
  c.field("VISIBLE", &C::VISIBLE);
  c.field("VALUE1", &C::VALUE1);
  c.field("VALUE2", &C::VALUE2);
  c.field("VALUE3", &C::VALUE3);
  c.field("VALUE4", &C::VALUE4);
  c.field("MUSTFILL", &C::MUSTFILL);
  c.propSet("PROPERTIES", &C::PROPERTIES, &C::setPROPERTIES);
  c.field("TOOPLTIP", &C::TOOPLTIP);
  c.propSet("DATA", &C::DATA, ownedBy<C>(&C::setDATA));
  c.prop("NAME", &C::NAME, &C::letNAME);
  c.method("LOAD", ownedBy<C>(&C::LOAD), {"pFile", opt("pPW", "")});
  c.method("SAVE", ownedBy<C>(&C::SAVE), {"pFile", opt("pPW", "")});
  c.implements("tmp_Data");
}

ZRV_CLASS(cls_DialogUniversalGroup, kLibrary, ClassKind::Creatable, "") {
  using C = cls_DialogUniversalGroup;
  c.field("CAPTION", &C::CAPTION);
  c.field("NAME", &C::NAME);
  c.field("EXPANDABLE", &C::EXPANDABLE);
  c.field("Width", &C::Width);
  c.field("ICON", &C::ICON);
  c.propSet("DATABASE", &C::DATABASE, ownedBy<C>(&C::setDATABASE));
  c.propSet("DATA", &C::DATA, ownedBy<C>(&C::setDATA));
  // A late-bound call that omits pForceIndex gets True here but False in REMOVE. The lookups by
  // name in cls_DialogUniversal::ITEM pass false explicitly.
  c.method("ITEM", ownedBy<C>(&C::ITEM), {"pID", opt("pForceIndex", true)});
  c.method("EXISTS", ownedBy<C>(&C::EXISTS), {"pID"});
  c.method("count", ownedBy<C>(&C::count));
  c.method("REMOVE", ownedBy<C>(&C::REMOVE), {"pID", opt("pForceIndex", false)});
  c.method("add", ownedBy<C>(&C::add), {"pEntry", opt("pID")});
  // The general creator defaults pSizeMode to 0, whereas the specialised creators below it keep
  // the full width mode set by build. The four values have no default and arrive as missing when
  // omitted.
  c.method("CREATE", &C::CREATE,
           {"pName", "pSort", opt("pCaption", ""), opt("pContent"), opt("pLength", -1), opt("pHeight", -1),
            opt("pSizeMode", 0), opt("pProperties", ""), opt("pValue1"), opt("pValue2"), opt("pValue3"),
            opt("pValue4")});
  c.method("LOAD", ownedBy<C>(&C::LOAD), {"pFile", opt("pPW", "")});
  c.method("SAVE", ownedBy<C>(&C::SAVE), {"pFile", opt("pPW", "")});
  c.method("CREATELABEL", &C::CREATELABEL, {"pName", "pCaption", opt("pProperties", "")});
  c.method("CREATESEPERATOR", &C::CREATESEPERATOR, {"pName", opt("pProperties", "")});
  c.method("CREATETEXT", &C::CREATETEXT,
           {"pName", "pCaption", opt("pContent", ""), opt("pLength", 150), opt("pProperties", "")});
  c.method("CREATELONG", &C::CREATELONG,
           {"pName", "pCaption", opt("pContent", 0), opt("pLength", 150), opt("pProperties", "")});
  c.method("CREATEDOUBLE", &C::CREATEDOUBLE,
           {"pName", "pCaption", opt("pContent", 0.0), opt("pLength", 150), opt("pProperties", "")});
  c.method("CREATEBOOLEAN", &C::CREATEBOOLEAN,
           {"pName", "pCaption", opt("pContent", false), opt("pLength", 150), opt("pProperties", "")});
  c.method("CREATETEXTMULTILINE", &C::CREATETEXTMULTILINE,
           {"pName", "pCaption", opt("pContent", ""), opt("pLength", 150), opt("pHeight", 150), opt("pScrollbars", 3),
            opt("pProperties", "")});
  c.method("CREATECHECKBOX", &C::CREATECHECKBOX,
           {"pName", "pCaption", opt("pContent", false), opt("pLength", 150), opt("pProperties", "")});
  c.method("CREATEOPTIONBUTTON", &C::CREATEOPTIONBUTTON,
           {"pName", "pCaption", "pEntries", "pPreSelection", opt("pProperties", "")});
  c.method("CREATEDROPDOWN", &C::CREATEDROPDOWN,
           {"pName", "pCaption", "pEntries", "pPreSelection", opt("pLength", 150), opt("pProperties", "")});
  c.method("CREATECOMBOLIST", &C::CREATECOMBOLIST,
           {"pName", "pCaption", "pEntries", "pText", opt("pLength", 150), opt("pProperties", "")});
  c.method("CREATELISTBOX", &C::CREATELISTBOX,
           {"pName", "pCaption", "pEntries", "pPreSelection", opt("pLength", 150), opt("pHeight", 150),
            opt("pProperties", "")});
  c.method("CREATECHECKLIST", &C::CREATECHECKLIST,
           {"pName", "pCaption", "pEntries", "pSelection", opt("pLength", 150), opt("pHeight", 150),
            opt("pProperties", "")});
  c.implements("tmp_Database");
  c.implements("tmp_Data");
}

ZRV_CLASS(cls_DialogUniversalGroups, kLibrary, ClassKind::Creatable, "") {
  using C = cls_DialogUniversalGroups;
  c.propSet("DATABASE", &C::DATABASE, ownedBy<C>(&C::setDATABASE));
  c.propSet("DATA", &C::DATA, ownedBy<C>(&C::setDATA));
  c.method("ITEM", ownedBy<C>(&C::ITEM), {"pID", opt("pForceIndex", true)});
  c.method("EXISTS", ownedBy<C>(&C::EXISTS), {"pID"});
  c.method("count", ownedBy<C>(&C::count));
  c.method("REMOVE", ownedBy<C>(&C::REMOVE), {"pID", opt("pForceIndex", false)});
  c.method("add", ownedBy<C>(&C::add), {"pEntry", opt("pID")});
  c.method("CREATE", &C::CREATE,
           {"pName", "pCaption", opt("pIcon", ""), opt("pExpandable", false), opt("pWidth", -1)});
  c.method("LOAD", ownedBy<C>(&C::LOAD), {"pFile", opt("pPW", "")});
  c.method("SAVE", ownedBy<C>(&C::SAVE), {"pFile", opt("pPW", "")});
  c.implements("tmp_Database");
  c.implements("tmp_Data");
}

ZRV_CLASS(cls_DialogUniversal, kLibrary, ClassKind::Creatable, "") {
  using C = cls_DialogUniversal;
  c.propSet("GROUPS", &C::GROUPS, &C::setGROUPS);
  c.field("GROUPSPERCOL", &C::GROUPSPERCOL);
  c.field("POSITIONMODE", &C::POSITIONMODE);
  c.field("POSITIONX", &C::POSITIONX);
  c.field("POSITIONY", &C::POSITIONY);
  c.field("TITLE", &C::TITLE);
  c.field("HELPTEXT", &C::HELPTEXT);
  c.field("ICON", &C::ICON);
  c.field("STATUSTEXT", &C::STATUSTEXT);
  c.propSet("DATA", &C::DATA, ownedBy<C>(&C::setDATA));
  c.method("LOAD", ownedBy<C>(&C::LOAD), {"pFile", opt("pPW", "")});
  c.method("SAVE", ownedBy<C>(&C::SAVE), {"pFile", opt("pPW", "")});
  c.method("EXECUTE", &C::EXECUTE);
  c.method("ITEM", &C::ITEM, {"pGroup", "pName"});
  // Registered with two arguments, so a late-bound caller reads or assigns CONTENT(group, name)
  // like an indexed property; an assignment ends in letCONTENT.
  c.prop("CONTENT", &C::CONTENT, &C::letCONTENT, {"pGroup", "pName"});
  c.implements("tmp_Data");
}

// ---- properties text ----------------------------------------------------------------------------

namespace {

// Cuts blanks only; tabs and other white space stay. For "  a b " the first kept position is 2 and
// the last is 4, so 4 - 2 + 1 = 3 characters remain: "a b". A text of blanks gives an empty
// string.
std::string trimBlanks(const std::string& s) {
  const auto b = s.find_first_not_of(' ');
  if (b == std::string::npos) return std::string();
  return s.substr(b, s.find_last_not_of(' ') - b + 1);
}

// The entries of a text as the string list's import cuts them.
std::vector<std::string> propertyEntries(const std::string& text) {
  // Line feeds are removed first, so a text with CR LF line ends is cut at the CR and leaves no
  // stray character in the entries. A line feed alone does not separate entries.
  std::string t;
  t.reserve(text.size());
  for (char ch : text)
    if (ch != '\n') t.push_back(ch);
  char separator = 0;
  // The order of the candidates is their rank, and the first one present cuts the whole text;
  // lower ones stay inside the entries. "A=1,5;B=2" is cut at ";" into "A=1,5" and "B=2", but
  // "A=1,5" alone is cut at "," into "A=1" and "5".
  for (char candidate : {'\r', '\t', '/', ';', ','})
    if (t.find(candidate) != std::string::npos) {
      separator = candidate;
      break;
    }
  std::vector<std::string> parts;
  if (separator == 0) {
    parts.push_back(t);
  } else {
    size_t start = 0;
    // The part behind the last separator is added before the loop ends. Two separators in a row or
    // one at the end give an empty part, which the next loop drops.
    for (;;) {
      const size_t at = t.find(separator, start);
      parts.push_back(t.substr(start, at == std::string::npos ? std::string::npos : at - start));
      if (at == std::string::npos) break;
      start = at + 1;
    }
  }
  std::vector<std::string> entries;
  for (const std::string& p : parts) {
    std::string e = trimBlanks(p);
    if (e.empty()) continue;
    // Whole entries are compared, not option names: of "A=1;a=1" the first stays, while "A=1;A=2"
    // keeps both.
    const bool repeated =
        std::any_of(entries.begin(), entries.end(), [&](const std::string& x) { return equalsNoCase(x, e); });
    if (!repeated) entries.push_back(std::move(e));
  }
  return entries;
}

// The first character decides: a digit, sign, comma or point makes the value a number, even if
// text follows, and so does an empty value. The listed words become Booleans. What is left stays a
// text.
Variant propertyValue(const std::string& v) {
  if (v.empty() || std::string_view("0123456789,.-+").find(v.front()) != std::string_view::npos)
    return Variant(leadingNumber(v));
  // The comparison is exact, and parseDialogProperties puts just the option name in upper case.
  // "YES" therefore becomes True, while "Yes" remains a text, which optionIsTrue counts as False.
  for (const char* yes : {"JA", "TRUE", "WAHR", "YES"})
    if (v == yes) return Variant(true);
  for (const char* no : {"NEIN", "NO", "FALSE", "FALSCH"})
    if (v == no) return Variant(false);
  return Variant(v);
}

// Whether an option's value equals True: the Boolean True or the number -1; never a text.
bool optionIsTrue(const Variant& v) {
  if (v.type() == VarType::Boolean) return v.toBool();
  if (v.isString() || v.isEmpty() || v.isNull() || v.isObject() || v.isArray() || v.type() == VarType::Error)
    return false;
  return v.toDouble() == -1;
}

std::string joinedCaption(const std::string& caption, const Ref<cls_Collection>& entries) {
  // Checked before LIST is called, so a creator given no entries object fails before it builds or
  // stores an item.
  if (!entries) raise(err::ObjectNotSet);
  // Caption and entries share the one CAPTION string, with the caption in front of the first bar.
  // That bar is written even if the list gives no text, and a bar inside a caption could not be
  // told from a separator.
  return caption + "|" + entries->LIST("", "|", "");
}

}  // namespace

// Returns name and value pairs in the order of the text. An entry is cut at its first "=", so
// "Tooltip=a=b" gives TOOLTIP with the value "a=b"; an entry without "=" is skipped. Blanks next
// to the "=" are kept: "Width = 5" gives the name "WIDTH " and the text " 5", because the leading
// blank rules out a number. A name given twice with different values is returned twice.
std::vector<std::pair<std::string, Variant>> parseDialogProperties(const std::string& pText) {
  std::vector<std::pair<std::string, Variant>> out;
  for (const std::string& e : propertyEntries(pText)) {
    const size_t eq = e.find('=');
    if (eq == std::string::npos) continue;
    out.emplace_back(upper(e.substr(0, eq)), propertyValue(e.substr(eq + 1)));
  }
  return out;
}

// ---- group ----------------------------------------------------------------------------------------

Ref<cls_DialogUniversalItem> cls_DialogUniversalGroup::build(const std::string& pName, int32_t pSort,
                                                             const std::string& pCaption, const Variant& pContent,
                                                             int32_t pLength, int32_t pHeight,
                                                             const std::string& pProperties,
                                                             const Variant& pScrollbars) {
  // Common to the creators of a group. It fills a new item but does not add it to the group, and
  // it leaves VALUE1 to VALUE4 to the caller, so each creator finishes the item before storing it.
  auto item = make<cls_DialogUniversalItem>();
  item->letNAME(pName);
  item->SORT = pSort;
  item->CAPTION = pCaption;
  item->CONTENT = pContent;
  item->LENGTH = pLength;
  // The default for the specialised creators; CREATE replaces it by its own argument.
  item->SIZEMODE = ID_DialogItemSize_FullWidth;
  item->Height = pHeight;
  item->VISIBLE = true;
  // A reference to the item's own list, so the options added below become part of the item.
  Ref<cls_Propertylist> options = item->PROPERTIES();
  // A missing value means that the creator has no scrollbar argument; then SCROLLBARS can still
  // come from the properties text. The argument is added ahead of the options of that text.
  if (!pScrollbars.isMissing()) options->add("SCROLLBARS", pScrollbars);
  for (auto& [name, value] : parseDialogProperties(pProperties)) options->add(name, value);
  // Both flags are read back from the finished options, where an absent name yields an empty value
  // and so False. An item is enabled when its properties say so, as with "ENABLED=TRUE" or
  // "ENABLED=-1". VISIBLE, in contrast, is set to true above without looking at the options.
  item->ENABLED = optionIsTrue(options->VALUE("ENABLED", Variant()));
  item->MUSTFILL = optionIsTrue(options->VALUE("MUSTFILL", Variant()));
  item->TOOPLTIP = options->VALUE("TOOLTIP", Variant()).toString();
  return item;
}

Ref<cls_DialogUniversalItem> cls_DialogUniversalGroup::CREATE(const std::string& pName, int32_t pSort,
                                                              const std::string& pCaption, const Variant& pContent,
                                                              int32_t pLength, int32_t pHeight, int32_t pSizeMode,
                                                              const std::string& pProperties, const Variant& pValue1,
                                                              const Variant& pValue2, const Variant& pValue3,
                                                              const Variant& pValue4) {
  auto item = build(pName, pSort, pCaption, pContent, pLength, pHeight, pProperties, Variant::missing());
  // Has to follow build, which has already set the full width mode.
  item->SIZEMODE = pSizeMode;
  item->VALUE1 = pValue1;
  item->VALUE2 = pValue2;
  item->VALUE3 = pValue3;
  item->VALUE4 = pValue4;
  // The same name serves as the item's NAME and as the key under which it is stored, which is what
  // lets cls_DialogUniversal::ITEM find it by name.
  return store(item, pName);
}

namespace {
// Marks the four values as not given, the same state they have after a CREATE call that omits
// them. The reference is passed on, so the item returned is the one that came in.
Ref<cls_DialogUniversalItem> withMissingValues(Ref<cls_DialogUniversalItem> item) {
  item->VALUE1 = item->VALUE2 = item->VALUE3 = item->VALUE4 = Variant::missing();
  return item;
}
}  // namespace

// Uses pName and store of the member it is expanded in, so it works only inside a creator of the
// group. It is undefined again after the last of them.
#define ZRV_UNI_ITEM(sort, caption, content, length, height, properties, scrollbars) \
  store(withMissingValues(build(pName, sort, caption, content, length, height, properties, scrollbars)), pName)

Ref<cls_DialogUniversalItem> cls_DialogUniversalGroup::CREATELABEL(const std::string& pName,
                                                                   const std::string& pCaption,
                                                                   const std::string& pProperties) {
  // A label has no input, so its content is an empty text. Length and height get -1, the value
  // that CREATE's registration uses when they are omitted.
  return ZRV_UNI_ITEM(ID_DialogItem_Label, pCaption, Variant(""), -1, -1, pProperties, Variant::missing());
}
Ref<cls_DialogUniversalItem> cls_DialogUniversalGroup::CREATESEPERATOR(const std::string& pName,
                                                                       const std::string& pProperties) {
  // Differs from a label in its item type and its empty caption.
  return ZRV_UNI_ITEM(ID_DialogItem_Seperator, "", Variant(""), -1, -1, pProperties, Variant::missing());
}
Ref<cls_DialogUniversalItem> cls_DialogUniversalGroup::CREATETEXT(const std::string& pName,
                                                                  const std::string& pCaption,
                                                                  const std::string& pContent, int32_t pLength,
                                                                  const std::string& pProperties) {
  return ZRV_UNI_ITEM(ID_DialogItem_Text, pCaption, Variant(pContent), pLength, -1, pProperties, Variant::missing());
}
Ref<cls_DialogUniversalItem> cls_DialogUniversalGroup::CREATELONG(const std::string& pName,
                                                                  const std::string& pCaption, int32_t pContent,
                                                                  int32_t pLength, const std::string& pProperties) {
  // The content keeps the type of the argument: a 32-bit integer here, a double in CREATEDOUBLE
  // and a Boolean in CREATEBOOLEAN and CREATECHECKBOX.
  return ZRV_UNI_ITEM(ID_DialogItem_Long, pCaption, Variant(pContent), pLength, -1, pProperties, Variant::missing());
}
Ref<cls_DialogUniversalItem> cls_DialogUniversalGroup::CREATEDOUBLE(const std::string& pName,
                                                                    const std::string& pCaption, double pContent,
                                                                    int32_t pLength, const std::string& pProperties) {
  return ZRV_UNI_ITEM(ID_DialogItem_Double, pCaption, Variant(pContent), pLength, -1, pProperties, Variant::missing());
}
Ref<cls_DialogUniversalItem> cls_DialogUniversalGroup::CREATEBOOLEAN(const std::string& pName,
                                                                     const std::string& pCaption, bool pContent,
                                                                     int32_t pLength, const std::string& pProperties) {
  return ZRV_UNI_ITEM(ID_DialogItem_Boolean, pCaption, Variant(pContent), pLength, -1, pProperties,
                      Variant::missing());
}
Ref<cls_DialogUniversalItem> cls_DialogUniversalGroup::CREATETEXTMULTILINE(const std::string& pName,
                                                                           const std::string& pCaption,
                                                                           const std::string& pContent,
                                                                           int32_t pLength, int32_t pHeight,
                                                                           int32_t pScrollbars,
                                                                           const std::string& pProperties) {
  // The scrollbar choice becomes the option SCROLLBARS, stored as a Double, rather than a field of
  // the item. This is the one creator that passes it to build.
  return ZRV_UNI_ITEM(ID_DialogItem_TextMultiline, pCaption, Variant(pContent), pLength, pHeight, pProperties,
                      Variant(static_cast<double>(pScrollbars)));
}
Ref<cls_DialogUniversalItem> cls_DialogUniversalGroup::CREATECHECKBOX(const std::string& pName,
                                                                      const std::string& pCaption, bool pContent,
                                                                      int32_t pLength, const std::string& pProperties) {
  return ZRV_UNI_ITEM(ID_DialogItem_Checkbox, pCaption, Variant(pContent), pLength, -1, pProperties,
                      Variant::missing());
}
Ref<cls_DialogUniversalItem> cls_DialogUniversalGroup::CREATEOPTIONBUTTON(const std::string& pName,
                                                                          const std::string& pCaption,
                                                                          const Ref<cls_Collection>& pEntries,
                                                                          int32_t pPreSelection,
                                                                          const std::string& pProperties) {
  // The entries travel in the caption, and the content is the number of the preselected one.
  // Length and height are not offered as arguments and stay at -1.
  return ZRV_UNI_ITEM(ID_DialogItem_Optionbutton, joinedCaption(pCaption, pEntries), Variant(pPreSelection), -1, -1,
                      pProperties, Variant::missing());
}
Ref<cls_DialogUniversalItem> cls_DialogUniversalGroup::CREATEDROPDOWN(const std::string& pName,
                                                                      const std::string& pCaption,
                                                                      const Ref<cls_Collection>& pEntries,
                                                                      int32_t pPreSelection, int32_t pLength,
                                                                      const std::string& pProperties) {
  return ZRV_UNI_ITEM(ID_DialogItem_Dropdown, joinedCaption(pCaption, pEntries), Variant(pPreSelection), pLength, -1,
                      pProperties, Variant::missing());
}
Ref<cls_DialogUniversalItem> cls_DialogUniversalGroup::CREATECOMBOLIST(const std::string& pName,
                                                                       const std::string& pCaption,
                                                                       const Ref<cls_Collection>& pEntries,
                                                                       const std::string& pText, int32_t pLength,
                                                                       const std::string& pProperties) {
  // Here the content is the text itself, not a number as in CREATEDROPDOWN, so it need not match
  // one of the entries.
  return ZRV_UNI_ITEM(ID_DialogItem_Combolist, joinedCaption(pCaption, pEntries), Variant(pText), pLength, -1,
                      pProperties, Variant::missing());
}
Ref<cls_DialogUniversalItem> cls_DialogUniversalGroup::CREATELISTBOX(const std::string& pName,
                                                                     const std::string& pCaption,
                                                                     const Ref<cls_Collection>& pEntries,
                                                                     int32_t pPreSelection, int32_t pLength,
                                                                     int32_t pHeight, const std::string& pProperties) {
  return ZRV_UNI_ITEM(ID_DialogItem_Listbox, joinedCaption(pCaption, pEntries), Variant(pPreSelection), pLength,
                      pHeight, pProperties, Variant::missing());
}
Ref<cls_DialogUniversalItem> cls_DialogUniversalGroup::CREATECHECKLIST(const std::string& pName,
                                                                       const std::string& pCaption,
                                                                       const Ref<cls_Collection>& pEntries,
                                                                       const Ref<cls_Collection>& pSelection,
                                                                       int32_t pLength, int32_t pHeight,
                                                                       const std::string& pProperties) {
  // Built first, so a null pEntries raises before pSelection is looked at. Both cases raise the
  // same error, and neither leaves an item in the group.
  const std::string caption = joinedCaption(pCaption, pEntries);
  if (!pSelection) raise(err::ObjectNotSet);
  // Several entries can be selected, so the content is their list joined with bars instead of a
  // single number. Code that reads CONTENT after the dialog has to know the item type to interpret
  // it.
  return ZRV_UNI_ITEM(ID_DialogItem_Checklist, caption, Variant(pSelection->LIST("", "|", "")), pLength, pHeight,
                      pProperties, Variant::missing());
}

#undef ZRV_UNI_ITEM

// ---- groups ---------------------------------------------------------------------------------------

Ref<cls_DialogUniversalGroup> cls_DialogUniversalGroups::CREATE(const std::string& pName, const std::string& pCaption,
                                                                const std::string& pIcon, bool pExpandable,
                                                                int32_t pWidth) {
  // The group is filled before it is stored, and pName serves as both its NAME and its key. It
  // starts without items; the caller adds them through the returned reference.
  auto group = make<cls_DialogUniversalGroup>();
  group->NAME = pName;
  group->CAPTION = pCaption;
  group->ICON = pIcon;
  group->EXPANDABLE = pExpandable;
  group->Width = pWidth;
  return store(group, pName);
}

// ---- description ----------------------------------------------------------------------------------

bool cls_DialogUniversal::EXECUTE() {
  std::string name = "frm_DialogUniversal";
  ObjectRef form = mdl_Dialog::hCreateDialog(name);
  if (!form) raise(err::ObjectNotSet);
  // The window receives this object itself, not a packed copy, so both work on the same groups and
  // items. It must be set before SHOW, and vOK is read after SHOW has returned.
  dispatch::set(form, "vDialog", self());
  dispatch::invoke(form, "SHOW", int32_t{1});
  return dispatch::get(form, "vOK").toBool();
}

Ref<cls_DialogUniversalItem> cls_DialogUniversal::ITEM(const std::string& pGroup, const std::string& pName) {
  // The two lookups treat a failure differently: a null group raises here, while a null item is
  // returned for the caller to test. CONTENT and letCONTENT turn that null into the same error.
  Ref<cls_DialogUniversalGroup> group = GROUPS()->ITEM(Variant(pGroup), false);
  if (!group) raise(err::ObjectNotSet);
  return group->ITEM(Variant(pName), false);
}

Variant cls_DialogUniversal::CONTENT(const std::string& pGroup, const std::string& pName) {
  Ref<cls_DialogUniversalItem> item = ITEM(pGroup, pName);
  if (!item) raise(err::ObjectNotSet);
  return item->CONTENT;
}

void cls_DialogUniversal::letCONTENT(const std::string& pGroup, const std::string& pName, const Variant& pValue) {
  Ref<cls_DialogUniversalItem> item = ITEM(pGroup, pName);
  if (!item) raise(err::ObjectNotSet);
  // Replaces the content without checking it against the item type, so the caller has to supply
  // the kind of value the item's creator used, such as a number for a dropdown.
  item->CONTENT = pValue.value();
}

void cls_DialogUniversal::dataPack(std::string& pcPackage) {
  // The position in this array is the only thing that identifies a value, so a new field must go
  // into the same place here and in dataUnpack. The groups are packed by their own DATA first and
  // take one slot as a nested package.
  Variant values[] = {DATA()->ID(),        Variant(GROUPS()->DATA()->PACKAGE()),
                      Variant(GROUPSPERCOL), Variant(POSITIONMODE),
                      Variant(POSITIONX),  Variant(POSITIONY),
                      Variant(TITLE),      Variant(HELPTEXT),
                      Variant(ICON),       Variant(STATUSTEXT)};
  pcPackage = mdl_package::pack(values);
}

void cls_DialogUniversal::dataUnpack(std::string& prPackage) {
  std::string id, groups;
  // The references let unpack write straight into the fields. Id and groups go to local strings
  // instead, because they have to pass through letID and letPACKAGE of other objects.
  Variant refs[] = {Variant::ref(id),        Variant::ref(groups),   Variant::ref(GROUPSPERCOL),
                    Variant::ref(POSITIONMODE), Variant::ref(POSITIONX), Variant::ref(POSITIONY),
                    Variant::ref(TITLE),     Variant::ref(HELPTEXT), Variant::ref(ICON),
                    Variant::ref(STATUSTEXT)};
  mdl_package::unpack(prPackage, refs);
  // Runs after unpack has filled both strings; if unpack raises, the ID and the groups keep their
  // former state. The ID comes back as a text, whatever type it had when it was packed.
  DATA()->letID(Variant(std::move(id)));
  GROUPS()->DATA()->letPACKAGE(groups);
}

}  // namespace zrv::stavik
