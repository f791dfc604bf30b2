// The user of the rights windows in headless tests: steps queued on a test driver that wait until a
// window is up and its 10 ms selection timer has run, then click tree nodes and list entries by
// their keys and press the command bar's buttons by their access keys, as a user would.
#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "platform/forms/ListView.h"
#include "platform/forms/SimpleControls.h"
#include "platform/forms/TestDriver.h"
#include "platform/forms/TreeView.h"

namespace zrv::test::RightsWindowUser {

inline forms::TreeView* tree(const std::string& pForm) {
  return dynamic_cast<forms::TreeView*>(forms::TestDriver::find(pForm + ".trv_Container"));
}
inline forms::ListView* list(const std::string& pForm) {
  return dynamic_cast<forms::ListView*>(forms::TestDriver::find(pForm + ".lst_Element"));
}

// A condition that waits for a timer: the driver asks it once per loop turn, and an optimised
// build turns the loop far faster than a 10 ms timer runs out, so a false answer lets a little
// time pass first.
inline bool waited(bool pHolds) {
  if (!pHolds) std::this_thread::sleep_for(std::chrono::microseconds(500));
  return pHolds;
}

// Whether the window is shown modally and its selection timer has run.
inline bool settled(const std::string& pForm) {
  forms::Form* f = forms::TestDriver::form(pForm);
  if (f == nullptr || !f->loaded() || !f->shownModally() || !f->Visible()) return waited(false);
  auto* timer = dynamic_cast<forms::Timer*>(forms::TestDriver::find(pForm + ".tmr_ContainerSel"));
  return waited(timer != nullptr && !timer->Enabled());
}

// A click on the node's label.
inline void clickNode(const std::string& pForm, const std::string& pKey, int pButton = 0) {
  forms::TreeView* t = tree(pForm);
  ASSERT_NE(t, nullptr) << pForm;
  forms::Node* n = t->findKey(pKey);
  ASSERT_NE(n, nullptr) << pKey;
  t->ensureVisible(*n);
  const forms::RECT r = t->nodeRect(*n);
  ASSERT_LT(r.left, r.right) << pKey << " is not shown";
  forms::TestDriver::clickAt(pForm + ".trv_Container", r.right - 4, (r.top + r.bottom) / 2, pButton);
}

// A click on the entry's row.
inline void clickEntry(const std::string& pForm, const std::string& pKey, int pButton = 0) {
  forms::ListView* l = list(pForm);
  ASSERT_NE(l, nullptr) << pForm;
  forms::ListItem* item = l->findKey(pKey);
  ASSERT_NE(item, nullptr) << pKey;
  l->ensureVisible(*item);
  const forms::RECT r = l->itemRect(*item);
  ASSERT_LT(r.left, r.right) << pKey << " is not shown";
  forms::TestDriver::clickAt(pForm + ".lst_Element", r.left + 8, (r.top + r.bottom) / 2, pButton);
}

// The command bar's button by its access letter ('o' OK, 'a' Abbruch, 'h' Hilfe).
inline void press(char pLetter) { forms::TestDriver::keys(std::string("%") + pLetter); }

// Queued: once the chooser of accounts and groups is up, the first ID's entry clicked, the others
// added to the selection, then OK.
inline void chooseElements(forms::TestDriver& d, const std::vector<std::string>& pIDs) {
  d.when([] { return settled("frm_RSSelection"); },
         [pIDs] {
           for (size_t i = 0; i < pIDs.size(); ++i) {
             if (i == 0) {
               clickEntry("frm_RSSelection", pIDs[i]);
             } else if (forms::ListView* l = list("frm_RSSelection")) {
               if (forms::ListItem* item = l->findKey(pIDs[i])) item->setSelected(true);
             }
           }
           press('o');
         });
}

// Queued: once the container chooser is up, the container's node clicked (none: the preselected
// one kept), then OK.
inline void chooseContainer(forms::TestDriver& d, const std::string& pID) {
  d.when([] { return settled("frm_RSContainerSelect"); },
         [pID] {
           if (!pID.empty()) clickNode("frm_RSContainerSelect", pID);
           press('o');
         });
}

// Queued: once the window is up, its abort button.
inline void cancel(forms::TestDriver& d, const std::string& pForm) {
  d.when([pForm] { return settled(pForm); }, [] { press('a'); });
}

// The rights editor and viewer ("frm_RSRights", "frm_RSRightsView"): a press on the entry's
// state picture (the first pixels of its row) or, pOnPicture false, on its name.
inline void clickRight(const std::string& pForm, const std::string& pID, bool pOnPicture = true) {
  auto* l = dynamic_cast<forms::ListView*>(forms::TestDriver::find(pForm + ".lst_Right"));
  ASSERT_NE(l, nullptr) << pForm;
  forms::ListItem* item = l->findKey(pID);
  ASSERT_NE(item, nullptr) << pID;
  l->ensureVisible(*item);
  const forms::RECT r = l->itemRect(*item);
  ASSERT_LT(r.left, r.right) << pID << " is not shown";
  // Presses in a row land a few pixels apart, so that none of them is the second of a double click.
  static thread_local int turn = 0;
  turn = 1 - turn;
  forms::TestDriver::clickAt(pForm + ".lst_Right", r.left + (pOnPicture ? 5 : 60) + 8 * turn, (r.top + r.bottom) / 2);
}
// The picture an entry of the rights list shows ("set", "unset", "inherit"; "-" when not listed).
inline std::string rightPicture(const std::string& pForm, const std::string& pID) {
  auto* l = dynamic_cast<forms::ListView*>(forms::TestDriver::find(pForm + ".lst_Right"));
  if (l == nullptr) return "?";
  forms::ListItem* item = l->findKey(pID);
  return item == nullptr ? "-" : item->SmallIcon().toString();
}

// Whether a window of that name showed modally while the watch lived (it is closed at once).
struct ModalWatch {
  explicit ModalWatch(const std::string& pForm) {
    driver.whenModal(pForm, [this](forms::Form& f) {
      shown = true;
      f.unloadForm();
    });
  }
  forms::TestDriver driver;
  bool shown = false;
};

}  // namespace zrv::test::RightsWindowUser
