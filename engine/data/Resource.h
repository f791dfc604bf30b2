// RESOURCE: the engine's named tree node. Each node holds one typed data block (raw bytes, a
// sound, a text, a long) or a 32-bit image, and owns any number of children in insertion order.
// Pictures, fonts, the screen and whole resource files are trees of these.
//
// An image made by CREATE (a "GDI image") keeps its pixels in a surface of the raster layer with
// a bitmap over it, selected into a memory DC compatible with the display, so platform text can
// be drawn into it; its block is that surface's memory. Copies, loaded nodes and imported pictures
// keep plain memory. Either way pixels are longData[y * width + x], 0xAARRGGBB, rows top-down.
//
// Lookups that find nothing answer the node itself (GET), -1 (FIND) or 0 (REMOVE), so a caller
// compares the result with the node. The result code of the engine is 1 for done, 0 for not done.
#pragma once

#include <cstdint>
#include <memory>

#include "engine/data/Stream.h"
#include "engine/data/String.h"
#include "platform/draw/Gdi.h"

namespace zrv::draw {
class Surface;
}

namespace zrv::nerrix {

class VECTOR;
class MATRIX;

enum enm_GEResourceType : int32_t {
  ID_ResType_Empty = 0,
  ID_ResType_Binary = 1,
  ID_ResType_Pool = 2,
  ID_ResType_Bitmap = 3,
  ID_ResType_Sound = 4,
  ID_ResType_String = 5,
  ID_ResType_Long = 6,
};

enum enm_ReturnCode : int32_t { ID_Return_NotDone = 0, ID_Return_Done = 1 };

// The DIB header of a GDI image: the 40-byte header and one colour entry.
struct EngineBitmapInfo {
  gdi::BITMAPINFOHEADER bmiHeader;
  gdi::RGBQUAD bmiColors[1];
};

class RESOURCE {
 public:
  // param2 of an image over pixels of someone else (BORROWPIXELS).
  static constexpr uint32_t kBorrowedPixels = 123;

  gdi::HDC screenDC = 0;
  gdi::HDC memoryDC = 0;
  gdi::HBITMAP dibSection = 0;
  gdi::HGDIOBJ previousBitmap = 0;
  gdi::BITMAP bitmapRecord{};
  EngineBitmapInfo bitmapInfo{};
  int32_t type = ID_ResType_Pool;
  STRING name;
  int32_t dataSize = 0;
  uint32_t* longData = nullptr;
  unsigned char* byteData = nullptr;
  char* charData = nullptr;
  int32_t width = 0;
  int32_t height = 0;
  int32_t pixelCount = 0;
  uint32_t param1 = 0;
  uint32_t param2 = 0;
  int32_t childCount = 0;
  RESOURCE** children = nullptr;

  RESOURCE();
  RESOURCE(const char* text, const char* nodeName);
  RESOURCE(int32_t value, const char* nodeName);
  RESOURCE(int32_t w, int32_t h, const char* nodeName);
  RESOURCE(int32_t a, int32_t b, int32_t bytes, const char* nodeName);
  RESOURCE(const RESOURCE& source, const char* nodeName);
  RESOURCE(const RESOURCE& source);
  ~RESOURCE();

  // (Re)builds the node; a negative type takes the node as fresh memory. For type 5, a is a text.
  RESOURCE& CREATE(int32_t newType, const char* nodeName = nullptr, intptr_t a = 0, int32_t b = 0, int32_t c = 0,
                   int32_t d = 0);
  void CLEAR();
  // Makes the node an image of w x h pixels over memory it does not own (the display server's
  // buffer), keeping its name: param2 becomes kBorrowedPixels, and neither CLEAR, RESIZE
  // nor destruction frees the pixels. Called again, it only moves the node to new memory.
  void BORROWPIXELS(uint32_t* pixels, int32_t w, int32_t h);
  void RENAME(const char* nodeName);
  void RESIZE(int32_t bytes);
  void TREE(int32_t level) const;
  // A pointer that lives exactly as long as this node and owns nothing. Code that names nodes by
  // number (the bridge's handles) keeps weak copies, which expire whenever the node is destroyed,
  // by its parent, its program or the display server; copies of the node get their own.
  std::shared_ptr<RESOURCE> lifeline();

