// The markup text renderer: short formatted texts (labels, titles, notes) in a small HTML-like tag
// language, laid out into a rectangle of any surface reached by member name, at any angle, with
// pictures and links. The drawing front's MULTITEXT is its caller.
//
// The language: words end after a space, after a hyphen that a space follows somewhere later, or
// before a tag; a "<" without a later ">" and a ">" outside a tag are text; tags are B/STRONG, U,
// I, S/STRIKE, BR, HR, FONT (FACE, SIZE, COLOR), SUP, SUB, BIG, SMALL, LEFT, CENTER, RIGHT, BLOCK,
// IMG (SRC, WIDTH, HEIGHT), A (HREF), sixteen colour names and their closing forms; closing tags
// return to the state the render started with (no stack). Eight entities only (&lt; &gt; and the
// German umlauts). Unknown tags draw nothing and change nothing.
//
// Layout works in an unrotated frame; every drawn point is turned about the frame's origin. Lines
// form in a measuring pass with the surface's TextWidth and TextHeight and are drawn word by word
// through hDrawWord in one round, or two when a link closed (text on top of link backgrounds).
// Every step ignores its own errors, so a surface without a member skips what needs it.
//
// Results are per thread: the widest line, the used height (end of the last line minus the frame
// top) and the sum of the line heights, for the last render on the thread.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/Declare.h"

namespace zrv::stavik::mdl_DrawMultiText {

// The option record the drawing front builds from its options object.
struct tMultiTextOptions {
  double angle = 0;
  bool outer = false;
  int32_t alignment = 7;
  bool wordWrap = true;
  bool outline = false;
  int32_t outlineWidth = 1;
  int32_t outlineColor = 0;
  int32_t aliasMode = 0;
  bool resetLinks = true;
  bool highlightLinks = false;
  int32_t linkBackColor = 0;
  int32_t linkColor = 0;
};

struct tMultiTextPoint {
  double x = 0;
  double y = 0;
};

// A polygon of four corners in slots 1-4 (slot 0 unused).
struct tMultiTextQuad {
  std::array<tMultiTextPoint, 5> p{};
};

// One link: where its text starts and ends in frame coordinates, up to three regions turned into
// surface coordinates (slots 1 to regionCount) and their bounding box.
struct tMultiTextLink {
  std::string target;
  double startX = 0, startY = 0;
  double endX = 0, endY = 0;
  double minX = 0, maxX = 0, minY = 0, maxY = 0;
  double lineHeight = 0;
  std::array<tMultiTextQuad, 4> regions{};
  int32_t regionCount = 0;
};

// The frame a render lays out in: origin, width along the baseline, height along the lines, and
// the rotation's cosine and sine.
struct Frame {
  double x1 = 0, y1 = 0, x2 = 0, y2 = 0;
  double w = 0, h = 0;
  double c = 1, s = 0;
  std::array<tMultiTextPoint, 15> points{};
};

// Replaces the eight entities, in table order, every occurrence, letter case significant.
std::string hDecodeEntities(std::string_view pText);

// Every line break (CR LF, lone CR, lone LF) as "<br>".
std::string hBreaksToTags(std::string_view pText);

// Cuts a text into words and tag texts (without the angle brackets) in order; empty ones are not
// passed on. onWord(word) and onTag(tagText).
void hCutTokens(std::string_view pText, const std::function<void(std::string_view)>& onWord,
                const std::function<void(std::string_view)>& onTag);

// The frame of a rectangle at the option record's angle; writes the normalised angle back.
// Raises 6 (overflow) for an angle beyond a 32-bit whole number.
Frame hComputeFrame(double x1, double y1, double x2, double y2, tMultiTextOptions& rOptions);

// Stores at points[e] the crossing of the line through points a and b with the line through c and
// d; parallel lines leave points[e] unchanged.
void hIntersectLines(std::array<tMultiTextPoint, 15>& rPoints, int a, int b, int c, int d, int e);

tMultiTextQuad hSetQuad(tMultiTextQuad& rQuad, tMultiTextPoint p1, tMultiTextPoint p2, tMultiTextPoint p3,
                        tMultiTextPoint p4);
// The axis-parallel rectangle of two points: (minX, minY), (maxX, minY), (maxX, maxY), (minX, maxY).
tMultiTextQuad hRectQuad(tMultiTextQuad& rQuad, double x1, double y1, double x2, double y2);
// Fills the quad on the surface's device context with its FillColor (FillStyle 0) and no pen
// (DrawStyle 5), corner sizes converted from the surface's units to pixels.
void hFillQuad(const tMultiTextQuad& pQuad, const ObjectRef& pSurface);

// Puts one decoded word at the surface's CurrentX/CurrentY through a font of its own (turned,
// outlined, with the alias mode's quality) and moves CurrentX on by the word's width. The printer
// at angle 0 without outline prints the word itself; a caller object typed "cls_Printer" gets
// VIRTUALPRINT(word, True). Errors reach the caller.
void hDrawWord(const ObjectRef& pSurface, const std::string& pWord, const tMultiTextOptions& pOptions);

// Loads a picture source ("res://", "file://", "http://", "www." without a scheme, "Ico\..."
// names, plain file names) into the thread's picture holder; failures leave the fallback icon.
void hLoadImage(const std::string& pSource);

// Draws a markup text into X1, Y1, X2, Y2 (the surface's units). See the file comment.
void hDrawMultiText(const Variant& pDevice, double pX1, double pY1, double pX2, double pY2, const std::string& pText,
                    std::vector<tMultiTextLink>& rLinks, tMultiTextOptions& rOptions);

// The last render's results on this thread (0 until the first).
double vLastWidth();
double vLastHeight();
// The sum of the line heights of the last render (beside vLastHeight, which counts from the frame
// top and so holds the vertical start offset too).
double vTextHeight();

// Link hit test over a link table of hDrawMultiText, the point in the drawing's units. Entry 0 is
// never tested; the first entry from 1 that holds the point gives its target, "" when none does.
// An entry holds it inside its bounding box (borders included) and, when it has regions, inside
// one of them.
std::string hFindLink(const std::vector<tMultiTextLink>& pLinks, double pX, double pY);
// Inside the link's bounding box and (with regions) inside one of its regions 1 to regionCount.
bool hPointInLink(const tMultiTextLink& pLink, double pX, double pY);
// The side value of P for the edge A -> B: (B - A) x (P - A). With the corners running clockwise
// on the screen (y down) it is 0 or more on the inner side and on the edge.
double hEdgeSide(const tMultiTextPoint& pA, const tMultiTextPoint& pB, double pX, double pY);

// Where pictures come from: the icon resources, files and downloads. Tests and fuzzing replace
// them so that nothing is opened or fetched; an empty function restores the library's own.
struct PictureSources {
  std::function<ObjectRef(const std::string& name)> resource;
  std::function<ObjectRef(const std::string& path)> file;
  std::function<ObjectRef(const std::string& url)> download;
};
void setPictureSources(PictureSources pSources);

// One text output of hDrawWord as the device context receives it, for checks of the font and the
// outline: the pixel position, text colour, weight, escapement, quality and whether a path was
// being recorded (a stroked outline).
struct WordOutput {
  std::string word;
  int32_t x = 0, y = 0;
  uint32_t color = 0;
  int32_t weight = 0;
  int32_t escapement = 0;
  int32_t quality = 0;
  bool inPath = false;
};
// Called for every text output while set; an empty function stops it. Per thread.
void setWordObserver(std::function<void(const WordOutput&)> pObserver);

}  // namespace zrv::stavik::mdl_DrawMultiText
