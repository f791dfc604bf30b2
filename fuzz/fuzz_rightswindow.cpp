// Arbitrary bytes loaded as a rights-system file and, when they load, shown headless in the rights
// system window (the tree and the list of every container) and in both choosers: no fault, no
// endless loop, memory bounded by the input.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <fstream>
#include <string>

#include "classlib/rights/cls_RSContainers.h"
#include "classlib/rights/cls_RSGroups.h"
#include "classlib/rights/cls_RSUsers.h"
#include "classlib/rights/cls_RightSystem.h"
#include "dialogs/rights/frm_RSContainerSelect.h"
#include "dialogs/rights/frm_RSSelection.h"
#include "dialogs/rights/frm_RightSystem.h"
#include "platform/Error.h"
#include "platform/forms/Form.h"
#include "platform/forms/TreeView.h"

namespace {

using namespace zrv;

// Every container's list, as a user clicking through the tree would see it.
void everyList(gorvan::RightsTreeForm& f) {
  forms::TreeView& tree = f.trv_Container();
  for (int32_t i = 1; i <= tree.count(); ++i) f.hUpdateList(tree.NodesObject()->Item(Variant(i))->Key(), "");
  f.hUpdateTree("");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const std::string file = "/tmp/zrv-fuzz-rightswindow-" + std::to_string(getpid()) + ".dat";
  {
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
  }
  auto rs = make<stavik::cls_RightSystem>();
  if (!rs->LOAD(file, "")) return 0;
  // Window creation costs per entry; the readers' own target covers large files.
  if (rs->CONTAINERS()->count() > 400 || rs->USERS()->count() + rs->GROUPS()->count() > 2000) return 0;
  try {
    auto window = make<gorvan::frm_RightSystem>();
    window->setvRS(rs);
    window->loadForm();
    everyList(*window);
    window->unloadForm();

    auto containers = make<gorvan::frm_RSContainerSelect>();
    containers->setvContainers(rs->CONTAINERS());
    containers->loadForm();
    containers->unloadForm();

    auto chooser = make<gorvan::frm_RSSelection>();
    chooser->setvRS(rs);
    chooser->vMulti = true;
    chooser->loadForm();
    everyList(*chooser);
    chooser->unloadForm();
  } catch (const Error&) {
    // A refusal of the window layer is an answer; a fault is not.
  }
  forms::resetFormsForTests();
  return 0;
}
