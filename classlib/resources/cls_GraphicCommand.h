// Drawings recorded as lists of commands and rendered later, page by page, on any surface that
// offers the usual drawing members by name (the printer, a picture box, a form).
//
// cls_GraphicCommand is one command with the complete style it is drawn in; GET_STYLE reads the
// style from a surface, SET_STYLE applies it, DO_RENDER applies it and draws. Font size and line
// width are kept with the scale height of the surface they were recorded on and scaled to the
// height of the surface they are applied to, so a job keeps its proportions on any surface.
//
// cls_GraphicJob is the ordered list (entries from 1) with its highest page; JOB_EXECUTE renders
// a range of pages and starts a new page on the surface before each page after the first one that
// had content.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/Declare.h"

namespace zrv::stavik {

enum enm_GraphicCommand : int32_t {
  ID_GRAPHCMD_TEXT = 1,
  ID_GRAPHCMD_PIXEL = 2,
  ID_GRAPHCMD_LINE = 3,
  ID_GRAPHCMD_CIRCLE = 4,
};

class cls_GraphicCommand : public Object {
  ZRV_OBJECT(cls_GraphicCommand)
 public:
  int32_t COMMAND = 0;
  double POS_R = 0;
  double POS_X1 = 0;
  double POS_Y1 = 0;
  double POS_X2 = 0;
  double POS_Y2 = 0;
  double SCALE_LEFT = 0;
  double SCALE_TOP = 0;
  double SCALE_WIDTH = 0;
  double SCALE_HEIGHT = 0;
  int32_t SCALE_MODE = 0;
  double POS_PAGE = 0;
  std::string FONT_NAME;
  double FONT_SIZE = 0;
  bool FONT_BOLD = false;
  bool FONT_ITALIC = false;
  bool FONT_UNDERLINE = false;
  bool FONT_STRIKETHRU = false;
  bool FONT_TRANSPARENT = false;
  int32_t COLOR_OBJECT = 0;
  int32_t COLOR_FILL = 0;
  int32_t COLOR_FORE = 0;
  int32_t DRAW_MODE = 0;
  int32_t DRAW_STYLE = 0;
  int32_t DRAW_WIDTH = 0;
  int32_t DRAW_FILL = 0;
  std::string EXTRA_TEXT;
  bool EXTRA_CR = false;
  bool EXTRA_BORDER = false;
  bool EXTRA_FILL = false;
  Variant EXTRA_V1;
  Variant EXTRA_V2;
  Variant EXTRA_V3;
  Variant EXTRA_V4;

  // Reads what the surface offers; never raises.
  void GET_STYLE(const ObjectRef& pDevice);
  // Position, font name and flags and the scale swap raise; size, width, colours and modes that
  // the surface refuses (or a scale height of 0) are skipped one by one.
  void SET_STYLE(const ObjectRef& pDevice);
  void DO_RENDER(const ObjectRef& pDevice);
};

class cls_GraphicJob : public Object {
  ZRV_OBJECT(cls_GraphicJob)
 public:
  cls_GraphicJob();

  // Appends the command and clears the caller's variable; raises 91 (after appending an empty
  // entry) when there is no command.
  void COMMAND_IMPORT(ObjectRef& rCommand);
  void JOB_CLEAR();
  // Renders pages pFromPage to pToPage (-1: the highest page); errors stop it where it is.
  void JOB_EXECUTE(ObjectRef& pDevice, int32_t pFromPage = 1, int32_t pToPage = -1);

  int32_t highestPage() const { return highest_; }
  // Entries 1 to count (entry 0 is never used).
  int32_t count() const { return static_cast<int32_t>(commands_.size()) - 1; }

 private:
  std::vector<Ref<cls_GraphicCommand>> commands_;
  int32_t highest_ = 0;
};

}  // namespace zrv::stavik