  RESOURCE& ADD(const RESOURCE& child, const char* newName = nullptr);
  int32_t FIND(const char* childName) const;
  bool EXISTS(const char* childName) const { return FIND(childName) != -1; }
  enm_ReturnCode REMOVE(const char* childName);
  enm_ReturnCode REMOVE(int32_t index);
  RESOURCE& GET(const char* childName);
  RESOURCE& GET(const char* childName, int32_t offset);
  RESOURCE& GET(int32_t index);

  RESOURCE& operator=(const RESOURCE& source);
  RESOURCE& operator=(const char* text);
  RESOURCE& operator=(int32_t value);
  bool operator==(const char* text) const;
  bool operator!=(const char* text) const { return !(*this == text); }
  bool operator==(int32_t value) const;
  bool operator!=(int32_t value) const { return !(*this == value); }
  RESOURCE& operator()(const char* childName) { return GET(childName); }
  RESOURCE& operator()(int32_t index) { return GET(index); }
  RESOURCE& operator<<(const RESOURCE& child);
  RESOURCE& operator>>(const char* childName);
  RESOURCE& operator>>(int32_t index);
  explicit operator char*();

  // ---- The software 3D renderer (engine/x3d/), called on a frame buffer node. Points are in
  // camera space: eye at the origin looking along +z, screen y growing downwards.

  // Frame buffer: colour word (depth byte on top) and light word per pixel; render into an image.
  void X3DCREATE(int32_t w, int32_t h);
  void X3DCLEAR(uint32_t color, uint32_t lightColor, uint32_t zMax);
  void X3DCLEARZ();
  void X3DNEXT();
  void X3DRENDER(RESOURCE& target, int32_t renderMode, int32_t fadeDivide, int32_t fadeOffset, uint32_t fadeColor);
  // Light spots on a layered target (child 0 size, child 1 light, child 2 depth).
  void X3DLIGHT(VECTOR pos, double radius, uint32_t lightColor);
  void X3DFLASHLIGHT(VECTOR pos, double radius, uint32_t lightColor);

  // Textured spans, triangles and quads with a depth test; billboards on a layered target.
  void X3DTEXTURELINE(RESOURCE& texture, int32_t y, int32_t xStart, int32_t xEnd, int32_t uStart, int32_t vStart,
                      int32_t uEnd, int32_t vEnd, int32_t zStart, int32_t zEnd, int32_t drawMode, uint32_t keyColour,
                      unsigned char transparency);
  void X3DTEXTURE3SKIN(RESOURCE& texture, VECTOR* point, VECTOR* tPoint, bool visibleFront, bool visibleBack,
                       int32_t drawMode, uint32_t keyColour, unsigned char transparency, VECTOR* normal,
                       double facing, double tilt, int32_t split);
  void X3DTEXTURE4(RESOURCE& texture, const VECTOR* point, bool visibleFront, bool visibleBack, int32_t drawMode,
                   uint32_t keyColour, unsigned char transparency, VECTOR* normal, double facing, double tilt,
                   int32_t split);
  void X3DTEXTURE4SKIN(RESOURCE& texture, const VECTOR* point, const VECTOR* tPoint, bool visibleFront,
                       bool visibleBack, int32_t drawMode, uint32_t keyColour, unsigned char transparency,
                       VECTOR* normal, double facing, double tilt, int32_t split);
  void X3DFAT(const VECTOR* point, RESOURCE& texture, bool mirror);
  void X3DFAT4(const VECTOR* point, RESOURCE& texture, bool mirror);

  // Tiled height-field terrain; rewrites pos.y so the viewer stands on the ground.
  void X3DTERRAIN(VECTOR& pos, MATRIX& view, MATRIX& viewCon, RESOURCE& mapGeo1, RESOURCE& mapTexture1,
                  RESOURCE& mapRotate1, RESOURCE& mapGeo2, RESOURCE& mapTexture2, RESOURCE& mapRotate2,
                  RESOURCE& mapGeo3, RESOURCE& mapTexture3, RESOURCE& mapRotate3, RESOURCE& mapGeoT,
                  RESOURCE& mapTextureT, RESOURCE& mapRotateT, RESOURCE& mapView, RESOURCE& textures, int32_t tileX,
                  int32_t tileY, int32_t tileZ, int32_t tileOversize, int32_t viewDistance, int32_t viewAngle,
                  int32_t viewStand);

