// The forwarding functions over nodes: each turns its handles back into nodes and calls one engine
// member, converting 32-bit slots to the member's types; a handle that reaches nothing makes the
// call do nothing (and answer 0).
#include <cstdlib>
#include <limits>
#include <string>
#include <vector>

#include "engine/bridge/Convert.h"
#include "engine/bridge/Vessik.h"
#include "platform/HandleTable.h"

using namespace zrv::nerrix;
using namespace zrv::vessik;

namespace {

// CREATE's first value is a text for String nodes. No address fits a 32-bit slot here, so that
// value is a memory handle of the table; the text is copied out of it for the call.
RESOURCE& createNode(RESOURCE& node, int32_t type, const char* name, int32_t a, int32_t b, int32_t c) {
  // The type is widened to 64 bits before abs because the lowest int32_t has no positive
  // counterpart: -2147483648 becomes 2147483648 here, where a 32-bit abs would overflow. Taking
  // the absolute value also lets a negated String type follow the text path.
  if (std::abs(static_cast<int64_t>(type)) == ID_ResType_String) {
    // Slot a = 0 means no text and yields an empty string, so CREATE still gets a pointer to a
    // terminated text and not a null address.
    std::string text = a ? zrv::HandleTable::instance().readNarrow(a) : std::string();
    // The pointer reaches into the local string, which is destroyed when this function returns. It
    // is good only while CREATE runs, so the call has to stay inside this block.
    return node.CREATE(type, name, reinterpret_cast<intptr_t>(text.c_str()), b, c, 0);
  }
  // For the other types the slot is a plain number and goes through unchanged. The last argument
  // is fixed at 0 on both paths, as the bridge gives its callers no slot for it.
  return node.CREATE(type, name, a, b, c, 0);
}

// The largest kernel EFFECT is handed; anything bigger is no kernel a caller could have meant.
constexpr int64_t kMaxKernelValues = int64_t{1} << 24;

}  // namespace

