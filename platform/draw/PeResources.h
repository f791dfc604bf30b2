// Icons inside Windows program files (".exe", ".dll", ".ocx", ".cpl") and icon files, counted and
// taken by index the way the platform's icon extraction does it.
//
// A program file keeps its icons as resources: one icon group per icon (a small directory of
// sizes, like an ".ico" file's) whose entries name single-image resources by number. Both the
// 32/64-bit format (PE) and the 16-bit one (NE) are read. Groups are counted in the order the
// resource directory lists them, which is the order the platform's index counts.
//
// The files come from anywhere, so the reader trusts no number in them: every offset and count is
// checked against the file, the walk through the resource tree has a fixed depth (no loops), and
// the icons it assembles share one pixel budget.
#pragma once

#include <cstdint>

#include "platform/draw/Gdi.h"
#include "platform/draw/Image.h"

namespace zrv::draw {

// The number of icons in a file: 1 for an icon or cursor file, the number of icon groups for a
// program file, 0 for anything else (a damaged program file counts the groups it can reach).
int32_t extractIconCount(Bytes file);

// The icon at a position (from 0) of a file: an icon file's own images for index 0; a program
// file's icon group at that position, or for a negative index the group whose resource number is
// its magnitude. The images are those of the group that decode; a failure names what is missing.
DecodeResult extractIcon(Bytes file, int32_t index, const ImageLimits& limits = {});

}  // namespace zrv::draw
