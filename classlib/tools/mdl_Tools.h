// The library's general procedures: tolerant conversions, local texts, byte buffers and the
// core folders.
//
// The tolerant conversions accept what users and old files write: numbers through the
// calculator's number reading ("1,5", "2E+3" in any locale), Boolean words in German and English,
// dates in the locale's form or as day.month.year.
#pragma once

#include <initializer_list>
#include <string>
#include <string_view>

#include "platform/Variant.h"

namespace zrv::stavik::mdl_Tools {

// A whole number: texts through cls_Math.VALUE, other values by the platform's conversion; halves
// round to even; 6 (overflow) when it does not fit.
int32_t hToLong(const Variant& pValue);
double hToDouble(const Variant& pValue);
// Never raises: the platform's Boolean conversion, else a text is True when it reads "TRUE", "OK",
// "WAHR" or "YES" (trimmed, any case).
bool hToBoolean(const Variant& pValue);
// The platform's date conversion, else its own reading of day.month.year (or year-month-day) with
// an optional time; 13 (type mismatch) when neither reads the text.
Date hParseDate(const Variant& pValue);
// False for blank, CR, LF, TAB, BS and the empty text.
bool hIsNotWhiteSpace(std::string_view pChar);
// The German text when the user's primary language is German, else the English one, with each
// "{n}" replaced by argument n (counted from 0).
std::string hLocalText(std::string_view pGerman, std::string_view pEnglish,
                       std::initializer_list<std::string_view> pArgs = {});
// One character per byte, both ways; the bytes array gets the bounds 0 to length - 1. An empty
// text gives the platform's subscript error (9), as callers of the original expect.
void hBytesToString(const Array& pBytes, std::string& rText);
void hStringToBytes(const std::string& pText, Array& rBytes);
// The core root folder ("...\"): the machine setting Software\Talvor\Core "Path", or the folder
// of the installed libraries when none is set.
std::string hCoreRootPath();
// The core resource folder: root + "Resource\" for installed versions up to "2.5", root itself
// above "3.0", else root + "data\resource\" (versions compared as texts).
std::string hCoreResourcePath();
// Deletes this thread's resource cache files in the temporary folder; errors are ignored.
void hClearResourceCache();
// The thread number in the names of the resource cache files: the calling thread's identifier,
// made absolute, in decimal.
std::string hResourceThreadNumber();
// Deletes the temporary folder's files named "zrv-resource-cache-" + pThreadNumber + "-" and
// then matching one of the masks, one mask after the other; errors are ignored. A thread number
// that is not plain decimal digits deletes nothing, so a caller's text never widens the pattern.
void hDeleteResourceCacheFiles(std::string_view pThreadNumber, std::initializer_list<std::string_view> pMasks);

// Whether an object stands at the top of its container chain: True when reading its CONTAINER
// fails (a form, a plain object), False when the property can be read, whatever it holds.
bool hIsTopLevel(const Variant& pObject);
// Whether a value has a window of its own: a value that is no object is taken as a window handle
// (True); an object has one when its hwnd reads nonzero. Never raises.
bool hHasWindow(const Variant& pValue);
// Inverts a frame 3 pixels wide on the screen along the inside of the rectangle (screen pixels,
// right and bottom outside): drawing the same frame twice restores the screen. pWindow is the
// window the frame belongs to; the frame is drawn on the screen whatever it is.
void hDrawInvertedFrame(int32_t pWindow, int32_t pLeft, int32_t pTop, int32_t pRight, int32_t pBottom);

}  // namespace zrv::stavik::mdl_Tools
