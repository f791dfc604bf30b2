// The code editor's language definitions: cls_CEditStyle is one style (the codes that switch it
// on, how long it lasts, the format it is drawn with), cls_CEditStyles a style set (its styles
// in order, its own formats, the language's name and file extensions, the editing settings),
// whose stored form is a style file. Both are the record template of
// classlib/data/DataRecord.h; stored forms in docs/FORMATS.md.
#pragma once

#include <cstdint>
#include <string>
#include <tuple>

#include "classlib/data/DataRecord.h"
#include "classlib/data/cls_Collection.h"
#include "classlib/text/cls_CEditFormat.h"
#include "platform/Declare.h"

namespace zrv::stavik {

// How long a style lasts once a code switched it on.
enum enm_StyleDuration : int32_t {
  ID_StyleDura_This = 0,
  ID_StyleDura_EndOfLine = 10,
  ID_StyleDura_EndOfFile = 11,
  ID_StyleDura_OtherCode = 20,
  ID_StyleDura_EndCode = 21,
  ID_StyleDura_EndCodeOrLineEnd = 22,
};

class cls_CEditStyle : public DataRecord<cls_CEditStyle> {
  ZRV_OBJECT(cls_CEditStyle)
 private:
  Ref<cls_Collection> vCode;

 public:
  std::string FORMAT;  // the identifier of the format the style is drawn with
  std::string CODEEND;
  int32_t DURATION = ID_StyleDura_This;
  bool CASCADEABLE = false;
  bool STANDALONE = false;  // codes count only as a whole run of the text

  // The codes, a list made when read while empty; an assigned list is used as it is.
  Ref<cls_Collection> CODE() { return data_record::present(vCode); }
  void setCODE(const Ref<cls_Collection>& pValue) { vCode = pValue; }

  // The code list is stored after the value fields but packed right after FORMAT.
  static constexpr auto kFields =
      std::make_tuple(&cls_CEditStyle::FORMAT, &cls_CEditStyle::CODEEND, &cls_CEditStyle::DURATION,
                      &cls_CEditStyle::CASCADEABLE, &cls_CEditStyle::STANDALONE, &cls_CEditStyle::vCode);
  static constexpr auto kPackedFields =
      std::make_tuple(&cls_CEditStyle::FORMAT, &cls_CEditStyle::vCode, &cls_CEditStyle::CODEEND,
                      &cls_CEditStyle::DURATION, &cls_CEditStyle::CASCADEABLE, &cls_CEditStyle::STANDALONE);
};

class cls_CEditStyles : public RecordCollection<cls_CEditStyles, cls_CEditStyle> {
  ZRV_OBJECT(cls_CEditStyles)
 private:
  Ref<cls_CEditFormats> vFormats;
  Ref<cls_Collection> vExtensions;

 public:
  static constexpr const char* kVersion = "1.2";

  cls_CEditStyles();

  // A new style (under pID when given) at the last position; no identifier is made up.
  Ref<cls_CEditStyle> CREATE(const Variant& pID = Variant::missing());

  std::string DESCRIPTION;
  std::string EXTENSION;
  std::string NAME;
  std::string AUTHOR;
  bool CASESENSITIVE = true;
  bool REALTABS = true;  // False: the Tab key inserts TABWIDTH blanks
  int32_t TABWIDTH = 4;
  int32_t SHIFTWIDTH = 4;

  // The set's own formats (made with their "DEFAULT" format when read while empty).
  Ref<cls_CEditFormats> FORMATS() { return data_record::present(vFormats); }
  void setFORMATS(const Ref<cls_CEditFormats>& pValue) { vFormats = pValue; }
  // The file extensions the set is meant for.
  Ref<cls_Collection> EXTENSIONS() { return data_record::present(vExtensions); }
  void setEXTENSIONS(const Ref<cls_Collection>& pValue) { vExtensions = pValue; }

  static constexpr auto kFields = std::make_tuple(
      &cls_CEditStyles::DESCRIPTION, &cls_CEditStyles::EXTENSION, &cls_CEditStyles::NAME, &cls_CEditStyles::AUTHOR,
      &cls_CEditStyles::CASESENSITIVE, &cls_CEditStyles::REALTABS, &cls_CEditStyles::TABWIDTH,
      &cls_CEditStyles::SHIFTWIDTH, &cls_CEditStyles::vFormats, &cls_CEditStyles::vExtensions);
  static constexpr auto kPackedFields = std::make_tuple(
      &cls_CEditStyles::DESCRIPTION, &cls_CEditStyles::EXTENSION, &cls_CEditStyles::NAME, &cls_CEditStyles::AUTHOR,
      &cls_CEditStyles::vFormats, &cls_CEditStyles::vExtensions, &cls_CEditStyles::CASESENSITIVE,
      &cls_CEditStyles::REALTABS, &cls_CEditStyles::TABWIDTH, &cls_CEditStyles::SHIFTWIDTH);

 protected:
  // Reads the style files of versions "1.0" to "1.2"; the fields an older one lacks keep their
  // values.
  void dataRead(const Ref<tmp_FileIO>& pFile) override;
  // The package holds the styles right after the identifier, then the own fields.
  void dataPack(std::string& pcPackage) override;
  void dataUnpack(std::string& prPackage) override;
};

}  // namespace zrv::stavik
