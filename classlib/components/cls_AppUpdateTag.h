// The update tag: one record describing one version of a component, program or file as far as an
// update needs it (names, version numbers, date and size, the addresses of its update page, its
// published tag and its download, the core and interface builds it needs, file data, checksum,
// credentials of its source and five texts the tag editor carries along).
//
// Forms: the stored record (the content of ".zrv-udt" files; version "1.4", readers take any
// version text from "1.0" to "1.4" compared as text, so "1.10" reads the "1.1" set), the package,
// the XML text XMLDATA (one "updatetag" element, always 24 attributes) and the XML element XML
// (a cls_XMLTag whose optional attributes appear only when set). Both XML forms are read by the
// same setter. Quoted values in XMLDATA are escaped as the XML writer escapes them, so every value
// comes back unchanged through the parser. The carried texts stay out of both XML forms.
//
// USERNAME and PASSWORD are kept and written as clear text in every form (the update window reads
// them from there); they are never logged or shown.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "classlib/data/DataOwner.h"
#include "classlib/data/cls_XMLTag.h"
#include "classlib/system/cls_FileTool.h"
#include "platform/Declare.h"

namespace zrv::stavik {

class cls_AppUpdateTag : public Object, public DataOwner {
  ZRV_OBJECT(cls_AppUpdateTag)
 public:
  cls_AppUpdateTag();

  std::string NAME;
  int32_t MAJOR = 0;
  int32_t MINOR = 0;
  int32_t REVISION = 0;
  int32_t BUILD = 0;
  Date DATETIME{};
  int32_t SIZE = 0;
  std::string UPDATEURL;
  std::string DOWNLOADURL;
  std::string TAGURL;
  int32_t NEEDCORE = 0;
  int32_t NEEDINTERFACE = 0;
  std::string DESCRIPTION;
  std::string TEXT;
  std::string ICON;
  std::string FILENAME;
  std::string Source;
  bool PACKED = false;
  int32_t SIZEPACKED = 0;
  int32_t CRC = 0;
  std::string USERNAME;
  std::string PASSWORD;
  std::string RELATEDEXE;
  std::string RELATEDXML;
  std::string BUILDTERM;
  std::string RELATEDPACKAGE;
  std::string RELATEDINTERFACE;

  // "major.minor.revision" when REVISION is above 0, "" when major and minor are 0, else
  // "major.minor"; BUILD never takes part.
  std::string VERSION() const;
  // Splits at "." into MAJOR (1 unless given), MINOR and REVISION; "" sets all three to 0.
  void letVERSION(const std::string& pValue);
  std::string ID();
  void letID(const std::string& pValue);
  void CLEAR();
  // -1 when this tag is newer than pOther, 1 when older, 0 when no difference was found: major,
  // minor, revision, build, then the dates when both lie after 1998-01-01, then the sizes when
  // neither is 0. pOther is read late-bound, so anything with the tag's members serves.
  int32_t COMPARE(const ObjectRef& pOther);
  std::string XMLDATA();
  // Parses the text; its first element must be the updatetag element.
  void letXMLDATA(const std::string& pValue);
  Ref<cls_XMLTag> XML();
  // Takes the attributes the element has (names in any case); nothing is cleared first.
  void setXML(const Ref<cls_XMLTag>& pValue);

  // Tag files by extension: ".zrv-udt" the stored record, ".xml" the XML text, ".ini"/".inf" the
  // key lines; program files (".exe", ".dll", ".so" ..., and files without extension that carry
  // our version record) are read only, from their version block. LOAD
  // clears the tag first (not for a missing file) and answers False for an unknown extension.
  bool LOAD(const std::string& pFile);
  bool SAVE(const std::string& pFile);
  // Name, description, copyright and version from an application object, by member name.
  void READAPP(const ObjectRef& pApp);
  // The update window for this tag; True when it reports a finished update. pAsk is not used.
  bool GETUPDATE(bool pAsk = true, int32_t pInterfaceBuild = 0, const std::string& pInterfaceTagURL = "");
  // Replaces the fields the published tag at pURL (TAGURL when empty) holds; True when an
  // "updatetag" element was read and NAME is then not empty. Two tries of at most 10000 bytes and
  // 10 s each, 1 s apart.
  bool GETNEWTAG(const std::string& pURL = "");
  // True when the published tag is newer than this one; the tag is left as it was.
  bool GETAVAILABLE(bool pShowInfo = true);
  bool GETUPDATEINTERFACE(const ObjectRef& pInterfaceTag);

  // The key lines of ".ini" and ".inf" files, each ended by CR LF. Line breaks inside a value are
  // written as blanks, so a value never adds key lines.
  std::string iniText();
  // Applies key lines in order (a later line wins); unknown keys, comments and lines without "="
  // are skipped. A bad date or a number beyond 32 bits raises, keeping what was read before.
  void readIniText(std::string_view pContent);

  // The leading decimal number of a text (0 when there is none), rounded half to even; raises the
  // overflow error beyond 32 bits.
  static int32_t leadingNumber(const std::string& pText);
  // A date of the text forms: "yyyy-mm-dd HH:MM:SS", the same with "T", "yyyy-mm-dd", and what the
  // platform's date reading accepts; raises 13 for anything else.
  static Date tagDate(const Variant& pValue);

 private:
  void dataStore(const Ref<tmp_FileIO>& pFile) override;
  void dataRead(const Ref<tmp_FileIO>& pFile) override;
  void dataCopy(const Ref<tmp_Data>& pOther, bool& pcDone) override;
  void dataPack(std::string& pcPackage) override;
  void dataUnpack(std::string& prPackage) override;
  void dataSpawn(Ref<tmp_Data>& pcNewInstance) override { pcNewInstance = make<cls_AppUpdateTag>(); }
};

}  // namespace zrv::stavik
