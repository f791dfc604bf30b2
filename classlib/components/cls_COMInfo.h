// The description of one component: names, maker, addresses, version, pictures, the interfaces it
// supports and the components it depends on, with its description file (a banner, a "properties
// HEADER" and a "properties DATA" section of key lines and a "hex ICON" section; see
// docs/FORMATS.md "Component descriptions").
//
// The object members are made with their defaults on first read and again after being set to
// Nothing. The icon goes through memory as the bytes of an icon (or bitmap) file, never through a
// file beside the description. Writers turn CR and LF in a value into blanks, so a value never
// adds lines. LOAD reads tolerantly: unknown keys and lines outside sections are skipped; a bad
// index, a value of the wrong kind or icon bytes that are no picture raise, keeping what was read.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/Declare.h"
#include "platform/draw/PictureObject.h"

namespace zrv::stavik {

class cls_COMInfo;

enum enm_InfoVerSort : int32_t {
  ID_InfoVerSort_Develop = 0,
  ID_InfoVerSort_Beta = 1,
  ID_InfoVerSort_Release = 2,
};

enum enm_InfoVerCompat : int32_t {
  ID_InfoVerCompat_None = 0,
  ID_InfoVerCompat_Unkown = 1,
  ID_InfoVerCompat_Full = 2,
};

enum enm_InfoInterfaceSupport : int32_t {
  ID_InfoIntSupport_NONE = 0,
  ID_InfoIntSupport_Simple = 20,
  ID_InfoIntSupport_Normal = 50,
  ID_InfoIntSupport_Full = 100,
  ID_InfoIntSupport_Extra = 120,
};

class cls_COMInfoCopyright : public Object {
  ZRV_OBJECT(cls_COMInfoCopyright)
 public:
  std::string COMPANY;
  std::string AUTHOR;
  std::string LEGAL;
};

class cls_COMInfoURL : public Object {
  ZRV_OBJECT(cls_COMInfoURL)
 public:
  std::string HELP;
  std::string UPDATE;
  std::string HOMEPAGE;
};

class cls_COMInfoVersion : public Object {
  ZRV_OBJECT(cls_COMInfoVersion)
 public:
  cls_COMInfoVersion();
  int32_t SORT = ID_InfoVerSort_Develop;
  int32_t COMPAT = ID_InfoVerCompat_None;
  Date LASTEDIT{};
  int32_t MAJOR = 1;
  int32_t MINOR = 0;
  int32_t REVISION = 0;
  int32_t BUILD = 1;
  // "major.minor", with ".revision" when the revision is not 0.
  std::string COMPLETE() const;
  // Up to three dot-separated whole numbers; missing parts are 0; BUILD stays.
  void letCOMPLETE(const std::string& pValue);
};

class cls_COMInfoImages : public Object {
  ZRV_OBJECT(cls_COMInfoImages)
 public:
  // Start with the component resource form's splash picture and its default icon.
  cls_COMInfoImages();
  Ref<draw::StdPicture> SPLASH;
  Ref<draw::StdPicture> ICON;
  bool OWNSPLASH = false;
};

class cls_COMInfoInterface : public Object {
  ZRV_OBJECT(cls_COMInfoInterface)
 public:
  std::string ID;
  int32_t SUPPORT = ID_InfoIntSupport_NONE;
  std::string DATA;
  void COPY(const ObjectRef& pOther);
};

class cls_COMInfoDependency : public Object {
  ZRV_OBJECT(cls_COMInfoDependency)
 public:
  std::string ID;
  void COPY(const ObjectRef& pOther);
};

// A 1-based list of interfaces keyed by exact identifier; a new list holds "QV3\INFO" (Full).
class cls_COMInfoInterfaces : public Object {
  ZRV_OBJECT(cls_COMInfoInterfaces)
 public:
  cls_COMInfoInterfaces();
  Ref<cls_COMInfo> hParent() const { return parent_.lock(); }
  void sethParent(const Ref<cls_COMInfo>& pValue) { parent_ = pValue; }
  int32_t count() const { return static_cast<int32_t>(items_.size()); }
  Ref<cls_COMInfoInterface> ITEM(int32_t pIndex) const;
  bool EXIST(const std::string& pID) const;
  // A copy of pItem is added unless its identifier is there already.
  bool add(const ObjectRef& pItem);
  // The list's last item afterwards, whether or not one was added.
  Ref<cls_COMInfoInterface> CREATE(const std::string& pID, int32_t pSupport = ID_InfoIntSupport_Normal,
                                   const std::string& pData = "");
  void CLEAR() { items_.clear(); }

  // The reader's placeholders: items with empty identifiers up to pCount, added whatever is there.
  void growTo(int32_t pCount);

