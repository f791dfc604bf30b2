/*
 * Keeps a list of colours with a name and two chosen colours, and moves it to and from files and
 * packed strings. Colours sit at positions 1 and up in colors_; slot 0 is a filler that must
 * always exist, because searches and array conversions start behind it. LOAD and SAVE open the
 * file and let the DATA companion do the transfer, for which dataRead and dataStore define the
 * record, while dataPack and dataUnpack define the packed form. Reading goes into locals or a
 * scratch palette first, so a failed read leaves the current colours in place.
 */
#include "classlib/resources/cls_GraphicsPalette.h"

#include <algorithm>

#include "classlib/Library.h"
#include "classlib/data/cls_File.h"
#include "classlib/data/mdl_package.h"

namespace zrv::stavik {

ZRV_CLASS(cls_GraphicsPalette, kLibrary, ClassKind::Creatable, "") {
  c.field("NAME", &cls_GraphicsPalette::NAME);
  c.field("COLOR1", &cls_GraphicsPalette::COLOR1);
  c.field("COLOR2", &cls_GraphicsPalette::COLOR2);
  c.propSet("DATA", &cls_GraphicsPalette::DATA, ownedBy<cls_GraphicsPalette>(&cls_GraphicsPalette::setDATA));
  c.method("REMOVECOLOR", &cls_GraphicsPalette::REMOVECOLOR, {"pColor"});
  c.method("REMOVE", &cls_GraphicsPalette::REMOVE, {"pIndex"});
  c.get("count", &cls_GraphicsPalette::count);
  c.prop("COLOR", &cls_GraphicsPalette::COLOR, &cls_GraphicsPalette::letCOLOR, {"pIndex"});
  c.method("CLEAR", &cls_GraphicsPalette::CLEAR);
  c.method("add", &cls_GraphicsPalette::add, {"pColor", opt("pNoDoubles", true)});
  c.method("FIND", &cls_GraphicsPalette::FIND, {"pColor"});
  c.method("EXISTS", &cls_GraphicsPalette::EXISTS, {"pColor"});
  c.method("LOAD", &cls_GraphicsPalette::LOAD, {"pFile", opt("pPW", "")});
  c.method("SAVE", &cls_GraphicsPalette::SAVE, {"pFile", opt("pPW", "")});
  c.field("COLOR1INDEX", &cls_GraphicsPalette::COLOR1INDEX);
  c.field("COLOR2INDEX", &cls_GraphicsPalette::COLOR2INDEX);
  c.implements("tmp_Data");
}

namespace {

// Red sits in the lowest byte, then green, then blue: entry(255, 102, 0) is 255 + 26112 = 26367.
// Each channel must be 0 to 255, or it spills into the next one.
constexpr int32_t entry(int r, int g, int b) { return r + 256 * g + 65536 * b; }

// Greys and whites, then yellows, oranges, reds, purples, blues, cyans, greens and skin and brown
// tones, each from dark to light.
constexpr int32_t kDefaultColors[] = {
    entry(0, 0, 0),       entry(255, 255, 255), entry(255, 0, 255),   entry(63, 63, 63),    entry(127, 127, 127),
    entry(191, 191, 191), entry(209, 209, 209), entry(128, 128, 128), entry(196, 192, 185), entry(212, 208, 200),
    entry(227, 224, 218), entry(127, 127, 0),   entry(204, 204, 0),   entry(255, 255, 0),   entry(255, 255, 128),
    entry(204, 153, 51),  entry(255, 204, 0),   entry(255, 223, 94),  entry(255, 238, 171), entry(127, 51, 0),
    entry(204, 82, 0),    entry(255, 102, 0),   entry(255, 179, 128), entry(127, 0, 0),     entry(199, 0, 0),
    entry(255, 0, 0),     entry(255, 128, 128), entry(76, 0, 102),    entry(121, 0, 161),   entry(178, 0, 237),
    entry(204, 128, 230), entry(0, 0, 127),     entry(0, 0, 179),     entry(0, 0, 255),     entry(128, 128, 255),
    entry(0, 25, 75),     entry(0, 50, 150),    entry(0, 65, 194),    entry(0, 72, 217),    entry(114, 136, 196),
    entry(149, 177, 255), entry(0, 127, 127),   entry(0, 168, 168),   entry(0, 255, 255),   entry(208, 255, 255),
    entry(51, 102, 102),  entry(102, 153, 153), entry(153, 204, 204), entry(186, 209, 209), entry(0, 127, 0),
    entry(0, 209, 0),     entry(0, 255, 0),     entry(163, 255, 163), entry(208, 147, 129), entry(255, 182, 160),
    entry(255, 196, 178), entry(255, 208, 194), entry(51, 25, 25),    entry(102, 51, 51),   entry(128, 81, 81),
    entry(179, 153, 153)};
// Guards the table against an entry lost or added by accident; an intended change has to adjust
// the number.
static_assert(std::size(kDefaultColors) == 61);

// The array runs from 0 to the last position, so an empty palette still gives a valid array with
// bounds 0 to 0. Element 0 is left unset, and colorsFrom ignores it.
Array colorArray(const std::vector<int32_t>& colors) {
  Array a(VarType::Long, 0, static_cast<int32_t>(colors.size()) - 1);
  for (size_t i = 1; i < colors.size(); ++i) a.set(static_cast<int32_t>(i), Variant(colors[i]));
  return a;
}

// The stored array as the colour list: positions 1 to its upper bound. A lower bound above 1
// would make positions without a colour (and a list far longer than the data that paid for it),
// so such an array is refused like an index outside it.
std::vector<int32_t> colorsFrom(const Variant& stored) {
  const Variant& v = stored.deref();
  if (!v.isArray()) raise(err::TypeMismatch);
  const Array& a = v.array();
  if (a.dimensions() == 0) return {0};  // an erased array: no colours
  if (a.dimensions() != 1) raise(err::Subscript);
  const int32_t lower = a.lbound();
  const int32_t upper = a.ubound();
  // Comes before the check of the lower bound, so an array with bounds 0 to 0, as colorArray makes
  // for an empty palette, reads back as no colours.
  if (upper < 1) return {0};
  if (lower > 1) raise(err::Subscript);
  // One slot more than the upper bound, for the filler: bounds 0 to 3 give four slots with colours
  // in 1 to 3.
  std::vector<int32_t> colors(static_cast<size_t>(upper) + 1, 0);
  for (int32_t i = 1; i <= upper; ++i) colors[static_cast<size_t>(i)] = a.get(i).toLong();
  return colors;
}

}  // namespace

cls_GraphicsPalette::cls_GraphicsPalette() {
  // Appended behind the filler, so the first default, black, is position 1.
  colors_.insert(colors_.end(), std::begin(kDefaultColors), std::end(kDefaultColors));
}

// Removes the first match only; further copies of the colour stay. FIND's -1 for an unknown colour
// makes the answer False.
bool cls_GraphicsPalette::REMOVECOLOR(int32_t pColor) {
  const int32_t at = FIND(pColor);
  return at > 0 && REMOVE(at);
}

// Fills the gap with the last colour instead of shifting the rest, so the order changes: removing
// position 2 from A, B, C, D leaves A, D, C. A position remembered for the last colour is no
// longer valid afterwards.
bool cls_GraphicsPalette::REMOVE(int32_t pIndex) {
  if (pIndex < 1 || pIndex > count()) return false;
  colors_[static_cast<size_t>(pIndex)] = colors_.back();
  colors_.pop_back();
  return true;
}

int32_t cls_GraphicsPalette::COLOR(int32_t pIndex) const {
  if (pIndex < 1 || pIndex > count()) return -1;
  return colors_[static_cast<size_t>(pIndex)];
}

void cls_GraphicsPalette::letCOLOR(int32_t pIndex, int32_t pValue) {
  // A position outside the list is ignored without a sign to the caller; the list grows through
  // add.
  if (pIndex >= 1 && pIndex <= count()) colors_[static_cast<size_t>(pIndex)] = pValue;
}

// Leaves the filler in slot 0. NAME, COLOR1, COLOR2 and their indexes keep their values.
void cls_GraphicsPalette::CLEAR() { colors_.assign(1, 0); }

// Answers the new colour's position, or -1 when pNoDoubles is set and the colour is already there.
// Without pNoDoubles the same colour may occur several times.
int32_t cls_GraphicsPalette::add(int32_t pColor, bool pNoDoubles) {
  if (pNoDoubles && EXISTS(pColor)) return -1;
  colors_.push_back(pColor);
  return count();
}

int32_t cls_GraphicsPalette::FIND(int32_t pColor) const {
  // Starts behind the filler; otherwise a search for black, which is 0 as well, would stop at slot
  // 0.
  const auto it = std::find(colors_.begin() + 1, colors_.end(), pColor);
  return it == colors_.end() ? -1 : static_cast<int32_t>(it - colors_.begin());
}

// Moves the name and colours out of other, which may then lack even its filler slot and must not
// be used again. LOAD drops its scratch right afterwards.
void cls_GraphicsPalette::takeOver(cls_GraphicsPalette& other) {
  NAME = std::move(other.NAME);
  colors_ = std::move(other.colors_);
  COLOR1 = other.COLOR1;
  COLOR2 = other.COLOR2;
  COLOR1INDEX = other.COLOR1INDEX;
  COLOR2INDEX = other.COLOR2INDEX;
}

bool cls_GraphicsPalette::LOAD(const std::string& pFile, const std::string& pPW) {
  try {
    // The scratch starts as this palette, so what an older record lacks (the indexes) stays.
    auto scratch = make<cls_GraphicsPalette>();
    scratch->NAME = NAME;
    scratch->colors_ = colors_;
    scratch->COLOR1 = COLOR1;
    scratch->COLOR2 = COLOR2;
    scratch->COLOR1INDEX = COLOR1INDEX;
    scratch->COLOR2INDEX = COLOR2INDEX;
    auto file = make<cls_File>();
    file->OPENURL(pFile, ID_FileOpen_Input, pPW, true, true);
    scratch->DATA()->READ(file);
    file->CLOSEURL();
    // A record of an unaccepted version raises nothing and is noticed only through this flag. This
    // palette changes solely in takeOver, after reading and closing have both succeeded.
    if (!scratch->readComplete_) return false;
    takeOver(*scratch);
    return true;
  } catch (const Error&) {
    return false;
  }
}

bool cls_GraphicsPalette::SAVE(const std::string& pFile, const std::string& pPW) {
  try {
    auto file = make<cls_File>();
    file->OPENURL(pFile, ID_FileOpen_Output, pPW, true, true);
    try {
      DATA()->STORE(file);
    } catch (...) {
      // Every kind of exception discards the output before it travels on; the outer handler then
      // turns an Error into False and lets other types pass.
      file->discard();  // the old file stays as it was
      throw;
    }
    file->CLOSEURL();
    return true;
  } catch (const Error&) {
    return false;
  }
}

void cls_GraphicsPalette::dataStore(const Ref<tmp_FileIO>& pFile) {
  // The order is the file format: dataRead asks for the items one by one in this sequence, the
  // version first.
  Variant items[] = {Variant("1.1"),   Variant(NAME),        Variant(colorArray(colors_)),
                     Variant(COLOR1),  Variant(COLOR2),      Variant(COLOR1INDEX),
                     Variant(COLOR2INDEX)};
  pFile->STORE(items);
}

void cls_GraphicsPalette::dataRead(const Ref<tmp_FileIO>& pFile) {
  readComplete_ = false;
  const std::string version = pFile->READFNC().toString();
  // Versions compare as text, character by character: "1.05" lies in the range and is read without
  // indexes, while "1.10" sorts after "1.1" and is refused.
  if (version < "1.0" || version > "1.1") return;  // another version: the palette keeps its values
  std::string name = pFile->READFNC().toString();
  std::vector<int32_t> colors = colorsFrom(pFile->READFNC());
  const int32_t color1 = pFile->READFNC().toLong();
  const int32_t color2 = pFile->READFNC().toLong();
  if (version >= "1.1") {
    const int32_t index1 = pFile->READFNC().toLong();
    // The last read of a 1.1 record, and the first member to change. An error in any read
    // therefore leaves the palette's values as they were, with only readComplete_ set to False.
    COLOR2INDEX = pFile->READFNC().toLong();
    COLOR1INDEX = index1;
  }
  NAME = std::move(name);
  colors_ = std::move(colors);
  COLOR1 = color1;
  COLOR2 = color2;
  readComplete_ = true;
}

void cls_GraphicsPalette::dataCopy(const Ref<tmp_Data>& pOther, bool& /*pcDone*/) {
  // Name and colours here; the companion then completes the copy through the packed form, which
  // carries every field.
  auto other = std::dynamic_pointer_cast<cls_GraphicsPalette>(objectOf(pOther));
  if (!other) raise(err::TypeMismatch);
  NAME = other->NAME;
  colors_ = other->colors_;
}

void cls_GraphicsPalette::dataPack(std::string& pcPackage) {
  // No version goes into the package, so number and order of the items must match the references
  // in dataUnpack.
  Variant items[] = {Variant(NAME),   Variant(colorArray(colors_)), Variant(COLOR1),
                     Variant(COLOR2), Variant(COLOR1INDEX),         Variant(COLOR2INDEX)};
  pcPackage = mdl_package::pack(items);
}

void cls_GraphicsPalette::dataUnpack(std::string& prPackage) {
  // The locals start with the current values, so an item that unpack does not write keeps what the
  // palette had.
  std::string name = NAME;
  Variant colors(colorArray(colors_));
  int32_t values[] = {COLOR1, COLOR2, COLOR1INDEX, COLOR2INDEX};
  Variant refs[] = {Variant::ref(name),      Variant::ref(colors),    Variant::ref(values[0]),
                    Variant::ref(values[1]), Variant::ref(values[2]), Variant::ref(values[3])};
  mdl_package::unpack(prPackage, refs);
  // The conversion can raise on a wrong type or bad bounds, so it comes before the other members
  // are assigned.
  colors_ = colorsFrom(colors);
  NAME = std::move(name);
  COLOR1 = values[0];
  COLOR2 = values[1];
  COLOR1INDEX = values[2];
  COLOR2INDEX = values[3];
}

// The new instance starts with the default colours of the constructor, not with those of this
// palette.
void cls_GraphicsPalette::dataSpawn(Ref<tmp_Data>& pcNewInstance) { pcNewInstance = make<cls_GraphicsPalette>(); }

}  // namespace zrv::stavik
