// The network object of the file tool: SMB shares from a Samba server started for the test on
// loopback, the failure values where there is no network, and drives mapped to network folders.
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "classlib/collections/cls_CollectionValue.h"
#include "classlib/collections/cls_CollectionValues.h"
#include "classlib/collections/cls_CollectionVariant.h"
#include "classlib/data/cls_Collection.h"
#include "classlib/system/cls_FileTool.h"
#include "classlib/system/cls_FileToolNetwork.h"
#include "platform/Dispatch.h"
#include "platform/PathMap.h"
#include "tests/support/ScratchRegistry.h"
#include "tests/support/TempFolder.h"

extern char** environ;

namespace zrv::stavik {
namespace {

namespace fs = std::filesystem;

// A free loopback port: the kernel picks one for a socket that is then closed.
int networkFreePort() {
  const int s = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t len = sizeof a;
  if (::bind(s, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 ||
      ::getsockname(s, reinterpret_cast<sockaddr*>(&a), &len) != 0) {
    ::close(s);
    return 0;
  }
  ::close(s);
  return ntohs(a.sin_port);
}

bool networkAccepts(int port) {
  const int s = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  a.sin_port = htons(static_cast<uint16_t>(port));
  const bool ok = ::connect(s, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0;
  ::close(s);
  return ok;
}

// smbd with a configuration of its own in a temporary folder, on loopback only, guests allowed.
class SambaServer {
 public:
  SambaServer() {
    const char* smbd = "/usr/sbin/smbd";
    if (::access(smbd, X_OK) != 0) {
      why_ = "smbd is not installed";
      return;
    }
    port_ = networkFreePort();
    const fs::path root = dir_.path();
    for (const char* sub : {"share", "priv", "lock", "state", "cache", "pid", "log"}) fs::create_directories(root / sub);
    std::ofstream(root / "share" / "hello.txt") << "hello";
    const std::string r = root.string();
    std::ofstream(root / "smb.conf") << "[global]\n"
                                     << "  smb ports = " << port_ << "\n"
                                     << "  interfaces = 127.0.0.1\n  bind interfaces only = yes\n"
                                     << "  private dir = " << r << "/priv\n  lock directory = " << r << "/lock\n"
                                     << "  state directory = " << r << "/state\n  cache directory = " << r << "/cache\n"
                                     << "  pid directory = " << r << "/pid\n  ncalrpc dir = " << r << "/state/rpc\n"
                                     << "  log file = " << r << "/log/log.%m\n"
                                     << "  disable netbios = yes\n  map to guest = Bad User\n"
                                     << "  server role = standalone server\n  load printers = no\n"
                                     << "  printcap name = /dev/null\n  disable spoolss = yes\n"
                                     << "[pub]\n  path = " << r << "/share\n  guest ok = yes\n  read only = yes\n"
                                     << "  comment = Public files\n"
                                     << "[plain]\n  path = " << r << "/share\n  guest ok = yes\n";
    const std::string conf = (root / "smb.conf").string();
    // Without --no-process-group smbd makes a session of its own, so the signal it sends its
    // whole group when it ends does not reach the test.
    std::vector<std::string> args{smbd, "--foreground", "-s", conf};
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    const std::string out = (root / "log" / "smbd.out").string();
    posix_spawn_file_actions_addopen(&actions, 1, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    posix_spawn_file_actions_adddup2(&actions, 1, 2);
    const int rc = ::posix_spawn(&pid_, smbd, &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (rc != 0) {
      pid_ = 0;
      why_ = "smbd could not be started";
      return;
    }
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(15);
    while (std::chrono::steady_clock::now() < deadline) {
      if (networkAccepts(port_)) return;
      int status = 0;
      if (::waitpid(pid_, &status, WNOHANG) == pid_) {
        pid_ = 0;
        why_ = "smbd ended at once (it may need privileges this environment lacks)";
        return;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    why_ = "smbd did not listen in time";
  }
  ~SambaServer() {
    if (pid_ > 0) {
      ::kill(pid_, SIGTERM);
      int status = 0;
      ::waitpid(pid_, &status, 0);
    }
  }
  SambaServer(const SambaServer&) = delete;
  SambaServer& operator=(const SambaServer&) = delete;

  // Empty when the server runs; otherwise why it does not.
  const std::string& why() const { return why_; }
  std::string address() const { return "127.0.0.1:" + std::to_string(port_); }

 private:
  test::TempFolder dir_;
  pid_t pid_ = 0;
  int port_ = 0;
  std::string why_;
};

TEST(NetworkShares, ListsTheSharesOfALoopbackSambaServer) {
  SambaServer server;
  if (!server.why().empty()) GTEST_SKIP() << server.why();
  const Ref<cls_CollectionValues> shares = make<cls_FileToolNetwork>()->SHARES(server.address());
  ASSERT_TRUE(shares);
  ASSERT_TRUE(shares->EXISTS("pub"));
  const auto pub = shares->ITEMKEY("pub");
  EXPECT_EQ(pub->VALUES()->ITEM(1).toString(), "Public files");
  EXPECT_EQ(pub->VALUES()->ITEM(2).toLong(), 0);
  // Without a remark the share carries its own name.
  ASSERT_TRUE(shares->EXISTS("plain"));
  EXPECT_EQ(shares->ITEMKEY("plain")->VALUES()->ITEM(1).toString(), "plain");
  // The interprocess share is administrative.
  if (shares->EXISTS("IPC$")) {
    EXPECT_EQ(static_cast<uint32_t>(shares->ITEMKEY("IPC$")->VALUES()->ITEM(2).toLong()), 0x80000003u);
  }
  // Late-bound, as the dialogs call it.
  EXPECT_TRUE(dispatch::invoke(mdl_Global::hFile()->NETWORK(), "SHARES", server.address()).toObject());
}

TEST(NetworkShares, FailureValuesWithoutANetwork) {
  const auto net = make<cls_FileToolNetwork>();
  // A server that cannot be reached, and names that would change what the request addresses.
  const int closed = networkFreePort();
  for (const std::string& server : {"127.0.0.1:" + std::to_string(closed), std::string("no-such-host.invalid"),
                                    std::string("host/share"), std::string("user@host"), std::string("a;b"),
                                    std::string(""), std::string("host:port")}) {
    EXPECT_FALSE(net->SHARES(server)) << server;
  }
  // No browse master answers on this machine: no workgroups, no computers, never Nothing.
  EXPECT_TRUE(net->DOMAINS());
  const Ref<cls_Collection> hosts = net->HOSTS("NO-SUCH-WORKGROUP");
  ASSERT_TRUE(hosts);
  EXPECT_EQ(hosts->count(), 0);
  EXPECT_EQ(net->HOSTS("bad/name")->count(), 0);
  EXPECT_EQ(net->CONNECTDIALOG(), "");
}

class NetworkDrives : public ::testing::Test {
 protected:
  void SetUp() override {
    path::resetDrives();
    path::setDrive('C', "/");
    fs::create_directories(root_.path() / "srv" / "pub" / "sub");
    path::setNetworkRoot(root_.path().string());
  }
  void TearDown() override { path::resetDrives(); }

  test::ScratchRegistry registry_;
  test::TempFolder root_;
  Ref<cls_FileToolNetwork> net_ = make<cls_FileToolNetwork>();
};

TEST_F(NetworkDrives, ConnectMapsALetterThatConnectionsAndLetter2UncReportBack) {
  std::string unc = "\\\\srv\\pub\\", drive = "q:\\", login = "user", password = "not logged", none;
  bool profile = false;
  ASSERT_TRUE(net_->CONNECT(unc, drive, login, password, profile));
  EXPECT_EQ(unc, "\\\\srv\\pub");
  EXPECT_EQ(drive, "q:");
  const Ref<cls_CollectionValues> connections = net_->CONNECTIONS();
  ASSERT_EQ(connections->count(), 1);
  EXPECT_EQ(connections->ITEM(1)->NAME(), "Q:");
  EXPECT_EQ(connections->ITEM(1)->VALUES()->ITEM(1).toString(), "\\\\srv\\pub");
  EXPECT_TRUE(fs::exists(path::toHost("Q:\\sub")));
  std::string letter = "q:\\sub\\file.txt";
  EXPECT_EQ(net_->LETTER2UNC(letter), "\\\\srv\\pub");
  EXPECT_EQ(letter, "Q:");
  std::string local = "c:";
  EXPECT_EQ(net_->LETTER2UNC(local), "");
  EXPECT_EQ(local, "C:");

  // Disconnecting by letter; a second time raises the platform's code without text.
  ASSERT_TRUE(net_->DISCONNECT("Q:", profile));
  EXPECT_EQ(net_->CONNECTIONS()->count(), 0);
  try {
    net_->DISCONNECT("Q:", profile);
    ADD_FAILURE() << "no error";
  } catch (const Error& e) {
    EXPECT_EQ(e.number(), 2250);
    EXPECT_EQ(e.source(), "");
    EXPECT_EQ(e.description(), "");
  }
}

TEST_F(NetworkDrives, ConnectTakesTheFirstFreeLetterAndRefusesWhatItCannotReach) {
  std::string unc = "\\\\srv\\pub", drive, none;
  bool profile = false;
  ASSERT_TRUE(net_->CONNECT(unc, drive, none, none, profile));
  EXPECT_EQ(drive, "D:");
  EXPECT_EQ(net_->CONNECTIONS()->ITEMKEY("D:")->VALUES()->ITEM(1).toString(), "\\\\srv\\pub");
  // By UNC path.
  EXPECT_TRUE(net_->DISCONNECT("\\\\srv\\pub\\", profile));
  std::string missing = "\\\\srv\\nothing", e = "E:";
  EXPECT_FALSE(net_->CONNECT(missing, e, none, none, profile));
  std::string notUnc = "C:\\tmp", f = "F:";
  EXPECT_FALSE(net_->CONNECT(notUnc, f, none, none, profile));
  path::setNetworkRoot("");
  std::string again = "\\\\srv\\pub", g = "G:";
  EXPECT_FALSE(net_->CONNECT(again, g, none, none, profile));
  EXPECT_EQ(net_->CONNECTIONS()->count(), 0);
}

}  // namespace
}  // namespace zrv::stavik
