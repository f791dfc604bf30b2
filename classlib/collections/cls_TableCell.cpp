/*
 * Implements the border logic, text form and persistence of a single table cell. Border settings
 * sit in four five-element arrays indexed by side; a selector becomes a bit mask, and one pair of
 * templates reads or writes the sides it picks. dataStore and dataRead, like dataPack and
 * dataUnpack, match their values purely by position, so the two lists of a pair must change
 * together, and dataCopy needs a new field added by hand. The ID is kept in the companion that
 * DATA returns, which also backs NAME. The link to the table takes no part in storing, packing or
 * copying.
 */
#include "classlib/collections/cls_TableCell.h"

#include "classlib/Library.h"
#include "classlib/collections/cls_Table.h"
#include "classlib/data/int_Data.h"
#include "classlib/data/mdl_package.h"
#include "platform/Format.h"
#include "platform/Release.h"
#include "platform/Text.h"

namespace zrv::stavik {

ZRV_CLASS(cls_TableCell, kLibrary, ClassKind::Creatable, "") {
  c.propSet("TABLE", &cls_TableCell::TABLE, &cls_TableCell::setTABLE);
  c.field("SORT", &cls_TableCell::SORT);
  c.field("CONTENT", &cls_TableCell::CONTENT);  // get and let: any value
  c.propSet("CONTENT", &cls_TableCell::content, &cls_TableCell::setCONTENT);  // set: an object
  c.field("FORMATTING", &cls_TableCell::FORMATTING);
  c.field("HIDDEN", &cls_TableCell::HIDDEN);
  c.field("ROWSPAN", &cls_TableCell::ROWSPAN);
  c.field("COLSPAN", &cls_TableCell::COLSPAN);
  c.field("LOCKED", &cls_TableCell::LOCKED);
  c.field("ALGIN", &cls_TableCell::ALGIN);
  c.field("VALIGN", &cls_TableCell::VALIGN);
  c.field("ROTATION", &cls_TableCell::ROTATION);
  c.field("MULTILINE", &cls_TableCell::MULTILINE);
  c.field("FITTOCELL", &cls_TableCell::FITTOCELL);
  c.field("FONTNAME", &cls_TableCell::FONTNAME);
  c.field("FONTBOLD", &cls_TableCell::FONTBOLD);
  c.field("FONTITALIC", &cls_TableCell::FONTITALIC);
  c.field("FONTUNDERLINE", &cls_TableCell::FONTUNDERLINE);
  c.field("FONTSTRIKE", &cls_TableCell::FONTSTRIKE);
  c.field("FONTSIZE", &cls_TableCell::FONTSIZE);
  c.field("FONTCOLOR", &cls_TableCell::FONTCOLOR);
  c.field("GHOSTED", &cls_TableCell::GHOSTED);
  c.field("BACKCOLOR", &cls_TableCell::BACKCOLOR);
  c.propSet("DATA", &cls_TableCell::DATA, ownedBy<cls_TableCell>(&cls_TableCell::setDATA));
  // A caller who omits pWhere gets selector 0, which addresses all four sides, the same default
  // the C++ getters have.
  c.prop("BORDER", &cls_TableCell::BORDER, &cls_TableCell::letBORDER, {opt("pWhere", int32_t{0})});
  c.prop("BORDERSIZE", &cls_TableCell::BORDERSIZE, &cls_TableCell::letBORDERSIZE, {opt("pWhere", int32_t{0})});
  c.prop("BORDERCOLOR", &cls_TableCell::BORDERCOLOR, &cls_TableCell::letBORDERCOLOR, {opt("pWhere", int32_t{0})});
  c.prop("BORDERSTYLE", &cls_TableCell::BORDERSTYLE, &cls_TableCell::letBORDERSTYLE, {opt("pWhere", int32_t{0})});
  c.prop("NAME", &cls_TableCell::NAME, &cls_TableCell::letNAME);
  c.get("TEXT", &cls_TableCell::TEXT);
  c.implements("tmp_Data");
}

namespace {

// The sides a selector picks, as bits 1 to 4.
constexpr unsigned kSideMasks[] = {
    0b11110,  // all
    0b00010,  // left
    0b00100,  // top
    0b01000,  // right
    0b10000,  // bottom
    0b01010,  // left and right
    0b10100,  // top and bottom
    0b00110,  // left and top
    0b11000,  // right and bottom
};

// A selector outside 0 to 8 gives an empty mask instead of an error. A get then answers T{} and a
// let changes nothing.
unsigned hSides(int32_t pWhere) {
  return pWhere >= 0 && pWhere < static_cast<int32_t>(std::size(kSideMasks)) ? kSideMasks[pWhere] : 0u;
}

// The array runs from 0 to 4, so an element's index is its side number; the unused position 0 is
// written along with the others. The element type is passed in because the bool array goes out as
// Boolean and the three int32_t arrays as Long.
Array sideArray(VarType type, const auto& sides) {
  Array a(type, 0, 4);
  for (int32_t i = 0; i <= 4; ++i) a.set(i, Variant(sides[static_cast<size_t>(i)]));
  return a;
}

// Element by element, as far as the stored array's bounds reach.
template <class T>
void readSides(const Variant& stored, std::array<T, 5>& sides) {
  // A value that is no array, or an array with other than one dimension, leaves the sides as they
  // were, so missing border data is no error.
  if (!stored.isArray()) return;
  const Array& a = stored.array();
  if (a.dimensions() != 1) return;
  for (int32_t i = 0; i <= 4; ++i) {
    // Indexes are compared with the stored bounds, not shifted. An array from 1 to 3 sets left,
    // top and right, while bottom and position 0 keep their values.
    if (i < a.lbound() || i > a.ubound()) continue;
    const Variant v = a.get(i);
    // Each element is converted to the side's own type, so the stored array may have another
    // element type as long as its values convert.
    if constexpr (std::is_same_v<T, bool>)
      sides[static_cast<size_t>(i)] = v.toBool();
    else
      sides[static_cast<size_t>(i)] = v.toLong();
  }
}

constexpr const char* kCellVersion = "1.0";

}  // namespace

cls_TableCell::cls_TableCell() = default;

// The content may be a table whose cells hold tables ..., nested as deep as code builds them.
cls_TableCell::~cls_TableCell() { releaseLater(std::move(CONTENT)); }

// ---- borders -------------------------------------------------------------------------------

template <class T>
T cls_TableCell::sidesGet(const std::array<T, 5>& sides, int32_t pWhere, T mixed) {
  // The first selected side supplies the value and each later one must equal it. Selector 5 has
  // mask 0b01010, so sides 1 and 3 are compared: sizes 2 and 2 answer 2, sizes 2 and 3 answer the
  // mixed value.
  const unsigned mask = hSides(pWhere);
  bool first = true;
  T value{};
  for (size_t s = 1; s <= 4; ++s) {
    if ((mask & (1u << s)) == 0) continue;
    if (first) {
      value = sides[s];
      first = false;
    } else if (sides[s] != value) {
      return mixed;
    }
  }
  return value;  // T{} when the selector picks no side
}

// Writes one value to each selected side and leaves the others alone. Selector 7 has mask 0b00110
// and so changes left and top only. No mask contains bit 0, so position 0 is never written here.
template <class T>
void cls_TableCell::sidesLet(std::array<T, 5>& sides, int32_t pWhere, T value) {
  const unsigned mask = hSides(pWhere);
  for (size_t s = 1; s <= 4; ++s)
    if (mask & (1u << s)) sides[s] = value;
}

// The last argument is the answer for sides that differ. It is also an ordinary value, so a caller
// cannot tell a size of 1 on all sides from mixed sizes without asking side by side.
bool cls_TableCell::BORDER(int32_t pWhere) const { return sidesGet(vBorder, pWhere, false); }
void cls_TableCell::letBORDER(int32_t pWhere, bool pValue) { sidesLet(vBorder, pWhere, pValue); }
int32_t cls_TableCell::BORDERSIZE(int32_t pWhere) const { return sidesGet(vBorderSize, pWhere, int32_t{1}); }
void cls_TableCell::letBORDERSIZE(int32_t pWhere, int32_t pValue) { sidesLet(vBorderSize, pWhere, pValue); }
int32_t cls_TableCell::BORDERCOLOR(int32_t pWhere) const { return sidesGet(vBorderColor, pWhere, int32_t{0}); }
void cls_TableCell::letBORDERCOLOR(int32_t pWhere, int32_t pValue) { sidesLet(vBorderColor, pWhere, pValue); }
int32_t cls_TableCell::BORDERSTYLE(int32_t pWhere) const { return sidesGet(vBorderStyle, pWhere, int32_t{0}); }
void cls_TableCell::letBORDERSTYLE(int32_t pWhere, int32_t pValue) { sidesLet(vBorderStyle, pWhere, pValue); }

// ---- name and text -------------------------------------------------------------------------

std::string cls_TableCell::NAME() { return DATA()->ID().toString(); }
// There is no separate name field: setting the name replaces the ID of the data companion with a
// text, whatever type the ID had before.
void cls_TableCell::letNAME(const std::string& pValue) { DATA()->letID(Variant(pValue)); }

std::string cls_TableCell::TEXT() const {
  // Any SORT other than data ends here, including numbers outside the enumeration, because SORT is
  // not checked when it is assigned.
  if (SORT != ID_TableCell_Data) return {};
  // An explicit pattern comes before the defaults by type below, so it applies to texts and arrays
  // as well.
  if (!FORMATTING.empty()) return format(CONTENT, FORMATTING, FirstDayOfWeek::Sunday, FirstWeekOfYear::Jan1);
  switch (CONTENT.type()) {
    case VarType::Currency:
      // type() alone does not rule out an array, so each case asks isArray() too. An array of
      // currency, dates or texts leaves the switch and reaches the general format call, and
      // stringRef() is reached only for a single text.
      if (!CONTENT.isArray()) return format(CONTENT, "#0.00");
      break;
    case VarType::Date:
      if (!CONTENT.isArray()) return format(CONTENT, "dd.mm.yyyy HH:MM:SS");
      break;
    case VarType::String:
      if (!CONTENT.isArray()) return CONTENT.stringRef();
      break;
    default: break;
  }
  return format(CONTENT);
}

// ---- persistence ---------------------------------------------------------------------------

void cls_TableCell::dataStore(const Ref<tmp_FileIO>& pFile) {
  // The value is taken by copy because STORE wants a span of modifiable Variants, which a
  // temporary or a const member could not provide directly.
  auto one = [&](Variant v) { pFile->STORE(std::span<Variant>(&v, 1)); };
  // The version goes first because dataRead decides by it whether to interpret the values that
  // follow. Any change to their number or order must be repeated in dataRead.
  one(Variant(kCellVersion));
  one(DATA()->ID());
  one(Variant(SORT));
  one(CONTENT);
  one(Variant(FORMATTING));
  one(Variant(HIDDEN));
  one(Variant(ROWSPAN));
  one(Variant(COLSPAN));
  one(Variant(LOCKED));
  one(Variant(ALGIN));
  one(Variant(VALIGN));
  one(Variant(ROTATION));
  one(Variant(MULTILINE));
  one(Variant(FITTOCELL));
  one(Variant(FONTNAME));
  one(Variant(FONTBOLD));
  one(Variant(FONTITALIC));
  one(Variant(FONTUNDERLINE));
  one(Variant(FONTSTRIKE));
  one(Variant(FONTSIZE));
  one(Variant(FONTCOLOR));
  one(Variant(BACKCOLOR));
  one(Variant(GHOSTED));
  // The four border arrays go out in a single STORE call, and dataRead fetches them with a single
  // READ of four targets. The order is on/off, size, color, style.
  Variant sides[] = {Variant(sideArray(VarType::Boolean, vBorder)), Variant(sideArray(VarType::Long, vBorderSize)),
                     Variant(sideArray(VarType::Long, vBorderColor)), Variant(sideArray(VarType::Long, vBorderStyle))};
  pFile->STORE(sides);
}

void cls_TableCell::dataRead(const Ref<tmp_FileIO>& pFile) {
  if (upper(pFile->READFNC().toString()) != kCellVersion) return;  // another version: keep everything
  // The ID is handed on as the value that was read, without a conversion to text.
  DATA()->letID(pFile->READFNC());
  // Variant::ref wraps a reference to the member, so READ fills the member itself even though the
  // lambda takes its Variant by value.
  auto one = [&](Variant target) { pFile->READ(std::span<Variant>(&target, 1)); };
  one(Variant::ref(SORT));
  CONTENT = pFile->READFNC();
  one(Variant::ref(FORMATTING));
  one(Variant::ref(HIDDEN));
  one(Variant::ref(ROWSPAN));
  one(Variant::ref(COLSPAN));
  one(Variant::ref(LOCKED));
  one(Variant::ref(ALGIN));
  one(Variant::ref(VALIGN));
  one(Variant::ref(ROTATION));
  one(Variant::ref(MULTILINE));
  one(Variant::ref(FITTOCELL));
  one(Variant::ref(FONTNAME));
  one(Variant::ref(FONTBOLD));
  one(Variant::ref(FONTITALIC));
  one(Variant::ref(FONTUNDERLINE));
  one(Variant::ref(FONTSTRIKE));
  one(Variant::ref(FONTSIZE));
  one(Variant::ref(FONTCOLOR));
  one(Variant::ref(BACKCOLOR));
  one(Variant::ref(GHOSTED));
  // The arrays land in local Variants first, because the members are plain std::arrays that
  // readSides has to fill element by element. The refs point into sides, so sides must outlive the
  // READ call.
  Variant sides[4];
  Variant refs[] = {Variant::ref(sides[0]), Variant::ref(sides[1]), Variant::ref(sides[2]), Variant::ref(sides[3])};
  pFile->READ(refs);
  readSides(sides[0], vBorder);
  readSides(sides[1], vBorderSize);
  readSides(sides[2], vBorderColor);
  readSides(sides[3], vBorderStyle);
}

void cls_TableCell::dataCopy(const Ref<tmp_Data>& pOther, bool& pcDone) {
  // The check comes before the first assignment, so a source that is no table cell raises with
  // this cell unchanged.
  auto other = std::dynamic_pointer_cast<cls_TableCell>(objectOf(pOther));
  if (!other) raise(err::TypeMismatch);
  // The copy takes over the ID as well, and with it the name. The cell's own table link stays, so
  // a copied cell still belongs to the table it was in.
  DATA()->letID(other->DATA()->ID());
  SORT = other->SORT;
  CONTENT = other->CONTENT;
  FORMATTING = other->FORMATTING;
  HIDDEN = other->HIDDEN;
  ROWSPAN = other->ROWSPAN;
  COLSPAN = other->COLSPAN;
  LOCKED = other->LOCKED;
  ALGIN = other->ALGIN;
  VALIGN = other->VALIGN;
  ROTATION = other->ROTATION;
  MULTILINE = other->MULTILINE;
  FITTOCELL = other->FITTOCELL;
  FONTNAME = other->FONTNAME;
  FONTBOLD = other->FONTBOLD;
  FONTITALIC = other->FONTITALIC;
  FONTUNDERLINE = other->FONTUNDERLINE;
  FONTSTRIKE = other->FONTSTRIKE;
  FONTSIZE = other->FONTSIZE;
  FONTCOLOR = other->FONTCOLOR;
  BACKCOLOR = other->BACKCOLOR;
  GHOSTED = other->GHOSTED;
  for (size_t s = 1; s <= 4; ++s) {  // position 0 belongs to no side
    vBorder[s] = other->vBorder[s];
    vBorderSize[s] = other->vBorderSize[s];
    vBorderColor[s] = other->vBorderColor[s];
    vBorderStyle[s] = other->vBorderStyle[s];
  }
  // Set last, so the flag stays untouched if one of the assignments above raises.
  pcDone = true;
}

// Unlike dataStore, the package carries no version: its 26 values are identified by position
// alone, the ID first and the four border arrays last.
void cls_TableCell::dataPack(std::string& pcPackage) {
  const Variant values[] = {DATA()->ID(),
                            Variant(SORT),
                            CONTENT,
                            Variant(FORMATTING),
                            Variant(HIDDEN),
                            Variant(ROWSPAN),
                            Variant(COLSPAN),
                            Variant(LOCKED),
                            Variant(ALGIN),
                            Variant(VALIGN),
                            Variant(ROTATION),
                            Variant(MULTILINE),
                            Variant(FITTOCELL),
                            Variant(FONTNAME),
                            Variant(FONTBOLD),
                            Variant(FONTITALIC),
                            Variant(FONTUNDERLINE),
                            Variant(FONTSTRIKE),
                            Variant(FONTSIZE),
                            Variant(FONTCOLOR),
                            Variant(BACKCOLOR),
                            Variant(GHOSTED),
                            Variant(sideArray(VarType::Boolean, vBorder)),
                            Variant(sideArray(VarType::Long, vBorderSize)),
                            Variant(sideArray(VarType::Long, vBorderColor)),
                            Variant(sideArray(VarType::Long, vBorderStyle))};
  pcPackage = mdl_package::pack(values);
}

void cls_TableCell::dataUnpack(std::string& prPackage) {
  // The ID is unpacked into a local text and assigned only after everything else, so it keeps its
  // old value if unpack raises. It therefore comes back as text, whatever type the packed ID had.
  std::string id;
  Variant sides[4];
  Variant refs[] = {Variant::ref(id),
                    Variant::ref(SORT),
                    Variant::ref(CONTENT),
                    Variant::ref(FORMATTING),
                    Variant::ref(HIDDEN),
                    Variant::ref(ROWSPAN),
                    Variant::ref(COLSPAN),
                    Variant::ref(LOCKED),
                    Variant::ref(ALGIN),
                    Variant::ref(VALIGN),
                    Variant::ref(ROTATION),
                    Variant::ref(MULTILINE),
                    Variant::ref(FITTOCELL),
                    Variant::ref(FONTNAME),
                    Variant::ref(FONTBOLD),
                    Variant::ref(FONTITALIC),
                    Variant::ref(FONTUNDERLINE),
                    Variant::ref(FONTSTRIKE),
                    Variant::ref(FONTSIZE),
                    Variant::ref(FONTCOLOR),
                    Variant::ref(BACKCOLOR),
                    Variant::ref(GHOSTED),
                    Variant::ref(sides[0]),
                    Variant::ref(sides[1]),
                    Variant::ref(sides[2]),
                    Variant::ref(sides[3])};
  mdl_package::unpack(prPackage, refs);
  readSides(sides[0], vBorder);
  readSides(sides[1], vBorderSize);
  readSides(sides[2], vBorderColor);
  readSides(sides[3], vBorderStyle);
  DATA()->letID(Variant(std::move(id)));
}

// The new cell starts with the default field values and without a table.
void cls_TableCell::dataSpawn(Ref<tmp_Data>& pcNewInstance) { pcNewInstance = make<cls_TableCell>(); }

}  // namespace zrv::stavik
