/*
 * Arranges columns and checks, selects, sorts, moves and finds rows of a list view, reaching it by
 * member name. Column widths are computed as shares of the usable width, and HEADERINFO reports
 * them in a form HEADERARRANGE can read. A row moves by exchanging contents with its neighbour, so
 * the item objects keep their places. SELECTION packs five values that letSELECTION unpacks in the
 * same order and resolves through FIND. Steps wrapped in lvtSkipOnError drop an Error and let the
 * next step run; errors outside it reach the caller.
 */
#include "classlib/ui/cls_ControlToolsListview.h"

#include <algorithm>
#include <array>
#include <functional>
#include <cmath>
#include <cstdio>
#include <limits>

#include "classlib/Library.h"
#include "classlib/data/mdl_package.h"
#include "classlib/system/cls_APISystem.h"
#include "platform/Dispatch.h"
#include "platform/NumberText.h"
#include "platform/Text.h"
#include "platform/forms/Form.h"
#include "platform/forms/MessageBox.h"

namespace zrv::stavik {

// pItem is optional without a default value; lvtMove takes the selected item when it arrives
// empty.
ZRV_CLASS(cls_ControlToolsListview, kLibrary, ClassKind::NotCreatable, "") {
  using C = cls_ControlToolsListview;
  c.method("HEADERINFO", &C::HEADERINFO, {"pListView"});
  c.method("HEADERARRANGE", &C::HEADERARRANGE, {"pListView", "vPercent"});
  c.method("CHECKALL", &C::CHECKALL, {"pListView"});
  c.method("CHECKNONE", &C::CHECKNONE, {"pListView"});
  c.method("CHECKTOGGLE", &C::CHECKTOGGLE, {"pListView"});
  c.method("MOVEUP", &C::MOVEUP, {"pListView", opt("pItem"), opt("pMoveMarker", true), opt("pShowInfo", true)});
  c.method("MOVEDOWN", &C::MOVEDOWN, {"pListView", opt("pItem"), opt("pMoveMarker", true), opt("pShowInfo", true)});
  c.method("AUTOSORT", &C::AUTOSORT, {"pList", "pColumnIndex"});
  c.prop("SELECTION", &C::SELECTION, &C::letSELECTION, {"pList"});
  c.method("FIND", &C::FIND, {"pList", "pKey", "pTag", opt("pCaseSensitive", false)});
  c.method("EXISTS", &C::EXISTS, {"pList", "pKey", "pTag", opt("pCaseSensitive", false)});
  c.method("SELECTALL", &C::SELECTALL, {"pList"});
  c.method("SELECTNONE", &C::SELECTNONE, {"pList"});
}

namespace {

constexpr int kLvtMarginPixels = 26;
constexpr int kLvtMinSharePixels = 5;

double lvtTwipsPerPixelX() { return forms::screenObject()->TwipsPerPixelX(); }

ObjectRef lvtMember(const ObjectRef& o, const char* name) { return dispatch::get(o, name).toObject(); }

ObjectRef lvtItemAt(const ObjectRef& collection, const Variant& index) {
  std::array<Variant, 1> at{index};
  return dispatch::get(collection, "Item", at).toObject();
}

int32_t lvtCountOf(const ObjectRef& collection) { return dispatch::get(collection, "Count").toLong(); }

// Converts the pixel margin to the twips of Width. At 15 twips per pixel the margin is 26 * 15 =
// 390, so a view 6390 wide has 6000 to share out. HEADERINFO and HEADERARRANGE both measure
// against this value, which keeps their percentages comparable.
double lvtUsableWidth(const ObjectRef& view) {
  return numtext::roundHalfEven(dispatch::get(view, "Width").toDouble() - kLvtMarginPixels * lvtTwipsPerPixelX());
}

// Puts a value back as it was read: objects by reference, everything else by value.
void lvtPut(const ObjectRef& o, const char* name, const Variant& value) {
  if (value.isObject())
    dispatch::set(o, name, value.toObject());
  else
    dispatch::let(o, name, value);
}

// Both values are read before either is written, so the first write cannot destroy the value the
// second one needs.
void lvtExchange(const ObjectRef& a, const ObjectRef& b, const char* name) {
  const Variant va = dispatch::get(a, name), vb = dispatch::get(b, name);
  lvtPut(a, name, vb);
  lvtPut(b, name, va);
}

// Keys change hands through temporary ones, so two items never share a key.
void lvtExchangeKeys(const ObjectRef& a, const ObjectRef& b) {
  const Variant ka = dispatch::get(a, "Key"), kb = dispatch::get(b, "Key");
  const Ref<cls_APISystem> system = mdl_Global::hAPISystem();
  // Writing kb to a straight away would collide with b, which still holds it. The GUIDs make the
  // temporary keys differ from each other and from the keys of other items.
  dispatch::let(a, "Key", Variant("SWAP-KEY-1:" + system->GUID()));
  dispatch::let(b, "Key", Variant("SWAP-KEY-1:" + system->GUID()));
  dispatch::let(a, "Key", kb);
  dispatch::let(b, "Key", ka);
}

template <class F>
void lvtSkipOnError(F&& step) {
  try {
    step();
  } catch (const Error&) {
  }
}

// The contents of the items at i + d and i change places; the items themselves stay.
void hSwapItems(const ObjectRef& list, int32_t i, int32_t d, bool moveMarker) {
  const ObjectRef items = lvtMember(list, "ListItems");
  // a is the target place and b the starting place: for i = 3 and d = -1, a is item 2 and b is
  // item 3. The caller has to make sure that i + d lies within the list.
  const ObjectRef a = lvtItemAt(items, Variant(i + d));
  const ObjectRef b = lvtItemAt(items, Variant(i));
  lvtSkipOnError([&] { lvtExchange(a, b, "Checked"); });
  lvtSkipOnError([&] { lvtExchangeKeys(a, b); });
  // Each property is skipped on its own, so an item without one of them still exchanges the rest.
  for (const char* name : {"Bold", "ForeColor", "Ghosted", "Icon", "Selected", "SmallIcon", "Tag", "Text", "ToolTipText"})
    lvtSkipOnError([&] { lvtExchange(a, b, name); });
  lvtSkipOnError([&] {
    const ObjectRef subsA = lvtMember(a, "ListSubItems"), subsB = lvtMember(b, "ListSubItems");
    // The shorter row is filled up with new sub-items so that each one has a partner: with 2 and 4
    // sub-items, the first row gets two more.
    const int32_t m = std::max(lvtCountOf(subsA), lvtCountOf(subsB));
    while (lvtCountOf(subsA) < m) dispatch::invoke(subsA, "Add");
    while (lvtCountOf(subsB) < m) dispatch::invoke(subsB, "Add");
    for (int32_t k = 1; k <= m; ++k) {
      const ObjectRef sa = lvtItemAt(subsA, Variant(k)), sb = lvtItemAt(subsB, Variant(k));
      for (const char* name : {"Bold", "ForeColor", "ReportIcon", "Tag", "Text", "ToolTipText"})
        lvtSkipOnError([&] { lvtExchange(sa, sb, name); });
      lvtSkipOnError([&] { lvtExchangeKeys(sa, sb); });
    }
  });
  // The moved contents now sit in a, so the marker has to follow them there.
  if (moveMarker) lvtSkipOnError([&] { dispatch::set(list, "SelectedItem", a); });
}

// Shared by MOVEUP and MOVEDOWN, with the sign of direction choosing the neighbour. Afterwards the
// caller's item object holds the neighbour's contents, so moving the same entry again needs the
// item at the new index.
void lvtMove(const ObjectRef& list, ObjectRef item, bool marker, bool showInfo, int32_t direction) {
  lvtSkipOnError([&] {
    if (!item) item = dispatch::get(list, "SelectedItem").toObject();
    if (!item) {
      if (showInfo)
        forms::MsgBox("Sie m\xFCssen erst einen Eintrag aus der Liste ausw\xE4hlen!", forms::vbOKOnly | forms::vbCritical,
                      Variant("Fehler"));
      return;
    }
    const int32_t i = dispatch::get(item, "Index").toLong();
    // The first item has nothing above it and the last nothing below it; both moves then end
    // quietly, without a message.
    if (direction < 0 && i > 1) hSwapItems(list, i, -1, marker);
    if (direction > 0 && i < lvtCountOf(lvtMember(list, "ListItems"))) hSwapItems(list, i, 1, marker);
  });
}

// The callback gets the present value and returns the new one, which CHECKTOGGLE needs and the
// fixed settings ignore. Errors are not skipped here, so one failing item ends the loop.
void lvtForEachItem(const ObjectRef& list, const char* name, const std::function<Variant(const Variant&)>& value) {
  const ObjectRef items = lvtMember(list, "ListItems");
  const int32_t n = lvtCountOf(items);
  for (int32_t i = 1; i <= n; ++i) {
    const ObjectRef item = lvtItemAt(items, Variant(i));
    dispatch::let(item, name, value(dispatch::get(item, name)));
  }
}

int32_t lvtClampedRound(double v) {
  // Halves go to the even neighbour, so 2.5 becomes 2 and 3.5 becomes 4.
  const double r = numtext::roundHalfEven(v);
  // Written as a negated comparison so that NaN is caught as well; converting NaN or an
  // out-of-range double to int32_t would be undefined behaviour.
  if (!(r >= std::numeric_limits<int32_t>::min())) return std::numeric_limits<int32_t>::min();
  if (r > std::numeric_limits<int32_t>::max()) return std::numeric_limits<int32_t>::max();
  return static_cast<int32_t>(r);
}

// The number a piece begins with, blanks before it skipped; 0 when none.
double lvtLeadingNumber(std::string_view piece) {
  // Scans sign, digits and one decimal point by hand and parses just that stretch: " 12.5%" gives
  // 12.5, and "1e3" gives 1 because the exponent is not part of the scan.
  size_t p = piece.find_first_not_of(' ');
  if (p == std::string_view::npos) return 0;
  const size_t start = p;
  if (piece[p] == '+' || piece[p] == '-') ++p;
  while (p < piece.size() && piece[p] >= '0' && piece[p] <= '9') ++p;
  if (p < piece.size() && piece[p] == '.') {
    ++p;
    while (p < piece.size() && piece[p] >= '0' && piece[p] <= '9') ++p;
  }
  const auto value = numtext::parseInvariant(piece.substr(start, p - start));
  return value && std::isfinite(*value) ? *value : 0;
}

}  // namespace

// Keeps one entry per comma-separated piece, empty ones included, so that positions still match
// columns: "30,,20" gives 30, 0, 20. An empty text gives a single 0.
std::vector<int32_t> cls_ControlToolsListview::percentagesOf(const std::string& text) {
  std::vector<int32_t> out;
  size_t from = 0;
  while (true) {
    const size_t comma = text.find(',', from);
    // For the last piece comma is npos; the difference is then larger than the rest of the text,
    // and substr stops at its end.
    out.push_back(lvtClampedRound(lvtLeadingNumber(std::string_view(text).substr(from, comma - from))));
    if (comma == std::string::npos) break;
    from = comma + 1;
  }
  return out;
}

std::string cls_ControlToolsListview::percentText(double value) {
  // Infinity and NaN are shown as zero, since printf would write them as words.
  if (!std::isfinite(value)) value = 0;
  char buffer[64];
  std::snprintf(buffer, sizeof buffer, "%.2f", value);
  std::string s = buffer;
  // The zero before the point is dropped: 0.5 gives ".50", -0.25 gives "-.25", and 12.5 stays
  // "12.50". A small negative value that rounds to "-.00" loses its sign.
  if (s.rfind("0.", 0) == 0) s.erase(0, 1);
  if (s.rfind("-0.", 0) == 0) s.erase(1, 1);
  if (s == "-.00") s = ".00";
  return s;
}

std::string cls_ControlToolsListview::HEADERINFO(const ObjectRef& pListView) {
  const double w = lvtUsableWidth(pListView);
  const ObjectRef columns = lvtMember(pListView, "ColumnHeaders");
  const int32_t n = lvtCountOf(columns);
  std::string out;
  for (int32_t c = 1; c <= n; ++c) {
    const double width = dispatch::get(lvtItemAt(columns, Variant(c)), "Width").toDouble();
    if (c > 1) out += ", ";
    // A view narrower than the margin has no usable width, so its columns report zero instead of
    // being divided by zero or a negative number. Otherwise 1500 of 6000 gives "25.00".
    out += percentText(w > 0 ? width * 100 / w : 0);
  }
  return out;
}

// Columns with a percentage of 1 or more are set first; the others then split what is left evenly.
// With 6000 usable and 50 given for the first of three columns, that one gets 3000 and the other
// two 1500 each.
void cls_ControlToolsListview::HEADERARRANGE(const ObjectRef& pListView, ParamArray vPercent) {
  double w = 0;
  // If the width cannot be read, w stays 0: percentages then set nothing, and the share columns
  // fall back to the minimum width.
  lvtSkipOnError([&] { w = lvtUsableWidth(pListView); });
  const ObjectRef columns = lvtMember(pListView, "ColumnHeaders");
  const int32_t n = lvtCountOf(columns);
  if (vPercent.empty()) {
    for (int32_t c = 1; c <= n; ++c) dispatch::let(lvtItemAt(columns, Variant(c)), "Width", Variant(w / n));
    return;
  }
  std::vector<int32_t> percent;
  // Only a single text argument is read as a comma-separated list. Among several arguments a text
  // is not a number, so its column takes a share.
  if (vPercent.size() == 1 && vPercent[0].isString()) {
    percent = percentagesOf(vPercent[0].toString());
  } else {
    for (const Variant& v : vPercent) {
      const VarType t = v.value().type();
      const bool number = t == VarType::Integer || t == VarType::Long || t == VarType::Single || t == VarType::Double;
      // -1 marks a column without a percentage; it goes the same way as 0 and as a column beyond
      // the end of the list.
      percent.push_back(number ? lvtClampedRound(v.toDouble()) : -1);
    }
  }
  double remaining = w;
  int32_t shares = 0;
  for (int32_t c = 1; c <= n; ++c) {
    const int32_t p = static_cast<size_t>(c) <= percent.size() ? percent[static_cast<size_t>(c) - 1] : -1;
    if (p < 1) {
      ++shares;
      continue;
    }
    const double width = w * p / 100;
    if (width > 0) {
      const ObjectRef column = lvtItemAt(columns, Variant(c));
      dispatch::let(column, "Width", Variant(width));
      // The width is read back because the control may have adjusted it; the remainder has to
      // reflect what the column really takes up.
      remaining -= dispatch::get(column, "Width").toDouble();
    }
  }
  if (shares == 0) return;
  auto share = static_cast<float>(remaining / shares);
  const double least = kLvtMinSharePixels * lvtTwipsPerPixelX();
  // Percentages that add up to 100 or more leave nothing to share. With 80 and 50 of 6000 the
  // remainder is -1800, so a third column gets the minimum, 75 at 15 twips per pixel.
  if (least > share) share = static_cast<float>(least);
  for (int32_t c = 1; c <= n; ++c) {
    const int32_t p = static_cast<size_t>(c) <= percent.size() ? percent[static_cast<size_t>(c) - 1] : -1;
    if (p < 1) dispatch::let(lvtItemAt(columns, Variant(c)), "Width", Variant(share));
  }
}

void cls_ControlToolsListview::CHECKALL(const ObjectRef& pListView) {
  lvtForEachItem(pListView, "Checked", [](const Variant&) { return Variant(true); });
}
void cls_ControlToolsListview::CHECKNONE(const ObjectRef& pListView) {
  lvtForEachItem(pListView, "Checked", [](const Variant&) { return Variant(false); });
}
void cls_ControlToolsListview::CHECKTOGGLE(const ObjectRef& pListView) {
  lvtForEachItem(pListView, "Checked", [](const Variant& v) { return Variant(!v.toBool()); });
}
void cls_ControlToolsListview::SELECTALL(const ObjectRef& pList) {
  lvtForEachItem(pList, "Selected", [](const Variant&) { return Variant(true); });
}
void cls_ControlToolsListview::SELECTNONE(const ObjectRef& pList) {
  lvtForEachItem(pList, "Selected", [](const Variant&) { return Variant(false); });
}

void cls_ControlToolsListview::MOVEUP(const ObjectRef& pListView, const ObjectRef& pItem, bool pMoveMarker,
                                      bool pShowInfo) {
  lvtMove(pListView, pItem, pMoveMarker, pShowInfo, -1);
}
void cls_ControlToolsListview::MOVEDOWN(const ObjectRef& pListView, const ObjectRef& pItem, bool pMoveMarker,
                                        bool pShowInfo) {
  lvtMove(pListView, pItem, pMoveMarker, pShowInfo, 1);
}

// Columns count from 1 but SortKey from 0, so column 3 is key 2. The first call turns sorting on
// in ascending order, a repeat on the same column flips the order, and a different column starts
// ascending again.
void cls_ControlToolsListview::AUTOSORT(const ObjectRef& pList, int32_t pColumnIndex) {
  const Variant key(pColumnIndex - 1);
  if (!dispatch::get(pList, "Sorted").toBool()) {
    dispatch::let(pList, "SortKey", key);
    dispatch::let(pList, "Sorted", Variant(true));
    dispatch::let(pList, "SortOrder", Variant(int32_t{0}));
  } else if (dispatch::get(pList, "SortKey").toLong() == pColumnIndex - 1) {
    dispatch::let(pList, "SortOrder", Variant(int32_t{dispatch::get(pList, "SortOrder").toLong() == 0 ? 1 : 0}));
  } else {
    dispatch::let(pList, "SortKey", key);
    dispatch::let(pList, "SortOrder", Variant(int32_t{0}));
  }
}

std::string cls_ControlToolsListview::SELECTION(const ObjectRef& pList) {
  const ObjectRef selected = dispatch::get(pList, "SelectedItem").toObject();
  // Without a selection the result is empty, a value letSELECTION returns on without touching the
  // list.
  if (!selected) return std::string();
  const ObjectRef first = dispatch::invoke(pList, "GetFirstVisible").toObject();
  // The order is the selected item's key and tag, the first visible item's key and tag, then the
  // selected index; letSELECTION unpacks by position, so both lists have to change together.
  std::array<Variant, 5> values{Variant(dispatch::get(selected, "Key").toString()), dispatch::get(selected, "Tag"),
                                first ? Variant(dispatch::get(first, "Key").toString()) : Variant(std::string()),
                                first ? dispatch::get(first, "Tag") : Variant(std::string()),
                                Variant(dispatch::get(selected, "Index").toString())};
  return mdl_package::pack(values);
}

void cls_ControlToolsListview::letSELECTION(const ObjectRef& pList, const std::string& pValue) {
  if (pValue.empty()) return;
  std::string selectedKey, selectedTag, firstKey, firstTag;
  int32_t position = 0;
  lvtSkipOnError([&] {
    std::array<Variant, 5> targets{Variant::ref(selectedKey), Variant::ref(selectedTag), Variant::ref(firstKey),
                                   Variant::ref(firstTag), Variant::ref(position)};
    mdl_package::unpack(pValue, targets);
  });
  ObjectRef items;
  int32_t count = 0;
  lvtSkipOnError([&] {
    items = lvtMember(pList, "ListItems");
    count = lvtCountOf(items);
  });
  // EnsureVisible scrolls no further than it must. Going to the last item first means the earlier
  // first visible item is then reached from below and ends up at the top of the view.
  lvtSkipOnError([&] { dispatch::invoke(lvtItemAt(items, Variant(count)), "EnsureVisible"); });
  lvtSkipOnError([&] {
    if (const ObjectRef first = FIND(pList, firstKey, firstTag, false)) dispatch::invoke(first, "EnsureVisible");
  });
  ObjectRef selected = FIND(pList, selectedKey, selectedTag, false);
  // When neither key nor tag is found, the old index is used, limited to the last item: index 7 in
  // a list that has shrunk to 6 selects item 6.
  if (!selected) lvtSkipOnError([&] { selected = lvtItemAt(items, Variant(position < count ? position : count)); });
  lvtSkipOnError([&] {
    dispatch::set(pList, "SelectedItem", selected);
    // This comes last so that the selected item is in view even if that shifts the restored scroll
    // position.
    dispatch::invoke(selected, "EnsureVisible");
  });
}

// The key has priority; tags are searched only when the key is empty or finds nothing, and the
// first match in list order wins. pCaseSensitive affects the tag comparison alone. Null means no
// match or a failed search.
ObjectRef cls_ControlToolsListview::FIND(const ObjectRef& pList, const std::string& pKey, const std::string& pTag,
                                         bool pCaseSensitive) {
  ObjectRef found;
  lvtSkipOnError([&] {
    const ObjectRef items = lvtMember(pList, "ListItems");
    // This lookup has its own guard because an unknown key raises an error, which would otherwise
    // end the search before the tags were tried.
    if (!pKey.empty()) lvtSkipOnError([&] { found = lvtItemAt(items, Variant(pKey)); });
    if (found || pTag.empty()) return;
    const std::string wanted = pCaseSensitive ? pTag : upper(pTag);
    const int32_t n = lvtCountOf(items);
    for (int32_t i = 1; i <= n && !found; ++i) {
      const ObjectRef item = lvtItemAt(items, Variant(i));
      const std::string tag = dispatch::get(item, "Tag").toString();
      if ((pCaseSensitive ? tag : upper(tag)) == wanted) found = item;
    }
  });
  return found;
}

bool cls_ControlToolsListview::EXISTS(const ObjectRef& pList, const std::string& pKey, const std::string& pTag,
                                      bool pCaseSensitive) {
  return FIND(pList, pKey, pTag, pCaseSensitive) != nullptr;
}

}  // namespace zrv::stavik