  // Resource files: one record per node, pre-order.
  enm_ReturnCode SAVE(QZFILE& stream) const;
  enm_ReturnCode LOAD(QZFILE& stream);
  void STORE(QZFILE& stream) const { SAVE(stream); }
  void READ(QZFILE& stream) { LOAD(stream); }
  enm_ReturnCode SAVE(const char* path) const;
  enm_ReturnCode LOAD(const char* path);

  // BMP files.
  enm_ReturnCode IMPORT(const char* path);
  enm_ReturnCode IMPORT(const char* path, const char* alphaPath);
  enm_ReturnCode EXPORT(const char* path) const;

  // JPEG files and buffers.
  void SAVEJPEG(const char* path, int32_t quality);
  int32_t STOREJPEG(char* buffer, int32_t quality);
  void LOADJPEG(const char* path);
  void READJPEG(const char* data, int32_t length);

  // ---- Drawing into an image (engine/raster/). Every drawing member ends in the draw parameters
  // drawMode, keyColour and transparency, and hands each pixel it writes to the pixel combiner.

  // Single pixels and the whole image.
  void PIXEL(int32_t x, int32_t y, uint32_t colour, int32_t drawMode, uint32_t keyColour, unsigned char transparency);
  uint32_t PIXEL(int32_t x, int32_t y) const;
  int32_t ALPHA(int32_t x, int32_t y) const;
  void FILL(uint32_t colour, int32_t drawMode, uint32_t keyColour, unsigned char transparency);
  int32_t DC() const { return memoryDC; }

  // Lines, rectangles, circles and filled triangles.
  void LINE(int32_t x1, int32_t y1, int32_t x2, int32_t y2, uint32_t colour, int32_t drawMode, uint32_t keyColour,
            unsigned char transparency);
  void LINEAA(int32_t x1, int32_t y1, int32_t x2, int32_t y2, uint32_t colour, unsigned char transparency);
  void LINEX(int32_t y, int32_t x1, int32_t x2, uint32_t colour, bool clip, int32_t drawMode, uint32_t keyColour,
             unsigned char transparency);
  void BOX(int32_t x1, int32_t y1, int32_t x2, int32_t y2, uint32_t colour, bool filled, int32_t drawMode,
           uint32_t keyColour, unsigned char transparency);
  void BORDERDOTTED(int32_t x1, int32_t y1, int32_t x2, int32_t y2, uint32_t colour1, uint32_t colour2,
                    int32_t drawMode, uint32_t keyColour, unsigned char transparency);
  void CIRCLE(int32_t x, int32_t y, int32_t radius, uint32_t colour, bool filled, int32_t drawMode,
              uint32_t keyColour, unsigned char transparency);
  void POLY(int32_t x1, int32_t y1, int32_t x2, int32_t y2, int32_t x3, int32_t y3, uint32_t colour,
            int32_t drawMode, uint32_t keyColour, unsigned char transparency);
  void POLY4(int32_t x1, int32_t y1, int32_t x2, int32_t y2, int32_t x3, int32_t y3, int32_t x4, int32_t y4,
             uint32_t colour, int32_t drawMode, uint32_t keyColour, unsigned char transparency);
  void POLYCLIP(int32_t x1, int32_t y1, int32_t x2, int32_t y2, int32_t x3, int32_t y3, uint32_t colour,
                int32_t clipX1, int32_t clipY1, int32_t clipX2, int32_t clipY2, int32_t drawMode, uint32_t keyColour,
                unsigned char transparency);
  void POLYCLIP4(int32_t x1, int32_t y1, int32_t x2, int32_t y2, int32_t x3, int32_t y3, int32_t x4, int32_t y4,
                 uint32_t colour, int32_t clipX1, int32_t clipY1, int32_t clipX2, int32_t clipY2, int32_t drawMode,
                 uint32_t keyColour, unsigned char transparency);

