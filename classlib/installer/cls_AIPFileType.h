// The file types an installer option registers with the shell. A file type (cls_AIPFileType) names
// its extensions, its key in the classes root, description, icon and content type, and holds its
// verbs (cls_AIPFileAction) as an item collection of its own; the option's list of types is
// cls_AIPFiletypes. A type becomes registry jobs in the classes root, in this order:
//
//   e\ (each extension, "." put in front)  = T          T\                 = DESCRIPTION
//   T\DefaultIcon\                         = ICON       T\Content Type     = CONTENTTYPE
//   T\shell\ (for each default verb V)     = V          T\shell\V\         = the verb's DESCRIPTION
//   T\shell\V\command\                     = "Target" ARGUMENTS
//
// Nothing is checked: empty fields still make their jobs (an empty EXTENSION the key ".").
#pragma once

#include <string>
#include <tuple>

#include "classlib/data/DataRecord.h"
#include "classlib/data/ItemCollection.h"
#include "platform/Declare.h"

namespace zrv::stavik {

class cls_AIPFileType;
class cls_AIPFiletypes;
class cls_AIPOption;
class cls_AIPInstallerJobs;

class cls_AIPFileAction : public DataRecord<cls_AIPFileAction> {
  ZRV_OBJECT(cls_AIPFileAction)
 public:
  std::string IDENTIFIER;  // the verb: its key under the type's shell key
  std::string Target;
  std::string ARGUMENTS;
  bool DEFAULT = false;  // the type's default verb
  std::string DESCRIPTION;

  Ref<cls_AIPFileType> PARENT() const { return parent_.get(); }
  void setPARENT(const Ref<cls_AIPFileType>& pValue) { parent_ = pValue; }

  // The verb's jobs under the type key pIdentifier.
  void CREATEJOB(const Ref<cls_AIPInstallerJobs>& pJob, const std::string& pIdentifier);
  void PARSE();

  static constexpr auto kFields =
      std::make_tuple(&cls_AIPFileAction::IDENTIFIER, &cls_AIPFileAction::Target, &cls_AIPFileAction::ARGUMENTS,
                      &cls_AIPFileAction::DEFAULT, &cls_AIPFileAction::DESCRIPTION);

 private:
  WeakLink<cls_AIPFileType> parent_;
};

class cls_AIPFileType : public ItemCollection<cls_AIPFileType, cls_AIPFileAction> {
  ZRV_OBJECT(cls_AIPFileType)
 public:
  Ref<cls_AIPFiletypes> PARENT() const { return parent_.get(); }
  void setPARENT(const Ref<cls_AIPFiletypes>& pValue) { parent_ = pValue; }

  std::string EXTENSION;  // extensions separated by ";", each with or without its "."
  std::string DESCRIPTION;
  std::string IDENTIFIER;  // the type's key in the classes root
  std::string CONTENTTYPE;
  std::string ICON;

  Ref<cls_AIPFileAction> CREATE(const Variant& pID = Variant::missing()) { return createItem(pID); }
  void CREATEJOB(const Ref<cls_AIPInstallerJobs>& pJob);
  // Resolves the variables in the five texts and the verbs; blanks of IDENTIFIER become "_", since
  // the type's key names it.
  void PARSE();

  static constexpr auto kFields =
      std::make_tuple(&cls_AIPFileType::EXTENSION, &cls_AIPFileType::DESCRIPTION, &cls_AIPFileType::IDENTIFIER,
                      &cls_AIPFileType::CONTENTTYPE, &cls_AIPFileType::ICON);

 protected:
  void handOut(const Ref<cls_AIPFileAction>& item) override { item->setPARENT(selfAs<cls_AIPFileType>()); }

 private:
  WeakLink<cls_AIPFiletypes> parent_;
};

class cls_AIPFiletypes : public ItemCollection<cls_AIPFiletypes, cls_AIPFileType> {
  ZRV_OBJECT(cls_AIPFiletypes)
 public:
  Ref<cls_AIPOption> PARENT() const { return parent_.get(); }
  void setPARENT(const Ref<cls_AIPOption>& pValue) { parent_ = pValue; }

  Ref<cls_AIPFileType> CREATE(const Variant& pID = Variant::missing()) { return createItem(pID); }
  void CREATEJOB(const Ref<cls_AIPInstallerJobs>& pJob);
  void PARSE();

 protected:
  void handOut(const Ref<cls_AIPFileType>& item) override { item->setPARENT(selfAs<cls_AIPFiletypes>()); }

 private:
  WeakLink<cls_AIPOption> parent_;
};

}  // namespace zrv::stavik
