// The FTP synchronisation's windows and the FTP console against the loopback FTP server of the
// class library's tests (pyftpdlib): a run with one of three uploads unchecked, the abort button
// that sets the client's GLOBALABORT; the console a connection makes, with the traffic of a typed
// command, a line typed while disconnected, an empty line, the masked password, a pasted line
// with a line break, the close box and CONSOLEVISIBLE, DESTROY; pictures of a primary and of a
// secondary connection's console.
#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include "classlib/internet/cls_InternetFTP.h"
#include "classlib/internet/cls_InternetFTPSyncBase.h"
#include "controls/text/ctl_Console.h"
#include "dialogs/cls_CoreDialog.h"
#include "dialogs/transfers/frm_InternetFTPConsole.h"
#include "platform/Dispatch.h"
#include "platform/EventLoop.h"
#include "platform/forms/FormDescription.h"
#include "platform/forms/ListView.h"
#include "platform/forms/TestDriver.h"
#include "tests/classlib/internet/FtpPeers.h"
#include "tests/dialogs/sync/SyncWindowFixture.h"

namespace zrv::gorvan::test {
namespace {

using stavik::cls_InternetFTP;

class FtpWindows : public SyncWindowTest {
 protected:
  void TearDown() override {
    if (client_) {
      try {
        client_->DISCONNECT();
      } catch (const std::exception&) {
      }
    }
    client_.reset();
    server_.reset();
    SyncWindowTest::TearDown();
  }
  fs::path served() const { return dir_.path() / "served"; }
  fs::path site() const { return served() / "site"; }
  bool start() {
    fs::create_directories(site());
    server_ = std::make_unique<zrv::testing::PyFtpServer>(served().string());
    if (!server_->running()) return false;
    client_ = make<cls_InternetFTP>();
    client_->TIMEOUT = 10;
    return client_->CONNECT("127.0.0.1", "user", "secret", server_->port());
  }
  bool sync() { return client_->SYNC(leftW(), "/site/", base_, opt_); }

  // The console window of the client's control connection (made hidden by the connection).
  frm_InternetFTPConsole* consoleWindow() {
    client_->CONTROL()->CONSOLE();
    return dynamic_cast<frm_InternetFTPConsole*>(forms::TestDriver::form("frm_InternetFTPConsole"));
  }
  static kavrin::ctl_Console& terminal(frm_InternetFTPConsole& w) { return w.con_Terminal(); }
  // Runs the loop until the console holds a line starting with pStart after line pFrom.
  static bool waitForLine(kavrin::ctl_Console& c, size_t pFrom, const std::string& pStart) {
    for (int i = 0; i < 4000; ++i) {
      for (size_t k = pFrom; k < c.lines().size(); ++k)
        if (c.lines()[k].rfind(pStart, 0) == 0) return true;
      EventLoop::current().waitUntil(EventLoop::Clock::now() + std::chrono::milliseconds(5));
    }
    return false;
  }
  static bool hasLine(const kavrin::ctl_Console& c, size_t pFrom, const std::string& pStart) {
    for (size_t k = pFrom; k < c.lines().size(); ++k)
      if (c.lines()[k].rfind(pStart, 0) == 0) return true;
    return false;
  }
  // Types a line into the console as the user does, Enter included: the first key opens the
  // console's input, which then waits on the loop while the other keys arrive.
  static void typeLine(const std::string& pText) {
    static constexpr const char* kPath = "frm_InternetFTPConsole.con_Terminal";
    const std::string keys = pText + "\r";
    EventLoop::current().post([rest = keys.substr(1)] { forms::TestDriver::type(kPath, rest); });
    forms::TestDriver::type(kPath, keys.substr(0, 1));
    for (int i = 0; i < 5 && EventLoop::current().yield(); ++i) {
    }
  }

