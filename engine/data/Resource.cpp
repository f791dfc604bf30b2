/*
 * Keeps a tree of typed nodes, each with a name, one data block and an array of children it owns.
 * Constructors, CREATE and the assignments pass through CLEAR, which frees the old content, so
 * whatever the new content takes from the old must be copied first. A bitmap's block is the memory
 * of a drawing surface, plain heap memory or pixels borrowed from a caller, and CLEAR chooses the
 * release accordingly. Lookups that find no child answer the node itself.
 */
#include "engine/data/Resource.h"

#include <cstring>
#include <string>
#include <utility>

#include "platform/draw/DrawObjects.h"
#include "platform/draw/Surface.h"

namespace zrv::nerrix {

// CREATE starts with CLEAR, so the members need their empty defaults before a constructor body
// runs.
RESOURCE::RESOURCE() { CREATE(-ID_ResType_Pool); }

// The text travels as an integer through CREATE's general first argument and is copied there. A
// null text gives an empty string.
RESOURCE::RESOURCE(const char* text, const char* nodeName) {
  CREATE(-ID_ResType_String, nodeName, reinterpret_cast<intptr_t>(text));
}

RESOURCE::RESOURCE(int32_t value, const char* nodeName) { CREATE(-ID_ResType_Long, nodeName, value); }

RESOURCE::RESOURCE(int32_t w, int32_t h, const char* nodeName) { CREATE(-ID_ResType_Bitmap, nodeName, w, h); }

RESOURCE::RESOURCE(int32_t a, int32_t b, int32_t bytes, const char* nodeName) {
  CREATE(-ID_ResType_Sound, nodeName, a, b, bytes);
}

// The node is made an empty pool first, so the assignment has a valid state to clear. A null
// nodeName keeps the name copied from the source.
RESOURCE::RESOURCE(const RESOURCE& source, const char* nodeName) {
  CREATE(-ID_ResType_Pool);
  *this = source;
  RENAME(nodeName);
}

RESOURCE::RESOURCE(const RESOURCE& source) {
  CREATE(-ID_ResType_Pool);
  *this = source;
}

RESOURCE::~RESOURCE() { CLEAR(); }

// Sets the three views of the block and its size together. It does not free the previous block;
// the caller must have released it.
void RESOURCE::setBlock(char* block, int32_t bytes) {
  charData = block;
  byteData = reinterpret_cast<unsigned char*>(block);
  longData = reinterpret_cast<uint32_t*>(block);
  dataSize = bytes;
}

// Fills the node's fields only after each step has succeeded, so on false CREATE can still fall
// back to plain memory.
bool RESOURCE::makeGdiImage(int32_t w, int32_t h) {
  auto surface = draw::Surface::create(w, h, false);
  if (!surface) return false;
  gdi::HBITMAP bitmap = draw::createBitmapFromSurface(surface, 32);
  if (!bitmap) return false;
  gdi::HDC display = gdi::CreateDCA("DISPLAY", nullptr, nullptr, nullptr);
  gdi::HDC memory = display ? gdi::CreateCompatibleDC(display) : 0;
  gdi::HGDIOBJ previous = memory ? gdi::SelectObject(memory, bitmap) : 0;
  // One test covers three failures: without a display there is no memory context, and without that
  // nothing was selected.
  if (!previous) {
    if (memory) gdi::DeleteDC(memory);
    if (display) gdi::DeleteDC(display);
    gdi::DeleteObject(bitmap);
    return false;
  }
  gdi::SetBkMode(memory, gdi::TRANSPARENT);
  screenDC = display;
  memoryDC = memory;
  dibSection = bitmap;
  // Kept so that CLEAR can select it back; GDI does not delete a bitmap that is still selected
  // into a context.
  previousBitmap = previous;
  gdi::GetObjectA(bitmap, sizeof bitmapRecord, &bitmapRecord);
  surface_ = std::move(surface);
  // Reads the address through surface_, because the local pointer is empty after the move.
  setBlock(reinterpret_cast<char*>(surface_->memory()), w * h * 4);
  return true;
}

// The meaning of a, b and c depends on the type: a byte count for binary, the sides for a bitmap,
// two parameters and a byte count for sound, a text pointer for a string and the value for a long.
// Children are dropped, and a null nodeName leaves the name empty.
RESOURCE& RESOURCE::CREATE(int32_t newType, const char* nodeName, intptr_t a, int32_t b, int32_t c, int32_t) {
  // A negative code marks the node's memory as fresh (the constructors pass one). This class
  // always starts from well-defined fields, so it only needs the positive code; the data a live
  // node holds is released by CLEAR rather than dropped.
  if (newType < 0) newType = -newType;
  std::string keepName = nodeName ? nodeName : "";  // the name may be this node's own
  std::string keepText;
  // The text may lie in this node's own block, which CLEAR is about to free.
  if (newType == ID_ResType_String && a) keepText = reinterpret_cast<const char*>(a);
  CLEAR();
  type = newType;
  if (nodeName) name = keepName.c_str();
  switch (newType) {
    case ID_ResType_Binary: {
      int32_t n = a > 0 && a <= INT32_MAX ? static_cast<int32_t>(a) : 0;
      if (n) setBlock(new char[static_cast<size_t>(n)](), n);
      break;
    }
    case ID_ResType_Bitmap: {
      // No side below 1 and no block beyond the 32-bit sizes of the file format: such an image
      // has no pixels at all rather than a wrapped small block.
      int64_t w = a;
      int64_t h = b;
      // 23170 by 23170 pixels need 2147395600 bytes and pass; 23171 by 23171 need 2147580964 and
      // are refused.
      if (w < 1 || h < 1 || w * h * 4 > INT32_MAX) break;
      width = static_cast<int32_t>(w);
      height = static_cast<int32_t>(h);
      pixelCount = width * height;
      bitmapInfo.bmiHeader.biSize = 40;
      bitmapInfo.bmiHeader.biWidth = width;
      // A negative height is the Windows convention for rows stored from the top down.
      bitmapInfo.bmiHeader.biHeight = -height;
      bitmapInfo.bmiHeader.biPlanes = 1;
      bitmapInfo.bmiHeader.biBitCount = 32;
      bitmapInfo.bmiHeader.biCompression = 0;
      // Beyond the raster layer's limits the image keeps plain memory and takes no text.
      if (!makeGdiImage(width, height)) setBlock(new char[static_cast<size_t>(pixelCount) * 4](), pixelCount * 4);
      break;
    }
    case ID_ResType_Sound:
      param1 = static_cast<uint32_t>(a);
      param2 = static_cast<uint32_t>(b);
      if (c > 0) setBlock(new char[static_cast<size_t>(c)](), c);
      break;
    case ID_ResType_String: {
      auto n = static_cast<int32_t>(keepText.size()) + 1;
      char* block = new char[static_cast<size_t>(n)];
      std::memcpy(block, keepText.c_str(), static_cast<size_t>(n));
      setBlock(block, n);
      break;
    }
    case ID_ResType_Long: {
      // Four bytes hold the value and ten are room for its text, which operator char* fills in on
      // demand.
      char* block = new char[14]();
      auto v = static_cast<int32_t>(a);
      std::memcpy(block, &v, 4);
      setBlock(block, 14);
      break;
    }
    default:
      break;
  }
  return *this;
}

// Leaves type and lifeline_ as they are. It may be called again on an empty node, since the
// pointers and counts it tests have been reset.
void RESOURCE::CLEAR() {
  for (int32_t i = 0; i < childCount; ++i) delete children[i];
  delete[] children;
  children = nullptr;
  childCount = 0;
  if (surface_) {
    // The order matters: the bitmap is deselected before it is deleted, and the surface that holds
    // the pixels goes last.
    gdi::SelectObject(memoryDC, previousBitmap);
    gdi::DeleteObject(dibSection);
    gdi::DeleteDC(memoryDC);
    gdi::DeleteDC(screenDC);
    surface_.reset();
  } else if (!borrowed_) {
    delete[] charData;
  }
  screenDC = memoryDC = 0;
  dibSection = 0;
  previousBitmap = 0;
  bitmapRecord = {};
  name.CLEAR();
  setBlock(nullptr, 0);
  width = height = pixelCount = 0;
  param1 = param2 = 0;
  borrowed_ = false;
}

// The first call releases the node's own content but keeps its name; later calls only point to new
// pixels. The lender keeps ownership, so the pixels must stay valid while the node refers to them.
void RESOURCE::BORROWPIXELS(uint32_t* pixels, int32_t w, int32_t h) {
  if (!borrowed_) {
    STRING keep = name;
    CLEAR();
    name = keep;
    borrowed_ = true;
  }
  type = ID_ResType_Bitmap;
  width = w;
  height = h;
  pixelCount = w * h;
  param2 = kBorrowedPixels;
  setBlock(reinterpret_cast<char*>(pixels), 4 * pixelCount);
}

// The deleter does nothing, so a holder does not keep the node alive. A weak pointer made from it
// expires after the node is destroyed, provided no shared copy is left.
std::shared_ptr<RESOURCE> RESOURCE::lifeline() {
  if (!lifeline_) lifeline_ = std::shared_ptr<RESOURCE>(this, [](RESOURCE*) {});
  return lifeline_;
}

// The temporary copy allows nodeName to point into the node's own name.
void RESOURCE::RENAME(const char* nodeName) {
  if (nodeName) name = std::string(nodeName).c_str();
}

// The old bytes are discarded and the new ones are not initialised. Surface and borrowed blocks
// stay unchanged, because delete[] is not the way to release them.
void RESOURCE::RESIZE(int32_t bytes) {
  if (surface_ || borrowed_) return;
  delete[] charData;
  setBlock(nullptr, 0);
  if (bytes > 0) setBlock(new char[static_cast<size_t>(bytes)], bytes);
}

void RESOURCE::TREE(int32_t level) const {
  for (int32_t i = 0; i < childCount; ++i) children[i]->TREE(level + 1);
}

// Only the pointer array is replaced, so references to earlier children stay valid, and the
// returned one does until that child is removed.
RESOURCE& RESOURCE::ADD(const RESOURCE& child, const char* newName) {
  // The copy is taken first, so a node can add itself or one of its ancestors.
  auto* copy = new RESOURCE(child);
  if (newName) copy->RENAME(newName);
  auto** grown = new RESOURCE*[static_cast<size_t>(childCount) + 1];
  for (int32_t i = 0; i < childCount; ++i) grown[i] = children[i];
  grown[childCount] = copy;
  delete[] children;
  children = grown;
  ++childCount;
  return *copy;
}

// Looks at direct children only and answers the first match; a later child of the same name needs
// its index.
int32_t RESOURCE::FIND(const char* childName) const {
  for (int32_t i = 0; i < childCount; ++i)
    if (children[i]->name == childName) return i;
  return -1;
}

// A null name removes the whole set of children and answers done even if there were none.
// Otherwise only the first match goes.
enm_ReturnCode RESOURCE::REMOVE(const char* childName) {
  if (!childName) {
    for (int32_t i = 0; i < childCount; ++i) delete children[i];
    delete[] children;
    children = nullptr;
    childCount = 0;
    return ID_Return_Done;
  }
  int32_t i = FIND(childName);
  return i < 0 ? ID_Return_NotDone : REMOVE(i);
}

// Later children move down by one, so indexes above the removed one change.
enm_ReturnCode RESOURCE::REMOVE(int32_t index) {
  if (index < 0 || index >= childCount) return ID_Return_NotDone;
  delete children[index];
  if (childCount == 1) {
    delete[] children;
    children = nullptr;
    childCount = 0;
    return ID_Return_Done;
  }
  auto** shrunk = new RESOURCE*[static_cast<size_t>(childCount) - 1];
  for (int32_t i = 0, j = 0; i < childCount; ++i)
    if (i != index) shrunk[j++] = children[i];
  delete[] children;
  children = shrunk;
  --childCount;
  return ID_Return_Done;
}

RESOURCE& RESOURCE::GET(const char* childName) {
  int32_t i = FIND(childName);
  return i < 0 ? *this : *children[i];
}

// With the name found at index 2, an offset of 1 answers child 3. The 64-bit sum keeps a large
// offset from wrapping into range.
RESOURCE& RESOURCE::GET(const char* childName, int32_t offset) {
  int32_t i = FIND(childName);
  if (i < 0) return *this;
  int64_t j = int64_t{i} + offset;
  return j < 0 || j >= childCount ? *this : *children[j];
}

RESOURCE& RESOURCE::GET(int32_t index) { return index < 0 || index >= childCount ? *this : *children[index]; }

RESOURCE& RESOURCE::operator=(const RESOURCE& source) {
  if (&source == this) return *this;
  // Copy the source's subtree first: the source may be one of this node's own descendants.
  RESOURCE** copies = nullptr;
  if (source.childCount) {
    copies = new RESOURCE*[static_cast<size_t>(source.childCount)];
    for (int32_t i = 0; i < source.childCount; ++i) copies[i] = new RESOURCE(*source.children[i]);
  }
  char* block = nullptr;
  // A surface or borrowed block is copied into heap memory, so the copy owns its pixels but has no
  // drawing context.
  if (source.dataSize > 0 && source.charData) {
    block = new char[static_cast<size_t>(source.dataSize)];
    std::memcpy(block, source.charData, static_cast<size_t>(source.dataSize));
  }
  // The remaining fields go into locals because CLEAR destroys the source if it lies below this
  // node.
  STRING sourceName(source.name);
  int32_t t = source.type, w = source.width, h = source.height, pc = source.pixelCount;
  uint32_t p1 = source.param1, p2 = source.param2;
  int32_t cc = source.childCount, ds = block ? source.dataSize : 0;
  CLEAR();
  type = t;
  name = std::move(sourceName);
  width = w;
  height = h;
  pixelCount = pc;
  param1 = p1;
  param2 = p2;
  setBlock(block, ds);
  children = copies;
  childCount = cc;
  return *this;
}

// The copy is needed when text points into this node's block. The assignment also drops the name
// and the children.
RESOURCE& RESOURCE::operator=(const char* text) {
  std::string keep(text);
  CLEAR();
  CREATE(ID_ResType_String, nullptr, reinterpret_cast<intptr_t>(keep.c_str()));
  return *this;
}

RESOURCE& RESOURCE::operator=(int32_t value) {
  CLEAR();
  CREATE(ID_ResType_Long, nullptr, value);
  return *this;
}

// The terminator takes part: a block holding "abc" differs from "ab", while bytes after a matching
// terminator are ignored. The type is not checked.
bool RESOURCE::operator==(const char* text) const {
  // A node without a block equals no text; the comparison never reads past the block.
  if (!charData) return false;
  size_t n = std::strlen(text) + 1;
  return static_cast<size_t>(dataSize) >= n && std::memcmp(charData, text, n) == 0;
}

bool RESOURCE::operator==(int32_t value) const {
  if (type != ID_ResType_Long || dataSize < 4 || !charData) return false;
  int32_t v = 0;
  std::memcpy(&v, charData, 4);
  return v == value;
}

// Answers this node, not the new child, so a chain of << adds siblings.
RESOURCE& RESOURCE::operator<<(const RESOURCE& child) {
  ADD(child);
  return *this;
}

RESOURCE& RESOURCE::operator>>(const char* childName) {
  REMOVE(childName);
  return *this;
}

RESOURCE& RESOURCE::operator>>(int32_t index) {
  REMOVE(index);
  return *this;
}

// For a long the text is written anew on each call, so it follows the current value. The other
// types answer the raw block, which for a bitmap is its pixels.
RESOURCE::operator char*() {
  switch (type) {
    case ID_ResType_Binary:
    case ID_ResType_Bitmap:
    case ID_ResType_Sound:
    case ID_ResType_String:
      return charData;
    case ID_ResType_Long: {
      if (!charData || dataSize < 14) return nullptr;
      int32_t v = 0;
      std::memcpy(&v, charData, 4);
      std::string text = std::to_string(v);
      // The block stays 14 bytes (it is part of the file format); a text that does not fit its
      // 10-byte area lives beside the block.
      if (text.size() <= 9) {
        // Nine characters and the terminator fill the ten bytes: 123456789 fits, -123456789 does
        // not.
        std::memset(charData + 4, 0, 10);
        std::memcpy(charData + 4, text.c_str(), text.size());
        return charData + 4;
      }
      // The longest text, -2147483648, needs 12 bytes with its terminator, so wideLongText_ must
      // hold at least that.
      std::memcpy(wideLongText_, text.c_str(), text.size() + 1);
      return wideLongText_;
    }
    default:
      return nullptr;
  }
}

}  // namespace zrv::nerrix