  // Rectangle copies (131072 as draw mode: the silhouette of the non-key pixels), turns, resampling.
  void CLIP(int32_t dx1, int32_t dy1, int32_t dx2, int32_t dy2, const RESOURCE& source, int32_t sx1, int32_t sy1,
            int32_t sx2, int32_t sy2, int32_t drawMode, uint32_t keyColour, unsigned char transparency,
            uint32_t silhouetteColour);
  void CLIP(int32_t dx1, int32_t dy1, int32_t dx2, int32_t dy2, const RESOURCE& source, int32_t sx1, int32_t sy1,
            int32_t drawMode, uint32_t keyColour, unsigned char transparency, uint32_t silhouetteColour);
  void CLIP(int32_t dx1, int32_t dy1, int32_t dx2, int32_t dy2, const RESOURCE& source, int32_t drawMode,
            uint32_t keyColour, unsigned char transparency, uint32_t silhouetteColour);
  void CLIP(int32_t dx, int32_t dy, const RESOURCE& source, int32_t sx1, int32_t sy1, int32_t sx2, int32_t sy2,
            int32_t drawMode, uint32_t keyColour, unsigned char transparency, uint32_t silhouetteColour);
  void CLIP(const RESOURCE& source, int32_t sx1, int32_t sy1, int32_t sx2, int32_t sy2, int32_t drawMode,
            uint32_t keyColour, unsigned char transparency, uint32_t silhouetteColour);
  void CLIP(int32_t dx, int32_t dy, const RESOURCE& source, int32_t sx, int32_t sy, int32_t drawMode,
            uint32_t keyColour, unsigned char transparency, uint32_t silhouetteColour);
  void CLIP(const RESOURCE& source, int32_t sx, int32_t sy, int32_t drawMode, uint32_t keyColour,
            unsigned char transparency, uint32_t silhouetteColour);
  void CLIP(int32_t dx, int32_t dy, const RESOURCE& source, int32_t drawMode, uint32_t keyColour,
            unsigned char transparency, uint32_t silhouetteColour);
  void CLIP(const RESOURCE& source, int32_t drawMode, uint32_t keyColour, unsigned char transparency,
            uint32_t silhouetteColour);
  void CLIP(const RESOURCE& source);
  void TURNRIGHT(const RESOURCE& source);
  void TURNLEFT(const RESOURCE& source);
  void TURN(const RESOURCE& source);
  void FLIPX(const RESOURCE& source);
  void FLIPY(const RESOURCE& source);
  void SCALE(const RESOURCE& source);
  enm_ReturnCode COMBINE(const RESOURCE& bitmap, const RESOURCE& alphaMap);
  // Imports a BMP file (and its alpha mask when alphaPath is given) as a new child.
  RESOURCE& ADD(const char* path, const char* alphaPath, const char* childName);

  // Colour filters, channel moves, convolution and gradients.
  void RECOLOR(uint32_t colour);
  void RECOLOR(RESOURCE source);
  void CHANGEHSV(double hFactor, double hOffset, double sFactor, double sOffset, double vFactor, double vOffset,
                 int32_t drawMode, uint32_t keyColour, unsigned char transparency);
  void GETHSV(double* hMin, double* hMax, double* sMin, double* sMax, double* vMin, double* vMax) const;
  void GAMMA(const char* redTable, const char* greenTable, const char* blueTable, int32_t drawMode,
             uint32_t keyColour, unsigned char transparency);
  void GAMMA(double red, double green, double blue, int32_t drawMode, uint32_t keyColour, unsigned char transparency);
  void GAMMA(double value, int32_t drawMode, uint32_t keyColour, unsigned char transparency);
  void CONTRAST(double red, double green, double blue, int32_t drawMode, uint32_t keyColour,
                unsigned char transparency);
  void CONTRAST(double value, int32_t drawMode, uint32_t keyColour, unsigned char transparency);
  void BRIGHTNESS(double red, double green, double blue, int32_t drawMode, uint32_t keyColour,
                  unsigned char transparency);
  void BRIGHTNESS(double value, int32_t drawMode, uint32_t keyColour, unsigned char transparency);
  void INTENSITY(double red, double green, double blue, int32_t drawMode, uint32_t keyColour,
                 unsigned char transparency);
  void INTENSITY(double value, int32_t drawMode, uint32_t keyColour, unsigned char transparency);
  void INVERT(bool red, bool green, bool blue, int32_t drawMode, uint32_t keyColour, unsigned char transparency);
  void INVERT(int32_t drawMode, uint32_t keyColour, unsigned char transparency);
  void STEPS(int32_t red, int32_t green, int32_t blue, int32_t drawMode, uint32_t keyColour,
             unsigned char transparency);
  void STEPS(int32_t levels, int32_t drawMode, uint32_t keyColour, unsigned char transparency);
  void MASK(const RESOURCE& maskFrom, int32_t steps, int32_t currentStep, uint32_t colour1, uint32_t colour2,
            int32_t drawMode, uint32_t keyColour, unsigned char transparency);
  void CHANNELSWAP(int32_t channel1, int32_t channel2);
  void CHANNELCOPY(int32_t fromChannel, int32_t toChannel);
  void CHANNELCOPY(const RESOURCE& source, int32_t fromChannel, int32_t toChannel);
  void CHANNELSWAP(RESOURCE& other, int32_t otherChannel, int32_t myChannel);
  void EFFECT(const int32_t* kernel, int32_t kernelWidth, int32_t kernelHeight, int32_t divisor);
  void ADDIMAGE(int32_t myOffset, int32_t myFactor, const RESOURCE& other, int32_t otherOffset, int32_t otherFactor,
                int32_t divisor);
  void TRANSLATE(int32_t redOffset, int32_t redFactor, int32_t greenOffset, int32_t greenFactor, int32_t blueOffset,
                 int32_t blueFactor, int32_t divisor);
  void MOSAIC(int32_t cellWidth, int32_t cellHeight);
  void GRADIENTX(int32_t x1, int32_t y1, int32_t x2, int32_t y2, uint32_t colour1, uint32_t colour2,
                 int32_t drawMode, uint32_t keyColour, unsigned char transparency);
  void GRADIENTY(int32_t x1, int32_t y1, int32_t x2, int32_t y2, uint32_t colour1, uint32_t colour2,
                 int32_t drawMode, uint32_t keyColour, unsigned char transparency);
  void GRADIENT(int32_t x1, int32_t y1, int32_t x2, int32_t y2, double angle, uint32_t colour1, uint32_t colour2,
                int32_t drawMode, uint32_t keyColour, unsigned char transparency);

