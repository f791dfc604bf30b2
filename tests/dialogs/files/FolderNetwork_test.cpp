// The network neighbourhood of the folder-view engine: the three levels with their keys, rows,
// order and dimmed names, the location-box entries under domain and computer, the parents (a
// share's root back to its computer in either case), the domain kept from level to level and
// taken from the network when empty, the count lines in both languages, enumerations that fail;
// then the shares of a Samba server started on loopback, and the folder dialog's folders-only
// listing.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "dialogs/files/FolderView.h"
#include "platform/PathMap.h"
#include "tests/support/SambaServer.h"
#include "tests/support/TempFolder.h"

namespace zrv::gorvan::test {
namespace {

namespace fs = std::filesystem;

class FolderNetworkTest : public ::testing::Test {
 protected:
  void SetUp() override {
    view.german = true;
    view.userFolder = "D:\\User\\";
    view.showMessage = [this](const std::string& m) { messages.push_back(m); };
    view.networkDomains = [this] {
      ++domainAsks;
      return domains;
    };
    view.networkHosts = [this](const std::string& d) {
      hostAsks.push_back(d);
      return d == "WORKGROUP" ? std::vector<std::string>{"pc1", "Srv"} : std::vector<std::string>{};
    };
    view.networkShares = [this](const std::string& computer) {
      shareAsks.push_back(computer);
      return shares;
    };
  }
  void TearDown() override {
    path::resetDrives();
    path::setNetworkRoot("");
  }
  std::vector<std::string> texts() const {
    std::vector<std::string> out;
    for (const FolderRow& r : view.rows()) out.push_back(r.text);
    return out;
  }
  // The box entries from the network entry on, as "key|text|image|level".
  std::vector<std::string> networkBox() const {
    std::vector<std::string> out;
    bool on = false;
    for (const FolderBoxEntry& e : view.box()) {
      if (e.key == "NETHOOD:\\") on = true;
      if (on) out.push_back(e.key + "|" + e.text + "|" + e.image + "|" + std::to_string(e.level));
    }
    return out;
  }
  std::string selectedKey() const {
    return view.boxSelected() < 0 ? std::string() : view.box()[static_cast<size_t>(view.boxSelected())].key;
  }

