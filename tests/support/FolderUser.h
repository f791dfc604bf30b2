// The user of the folder dialog in headless tests: goes to a folder as a user would and confirms
// it, or leaves. To reach a folder it presses Backspace in the folder list until the list shows
// the folder's drive (or the computer, which it opens), then double-clicks the drive and each
// folder of the path in turn; OK and abort are the command bar's access keys.
//
// Used from the headless user's actions (DialogUser::answer) on the form "frm_DialogFolder".
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <string>
#include <vector>

#include "platform/EventLoop.h"
#include "platform/Text.h"
#include "platform/forms/Form.h"
#include "platform/forms/ListView.h"
#include "platform/forms/TestDriver.h"

namespace zrv::test::FolderUser {

inline void pumpEvents() {
  for (int i = 0; i < 10 && EventLoop::current().yield(); ++i) {
  }
}

inline forms::ListView* folderList(forms::Form& pForm) {
  return dynamic_cast<forms::ListView*>(pForm.findControl("lst_Files"));
}

// Whether the list shows a row under the key (compared without regard to case).
inline Ref<forms::ListItem> rowOf(forms::Form& pForm, const std::string& pKey) {
  forms::ListView* list = folderList(pForm);
  if (list == nullptr) return nullptr;
  const auto items = list->ListItemsObject();
  for (int32_t i = 1; i <= items->Count(); ++i) {
    const Ref<forms::ListItem> item = items->Item(Variant(i));
    if (item && upper(item->Key()) == upper(pKey)) return item;
  }
  return nullptr;
}

// Double-clicks the row under the key; false when the list shows none.
inline bool openRow(forms::Form& pForm, const std::string& pKey) {
  const Ref<forms::ListItem> item = rowOf(pForm, pKey);
  if (!item) return false;
  item->EnsureVisible();
  const float tx = forms::screenObject()->TwipsPerPixelX();
  const float ty = forms::screenObject()->TwipsPerPixelY();
  const int x = static_cast<int>((item->Left() + std::min(item->Width() / 2, 8 * tx)) / tx);
  const int y = static_cast<int>((item->Top() + item->Height() / 2) / ty);
  const std::string path = pForm.Name() + ".lst_Files";
  forms::TestDriver::clickAt(path, x, y);
  forms::TestDriver::clickAt(path, x, y);
  pumpEvents();
  return true;
}

// Backspace in the folder list: one level up.
inline void up(forms::Form& pForm) {
  forms::TestDriver::type(pForm.Name() + ".lst_Files", "\b");
  pumpEvents();
}

// Presses the command bar's button by its access key: "O" OK, "A" abort (Alt and the letter).
inline void press(forms::Form& pForm, char pLetter) {
  if (pForm.findControl("bar_Buttons") == nullptr) {
    ADD_FAILURE() << pForm.Name() << " has no command bar";
    return;
  }
  forms::TestDriver::keys("%" + std::string(1, static_cast<char>(std::tolower(static_cast<unsigned char>(pLetter)))));
  pumpEvents();
}

// Goes to the folder ("D:\Daten\Neu\", an existing folder) row by row; false when a row on the way
// is missing.
inline bool goTo(forms::Form& pForm, const std::string& pFolder) {
  if (pFolder.size() < 3 || pFolder[1] != ':') return false;
  const std::string root = upper(pFolder.substr(0, 3));
  for (int i = 0; i < 40 && !rowOf(pForm, root); ++i) {
    if (openRow(pForm, "WORKSTATION:\\")) continue;
    up(pForm);
  }
  if (!openRow(pForm, root)) return false;
  std::string running = root;
  size_t from = 3;
  for (size_t next = pFolder.find('\\', from); next != std::string::npos; next = pFolder.find('\\', from)) {
    running += upper(pFolder.substr(from, next - from)) + "\\";
    from = next + 1;
    if (!openRow(pForm, running)) return false;
  }
  if (from < pFolder.size()) {
    running += upper(pFolder.substr(from)) + "\\";
    if (!openRow(pForm, running)) return false;
  }
  return true;
}

// Leaves the folder list for the path box, so that OK takes the current folder rather than
// opening the list's selected row.
inline void leaveList(forms::Form& pForm) {
  if (forms::Control* box = pForm.findControl("lst_Folder")) box->SetFocus();
  pumpEvents();
}

// Goes to the folder and confirms it with OK.
inline void choose(forms::Form& pForm, const std::string& pFolder) {
  EXPECT_TRUE(goTo(pForm, pFolder)) << "no way to " << pFolder;
  leaveList(pForm);
  press(pForm, 'O');
}

}  // namespace zrv::test::FolderUser