  // Text (engine/display/Text.cpp). Platform text into the image's device context (nothing for an
  // image without one); colours there are platform colours 0x00BBGGRR.
  void TXOUT(int32_t x, int32_t y, const char* text);
  void TEXTOUT(int32_t x, int32_t y, const char* text, uint32_t colour, const char* faceName, double size,
               int32_t align, bool italic, bool bold, int32_t outline, uint32_t outlineColour, int32_t angle,
               int32_t quality);
  // Bitmap fonts: a Pool node whose children are glyph images named by their one character.
  void FONTSET(int32_t spacingX, int32_t spacingY, bool proportional);
  void FONTSET(int32_t spacing, bool proportional) { FONTSET(spacing, spacing, proportional); }
  void PRINT(RESOURCE& font, int32_t x, int32_t y, const char* text, int32_t zoom, unsigned char transparency);
  int32_t FONTWIDTH(RESOURCE& font, const char* text, int32_t zoom);
  int32_t FONTHEIGHT(RESOURCE& font, const char* text, int32_t zoom);
  int32_t FONTGETCHAR(RESOURCE& font, int32_t x, int32_t y, const char* text, int32_t zoom, int32_t hitX,
                      int32_t hitY);
  void FONTGETPOS(RESOURCE& font, int32_t x, int32_t y, const char* text, int32_t zoom, int32_t index,
                  int32_t& outX, int32_t& outY);
  // The built-in 5 x 5 dot font (engine colours; size in percent of an 8 x 16 box).
  int32_t PRINTCHAR(int32_t x, int32_t y, char c, uint32_t colour, int32_t size);
  void PRINT(int32_t x, int32_t y, const char* text, uint32_t colour, int32_t size);

  // Rotated stamps and texture mapping.
  void STAMP(int32_t x, int32_t y, double angle, double scale, const RESOURCE& source, int32_t drawMode,
             uint32_t keyColour, unsigned char transparency, bool antiAlias);
  uint32_t SUBTEXEL(float x, float y) const;
  void TEXTURE(const RESOURCE& source, int32_t x1, int32_t y1, int32_t x2, int32_t y2, int32_t x3, int32_t y3,
               int32_t x4, int32_t y4, int32_t offsetX, int32_t offsetY, int32_t drawMode, uint32_t keyColour,
               unsigned char transparency);

 private:
  friend struct ResourceAccess;
  void setBlock(char* block, int32_t bytes);
  bool makeGdiImage(int32_t w, int32_t h);
  // Keeps the pixels of a GDI image alive beside the bitmap that wraps them.
  std::shared_ptr<draw::Surface> surface_;
  // The decimal text of a Long node whose value needs more than the 9 characters the block holds.
  char wideLongText_[12] = {};
  bool borrowed_ = false;
  std::shared_ptr<RESOURCE> lifeline_;
};

}  // namespace zrv::nerrix
