/*
 * Keeps the chunk positions of one archive entry in two vectors, where the same index in both
 * describes one chunk. Because element 0 is the spare, a place is used as the vector index without
 * subtracting 1, and each change has to be made to both vectors. Reading from a file and unpacking
 * both end in takeArrays, which checks the shape of the two arrays before the list is replaced.
 */
#include "classlib/resources/cls_ArchiveFileChunk.h"

#include "classlib/Library.h"
#include "classlib/data/mdl_package.h"
#include "classlib/resources/ArchiveFormat.h"

namespace zrv::stavik {

ZRV_CLASS(cls_ArchiveFileChunk, kLibrary, ClassKind::Creatable, "") {
  c.get("DATA", &cls_ArchiveFileChunk::DATA);
  c.get("count", &cls_ArchiveFileChunk::count);
  c.method("add", &cls_ArchiveFileChunk::add, {"pStart", "pLen"});
  c.method("INSERT", &cls_ArchiveFileChunk::INSERT, {"pPosition", "pStart", "pLen"});
  c.method("REMOVE", &cls_ArchiveFileChunk::REMOVE, {"pIndex"});
  c.get("START", &cls_ArchiveFileChunk::START, {"pIndex"});
  c.get("SIZE", &cls_ArchiveFileChunk::SIZE, {"pIndex"});
  c.method("CLEAR", &cls_ArchiveFileChunk::CLEAR);
  c.method("CHANGE", &cls_ArchiveFileChunk::CHANGE, {"pIndex", "pStart", "pLen"});
  c.implements("tmp_Data");
}

namespace {

// The upper bound equals the chunk count, since the spare is included: {0, 101, 501} becomes an
// array with bounds 0 to 2 for two chunks.
Array chunkArray(const std::vector<int32_t>& values) {
  Array a(VarType::Long, 0, static_cast<int32_t>(values.size()) - 1);
  for (size_t i = 0; i < values.size(); ++i) a.setAt(i, Variant(values[i]));
  return a;
}

}  // namespace

cls_ArchiveFileChunk::cls_ArchiveFileChunk() = default;

void cls_ArchiveFileChunk::add(int32_t pStart, int32_t pLen) {
  starts_.push_back(pStart);
  lengths_.push_back(pLen);
}

// With two chunks, position 1 inserts directly behind the spare and position 3 appends.
void cls_ArchiveFileChunk::INSERT(int32_t pPosition, int32_t pStart, int32_t pLen) {
  if (pPosition < 1 || pPosition > count() + 1) raise(err::Subscript);
  starts_.insert(starts_.begin() + pPosition, pStart);
  lengths_.insert(lengths_.begin() + pPosition, pLen);
}

// The later chunks do not move up, so the list order changes unless the last one is removed:
// starts {0, 10, 20, 30} become {0, 30, 20} after REMOVE(1).
bool cls_ArchiveFileChunk::REMOVE(int32_t pIndex) {
  if (pIndex < 0 || pIndex > count()) return false;
  starts_[static_cast<size_t>(pIndex)] = starts_.back();
  lengths_[static_cast<size_t>(pIndex)] = lengths_.back();
  // With no chunks left the spare must stay, since back() above needs at least one element.
  if (count() > 0) {
    starts_.pop_back();
    lengths_.pop_back();
  }
  return true;
}

int32_t cls_ArchiveFileChunk::START(int32_t pIndex) const {
  return pIndex < 0 || pIndex > count() ? 0 : starts_[static_cast<size_t>(pIndex)];
}

int32_t cls_ArchiveFileChunk::SIZE(int32_t pIndex) const {
  return pIndex < 0 || pIndex > count() ? 0 : lengths_[static_cast<size_t>(pIndex)];
}

// Back to the spare alone, which makes count 0; empty vectors would make it -1.
void cls_ArchiveFileChunk::CLEAR() {
  starts_.assign(1, 0);
  lengths_.assign(1, 0);
}

void cls_ArchiveFileChunk::CHANGE(int32_t pIndex, int32_t pStart, int32_t pLen) {
  if (pIndex < 1 || pIndex > count()) raise(err::Subscript);
  starts_[static_cast<size_t>(pIndex)] = pStart;
  lengths_[static_cast<size_t>(pIndex)] = pLen;
}

// Checks the shape, not the values: starts and lengths still have to be compared with the
// archive's data area before content is read through them.
void cls_ArchiveFileChunk::takeArrays(const Variant& starts, const Variant& lengths) {
  if (!starts.isArray() || !lengths.isArray()) archive::damaged("a chunk list is no pair of arrays");
  const Array& s = starts.array();
  const Array& l = lengths.array();
  if (s.dimensions() != 1 || l.dimensions() != 1 || s.lbound() != 0 || l.lbound() != 0 || s.ubound() != l.ubound())
    archive::damaged("the chunk arrays do not match");
  std::vector<int32_t> newStarts;
  std::vector<int32_t> newLengths;
  // Bounds 0 to 3 give four elements, the spare and three chunks.
  const auto n = static_cast<size_t>(s.ubound()) + 1;
  newStarts.reserve(n);
  newLengths.reserve(n);
  // Converted into local vectors first, because toLong can raise on a bad element and the current
  // list must then survive.
  for (size_t i = 0; i < n; ++i) {
    newStarts.push_back(s.at(i).toLong());
    newLengths.push_back(l.at(i).toLong());
  }
  starts_ = std::move(newStarts);
  lengths_ = std::move(newLengths);
}

void cls_ArchiveFileChunk::dataStore(const Ref<tmp_FileIO>& pFile) {
  Variant items[] = {Variant(chunkArray(starts_)), Variant(chunkArray(lengths_))};
  pFile->STORE(items);
}

void cls_ArchiveFileChunk::dataRead(const Ref<tmp_FileIO>& pFile) {
  // Read in two separate statements because the order counts: C++ leaves the order in which
  // function arguments are evaluated open.
  const Variant starts = pFile->READFNC();
  const Variant lengths = pFile->READFNC();
  takeArrays(starts, lengths);
}

// Copies the vectors directly, without a package, as they hold plain numbers and share nothing
// with the other list.
void cls_ArchiveFileChunk::dataCopy(const Ref<tmp_Data>& pOther, bool& pcDone) {
  auto other = std::dynamic_pointer_cast<cls_ArchiveFileChunk>(objectOf(pOther));
  if (!other) raise(err::TypeMismatch);
  DATA()->letID(other->DATA()->ID());
  starts_ = other->starts_;
  lengths_ = other->lengths_;
  pcDone = true;
}

void cls_ArchiveFileChunk::dataPack(std::string& pcPackage) {
  Variant items[] = {DATA()->ID(), Variant(chunkArray(starts_)), Variant(chunkArray(lengths_))};
  pcPackage = mdl_package::pack(items);
}

void cls_ArchiveFileChunk::dataUnpack(std::string& prPackage) {
  Variant id;
  Variant starts;
  Variant lengths;
  Variant refs[] = {Variant::ref(id), Variant::ref(starts), Variant::ref(lengths)};
  mdl_package::unpack(prPackage, refs);
  // Comes before letID, so a pair that is refused leaves the identifier unchanged as well.
  takeArrays(starts, lengths);
  DATA()->letID(id);
}

void cls_ArchiveFileChunk::dataSpawn(Ref<tmp_Data>& pcNewInstance) { pcNewInstance = make<cls_ArchiveFileChunk>(); }

}  // namespace zrv::stavik