extern "C" {

// ---- resource trees and files ----------------------------------------------------------------

int32_t GE_Resource_Create(int32_t type, const char* name, int32_t a, int32_t b, int32_t c) {
  // The nothrow form turns a failed allocation into a null pointer, which the next line answers
  // with handle 0. The plain form would throw towards a C caller.
  auto node = std::unique_ptr<RESOURCE>(new (std::nothrow) RESOURCE);
  if (!node) return 0;
  // The node is filled in before it is adopted, so no handle to it exists while CREATE runs.
  createNode(*node, type, name, a, b, c);
  // adoptNode registers the node and takes ownership, so it lives until GE_Resource_Delete gets
  // this handle. If no handle can be made, the node is destroyed on the way out and the caller
  // sees 0.
  return adoptNode(std::move(node));
}

void GE_Resource_ReCreate(int32_t handle, int32_t type, const char* name, int32_t a, int32_t b, int32_t c) {
  // CREATE runs again on the object already behind the handle. No second node is made and nothing
  // is adopted, so ownership stays where it was.
  onNode(handle, [&](RESOURCE& n) { createNode(n, type, name, a, b, c); });
}

// The source comes first here, while the drawing and copying calls further down take the node they
// work on first.
void GE_Resource_Copy(int32_t sourceHandle, int32_t targetHandle) {
  // This is the node's own assignment operator, run on the existing target object. The target is
  // not replaced by another object, so who owns it does not change.
  onNodes(sourceHandle, targetHandle, [](RESOURCE& source, RESOURCE& target) { target = source; });
}

void GE_Resource_Clear(int32_t handle) {
  onNode(handle, [](RESOURCE& n) { n.CLEAR(); });
}
void GE_Resource_Rename(int32_t handle, const char* name) {
  // Names, paths and printed texts pass through textArg from here on. Raw byte buffers such as
  // JPEG data, gamma tables and kernels do not, and have null tests of their own instead.
  onNode(handle, [&](RESOURCE& n) { n.RENAME(textArg(name)); });
}
void GE_Resource_Resize(int32_t handle, int32_t bytes) {
  onNode(handle, [&](RESOURCE& n) { n.RESIZE(bytes); });
}
void GE_Resource_SaveFile(int32_t handle, const char* path) {
  // SAVE and LOAD are overloaded: a text argument selects the path form, a stream reference the
  // form used by GE_Resource_Save and GE_Resource_Load.
  onNode(handle, [&](RESOURCE& n) { n.SAVE(textArg(path)); });
}
void GE_Resource_LoadFile(int32_t handle, const char* path) {
  onNode(handle, [&](RESOURCE& n) { n.LOAD(textArg(path)); });
}
void GE_Resource_Save(int32_t handle, int32_t streamHandle) {
  // The shared pointer keeps the stream alive until the function returns, even if its handle is
  // released while the node is being saved.
  auto stream = streamOf(streamHandle);
  // The stream is tested before the node is looked up, because the lambda dereferences it without
  // a further test.
  if (!stream) return;
  onNode(handle, [&](RESOURCE& n) { n.SAVE(*stream); });
}
void GE_Resource_Load(int32_t handle, int32_t streamHandle) {
  // The stream is held for the whole call, as in GE_Resource_Save, and a handle to some other kind
  // of entry counts as no stream.
  auto stream = streamOf(streamHandle);
  if (!stream) return;
  onNode(handle, [&](RESOURCE& n) { n.LOAD(*stream); });
}
int32_t GE_Resource_Find(int32_t handle, const char* name) {
  // A handle that reaches nothing answers 0 as well, so a 0 alone does not prove that the node was
  // searched.
  return onNode(handle, 0, [&](RESOURCE& n) { return n.FIND(textArg(name)); });
}
uint8_t GE_Resource_Exists(int32_t handle, const char* name) {
  // The fallback is written as uint8_t{0} so that it has the type of the function's result. A
  // plain 0 would be an int.
  return onNode(handle, uint8_t{0}, [&](RESOURCE& n) { return truthResult(n.EXISTS(textArg(name))); });
}
void GE_Resource_Add(int32_t handle, int32_t childHandle) {
  // The first handle names the node that receives, the second the one handed to it. The second
  // argument of ADD is always null from here, as the C signature has no slot for it.
  onNodes(handle, childHandle, [](RESOURCE& n, RESOURCE& child) { n.ADD(child, nullptr); });
}
int32_t GE_Resource_GetName(int32_t handle, const char* name) {
  // GET answers a reference, so there is always a node to register. handleOf gives the same number
  // each time that node comes up, which lets callers compare handles for identity. The handle is
  // weak: it does not keep the child alive, and passing it to GE_Resource_Delete does nothing
  // unless the node was adopted by the bridge.
  return onNode(handle, 0, [&](RESOURCE& n) { return handleOf(n.GET(textArg(name))); });
}
int32_t GE_Resource_GetIndex(int32_t handle, int32_t index) {
  // The int argument selects the overload that takes a position instead of a name. The handle
  // belongs to the node found, not to the index, so it keeps naming that node if positions shift
  // later.
  return onNode(handle, 0, [&](RESOURCE& n) { return handleOf(n.GET(index)); });
}
int32_t GE_Resource_GetOffset(int32_t handle, const char* name, int32_t offset) {
  // The offset is handed to GET together with the name, and the resulting handle follows the same
  // weak rule as in GE_Resource_GetName.
  return onNode(handle, 0, [&](RESOURCE& n) { return handleOf(n.GET(textArg(name), offset)); });
}
int32_t GE_Resource_RemoveName(int32_t handle, const char* name) {
  // REMOVE's result is narrowed to the 32-bit slot. A handle to a removed node stops resolving
  // once that node is destroyed, since the table entry follows the node's lifeline.
  return onNode(handle, 0, [&](RESOURCE& n) { return static_cast<int32_t>(n.REMOVE(textArg(name))); });
}
int32_t GE_Resource_RemoveIndex(int32_t handle, int32_t index) {
  return onNode(handle, 0, [&](RESOURCE& n) { return static_cast<int32_t>(n.REMOVE(index)); });
}
int32_t GE_Resource_GetX(int32_t handle) {
  // Width, height and child count are read straight from the node's fields, so these three getters
  // change nothing and a dead handle reads as 0.
  return onNode(handle, 0, [](RESOURCE& n) { return n.width; });
}
int32_t GE_Resource_GetY(int32_t handle) {
  return onNode(handle, 0, [](RESOURCE& n) { return n.height; });
}
int32_t GE_Resource_GetCount(int32_t handle) {
  return onNode(handle, 0, [](RESOURCE& n) { return n.childCount; });
}
// Only nodes in the bridge's ownership map are destroyed, so the handle of a child or of a server
// node is ignored, and so is a second delete of the same handle. Handles to nodes destroyed along
// with this one stop resolving too.
void GE_Resource_Delete(int32_t handle) { deleteNode(handle); }

// ---- pixels, picture files and text -------------------------------------------------------------

void GE_Resource_Pixel(int32_t handle, int32_t x, int32_t y, int32_t colour, int32_t drawMode, int32_t keyColour,
                       int32_t transparency) {
  // This is the pattern for the drawing calls below: colours and transparency are converted by the
  // helpers, while coordinates and drawMode pass through as they came. Nothing is clipped or
  // range-checked here; that is left to the engine member.
  onNode(handle, [&](RESOURCE& n) {
    n.PIXEL(x, y, colourArg(colour), drawMode, colourArg(keyColour), alphaArg(transparency));
  });
}
int32_t GE_Resource_Point(int32_t handle, int32_t x, int32_t y) {
  // With two arguments PIXEL is the reading overload. colourResult takes the colour back to the
  // caller's 32-bit form, the reverse trip of colourArg.
  return onNode(handle, 0, [&](RESOURCE& n) { return colourResult(n.PIXEL(x, y)); });
}
int32_t GE_Resource_Alpha(int32_t handle, int32_t x, int32_t y) {
  return onNode(handle, 0, [&](RESOURCE& n) { return n.ALPHA(x, y); });
}
void GE_Resource_Fill(int32_t handle, int32_t colour, int32_t drawMode, int32_t keyColour, int32_t transparency) {
  onNode(handle, [&](RESOURCE& n) { n.FILL(colourArg(colour), drawMode, colourArg(keyColour), alphaArg(transparency)); });
}
int32_t GE_Resource_DC(int32_t handle) {
  return onNode(handle, 0, [](RESOURCE& n) { return n.DC(); });
}
int32_t GE_Resource_Import(int32_t handle, const char* path) {
  return onNode(handle, 0, [&](RESOURCE& n) { return static_cast<int32_t>(n.IMPORT(textArg(path))); });
}
int32_t GE_Resource_ImportAlpha(int32_t handle, const char* path, const char* alphaPath) {
  // The second path selects the two-argument IMPORT. Both texts are converted inside the call
  // expression, so whatever textArg makes of them lasts until IMPORT returns.
  return onNode(handle, 0,
                [&](RESOURCE& n) { return static_cast<int32_t>(n.IMPORT(textArg(path), textArg(alphaPath))); });
}
int32_t GE_Resource_Export(int32_t handle, const char* path) {
  return onNode(handle, 0, [&](RESOURCE& n) { return static_cast<int32_t>(n.EXPORT(textArg(path))); });
}
int32_t GE_Resource_Combine(int32_t handle, int32_t bitmapHandle, int32_t alphaHandle) {
  // Three nodes are needed and onNodes resolves two, so the sources are looked up by hand. The raw
  // pointers are used at once and must not be kept beyond this call, because nothing here holds
  // the nodes alive.
  auto bitmap = nodeOf(bitmapHandle);
  auto alpha = nodeOf(alphaHandle);
  // Without this test a dead source handle would be dereferenced in the lambda. With it, any of
  // the three handles failing gives 0.
  if (!bitmap || !alpha) return 0;
  return onNode(handle, 0, [&](RESOURCE& n) { return static_cast<int32_t>(n.COMBINE(*bitmap, *alpha)); });
}
void GE_Resource_SaveJPEG(int32_t handle, const char* path, int32_t quality) {
  onNode(handle, [&](RESOURCE& n) { n.SAVEJPEG(textArg(path), quality); });
}
void GE_Resource_LoadJPEG(int32_t handle, const char* path) {
  onNode(handle, [&](RESOURCE& n) { n.LOADJPEG(textArg(path)); });
}
int32_t GE_Resource_StoreJPEG(int32_t handle, char* buffer, int32_t quality) {
  // Only the pointer and the quality go on to STOREJPEG. The size of the buffer is never stated,
  // so having enough room behind it is the caller's duty.
  if (!buffer) return 0;
  return onNode(handle, 0, [&](RESOURCE& n) { return n.STOREJPEG(buffer, quality); });
}
void GE_Resource_ReadJPEG(int32_t handle, const char* buffer, int32_t length) {
  // A missing buffer or an empty or negative length leaves the node as it was, because READJPEG is
  // not reached.
  if (!buffer || length <= 0) return;
  onNode(handle, [&](RESOURCE& n) { n.READJPEG(buffer, length); });
}
void GE_Resource_TxOut(int32_t handle, int32_t x, int32_t y, const char* text) {
  onNode(handle, [&](RESOURCE& n) { n.TXOUT(x, y, textArg(text)); });
}
void GE_Resource_TextOut(int32_t handle, int32_t x, int32_t y, const char* text, int32_t colour,
                         const char* fontName, double fontSize, int32_t align, int32_t italic, int32_t bold,
                         int32_t outline, int32_t outlineColour, int32_t angle, int32_t antiAlias) {
  // italic and bold are reduced to truth values, but outline and antiAlias keep their numbers.
  // GE_Resource_Stamp differs, as its antiAlias is a truth value.
  onNode(handle, [&](RESOURCE& n) {
    n.TEXTOUT(x, y, textArg(text), colourArg(colour), textArg(fontName), fontSize, align, truthArg(italic),
              truthArg(bold), outline, colourArg(outlineColour), angle, antiAlias);
  });
}

// ---- drawing --------------------------------------------------------------------------------------

void GE_Resource_Line(int32_t handle, int32_t x1, int32_t y1, int32_t x2, int32_t y2, int32_t colour,
                      int32_t drawMode, int32_t keyColour, int32_t transparency) {
  onNode(handle, [&](RESOURCE& n) {
    n.LINE(x1, y1, x2, y2, colourArg(colour), drawMode, colourArg(keyColour), alphaArg(transparency));
  });
}
void GE_Resource_LineAA(int32_t handle, int32_t x1, int32_t y1, int32_t x2, int32_t y2, int32_t colour,
                        int32_t transparency) {
  // The anti-aliased line has neither draw mode nor key colour, so transparency is the only
  // blending control a caller has.
  onNode(handle, [&](RESOURCE& n) { n.LINEAA(x1, y1, x2, y2, colourArg(colour), alphaArg(transparency)); });
}
void GE_Resource_LineX(int32_t handle, int32_t y, int32_t x1, int32_t x2, int32_t colour, int32_t clip,
                       int32_t drawMode, int32_t keyColour, int32_t transparency) {
  // The row comes first and the two column ends after it, unlike GE_Resource_Line with its x, y
  // pairs. Swapping them would still compile, since they are all int32_t.
  onNode(handle, [&](RESOURCE& n) {
    n.LINEX(y, x1, x2, colourArg(colour), truthArg(clip), drawMode, colourArg(keyColour), alphaArg(transparency));
  });
}
void GE_Resource_Box(int32_t handle, int32_t x1, int32_t y1, int32_t x2, int32_t y2, int32_t colour, int32_t filled,
                     int32_t drawMode, int32_t keyColour, int32_t transparency) {
  // filled is a truth value, so any conversion of a flag happens in truthArg and the engine does
  // not see the caller's raw number.
  onNode(handle, [&](RESOURCE& n) {
    n.BOX(x1, y1, x2, y2, colourArg(colour), truthArg(filled), drawMode, colourArg(keyColour), alphaArg(transparency));
  });
}
void GE_Resource_BorderDotted(int32_t handle, int32_t x1, int32_t y1, int32_t x2, int32_t y2, int32_t colour1,
                              int32_t colour2, int32_t drawMode, int32_t keyColour, int32_t transparency) {
  // Both dot colours are converted separately, and the key colour is a third, independent colour.
  onNode(handle, [&](RESOURCE& n) {
    n.BORDERDOTTED(x1, y1, x2, y2, colourArg(colour1), colourArg(colour2), drawMode, colourArg(keyColour),
                   alphaArg(transparency));
  });
}
void GE_Resource_Circle(int32_t handle, int32_t x, int32_t y, int32_t radius, int32_t colour, int32_t filled,
                        int32_t drawMode, int32_t keyColour, int32_t transparency) {
  onNode(handle, [&](RESOURCE& n) {
    n.CIRCLE(x, y, radius, colourArg(colour), truthArg(filled), drawMode, colourArg(keyColour),
             alphaArg(transparency));
  });
}
void GE_Resource_Poly(int32_t handle, int32_t x1, int32_t y1, int32_t x2, int32_t y2, int32_t x3, int32_t y3,
                      int32_t colour, int32_t drawMode, int32_t keyColour, int32_t transparency) {
  // Three corners here, four in GE_Resource_Poly4. Each has its own engine member, so a triangle
  // is not sent as a quadrilateral with a doubled corner.
  onNode(handle, [&](RESOURCE& n) {
    n.POLY(x1, y1, x2, y2, x3, y3, colourArg(colour), drawMode, colourArg(keyColour), alphaArg(transparency));
  });
}
void GE_Resource_Poly4(int32_t handle, int32_t x1, int32_t y1, int32_t x2, int32_t y2, int32_t x3, int32_t y3,
                       int32_t x4, int32_t y4, int32_t colour, int32_t drawMode, int32_t keyColour,
                       int32_t transparency) {
  onNode(handle, [&](RESOURCE& n) {
    n.POLY4(x1, y1, x2, y2, x3, y3, x4, y4, colourArg(colour), drawMode, colourArg(keyColour),
            alphaArg(transparency));
  });
}
void GE_Resource_PolyClip(int32_t handle, int32_t x1, int32_t y1, int32_t x2, int32_t y2, int32_t x3, int32_t y3,
                          int32_t colour, int32_t clipX1, int32_t clipY1, int32_t clipX2, int32_t clipY2,
                          int32_t drawMode, int32_t keyColour, int32_t transparency) {
  // The clip rectangle sits between the colour and the draw mode. These neighbours are plain
  // integers in the C signature, so a misplaced argument would not be caught by the compiler.
  onNode(handle, [&](RESOURCE& n) {
    n.POLYCLIP(x1, y1, x2, y2, x3, y3, colourArg(colour), clipX1, clipY1, clipX2, clipY2, drawMode,
               colourArg(keyColour), alphaArg(transparency));
  });
}
void GE_Resource_PolyClip4(int32_t handle, int32_t x1, int32_t y1, int32_t x2, int32_t y2, int32_t x3, int32_t y3,
                           int32_t x4, int32_t y4, int32_t colour, int32_t clipX1, int32_t clipY1, int32_t clipX2,
                           int32_t clipY2, int32_t drawMode, int32_t keyColour, int32_t transparency) {
  // The order is that of GE_Resource_PolyClip with a fourth corner added before the colour. Keep
  // the two in step when either signature changes.
  onNode(handle, [&](RESOURCE& n) {
    n.POLYCLIP4(x1, y1, x2, y2, x3, y3, x4, y4, colourArg(colour), clipX1, clipY1, clipX2, clipY2, drawMode,
                colourArg(keyColour), alphaArg(transparency));
  });
}
void GE_Resource_Gradient(int32_t handle, int32_t x1, int32_t y1, int32_t x2, int32_t y2, double angle,
                          int32_t colour1, int32_t colour2, int32_t drawMode, int32_t keyColour,
                          int32_t transparency) {
  // angle stays a double all the way to the engine. GE_Resource_GradientX and
  // GE_Resource_GradientY have no angle and call members of their own.
  onNode(handle, [&](RESOURCE& n) {
    n.GRADIENT(x1, y1, x2, y2, angle, colourArg(colour1), colourArg(colour2), drawMode, colourArg(keyColour),
               alphaArg(transparency));
  });
}
void GE_Resource_GradientX(int32_t handle, int32_t x1, int32_t y1, int32_t x2, int32_t y2, int32_t colour1,
                           int32_t colour2, int32_t drawMode, int32_t keyColour, int32_t transparency) {
  onNode(handle, [&](RESOURCE& n) {
    n.GRADIENTX(x1, y1, x2, y2, colourArg(colour1), colourArg(colour2), drawMode, colourArg(keyColour),
                alphaArg(transparency));
  });
}
void GE_Resource_GradientY(int32_t handle, int32_t x1, int32_t y1, int32_t x2, int32_t y2, int32_t colour1,
                           int32_t colour2, int32_t drawMode, int32_t keyColour, int32_t transparency) {
  onNode(handle, [&](RESOURCE& n) {
    n.GRADIENTY(x1, y1, x2, y2, colourArg(colour1), colourArg(colour2), drawMode, colourArg(keyColour),
                alphaArg(transparency));
  });
}
void GE_Resource_Texture(int32_t handle, int32_t sourceHandle, int32_t x1, int32_t y1, int32_t x2, int32_t y2,
                         int32_t x3, int32_t y3, int32_t x4, int32_t y4, int32_t offsetX, int32_t offsetY,
                         int32_t drawMode, int32_t keyColour, int32_t transparency) {
  // The first handle is the node drawn on, the second the one read from. Both must resolve,
  // otherwise nothing is drawn.
  onNodes(handle, sourceHandle, [&](RESOURCE& n, RESOURCE& source) {
    n.TEXTURE(source, x1, y1, x2, y2, x3, y3, x4, y4, offsetX, offsetY, drawMode, colourArg(keyColour),
              alphaArg(transparency));
  });
}
void GE_Resource_Mask(int32_t handle, int32_t maskFromHandle, int32_t steps, int32_t currentStep, int32_t colour1,
                      int32_t colour2, int32_t drawMode, int32_t keyColour, int32_t transparency) {
  // The mask node is only an argument; the member runs on the first handle's node. steps and
  // currentStep are handed over unchecked, so their relation to each other is for MASK to judge.
  onNodes(handle, maskFromHandle, [&](RESOURCE& n, RESOURCE& maskFrom) {
    n.MASK(maskFrom, steps, currentStep, colourArg(colour1), colourArg(colour2), drawMode, colourArg(keyColour),
           alphaArg(transparency));
  });
}

// ---- copies and geometry ---------------------------------------------------------------------------

void GE_Resource_Stamp(int32_t handle, int32_t x, int32_t y, double angle, double scale, int32_t sourceHandle,
                       int32_t drawMode, int32_t keyColour, int32_t transparency, int32_t antiAlias) {
  // The source sits in the middle of the argument list, after angle and scale, and STAMP expects
  // it in the same place.
  onNodes(handle, sourceHandle, [&](RESOURCE& n, RESOURCE& source) {
    n.STAMP(x, y, angle, scale, source, drawMode, colourArg(keyColour), alphaArg(transparency),
            truthArg(antiAlias));
  });
}
void GE_Resource_Clip(int32_t handle, int32_t dx1, int32_t dy1, int32_t dx2, int32_t dy2, int32_t sourceHandle,
                      int32_t sx1, int32_t sy1, int32_t sx2, int32_t sy2, int32_t drawMode, int32_t keyColour,
                      int32_t transparency) {
  // The first of eight entry points onto the overloaded CLIP, taking a target rectangle and a
  // source rectangle. The overload follows from the number of arguments and the place of the
  // source: this call has 13. The closing 0 is a parameter that bridge callers cannot set.
  onNodes(handle, sourceHandle, [&](RESOURCE& n, RESOURCE& source) {
    n.CLIP(dx1, dy1, dx2, dy2, source, sx1, sy1, sx2, sy2, drawMode, colourArg(keyColour), alphaArg(transparency),
           0);
  });
}
void GE_Resource_Clip2(int32_t handle, int32_t dx1, int32_t dy1, int32_t dx2, int32_t dy2, int32_t sourceHandle,
                       int32_t sx1, int32_t sy1, int32_t drawMode, int32_t keyColour, int32_t transparency) {
  // Target rectangle plus a source starting point: 11 arguments with the source in fifth place.
  // GE_Resource_Clip4 also passes 11, and only the source's third place tells the two overloads
  // apart.
  onNodes(handle, sourceHandle, [&](RESOURCE& n, RESOURCE& source) {
    n.CLIP(dx1, dy1, dx2, dy2, source, sx1, sy1, drawMode, colourArg(keyColour), alphaArg(transparency), 0);
  });
}
void GE_Resource_Clip3(int32_t handle, int32_t dx1, int32_t dy1, int32_t dx2, int32_t dy2, int32_t sourceHandle,
                       int32_t drawMode, int32_t keyColour, int32_t transparency) {
  // Target rectangle and no source coordinates, 9 arguments. GE_Resource_Clip5 passes 9 as well,
  // again with the source in third place instead of fifth.
  onNodes(handle, sourceHandle, [&](RESOURCE& n, RESOURCE& source) {
    n.CLIP(dx1, dy1, dx2, dy2, source, drawMode, colourArg(keyColour), alphaArg(transparency), 0);
  });
}
void GE_Resource_Clip4(int32_t handle, int32_t dx, int32_t dy, int32_t sourceHandle, int32_t sx1, int32_t sy1,
                       int32_t sx2, int32_t sy2, int32_t drawMode, int32_t keyColour, int32_t transparency) {
  // Target point plus a source rectangle, so the size of the copied area is described on the
  // source side only.
  onNodes(handle, sourceHandle, [&](RESOURCE& n, RESOURCE& source) {
    n.CLIP(dx, dy, source, sx1, sy1, sx2, sy2, drawMode, colourArg(keyColour), alphaArg(transparency), 0);
  });
}
void GE_Resource_Clip5(int32_t handle, int32_t dx, int32_t dy, int32_t sourceHandle, int32_t sx, int32_t sy,
                       int32_t drawMode, int32_t keyColour, int32_t transparency) {
  // One point on each side and no size at all, so an extent can only come from the nodes
  // themselves.
  onNodes(handle, sourceHandle, [&](RESOURCE& n, RESOURCE& source) {
    n.CLIP(dx, dy, source, sx, sy, drawMode, colourArg(keyColour), alphaArg(transparency), 0);
  });
}
void GE_Resource_Clip6(int32_t handle, int32_t dx, int32_t dy, int32_t sourceHandle, int32_t drawMode,
                       int32_t keyColour, int32_t transparency) {
  // A target point alone. With 7 arguments this call shares its count with none of the other CLIP
  // calls.
  onNodes(handle, sourceHandle, [&](RESOURCE& n, RESOURCE& source) {
    n.CLIP(dx, dy, source, drawMode, colourArg(keyColour), alphaArg(transparency), 0);
  });
}
void GE_Resource_Clip7(int32_t handle, int32_t sourceHandle, int32_t drawMode, int32_t keyColour,
                       int32_t transparency) {
  // No coordinates on either side; only the way of blending is chosen by the caller.
  onNodes(handle, sourceHandle, [&](RESOURCE& n, RESOURCE& source) {
    n.CLIP(source, drawMode, colourArg(keyColour), alphaArg(transparency), 0);
  });
}
void GE_Resource_Clip8(int32_t handle, int32_t sourceHandle) {
  // Nothing but the source is given, so draw mode, key colour and transparency are whatever CLIP
  // does without them.
  onNodes(handle, sourceHandle, [](RESOURCE& n, RESOURCE& source) { n.CLIP(source); });
}
void GE_Resource_TurnLeft(int32_t handle, int32_t sourceHandle) {
  // In this and the following geometry calls the member runs on the first handle's node and takes
  // the source as its argument, so two nodes are named even when a caller thinks of turning one
  // picture.
  onNodes(handle, sourceHandle, [](RESOURCE& n, RESOURCE& source) { n.TURNLEFT(source); });
}
void GE_Resource_TurnRight(int32_t handle, int32_t sourceHandle) {
  onNodes(handle, sourceHandle, [](RESOURCE& n, RESOURCE& source) { n.TURNRIGHT(source); });
}
void GE_Resource_Turn(int32_t handle, int32_t sourceHandle) {
  onNodes(handle, sourceHandle, [](RESOURCE& n, RESOURCE& source) { n.TURN(source); });
}
void GE_Resource_FlipX(int32_t handle, int32_t sourceHandle) {
  onNodes(handle, sourceHandle, [](RESOURCE& n, RESOURCE& source) { n.FLIPX(source); });
}
void GE_Resource_FlipY(int32_t handle, int32_t sourceHandle) {
  onNodes(handle, sourceHandle, [](RESOURCE& n, RESOURCE& source) { n.FLIPY(source); });
}
void GE_Resource_Scale(int32_t handle, int32_t sourceHandle) {
  // No factor or size is passed. The scaling can only follow from the two nodes, so a caller has
  // to give the target its size beforehand.
  onNodes(handle, sourceHandle, [](RESOURCE& n, RESOURCE& source) { n.SCALE(source); });
}

// ---- filters ---------------------------------------------------------------------------------------

void GE_Resource_ChangeHSV(int32_t handle, double hFactor, double hOffset, double sFactor, double sOffset,
                           double vFactor, double vOffset, int32_t drawMode, int32_t keyColour,
                           int32_t transparency) {
  // The six values form factor and offset pairs for hue, saturation and value, with the factor
  // first. They are not clamped on the way.
  onNode(handle, [&](RESOURCE& n) {
    n.CHANGEHSV(hFactor, hOffset, sFactor, sOffset, vFactor, vOffset, drawMode, colourArg(keyColour),
                alphaArg(transparency));
  });
}
void GE_Resource_Gamma(int32_t handle, const char* redTable, const char* greenTable, const char* blueTable,
                       int32_t drawMode, int32_t keyColour, int32_t transparency) {
  // The tables are raw bytes, so a missing one cannot be replaced by an empty text; the call is
  // dropped instead. No length is passed either, so each table must hold as many entries as GAMMA
  // reads.
  if (!redTable || !greenTable || !blueTable) return;
  onNode(handle, [&](RESOURCE& n) {
    n.GAMMA(redTable, greenTable, blueTable, drawMode, colourArg(keyColour), alphaArg(transparency));
  });
}
void GE_Resource_GammaCurveRGB(int32_t handle, double red, double green, double blue, int32_t drawMode,
                               int32_t keyColour, int32_t transparency) {
  // The doubles select the curve overload of GAMMA, where three byte pointers would select the
  // table one. Changing the parameter types here could therefore change which member is called.
  onNode(handle, [&](RESOURCE& n) { n.GAMMA(red, green, blue, drawMode, colourArg(keyColour), alphaArg(transparency)); });
}
void GE_Resource_GammaCurve(int32_t handle, double value, int32_t drawMode, int32_t keyColour, int32_t transparency) {
  onNode(handle, [&](RESOURCE& n) { n.GAMMA(value, drawMode, colourArg(keyColour), alphaArg(transparency)); });
}
void GE_Resource_ContrastRGB(int32_t handle, double red, double green, double blue, int32_t drawMode,
                             int32_t keyColour, int32_t transparency) {
  onNode(handle,
         [&](RESOURCE& n) { n.CONTRAST(red, green, blue, drawMode, colourArg(keyColour), alphaArg(transparency)); });
}
void GE_Resource_Contrast(int32_t handle, double value, int32_t drawMode, int32_t keyColour, int32_t transparency) {
  // One value stands for the whole picture here, against three in the RGB form. The same pairing
  // holds for gamma, brightness and intensity, and each time the argument count picks the
  // overload.
  onNode(handle, [&](RESOURCE& n) { n.CONTRAST(value, drawMode, colourArg(keyColour), alphaArg(transparency)); });
}
void GE_Resource_BrightnessRGB(int32_t handle, double red, double green, double blue, int32_t drawMode,
                               int32_t keyColour, int32_t transparency) {
  onNode(handle, [&](RESOURCE& n) {
    n.BRIGHTNESS(red, green, blue, drawMode, colourArg(keyColour), alphaArg(transparency));
  });
}
void GE_Resource_Brightness(int32_t handle, double value, int32_t drawMode, int32_t keyColour, int32_t transparency) {
  onNode(handle, [&](RESOURCE& n) { n.BRIGHTNESS(value, drawMode, colourArg(keyColour), alphaArg(transparency)); });
}
void GE_Resource_IntensityRGB(int32_t handle, double red, double green, double blue, int32_t drawMode,
                              int32_t keyColour, int32_t transparency) {
  onNode(handle, [&](RESOURCE& n) {
    n.INTENSITY(red, green, blue, drawMode, colourArg(keyColour), alphaArg(transparency));
  });
}
void GE_Resource_Intensity(int32_t handle, double value, int32_t drawMode, int32_t keyColour, int32_t transparency) {
  onNode(handle, [&](RESOURCE& n) { n.INTENSITY(value, drawMode, colourArg(keyColour), alphaArg(transparency)); });
}
void GE_Resource_InvertRGB(int32_t handle, int32_t red, int32_t green, int32_t blue, int32_t drawMode,
                           int32_t keyColour, int32_t transparency) {
  // The channel switches become truth values first, so they are not mistaken for amounts.
  onNode(handle, [&](RESOURCE& n) {
    n.INVERT(truthArg(red), truthArg(green), truthArg(blue), drawMode, colourArg(keyColour), alphaArg(transparency));
  });
}
void GE_Resource_Invert(int32_t handle, int32_t drawMode, int32_t keyColour, int32_t transparency) {
  onNode(handle, [&](RESOURCE& n) { n.INVERT(drawMode, colourArg(keyColour), alphaArg(transparency)); });
}
void GE_Resource_StepsRGB(int32_t handle, int32_t levelsR, int32_t levelsG, int32_t levelsB, int32_t drawMode,
                          int32_t keyColour, int32_t transparency) {
  // STEPS takes integers throughout, so only the count separates its overloads: six arguments
  // here, four in GE_Resource_Steps. A default value added to either could make the calls
  // ambiguous.
  onNode(handle, [&](RESOURCE& n) {
    n.STEPS(levelsR, levelsG, levelsB, drawMode, colourArg(keyColour), alphaArg(transparency));
  });
}
void GE_Resource_Steps(int32_t handle, int32_t levels, int32_t drawMode, int32_t keyColour, int32_t transparency) {
  onNode(handle, [&](RESOURCE& n) { n.STEPS(levels, drawMode, colourArg(keyColour), alphaArg(transparency)); });
}
void GE_Resource_GetHSV(int32_t handle, double* hMin, double* hMax, double* sMin, double* sMax, double* vMin,
                        double* vMax) {
  // If the handle reaches nothing the lambda does not run, and the caller's cells keep their old
  // contents instead of being set to 0.
  onNode(handle, [&](RESOURCE& n) {
    // The engine writes every cell; a caller that passes no cell for one gets that one dropped.
    double cells[6] = {};
    // The order of the cells is minimum then maximum for hue, saturation and value, and the
    // pointer list below must match it index by index: cells[3] is the saturation maximum and goes
    // to sMax.
    n.GETHSV(&cells[0], &cells[1], &cells[2], &cells[3], &cells[4], &cells[5]);
    double* out[6] = {hMin, hMax, sMin, sMax, vMin, vMax};
    for (int i = 0; i < 6; ++i)
      if (out[i]) *out[i] = cells[i];
  });
}
void GE_Resource_ChannelSwap(int32_t handle, int32_t channel1, int32_t channel2) {
  onNode(handle, [&](RESOURCE& n) { n.CHANNELSWAP(channel1, channel2); });
}
void GE_Resource_ChannelCopy(int32_t handle, int32_t fromChannel, int32_t toChannel) {
  onNode(handle, [&](RESOURCE& n) { n.CHANNELCOPY(fromChannel, toChannel); });
}
// The C signature names the caller's own channel first, but CHANNELSWAP wants the other node, the
// other node's channel and then the own one. The lambda swaps them round on purpose.
void GE_Resource_ChannelSwapExt(int32_t handle, int32_t myChannel, int32_t otherHandle, int32_t otherChannel) {
  onNodes(handle, otherHandle,
          [&](RESOURCE& n, RESOURCE& other) { n.CHANNELSWAP(other, otherChannel, myChannel); });
}
// Source first in the signature, yet the member runs on the target, so the handles are given to
// onNodes in reverse. The channels keep their order, from before to.
void GE_Resource_ChannelCopyExt(int32_t sourceHandle, int32_t fromChannel, int32_t targetHandle, int32_t toChannel) {
  onNodes(targetHandle, sourceHandle,
          [&](RESOURCE& target, RESOURCE& source) { target.CHANNELCOPY(source, fromChannel, toChannel); });
}
void GE_Resource_Effect(int32_t handle, const char* kernelBytes, int32_t kernelWidth, int32_t kernelHeight,
                        int32_t divisor) {
  // The pointer is looked up directly and used until EFFECT returns. A dead handle ends the call
  // before a kernel is built.
  auto node = nodeOf(handle);
  if (!node) return;
  // The product is formed in 64 bits so that large sizes cannot wrap past the limit: 65536 by
  // 65536 is 4294967296 here, but would be 0 in 32 bits.
  int64_t n = int64_t{kernelWidth} * kernelHeight;
  // The limit is 16777216 values, so 4096 by 4096 just passes and 4097 by 4096, which is 16781312,
  // is refused before any memory is taken. A missing kernel matters only when there are values to
  // read.
  if (n > kMaxKernelValues || (n > 0 && !kernelBytes)) return;
  // A zero or negative product gives an empty vector, because converting a negative n to size_t
  // would ask for an enormous one.
  std::vector<int32_t> kernel(n > 0 ? static_cast<size_t>(n) : 0);
  // Kernel values arrive as bytes shifted by 128, so byte 0 means -128, 128 means 0 and 255 means
  // 127. The cast to unsigned char is needed where char is signed: byte 200 must give 72, but read
  // as -56 it would give -184.
  for (size_t i = 0; i < kernel.size(); ++i) kernel[i] = static_cast<int32_t>(static_cast<unsigned char>(kernelBytes[i])) - 128;
  // The sizes go on as the caller gave them, even when the kernel is empty. EFFECT then sees a
  // size of zero or less and has no values it may read.
  node->EFFECT(kernel.data(), kernelWidth, kernelHeight, divisor);
}
void GE_Resource_AddImage(int32_t handle, int32_t myOffset, int32_t myFactor, int32_t otherHandle,
                          int32_t otherOffset, int32_t otherFactor, int32_t divisor) {
  // Each picture has its own offset and factor, while one divisor serves both. The divisor is not
  // checked here and reaches ADDIMAGE as given.
  onNodes(handle, otherHandle, [&](RESOURCE& n, RESOURCE& other) {
    n.ADDIMAGE(myOffset, myFactor, other, otherOffset, otherFactor, divisor);
  });
}
void GE_Resource_Translate(int32_t handle, int32_t redOffset, int32_t redFactor, int32_t greenOffset,
                           int32_t greenFactor, int32_t blueOffset, int32_t blueFactor, int32_t divisor) {
  // Three offset and factor pairs, offset first, share a single divisor. GE_Resource_ChangeHSV has
  // its pairs the other way round, with the factor first.
  onNode(handle, [&](RESOURCE& n) {
    n.TRANSLATE(redOffset, redFactor, greenOffset, greenFactor, blueOffset, blueFactor, divisor);
  });
}
void GE_Resource_Mosaic(int32_t handle, int32_t cellWidth, int32_t cellHeight) {
  onNode(handle, [&](RESOURCE& n) { n.MOSAIC(cellWidth, cellHeight); });
}

// ---- bitmap fonts ----------------------------------------------------------------------------------

void GE_Resource_FontSet(int32_t fontHandle, int32_t spacingX, int32_t spacingY, int32_t proportional) {
  // The settings are applied to the font node itself and not to a node that is printed on, so they
  // concern every later use of that font.
  onNode(fontHandle, [&](RESOURCE& font) { font.FONTSET(spacingX, spacingY, truthArg(proportional)); });
}
void GE_Resource_FontSetSimple(int32_t fontHandle, int32_t spacing, int32_t proportional) {
  // The shorter overload takes a single spacing for the font, and the argument count selects it.
  onNode(fontHandle, [&](RESOURCE& font) { font.FONTSET(spacing, truthArg(proportional)); });
}
void GE_Resource_FontPrint(int32_t handle, int32_t fontHandle, int32_t x, int32_t y, const char* text,
                           int32_t zoomPercent, int32_t transparency) {
  // The font is a node as well, and both handles must be live. Zoom is passed on as the caller's
  // percentage, unconverted.
  onNodes(handle, fontHandle, [&](RESOURCE& n, RESOURCE& font) {
    n.PRINT(font, x, y, textArg(text), zoomPercent, alphaArg(transparency));
  });
}
void GE_Resource_FontPrintSimple(int32_t handle, int32_t x, int32_t y, const char* text, int32_t colour,
                                 int32_t size) {
  // No font node is involved, so this PRINT overload takes a colour and a size where the other
  // takes a zoom and a transparency.
  onNode(handle, [&](RESOURCE& n) { n.PRINT(x, y, textArg(text), colourArg(colour), size); });
}
int32_t GE_Resource_FontWidth(int32_t handle, int32_t fontHandle, const char* text, int32_t zoomPercent) {
  // The result is kept outside the lambda and starts at 0, so it stays 0 when either handle fails.
  // FONTWIDTH is a member of the first node, so that handle must be live even though only text is
  // measured.
  int32_t result = 0;
  onNodes(handle, fontHandle,
          [&](RESOURCE& n, RESOURCE& font) { result = n.FONTWIDTH(font, textArg(text), zoomPercent); });
  return result;
}
int32_t GE_Resource_FontHeight(int32_t handle, int32_t fontHandle, const char* text, int32_t zoomPercent) {
  // Works as in GE_Resource_FontWidth: the starting 0 is the answer when the lambda never runs.
  int32_t result = 0;
  onNodes(handle, fontHandle,
          [&](RESOURCE& n, RESOURCE& font) { result = n.FONTHEIGHT(font, textArg(text), zoomPercent); });
  return result;
}
int32_t GE_Resource_FontGetChar(int32_t handle, int32_t fontHandle, int32_t x, int32_t y, const char* text,
                                int32_t zoomPercent, int32_t hitX, int32_t hitY) {
  int32_t result = 0;
  // The print position, text and zoom should be the ones used for printing, since FONTGETCHAR is
  // given nothing else to relate the hit point to the characters.
  onNodes(handle, fontHandle, [&](RESOURCE& n, RESOURCE& font) {
    result = n.FONTGETCHAR(font, x, y, textArg(text), zoomPercent, hitX, hitY);
  });
  return result;
}
int32_t GE_Resource_FontGetPosX(int32_t handle, int32_t fontHandle, int32_t x, int32_t y, const char* text,
                                int32_t zoomPercent, int32_t charIndex) {
  // FONTGETPOS fills in both coordinates, but a C result carries one, so y is dropped here and
  // GE_Resource_FontGetPosY repeats the whole call for it. Both start at 0, the answer for a dead
  // handle.
  int32_t outX = 0, outY = 0;
  onNodes(handle, fontHandle, [&](RESOURCE& n, RESOURCE& font) {
    n.FONTGETPOS(font, x, y, textArg(text), zoomPercent, charIndex, outX, outY);
  });
  return outX;
}
int32_t GE_Resource_FontGetPosY(int32_t handle, int32_t fontHandle, int32_t x, int32_t y, const char* text,
                                int32_t zoomPercent, int32_t charIndex) {
  // The arguments must equal those given to GE_Resource_FontGetPosX, or the two results will not
  // describe the same point. The pair is also only consistent if text and font settings do not
  // change between the calls.
  int32_t outX = 0, outY = 0;
  onNodes(handle, fontHandle, [&](RESOURCE& n, RESOURCE& font) {
    n.FONTGETPOS(font, x, y, textArg(text), zoomPercent, charIndex, outX, outY);
  });
  return outY;
}

}  // extern "C"