  FolderView view;
  std::vector<std::string> domains = {"WORKGROUP", "OTHER"};
  std::vector<NetworkShare> shares = {{"public", "Public files"}, {"data$", ""}, {"x$y", "Mixed"}, {"IPC$", "IPC"}};
  std::vector<std::string> messages, hostAsks, shareAsks;
  int domainAsks = 0;
};

TEST_F(FolderNetworkTest, DomainsComputersAndSharesWithTheirKeysOrderAndDimmedNames) {
  view.hGoFolder("NETHOOD:\\");
  EXPECT_EQ(texts(), (std::vector<std::string>{"WORKGROUP", "OTHER"}));
  EXPECT_EQ(view.rows()[0].key, "NETHOOD:\\WORKGROUP\\");
  EXPECT_EQ(view.rows()[0].tag, view.rows()[0].key);
  EXPECT_EQ(view.rows()[0].icon, "NETHOOD");
  EXPECT_EQ(view.rows()[0].smallIcon, "NETHOOD");
  EXPECT_EQ(view.parent(), "DESKTOP:\\");
  EXPECT_EQ(view.countLine(), "2 Dom\xE4ne/n gefunden");
  EXPECT_EQ(selectedKey(), "NETHOOD:\\");

  view.hGoFolder("NETHOOD:\\WORKGROUP\\");
  EXPECT_EQ(texts(), (std::vector<std::string>{"pc1", "Srv"}));
  EXPECT_EQ(view.rows()[1].key, "NETHOOD:\\WORKGROUP\\Srv\\");
  EXPECT_EQ(view.rows()[1].icon, "WORKSTATION");
  EXPECT_EQ(view.parent(), "NETHOOD:\\");
  EXPECT_EQ(view.domain(), "WORKGROUP");
  EXPECT_EQ(view.countLine(), "2 Rechner in der Dom\xE4ne WORKGROUP");
  EXPECT_EQ(networkBox(), (std::vector<std::string>{"NETHOOD:\\|Netzwerk|NETHOOD|1",
                                                    "NETHOOD:\\WORKGROUP\\|WORKGROUP|NETHOOD|2"}));
  EXPECT_EQ(selectedKey(), "NETHOOD:\\WORKGROUP\\");

  // A computer of another domain: its shares, the ones a user means first, then those ending in
  // "$"; every name holding a "$" dimmed, only those ending in it counted as hidden.
  view.hGoFolder("NETHOOD:\\OTHER\\Srv\\");
  EXPECT_EQ(shareAsks, (std::vector<std::string>{"Srv"}));
  EXPECT_EQ(texts(), (std::vector<std::string>{"Public files", "Mixed", "data$", "IPC"}));
  std::vector<std::string> keys;
  std::vector<bool> ghosted;
  for (const FolderRow& r : view.rows()) {
    keys.push_back(r.key);
    ghosted.push_back(r.ghosted);
    EXPECT_EQ(r.icon, "CLOSED");
    EXPECT_EQ(r.tag, r.key);
  }
  EXPECT_EQ(keys, (std::vector<std::string>{"\\\\Srv\\public\\", "\\\\Srv\\x$y\\", "\\\\Srv\\data$\\", "\\\\Srv\\IPC$\\"}));
  EXPECT_EQ(ghosted, (std::vector<bool>{false, true, true, true}));
  EXPECT_EQ(view.parent(), "NETHOOD:\\OTHER\\");
  EXPECT_EQ(view.domain(), "OTHER");
  EXPECT_EQ(view.countLine(), "4 Freigaben (davon 2 versteckte Freigaben) auf Rechner Srv");
  EXPECT_EQ(networkBox(), (std::vector<std::string>{"NETHOOD:\\|Netzwerk|NETHOOD|1", "NETHOOD:\\OTHER\\|OTHER|NETHOOD|2",
                                                    "NETHOOD:\\OTHER\\Srv\\|Srv|WORKSTATION|3"}));
  EXPECT_EQ(selectedKey(), "NETHOOD:\\OTHER\\Srv\\");
  // Up, and up again.
  view.hFolderUp();
  EXPECT_EQ(view.folder(), "NETHOOD:\\OTHER\\");
  view.hFolderUp();
  EXPECT_EQ(view.folder(), "NETHOOD:\\");
  view.hFolderUp();
  EXPECT_EQ(view.folder(), "DESKTOP:\\");
  EXPECT_TRUE(messages.empty());
}

TEST_F(FolderNetworkTest, ShareCountLinesInBothLanguages) {
  struct Case {
    std::vector<NetworkShare> shares;
    bool german;
    const char* line;
  };
  const std::vector<Case> cases = {
      {{{"public", ""}, {"data$", ""}, {"admin$", ""}}, true, "3 Freigaben (davon 2 versteckte Freigaben) auf Rechner srv"},
      {{{"public", ""}, {"data$", ""}, {"admin$", ""}}, false, "3 Shares (2 hidden ones) on workstation srv"},
      {{{"public", ""}, {"x$y", ""}}, true, "2 Freigaben auf Rechner srv"},
      {{{"public", ""}, {"x$y", ""}}, false, "2 Shares on workstation srv"},
      {{}, true, "0 Freigaben auf Rechner srv"},
  };
  for (const Case& c : cases) {
    shares = c.shares;
    view.german = c.german;
    view.hGoFolder("NETHOOD:\\WORKGROUP\\srv\\");
    EXPECT_EQ(view.countLine(), c.line);
  }
  // A share without remark shows its name.
  EXPECT_TRUE(view.rows().empty());
  shares = {{"plain", ""}};
  view.hUpdateFolder(false);
  EXPECT_EQ(texts(), (std::vector<std::string>{"plain"}));
  view.german = false;
  view.hGoFolder("NETHOOD:\\");
  EXPECT_EQ(view.countLine(), "2 domain/s found");
  view.hGoFolder("NETHOOD:\\WORKGROUP\\");
  EXPECT_EQ(view.countLine(), "2 PCs in the domain WORKGROUP");
}

TEST_F(FolderNetworkTest, NetworkFolderPlacedUnderDomainAndComputer) {
  zrv::test::TempFolder net;
  fs::create_directories(net.path() / "srv" / "pub" / "Sub" / "Deep");
  path::setNetworkRoot(net.path().string());

  // The domain is empty yet: the network's first is taken, asked once.
  view.hGoFolder("\\\\srv\\pub\\Sub\\");
  EXPECT_EQ(view.domain(), "WORKGROUP");
  EXPECT_EQ(domainAsks, 1);
  EXPECT_EQ(networkBox(), (std::vector<std::string>{
                              "NETHOOD:\\|Netzwerk|NETHOOD|1", "NETHOOD:\\WORKGROUP\\|WORKGROUP|NETHOOD|2",
                              "NETHOOD:\\WORKGROUP\\srv\\|srv|WORKSTATION|3", "\\\\SRV\\PUB\\|pub|OPEN|4",
                              "\\\\SRV\\PUB\\SUB\\|Sub|OPEN|5"}));
  EXPECT_EQ(selectedKey(), "\\\\SRV\\PUB\\SUB\\");
  EXPECT_EQ(view.parent(), "\\\\srv\\pub\\");
  EXPECT_EQ(texts(), (std::vector<std::string>{"Deep"}));
  EXPECT_TRUE(messages.empty());

  // A share's root goes up to its computer in the neighbourhood, in whatever case the computer
  // is written.
  for (const char* root : {"\\\\srv\\pub\\", "\\\\SRV\\pub\\", "\\\\Srv\\PUB\\"}) {
    view.hGoFolder(root);
    const std::string computer = std::string(root).substr(2, 3);
    EXPECT_EQ(view.parent(), "NETHOOD:\\WORKGROUP\\" + computer + "\\") << root;
  }
  view.hFolderUp();
  EXPECT_EQ(view.folder(), "NETHOOD:\\WORKGROUP\\Srv\\");
  EXPECT_EQ(view.box()[static_cast<size_t>(view.boxSelected())].text, "Srv");

  // Listing a computer of another domain moves the domain there: a later folder of it is placed
  // under that domain, and the network is not asked again.
  view.hGoFolder("NETHOOD:\\OTHER\\srv\\");
  view.hGoFolder("\\\\srv\\pub\\");
  EXPECT_EQ(view.domain(), "OTHER");
  EXPECT_EQ(view.parent(), "NETHOOD:\\OTHER\\srv\\");
  EXPECT_EQ(domainAsks, 1);

  // A share that no network root reaches is not ready: the message, then the computer.
  path::setNetworkRoot("");
  view.hGoFolder("\\\\elsewhere\\pub\\");
  EXPECT_EQ(messages.size(), 1u);
  EXPECT_EQ(view.folder(), "WORKSTATION:\\");
}

TEST_F(FolderNetworkTest, FailingEnumerationsListNothingAndSayNothing) {
  view.networkDomains = []() -> std::vector<std::string> { throw std::runtime_error("no browse master"); };
  view.networkHosts = [](const std::string&) -> std::vector<std::string> { throw std::runtime_error("gone"); };
  view.networkShares = [](const std::string&) -> std::vector<NetworkShare> { throw std::runtime_error("refused"); };
  view.hGoFolder("NETHOOD:\\");
  EXPECT_TRUE(view.rows().empty());
  EXPECT_EQ(view.countLine(), "0 Dom\xE4ne/n gefunden");
  view.hGoFolder("NETHOOD:\\WORKGROUP\\");
  EXPECT_EQ(view.countLine(), "0 Rechner in der Dom\xE4ne WORKGROUP");
  view.hGoFolder("NETHOOD:\\WORKGROUP\\srv\\");
  EXPECT_TRUE(view.rows().empty());
  EXPECT_EQ(view.countLine(), "0 Freigaben auf Rechner srv");
  EXPECT_TRUE(messages.empty());

  // Without a domain a network folder still gets its computer entry, under an empty domain.
  zrv::test::TempFolder net;
  fs::create_directories(net.path() / "srv" / "pub");
  path::setNetworkRoot(net.path().string());
  FolderView fresh;
  fresh.networkDomains = [] { return std::vector<std::string>{}; };
  fresh.hGoFolder("\\\\srv\\pub\\");
  EXPECT_EQ(fresh.domain(), "");
  EXPECT_EQ(fresh.parent(), "NETHOOD:\\\\srv\\");
}

TEST_F(FolderNetworkTest, SharesOfALoopbackSambaServer) {
  zrv::test::SambaServer server({{"public", "Public files"}, {"data$", ""}, {"x$y", ""}});
  if (!server.why().empty()) GTEST_SKIP() << server.why();
  view.networkShares = nullptr;  // the file service's network object asks the server
  const std::string computer = server.address();
  view.hGoFolder("NETHOOD:\\WORKGROUP\\" + computer + "\\");
  // The server adds its interprocess share "IPC$", an administrative one.
  std::vector<std::string> names;
  for (const FolderRow& r : view.rows()) names.push_back(r.key.substr(3 + computer.size()));
  EXPECT_EQ(names, (std::vector<std::string>{"public\\", "x$y\\", "data$\\", "IPC$\\"}));
  EXPECT_EQ(view.rows()[0].text, "Public files");
  EXPECT_EQ(view.rows()[2].text, "data$");
  EXPECT_FALSE(view.rows()[0].ghosted);
  EXPECT_TRUE(view.rows()[1].ghosted);
  EXPECT_TRUE(view.rows()[2].ghosted);
  EXPECT_EQ(view.countLine(), "4 Freigaben (davon 2 versteckte Freigaben) auf Rechner " + computer);
  view.german = false;
  view.hUpdateFolder(false);
  EXPECT_EQ(view.countLine(), "4 Shares (2 hidden ones) on workstation " + computer);
  EXPECT_EQ(view.parent(), "NETHOOD:\\WORKGROUP\\");
  EXPECT_TRUE(messages.empty());
}

TEST(FolderViewFoldersOnly, ListsNoFilesAndNoCountLine) {
  zrv::test::TempFolder tmp;
  fs::create_directories(tmp.path() / "Top" / "B");
  fs::create_directories(tmp.path() / "Top" / "a");
  std::ofstream(tmp.path() / "Top" / "file.txt") << "x";
  path::setDrive('D', tmp.path().string(), path::kFixed, "Daten");
  FolderView view;
  view.german = true;
  view.foldersOnly = true;
  view.hGoFolder("D:\\Top\\");
  std::vector<std::string> keys;
  for (const FolderRow& r : view.rows()) keys.push_back(r.key + "|" + r.text + "|" + r.sub[1] + "|" + r.tag);
  EXPECT_EQ(keys, (std::vector<std::string>{"D:\\TOP\\A\\|a|Ordner|D:\\Top\\a\\", "D:\\TOP\\B\\|B|Ordner|D:\\Top\\B\\"}));
  EXPECT_EQ(view.countLine(), "");
  path::resetDrives();
}

}  // namespace
}  // namespace zrv::gorvan::test
