// JPEG (JFIF) coding of resource nodes through libjpeg: RGB in and out, the alpha byte dropped on
// encoding and 0 after decoding.
//
// The quality follows the library's scaling (below 1 counts as 1, above 100 as 100); the
// defaults are set for it with baseline tables forced, then the quality is set again without, so
// low qualities may use tables beyond the baseline range. Decoding takes the compressed bytes in
// slices of at most 4096 and writes each decoded pixel into the node, which is re-created with an
// empty name unless it already has the picture's size. Grey-scale and CMYK pictures are refused
// with "Output mus by RGB!" and data that ends early with "Unexpected EOF in JPEG file", each
// written to standard error as the library writes its own messages; a refusal returns to the
// caller, never ends the process. Every call keeps its state on its own stack, so calls on
// different nodes may run at once.
#pragma once

#include <cstdint>

#include "engine/data/Resource.h"
#include "engine/data/String.h"

namespace zrv::nerrix {

// A new string of the JPEG stream (empty when the image cannot be encoded); the caller deletes it.
STRING* JPEGEncodeX(const RESOURCE& source, int32_t quality);
// Writes the stream into buffer, which must hold pixelCount * 4 + 1024 bytes; nothing is written
// past them. Answers the bytes written, 0 when the stream would not fit or the image cannot be
// encoded.
int32_t JPEGEncodeDirect(const RESOURCE& source, int32_t quality, char* buffer);
// Encodes into a file (a Windows path); failures to open or write are not reported.
void JPEGEncode(const RESOURCE& source, const char* path, int32_t quality);
void JPEGDecode(RESOURCE& target, const char* data, int32_t length);
void JPEGDecode(RESOURCE& target, const char* path);

// Decoding with a bound on the bytes of the decoded image (JPEGDecode's is 2^31 - 1): a picture
// beyond it is refused before the node is touched. Answers whether the decode ran to its end.
bool decodeJpegBounded(RESOURCE& target, const char* data, int32_t length, int64_t maxImageBytes);

}  // namespace zrv::nerrix