 private:
  std::weak_ptr<cls_COMInfo> parent_;
  std::vector<Ref<cls_COMInfoInterface>> items_;
};

class cls_COMInfoDependencies : public Object {
  ZRV_OBJECT(cls_COMInfoDependencies)
 public:
  int32_t count() const { return static_cast<int32_t>(items_.size()); }
  Ref<cls_COMInfoDependency> ITEM(int32_t pIndex) const;
  bool EXIST(const std::string& pID) const;
  bool add(const ObjectRef& pItem);
  Ref<cls_COMInfoDependency> CREATE(const std::string& pID);
  void CLEAR() { items_.clear(); }

  void growTo(int32_t pCount);

 private:
  std::vector<Ref<cls_COMInfoDependency>> items_;
};

// The description's dialogs: the dialog library's properties window and the library's splash.
class cls_COMInfoDialog : public Object {
  ZRV_OBJECT(cls_COMInfoDialog)
 public:
  Ref<cls_COMInfo> hParent() const { return parent_.lock(); }
  void sethParent(const Ref<cls_COMInfo>& pValue) { parent_ = pValue; }
  // The dialog library's properties window for the description, shown modally.
  void PROPERTIES(const ObjectRef& pFlags = nullptr);
  // The thread's splash form filled with this description; it closes after pUnloadTime seconds
  // (at most 65; 0: only by a click, Escape or Enter) and returns at once unless pModal.
  void SPLASH(bool pModal = false, int32_t pUnloadTime = 5, const ObjectRef& pFlags = nullptr);

 private:
  std::weak_ptr<cls_COMInfo> parent_;
};

class cls_COMInfo : public Object {
  ZRV_OBJECT(cls_COMInfo)
 public:
  // What FILL and the file banner write where the caller gives nothing: settings of the
  // application, shared by every thread. The author goes to descriptions of the company
  // `ownCompany` (compared in upper case); every "%s" of the homepage pattern stands for the
  // company name.
  struct Defaults {
    std::string ownCompany = "TALVOR";
    std::string author = "Talvor Rivi";
    std::string homepagePattern = "http://www.%s.com";
    std::string formatName = "Zrv structured text, component description";
    std::string bannerNotice = "Written by the component library; edit with care.";
  };
  static Defaults defaults();
  static void setDefaults(const Defaults& pDefaults);
  // Item keys beyond this index fail the load, so no list grows without bound.
  static constexpr int32_t kMaxItemIndex = 10000;

  std::string ID;
  std::string NAME;
  std::string PROJECT;
  std::string Node;
  std::string ACTIVEX;
  std::string DESCRIPTION;
  Ref<cls_COMInfoCopyright> COPYRIGHT();
  void setCOPYRIGHT(const Ref<cls_COMInfoCopyright>& pValue) { copyright_ = pValue; }
  Ref<cls_COMInfoURL> URL();
  void setURL(const Ref<cls_COMInfoURL>& pValue) { url_ = pValue; }
  Ref<cls_COMInfoVersion> VERSION();
  void setVERSION(const Ref<cls_COMInfoVersion>& pValue) { version_ = pValue; }
  Ref<cls_COMInfoImages> IMAGES();
  void setIMAGES(const Ref<cls_COMInfoImages>& pValue) { images_ = pValue; }
  Ref<cls_COMInfoDialog> DIALOG();
  void setDIALOG(const Ref<cls_COMInfoDialog>& pValue) { dialog_ = pValue; }
  Ref<cls_COMInfoInterfaces> INTERFACES();
  void setINTERFACES(const Ref<cls_COMInfoInterfaces>& pValue) { interfaces_ = pValue; }
  Ref<cls_COMInfoDependencies> DEPENDS();
  void setDEPENDS(const Ref<cls_COMInfoDependencies>& pValue) { depends_ = pValue; }

  void FILL(const std::string& pActiveX, const std::string& pID, const std::string& pVersion,
            const std::string& pProject, const std::string& pName, const std::string& pCompany, Date pEditDate);
  bool SAVE(const std::string& pFile);
  bool LOAD(const std::string& pFile);

  // The description file's text and its reader, for callers that hold the bytes themselves.
  std::string fileText();
  void readText(std::string_view pContent);

  // A value text of the file: Boolean, quoted text, writer's date, leading number, else Empty.
  static Variant hParseValue(const std::string& pValue);
  static int32_t hHexValue(char pDigit);

 private:
  Ref<cls_COMInfoCopyright> copyright_;
  Ref<cls_COMInfoURL> url_;
  Ref<cls_COMInfoVersion> version_;
  Ref<cls_COMInfoImages> images_;
  Ref<cls_COMInfoDialog> dialog_;
  Ref<cls_COMInfoInterfaces> interfaces_;
  Ref<cls_COMInfoDependencies> depends_;
};

}  // namespace zrv::stavik
