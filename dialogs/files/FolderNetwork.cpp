// The network neighbourhood of the folder-view engine, one piece for the file and the folder
// dialog: the three levels below "NETHOOD:\" (the domains and workgroups, the computers of one,
// the shares of a computer) and the place of a network folder "\\computer\share\..." under its
// domain and computer in the location box, with the parent that leads a share's root back into
// the neighbourhood.
//
// The domain shown last is kept (domain()): the domain level sets it, the computer level takes
// the computer's, and a network folder opened while it is empty takes the network's first. Each
// level asks the network once per listing; an enumeration that fails lists nothing and shows no
// message, only the level's count line with 0.
//
// Rows of the levels carry their key as tag, so that opening a row in either dialog goes to the
// level below (the file dialog takes a row without a tag for a file).
#include <exception>
#include <string>
#include <vector>

#include "classlib/collections/cls_CollectionValue.h"
#include "classlib/collections/cls_CollectionValues.h"
#include "classlib/collections/cls_CollectionVariant.h"
#include "classlib/data/cls_Collection.h"
#include "classlib/system/cls_FileToolNetwork.h"
#include "dialogs/files/FolderView.h"
#include "platform/Text.h"

namespace zrv::gorvan {

namespace {

// The text after the first occurrence of the part; empty when it does not occur.
std::string fnAfterFirst(const std::string& text, const std::string& part) {
  const size_t at = text.find(part);
  return at == std::string::npos ? std::string() : text.substr(at + part.size());
}

// The text before the first occurrence of the part; the whole text when it does not occur.
std::string fnBeforeFirst(const std::string& text, const std::string& part) {
  const size_t at = text.find(part);
  return at == std::string::npos ? text : text.substr(0, at);
}

// The text before the last occurrence of the part; the whole text when it does not occur.
std::string fnBeforeLast(const std::string& text, const std::string& part) {
  const size_t at = text.rfind(part);
  return at == std::string::npos ? text : text.substr(0, at);
}

std::vector<std::string> fnNames(const Ref<stavik::cls_Collection>& list) {
  std::vector<std::string> names;
  if (!list) return names;
  for (int32_t i = 1; i <= list->count(); ++i) names.push_back(list->ITEM(i));
  return names;
}

}  // namespace

std::vector<std::string> FolderView::domains() const {
  try {
    if (networkDomains) return networkDomains();
    return fnNames(make<stavik::cls_FileToolNetwork>()->DOMAINS());
  } catch (const std::exception&) {
    return {};
  }
}

void FolderView::placeNetworkFolder(bool pRebuild) {
  const std::string afterSlashes = fnAfterFirst(folder_, "\\\\");
  const std::string below = fnAfterFirst(afterSlashes, "\\");
  const std::string computer = fnBeforeFirst(afterSlashes, "\\");
  if (domain_.empty()) {
    const std::vector<std::string> all = domains();
    if (!all.empty()) domain_ = all.front();
  }
  if (pRebuild) {
    addBox("NETHOOD:\\" + domain_ + "\\", domain_, "NETHOOD", 2);
    addBox("NETHOOD:\\" + domain_ + "\\" + computer + "\\", computer, "WORKSTATION", 3);
    // The share first, then each folder below it, one level deeper each; the last piece of a
    // path that ends in "\" is empty.
    std::string running = "\\\\" + computer + "\\";
    size_t from = 0;
    int level = 4;
    for (size_t next = below.find('\\'); next != std::string::npos; next = below.find('\\', from)) {
      const std::string piece = below.substr(from, next - from);
      running += piece + "\\";
      addBox(upper(running), piece, "OPEN", level++);
      from = next + 1;
    }
  }
  // One folder up; a share's root goes to its computer in the neighbourhood, whatever the case
  // in which the computer is written.
  parent_ = fnBeforeLast(fnBeforeLast(folder_, "\\"), "\\") + "\\";
  if (upper(parent_) == upper("\\\\" + computer + "\\"))
    parent_ = "NETHOOD:\\" + domain_ + "\\" + computer + "\\";
}

void FolderView::listNeighbourhood(bool pRebuild) {
  parent_ = "DESKTOP:\\";
  std::string rest = fnAfterFirst(folder_, ":\\");
  if (!rest.empty() && rest.back() == '\\') rest.pop_back();
  auto levelRow = [this](const std::string& key, const std::string& text, const char* icon) {
    FolderRow row;
    row.key = row.tag = key;
    row.text = text;
    row.icon = row.smallIcon = icon;
    return addRow(std::move(row));
  };
  int count = 0;

  if (rest.empty()) {
    for (const std::string& d : domains())
      if (levelRow("NETHOOD:\\" + d + "\\", d, "NETHOOD")) ++count;
    countLine_ = std::to_string(count) + local(" Dom\xE4ne/n gefunden", " domain/s found");
  } else if (rest.find('\\') == std::string::npos) {
    parent_ = "NETHOOD:\\";
    if (pRebuild) addBox("NETHOOD:\\" + rest + "\\", rest, "NETHOOD", 2);
    domain_ = rest;
    std::vector<std::string> hosts;
    try {
      hosts = networkHosts ? networkHosts(rest) : fnNames(make<stavik::cls_FileToolNetwork>()->HOSTS(rest));
    } catch (const std::exception&) {
      hosts.clear();
    }
    for (const std::string& h : hosts)
      if (levelRow("NETHOOD:\\" + rest + "\\" + h + "\\", h, "WORKSTATION")) ++count;
    countLine_ = std::to_string(count) + local(" Rechner in der Dom\xE4ne ", " PCs in the domain ") + domain_;
  } else {
    const std::string domainName = fnBeforeFirst(rest, "\\");
    const std::string computer = fnAfterFirst(rest, "\\");
    parent_ = "NETHOOD:\\" + domainName + "\\";
    if (pRebuild) {
      addBox("NETHOOD:\\" + domainName + "\\", domainName, "NETHOOD", 2);
      addBox("NETHOOD:\\" + rest + "\\", rest.substr(rest.rfind('\\') + 1), "WORKSTATION", 3);
    }
    domain_ = domainName;
    std::vector<NetworkShare> shares;
    try {
      if (networkShares) {
        shares = networkShares(computer);
      } else if (const auto found = make<stavik::cls_FileToolNetwork>()->SHARES(computer)) {
        for (int32_t i = 1; i <= found->count(); ++i) {
          const auto share = found->ITEM(i);
          if (!share) continue;
          NetworkShare s;
          s.name = share->NAME();
          if (const auto values = share->VALUES()) s.remark = values->ITEM(1).toString();
          shares.push_back(std::move(s));
        }
      }
    } catch (const std::exception&) {
      shares.clear();
    }
    // The shares a user means first, those whose name ends in "$" behind them; every name that
    // holds a "$" is shown dimmed.
    int hidden = 0;
    for (const bool hiddenPass : {false, true})
      for (const NetworkShare& s : shares) {
        const bool endsHidden = !s.name.empty() && s.name.back() == '$';
        if (endsHidden != hiddenPass) continue;
        FolderRow row;
        row.key = row.tag = "\\\\" + computer + "\\" + s.name + "\\";
        row.text = s.remark.empty() ? s.name : s.remark;
        row.icon = row.smallIcon = "CLOSED";
        row.ghosted = s.name.find('$') != std::string::npos;
        if (!addRow(std::move(row))) continue;
        ++count;
        if (endsHidden) ++hidden;
      }
    if (hidden == 0)
      countLine_ = std::to_string(count) + local(" Freigaben auf Rechner ", " Shares on workstation ") + computer;
    else
      countLine_ = std::to_string(count) + local(" Freigaben (davon ", " Shares (") + std::to_string(hidden) +
                   local(" versteckte Freigaben) auf Rechner ", " hidden ones) on workstation ") + computer;
  }
  if (pRebuild) selectBoxEntry();
}

}  // namespace zrv::gorvan
