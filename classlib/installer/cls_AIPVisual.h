// The look of an installer project's setup front end: the background of the setup window
// (cls_AIPVisualBack) and four dialog texts (cls_AIPVisualDialogs), held by cls_AIPVisual. The
// library keeps, stores, copies and parses them; the setup program draws them.
#pragma once

#include <cstdint>
#include <string>
#include <tuple>

#include "classlib/data/DataRecord.h"
#include "classlib/installer/AIPPartRecord.h"
#include "platform/Declare.h"

namespace zrv::stavik {

class cls_AIPVisual;

enum enm_AIPBackImgMode : int32_t {
  ID_BackImage_None = 0,
  ID_BackImage_TopLeft = 1,
  ID_BackImage_TopRight = 2,
  ID_BackImage_BottomLeft = 3,
  ID_BackImage_BottomRight = 4,
  ID_BackImage_Center = 5,
  ID_BackImage_Stretch = 6,
};

enum enm_AIPBackEffect : int32_t {
  ID_BackEffect_Fade = 0,
  ID_BackEffect_FadeV = 1,
  ID_BackEffect_Solid = 2,
  ID_BackEffect_Stripes = 3,
};

// Colours are Windows colour values, red in the low byte.
class cls_AIPVisualBack : public DataRecord<cls_AIPVisualBack> {
  ZRV_OBJECT(cls_AIPVisualBack)
 public:
  std::string TEXT;  // may hold variables and tagged-text markup ("<B>")
  int32_t TEXTCOLOR = 0;
  int32_t TEXTSHADOW = 0;
  bool TEXTBOLD = false;
  bool TEXTITALIC = false;
  std::string TEXTFONT;
  int32_t COLORTOP = 0;
  int32_t COLORBOTTOM = 0;
  std::string IMAGE;
  int32_t IMAGEMODE = ID_BackImage_None;  // an enm_AIPBackImgMode
  bool NOBACK = false;
  int32_t EFFECT = ID_BackEffect_Fade;  // an enm_AIPBackEffect

  Ref<cls_AIPVisual> PARENT() const { return parent_.get(); }
  void setPARENT(const Ref<cls_AIPVisual>& pValue) { parent_ = pValue; }

  // Resolves the variables in TEXT, TEXTFONT and IMAGE.
  void PARSE();

  static constexpr auto kFields = std::make_tuple(
      &cls_AIPVisualBack::TEXT, &cls_AIPVisualBack::TEXTCOLOR, &cls_AIPVisualBack::TEXTSHADOW,
      &cls_AIPVisualBack::TEXTBOLD, &cls_AIPVisualBack::TEXTITALIC, &cls_AIPVisualBack::TEXTFONT,
      &cls_AIPVisualBack::COLORTOP, &cls_AIPVisualBack::COLORBOTTOM, &cls_AIPVisualBack::IMAGE,
      &cls_AIPVisualBack::IMAGEMODE, &cls_AIPVisualBack::NOBACK, &cls_AIPVisualBack::EFFECT);

 protected:
  // Reads on past every value that cannot be read: that member keeps its value and the reader
  // goes on with the next, so a record that ends early leaves the rest as it was.
  void dataRead(const Ref<tmp_FileIO>& pFile) override;

 private:
  WeakLink<cls_AIPVisual> parent_;
};

class cls_AIPVisualDialogs : public DataRecord<cls_AIPVisualDialogs> {
  ZRV_OBJECT(cls_AIPVisualDialogs)
 public:
  Ref<cls_AIPVisual> PARENT() const { return parent_.get(); }
  void setPARENT(const Ref<cls_AIPVisual>& pValue) { parent_ = pValue; }

  std::string SPLASH;
  std::string HEADER;
  std::string R1;
  std::string R2;

  // Resolves the variables in the four texts.
  void PARSE();

  // The header comes before the splash text in the record and the package.
  static constexpr auto kFields = std::make_tuple(&cls_AIPVisualDialogs::HEADER, &cls_AIPVisualDialogs::SPLASH,
                                                  &cls_AIPVisualDialogs::R1, &cls_AIPVisualDialogs::R2);

 private:
  WeakLink<cls_AIPVisual> parent_;
};

class cls_AIPVisual : public DataRecord<cls_AIPVisual> {
  ZRV_OBJECT(cls_AIPVisual)
 public:
  Ref<cls_AIPVisualBack> BACK() { return back_.get(*this); }
  void setBACK(const Ref<cls_AIPVisualBack>& pValue) { back_.set(pValue); }
  Ref<cls_AIPVisualDialogs> DIALOGS() { return dialogs_.get(*this); }
  void setDIALOGS(const Ref<cls_AIPVisualDialogs>& pValue) { dialogs_.set(pValue); }
  // The project (any object with its TOOLS member); not owned.
  ObjectRef PARENT() const { return parent_.get(); }
  void setPARENT(const ObjectRef& pValue) { parent_ = pValue; }

  // The dialog texts first, then the background.
  void PARSE();

 protected:
  void dataStore(const Ref<tmp_FileIO>& pFile) override;
  // The parts read their records in place, so they keep their PARENT.
  void dataRead(const Ref<tmp_FileIO>& pFile) override;
  void dataCopy(const Ref<tmp_Data>& pOther, bool& pcDone) override;
  void dataPack(std::string& pcPackage) override;
  void dataUnpack(std::string& prPackage) override;

 private:
  aip_parts::OwnPart<cls_AIPVisualBack> back_;
  aip_parts::OwnPart<cls_AIPVisualDialogs> dialogs_;
  WeakLink<Object> parent_;
};

}  // namespace zrv::stavik
