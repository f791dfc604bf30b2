// The shortcuts an installer option creates: one shortcut (cls_AIPLink) is a folder, a name (the
// link job adds ".LNK"), a target and its arguments; the option's list of them is cls_AIPLinks.
// Each becomes one link job of the project's job list.
#pragma once

#include <string>
#include <tuple>

#include "classlib/data/DataRecord.h"
#include "classlib/data/ItemCollection.h"
#include "platform/Declare.h"

namespace zrv::stavik {

class cls_AIPLinks;
class cls_AIPOption;
class cls_AIPInstallerJobs;

class cls_AIPLink : public DataRecord<cls_AIPLink> {
  ZRV_OBJECT(cls_AIPLink)
 public:
  std::string ARGUMENTS;
  std::string NAME;  // without ".LNK"
  std::string Target;
  std::string DIRECTORY;

  Ref<cls_AIPLinks> PARENT() const { return parent_.get(); }
  void setPARENT(const Ref<cls_AIPLinks>& pValue) { parent_ = pValue; }

  // One link job with the four texts as they stand; needs no project.
  void CREATEJOB(const Ref<cls_AIPInstallerJobs>& pJob);
  void PARSE();

  static constexpr auto kFields =
      std::make_tuple(&cls_AIPLink::ARGUMENTS, &cls_AIPLink::NAME, &cls_AIPLink::Target, &cls_AIPLink::DIRECTORY);

 private:
  WeakLink<cls_AIPLinks> parent_;
};

class cls_AIPLinks : public ItemCollection<cls_AIPLinks, cls_AIPLink> {
  ZRV_OBJECT(cls_AIPLinks)
 public:
  Ref<cls_AIPOption> PARENT() const { return parent_.get(); }
  void setPARENT(const Ref<cls_AIPOption>& pValue) { parent_ = pValue; }

  Ref<cls_AIPLink> CREATE(const Variant& pID = Variant::missing()) { return createItem(pID); }
  void CREATEJOB(const Ref<cls_AIPInstallerJobs>& pJob);
  void PARSE();

 protected:
  void handOut(const Ref<cls_AIPLink>& item) override { item->setPARENT(selfAs<cls_AIPLinks>()); }

 private:
  WeakLink<cls_AIPOption> parent_;
};

}  // namespace zrv::stavik