  std::unique_ptr<zrv::testing::PyFtpServer> server_;
  Ref<cls_InternetFTP> client_;
  Ref<stavik::cls_InternetFTPSyncBase> base_ = make<stavik::cls_InternetFTPSyncBase>();
  Ref<stavik::cls_InternetFTPSyncOpt> opt_ = make<stavik::cls_InternetFTPSyncOpt>();
};

#define FTP_WINDOWS_START()                                                \
  if (!start()) GTEST_SKIP() << "pyftpdlib not available";                 \
  static_cast<void>(0)

TEST_F(FtpWindows, ARunWithOneOfThreeUploadsUncheckedThenAnAbortByTheButton) {
  put(left() / "a.txt", "a");
  put(left() / "b.txt", "b");
  put(left() / "c.txt", "c");
  opt_->SHOWCHANGES = true;
  FTP_WINDOWS_START();
  std::vector<std::string> rows;
  zrv::test::DialogUser::answer([](forms::Form&, stavik::cls_Connect&) {});  // the progress window
  zrv::test::DialogUser::answer([&](forms::Form& f, stavik::cls_Connect&) {
    const auto items = f.control<forms::ListView>("lst_Actions").ListItemsObject();
    for (int32_t i = 1; i <= items->Count(); ++i) {
      const auto item = items->Item(Variant(i));
      rows.push_back(item->Key() + " " + item->Tag().toString() + " " + item->SubItems(1));
      if (item->SubItems(1) == "b.txt") item->setChecked(false);
    }
    f.SetFocus();
    forms::TestDriver::keys("%o");
  });
  zrv::test::DialogUser::choose(6);
  EXPECT_TRUE(sync());
  // In the synchronisation's own order, each row keyed by its position and tagged with its code.
  ASSERT_EQ(rows.size(), 3u);
  for (size_t i = 0; i < rows.size(); ++i) EXPECT_EQ(rows[i].rfind("UP|" + std::to_string(i + 1) + " UP ", 0), 0u) << rows[i];
  EXPECT_TRUE(fs::exists(site() / "a.txt"));
  EXPECT_FALSE(fs::exists(site() / "b.txt"));
  EXPECT_TRUE(fs::exists(site() / "c.txt"));
  const auto& run = watch().last();
  EXPECT_EQ(run.name, "frm_InternetFTPSync");
  EXPECT_EQ(run.tasks, (std::vector<int32_t>{1, 2, 3, 4, 5, 6}));
  EXPECT_TRUE(run.animated);
  EXPECT_TRUE(run.errors.empty());
  EXPECT_FALSE(run.abort);
  ASSERT_FALSE(messages().empty());
  EXPECT_NE(messages().back().find("Synchronisation fehlerfrei abgeschlossen"), std::string::npos) << messages().back();

  // The abort button while the uploads run: the question answered Yes sets the client's flag; the
  // run ends with False and the flag is cleared for the next run.
  put(left() / "d.txt", "d");
  opt_->SHOWCHANGES = false;
  watch().abortAtTask(5);
  zrv::test::DialogUser::answer([](forms::Form&, stavik::cls_Connect&) {});
  zrv::test::DialogUser::choose(6);
  EXPECT_FALSE(sync());
  EXPECT_TRUE(watch().last().abort);
  EXPECT_FALSE(client_->GLOBALABORT);
  EXPECT_NE(messages().back().find("abbrechen"), std::string::npos) << messages().back();
}

TEST_F(FtpWindows, TheConsoleSendsTypedLinesAndShowsTheTraffic) {
  FTP_WINDOWS_START();
  frm_InternetFTPConsole* w = consoleWindow();
  ASSERT_NE(w, nullptr);
  EXPECT_FALSE(w->Visible());
  EXPECT_EQ(w->vFTP(), ObjectRef(client_->CONTROL()));
  EXPECT_EQ(w->Caption(), "FTP-Konsole");
  kavrin::ctl_Console& c = terminal(*w);
  EXPECT_EQ(c.Prompt(), ">");
  EXPECT_EQ(c.Cursor(), "<");
  EXPECT_TRUE(c.AutoInput());
  EXPECT_EQ(c.TEXTCOLOR(), 0xFFFFFF);
  EXPECT_EQ(c.BackColorValue(), 7233103);
  client_->CONTROL()->letCONSOLEVISIBLE(true);
  EXPECT_TRUE(w->Visible());

  size_t from = c.lines().size();
  typeLine("SYST");
  ASSERT_TRUE(waitForLine(c, from, "< 215")) << ::testing::PrintToString(c.lines());
  EXPECT_TRUE(hasLine(c, from, "> SYST"));

  // The password goes out, its echo masked.
  from = c.lines().size();
  typeLine("PASS secret");
  ASSERT_TRUE(waitForLine(c, from, "< 5"));
  EXPECT_TRUE(hasLine(c, from, "> PASS ********"));
  EXPECT_FALSE(hasLine(c, from, "> PASS secret"));

  // A line whose only letter was taken back is sent empty, as a bare line feed: the server
  // answers it.
  from = c.lines().size();
  typeLine("x\b");
  ASSERT_TRUE(waitForLine(c, from, "< 5"));
  EXPECT_TRUE(hasLine(c, from, "> "));

  // Pasted text with a line break is one command: the server never sees a DELE.
  put(site() / "x", "keep");
  from = c.lines().size();
  w->conInput("NOOP\r\nDELE x");
  ASSERT_TRUE(waitForLine(c, from, "< 5"));
  EXPECT_TRUE(hasLine(c, from, "> NOOPDELE x"));
  EXPECT_FALSE(hasLine(c, from, "> DELE"));
  EXPECT_TRUE(fs::exists(site() / "x"));

  // Disconnected, a typed line only shows as typed.
  client_->DISCONNECT();
  from = c.lines().size();
  typeLine("NOOP");
  pump();
  EXPECT_TRUE(hasLine(c, from, ">NOOP"));
  EXPECT_FALSE(hasLine(c, from, "> NOOP"));
}

TEST_F(FtpWindows, TheCloseBoxHidesTheConsoleAndDestroyUnloadsIt) {
  FTP_WINDOWS_START();
  frm_InternetFTPConsole* w = consoleWindow();
  ASSERT_NE(w, nullptr);
  const ObjectRef keep = w->self();
  client_->CONTROL()->letCONSOLEVISIBLE(true);
  ASSERT_TRUE(w->Visible());
  forms::TestDriver::close("frm_InternetFTPConsole");
  pump();
  EXPECT_TRUE(w->loaded());
  EXPECT_FALSE(w->Visible());
  EXPECT_FALSE(client_->CONTROL()->CONSOLEVISIBLE());
  EXPECT_TRUE(client_->CONTROL()->CONNECTED());
  // The connection goes on printing into the hidden console, and a later True shows it again.
  const size_t before = terminal(*w).lines().size();
  client_->CONTROL()->CONSOLE();
  dispatch::invoke(client_->CONTROL()->CONSOLE(), "PRINTTEXT", std::string("noch da"));
  EXPECT_GT(terminal(*w).lines().size(), before);
  client_->CONTROL()->letCONSOLEVISIBLE(true);
  EXPECT_TRUE(w->Visible());
  // DESTROY clears vFTP and unloads the window.
  const Ref<stavik::cls_InternetFTPControl> control = client_->CONTROL();
  control->DESTROY();
  EXPECT_FALSE(w->loaded());
  EXPECT_EQ(w->vFTP(), nullptr);
  EXPECT_EQ(forms::TestDriver::form("frm_InternetFTPConsole"), nullptr);
}

TEST_F(FtpWindows, TheConsoleDescriptionRoundTripsAndTheConsolesArePictured) {
  const std::string written = forms::writeFormDescription(forms::readFormDescription(kFtpConsoleDesign));
  EXPECT_EQ(forms::writeFormDescription(forms::readFormDescription(written)), written);
  for (const bool secondary : {false, true}) {
    const ObjectRef made = make<cls_CoreDialog>()->Create("frm_InternetFTPConsole").toObject();
    auto* w = dynamic_cast<frm_InternetFTPConsole*>(made.get());
    ASSERT_NE(w, nullptr);
    const ObjectRef console = dispatch::get(made, "con_Terminal").toObject();
    // As the connection prints: its events, the commands it sends and the replies.
    for (const char* line : {"Connected to server", "< 220 pyftpdlib ready.", "> USER user",
                             "< 331 Username ok, send password.", "> PASS ********", "< 230 Login successful.",
                             "> SYST", "< 215 UNIX Type: L8"})
      dispatch::invoke(console, "PRINTTEXT", std::string(line));
    if (secondary) dispatch::let(console, "BACKCOLOR", Variant(int32_t{128}));
    w->SHOW(Variant(int16_t{0}), Variant::missing());
    pump();
    tick();
    pump();
    EXPECT_EQ(w->con_Terminal().BackColorValue(), secondary ? 128 : 7233103);
    // A margin of 60 round the console inside the window.
    EXPECT_EQ(w->con_Terminal().Left() + w->con_Terminal().Width() + 60, w->ScaleWidth());
    EXPECT_EQ(w->con_Terminal().Top() + w->con_Terminal().Height() + 60, w->ScaleHeight());
    picture(*w, secondary ? "ftpconsole-secondary.png" : "ftpconsole-primary.png");
    w->unloadForm();
  }
}

}  // namespace
}  // namespace zrv::gorvan::test
