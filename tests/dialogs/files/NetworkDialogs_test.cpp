// The network-drive dialogs and the favourite dialog, shown modally through the test driver: the
// free letters, connecting with a folder that reaches the share and without one, the browse tree
// (keys, order, grey "$" shares, one level per expansion) against a loopback Samba server and the
// network's test source, what each SELECTMODE accepts, and the favourite dialog's fields, store
// options and checks. Pictures of each window are written beside the program.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "classlib/app/cls_AppReg.h"
#include "classlib/app/cls_Application.h"
#include "classlib/collections/cls_CollectionValues.h"
#include "classlib/system/cls_FileToolNetwork.h"
#include "classlib/ui/cls_Dialog.h"
#include "classlib/ui/cls_DialogFolderFavorite.h"
#include "controls/buttons/ctl_Option.h"
#include "controls/pictures/ctl_Image.h"
#include "dialogs/common/mdl_CoreDevWrapper.h"
#include "dialogs/files/frm_DialogFolderFavorite.h"
#include "dialogs/files/frm_DialogNetwork.h"
#include "platform/PathMap.h"
#include "platform/forms/FormDescription.h"
#include "platform/forms/ListControls.h"
#include "platform/forms/StdControls.h"
#include "platform/forms/TreeView.h"
#include "tests/dialogs/common/DialogFixture.h"
#include "tests/support/DialogUser.h"
#include "tests/support/SambaServer.h"
#include "tests/support/TempFolder.h"

namespace zrv::gorvan::test {
namespace {

namespace fs = std::filesystem;
namespace user = zrv::test::DialogUser;
using stavik::cls_FileToolNetwork;

// Carries the per-test setup that the fixtures below build on. The drive table, the network root
// and the network's test source are set through static calls and outlive the fixture object, so a
// new kind of global state used by a test needs its reset in TearDown as well.
class NetworkDialogs : public DialogTest {
 protected:
  void SetUp() override {
    DialogTest::SetUp();
    user::install();
    user::reset();
    // Gives message boxes a standing answer. A refused OK raises a modal message inside the test's
    // own call, and the lines after that call run once the message has been answered.
    user::answerMessages(stavik::ID_MessageSel_OK);
  }
  // The fixture's own state is put back before the base class tears down, the reverse of SetUp. A
  // drive or network root left in place would change which letters the next test finds free.
  void TearDown() override {
    user::reset();
    cls_FileToolNetwork::setTestSource(std::nullopt);
    path::resetDrives();
    path::setNetworkRoot("");
    DialogTest::TearDown();
  }
  // Reads the driver's record of shown windows and keeps the message boxes, in the order they
  // appeared since the last reset. Comparing the whole vector therefore also proves that no
  // further message came up.
  static std::vector<std::string> messages() {
    std::vector<std::string> out;
    for (const auto& s : user::shown())
      if (s.name == "frm_DialogMessage" && s.block) out.push_back(s.block->TEXT()->TEXT);
    return out;
  }
  // Every node below pParent (the tree's top with null) as "key|text", children indented.
  static void tree(forms::TreeView& t, forms::Node* pParent, std::vector<std::string>& out, const std::string& in = "") {
    // The nodes of one level are collected first and then printed depth first, each followed by
    // its own subtree. The indent grows by two spaces per level, so a share under a computer under
    // a workgroup starts with four spaces.
    std::vector<forms::Node*> level;
    if (pParent) {
      level = pParent->childNodes();
    } else {
      // The node collection is flat and counts from 1. It holds nodes of any depth, so the top
      // level is found by the absence of a parent.
      for (int32_t i = 1; i <= t.NodesObject()->Count(); ++i) {
        const Ref<forms::Node> n = t.NodesObject()->Item(Variant(i));
        if (!n->parentNode()) level.push_back(n.get());
      }
    }
    for (forms::Node* n : level) {
      out.push_back(in + n->Key() + "|" + n->Text() + (n->ForeColor() == 0xC0C0C0 ? " (grey)" : ""));
      tree(t, n, out, in + "  ");
    }
  }
  // Looks a node up by its key, which has to be spelled as the dialog builds it: a computer's key
  // is in upper case, while a share's key keeps the host's own spelling and ends in a backslash.
  static Ref<forms::Node> node(forms::TreeView& t, const std::string& key) {
    return t.NodesObject()->Item(Variant(key));
  }

  // Backs both the mapped drives and the network root. As a member it is destroyed after TearDown
  // has run, so no mapping still points into the folder when it goes.
  zrv::test::TempFolder tmp;
};

TEST_F(NetworkDialogs, TheConnectDialogOffersFreeLettersAndConnectsOnlyWhereAFolderReachesTheShare) {
  const fs::path net = tmp.path() / "net";
  // Below the network root a server is a folder and a share a folder inside it: net/srv/pub makes
  // \\srv\pub reachable, while \\srv\none has nothing behind it.
  fs::create_directories(net / "srv" / "pub");
  path::setNetworkRoot(net.string());
  // Occupies D so that the list must skip it. With C taken too, the first free letter is E:.
  path::setDrive('D', tmp.path().string(), path::kFixed, "Daten");
  auto f = make<frm_DialogNetworkAdd>();
  std::vector<std::string> letters;
  ASSERT_TRUE(showModal<frm_DialogNetworkAdd>(*f, [&](frm_DialogNetworkAdd& form) {
    for (int16_t i = 0; i < form.cmb_Drive().ListCount(); ++i) letters.push_back(form.cmb_Drive().List(i));
    EXPECT_EQ(form.cmb_Drive().ListIndex(), 0);
    EXPECT_EQ(form.txt_Path().Text(), "\\\\");
    picture(form, "network-connect.png");
    // No folder reaches this share: the message, and the dialog stays.
    form.txt_Path().setText("\\\\srv\\none");
    // The command is given in lower case here and in upper case further down. Both must reach the
    // same action, since these commands are matched without regard to case.
    form.command("dialog.ok();");
    EXPECT_TRUE(form.loaded());
    // List positions count from 0, so the last entry is ListCount() - 1. That picks Z:, which
    // tells the chosen letter apart from the preselected first one.
    form.cmb_Drive().setListIndex(static_cast<int16_t>(form.cmb_Drive().ListCount() - 1));
    form.txt_Path().setText("\\\\srv\\pub\\");
    form.command("DIALOG.OK();");
  }));
  ASSERT_FALSE(letters.empty());
  EXPECT_EQ(letters.front(), "E:");  // C (the host's root) and D are in the drive table
  EXPECT_EQ(letters.back(), "Z:");
  // One message is expected although OK was pressed twice, as the second press connects. The
  // literal is cut after \xDC and before "ber" because b and e are hex digits and would be read as
  // part of the escape; "\xFCgen" needs no cut, g being no hex digit.
  EXPECT_EQ(messages(), (std::vector<std::string>{
                            "Die Verbindung konnte nicht hergestellt werden. \xDC" "berpr\xFC" "fen Sie den Netzwerkpfad "
                            "und ob Sie \xFC" "ber die Berechtigungen verf\xFCgen, darauf zuzugreifen."}));
  EXPECT_TRUE(f->OK);
  // The list shows "Z:", but the result is the drive's root with its backslash.
  EXPECT_EQ(f->DRIVE, "Z:\\");
  EXPECT_EQ(f->UNC, "\\\\srv\\pub\\");
  // The connection has to appear in the drive table itself, as a remote drive, and not just in the
  // dialog's result fields.
  const std::optional<path::Drive> z = path::drive('Z');
  ASSERT_TRUE(z);
  EXPECT_EQ(z->kind, path::kRemote);

  // Shown again and aborted: OK is False, the last connection's texts stay.
  ASSERT_TRUE(showModal<frm_DialogNetworkAdd>(*f, [&](frm_DialogNetworkAdd& form) {
    // Z: was taken by the first connection and the list is built anew for this showing, so it now
    // ends at Y:.
    EXPECT_EQ(form.cmb_Drive().List(static_cast<int16_t>(form.cmb_Drive().ListCount() - 1)), "Y:");
    form.command("DIALOG.ABORT();");
  }));
  EXPECT_FALSE(f->OK);
  EXPECT_EQ(f->DRIVE, "Z:\\");
}

TEST_F(NetworkDialogs, EveryLetterInUseLeavesTheListEmptyAndOkShowsTheMessage) {
  // Fills the 24 letters from C to Z; the dialog offers neither A nor B, as the empty list below
  // shows.
  for (char l = 'C'; l <= 'Z'; ++l) path::setDrive(l, tmp.path().string(), path::kFixed, "");
  auto f = make<frm_DialogNetworkAdd>();
  ASSERT_TRUE(showModal<frm_DialogNetworkAdd>(*f, [&](frm_DialogNetworkAdd& form) {
    EXPECT_EQ(form.cmb_Drive().ListCount(), 0);
    form.command("DIALOG.OK();");
    EXPECT_TRUE(form.loaded());
    // The refused OK leaves the dialog open, so it has to be aborted for showModal to return.
    form.command("DIALOG.ABORT();");
  }));
  EXPECT_EQ(messages().size(), 1u);
  EXPECT_FALSE(f->OK);
}

// The browse tree on one workgroup whose computer is the loopback server (or the test source's
// list of its shares where smbd cannot run here).
class NetworkBrowse : public NetworkDialogs {
 protected:
  void SetUp() override {
    NetworkDialogs::SetUp();
    // The names probe the rule for hidden shares: "data$" ends in a dollar sign and counts as
    // hidden, "x$y" merely contains one and does not. "data$" is listed before "x$y", so the
    // expected tree also proves that the dialog reorders them.
    server = std::make_unique<zrv::test::SambaServer>(std::vector<zrv::test::SambaServer::Share>{
        {"public", "Public files", false}, {"data$", "", false}, {"x$y", "", false}});
    cls_FileToolNetwork::TestSource source;
    source.domains = {"Werkstatt"};
    // Asks the server before the test source is installed further down, so the probe does not go
    // through that source. If it fails, the same shares are supplied as data under the name "srv",
    // with IPC$ added because a Samba server lists that one by itself.
    if (server->why().empty() && answers(server->address())) {
      host = server->address();
    } else {
      host = "srv";
      source.shares[host] = {{"public", "Public files"}, {"data$", ""}, {"x$y", ""}, {"IPC$", "IPC Service"}};
    }
    // The computers are filed under the workgroup's name in upper case, although the workgroup
    // itself is announced as "Werkstatt".
    source.hosts["WERKSTATT"] = {host, "alpha"};
    // An entry with no shares makes alpha a known computer with nothing to list, which is the case
    // the expansion test needs.
    source.shares["alpha"] = {};
    cls_FileToolNetwork::setTestSource(source);
  }
  void TearDown() override {
    server.reset();
    NetworkDialogs::TearDown();
  }
  // A freshly started server may take a moment before it lists its shares.
  static bool answers(const std::string& address) {
    // Tries up to 20 times with a pause of 100 ms, so about two seconds of waiting plus the time
    // of the queries. A null result counts as not ready yet.
    for (int i = 0; i < 20; ++i) {
      const Ref<stavik::cls_CollectionValues> shares = make<cls_FileToolNetwork>()->SHARES(address);
      if (shares && shares->EXISTS("public")) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    return false;
  }
  std::unique_ptr<zrv::test::SambaServer> server;
  // Either the loopback server's address or "srv". Expected keys and texts are built from it so
  // that the tests hold in both setups.
  std::string host;
};

TEST_F(NetworkBrowse, OneLevelPerExpansionWithHiddenSharesLastAndGrey) {
  auto f = make<frm_DialogNetworkBrowse>();
  std::vector<std::string> first, expanded;
  ASSERT_TRUE(showModal<frm_DialogNetworkBrowse>(*f, [&](frm_DialogNetworkBrowse& form) {
    forms::TreeView& t = form.tre_Network();
    tree(t, nullptr, first);
    const Ref<forms::Node> computer = node(t, "\\\\" + upper(host));
    // Inside the lambda a failed ASSERT leaves just the lambda, not the test. The checks on the
    // collected trees still run afterwards.
    ASSERT_TRUE(computer);
    // Calls the expansion handler directly, which swaps the placeholder child for the real shares.
    // Opening the node afterwards makes them visible in the picture.
    form.hExpandNode(computer);
    computer->setExpanded(true);
    form.hExpandNode(node(t, "\\\\ALPHA"));  // a computer that answers nothing keeps no children
    tree(t, nullptr, expanded);
    computer->setSelected(true);
    picture(form, "network-browse.png");
    form.command("DIALOG.ABORT();");
  }));
  const std::string h = "\\\\" + upper(host);
  // A computer not yet queried carries one child with an empty key and the text DUMMY. It lets the
  // node be expanded before its shares are known, and it must disappear once they have been
  // fetched.
  EXPECT_EQ(first, (std::vector<std::string>{
                       "WERKSTATT:|Werkstatt",  // the one workgroup is open at once
                       "  " + h + "|" + host,
                       "    |DUMMY",
                       "  \\\\ALPHA|alpha",
                       "    |DUMMY",
                   }));
  const std::string s = "\\\\" + host + "\\";
  std::vector<std::string> shown;
  for (const std::string& line : expanded)
    if (line.find("IPC$") == std::string::npos) shown.push_back(line);  // Samba's own interprocess share
  // A share with a remark is labelled "remark (name)", as in "Public files (public)"; one without
  // a remark shows its bare name. ALPHA has lost its placeholder and gained nothing.
  EXPECT_EQ(shown, (std::vector<std::string>{
                       "WERKSTATT:|Werkstatt",
                       "  " + h + "|" + host,
                       "    " + s + "public\\|Public files (public)",
                       "    " + s + "x$y\\|x$y",
                       "    " + s + "data$\\|data$ (grey)",
                       "  \\\\ALPHA|alpha",
                   }));
  // The hidden ones follow the others, IPC$ among them.
  ASSERT_EQ(expanded.size(), 7u);
  // Position 4 is the first hidden share: 0 is the workgroup, 1 the computer, 2 and 3 the shares
  // public and x$y, 5 is data$ and 6 is ALPHA. The size check above keeps these indexes valid.
  EXPECT_NE(expanded[4].find("IPC$"), std::string::npos);
  EXPECT_NE(expanded[4].find("(grey)"), std::string::npos);
  EXPECT_FALSE(f->OK);
}

TEST_F(NetworkBrowse, EachModeAcceptsItsKindOfNode) {
  struct Case {
    int32_t mode;
    const char* node;  // "" for none selected; "$share" for the public share of the host
    bool accepted;
    // Null stands for the general refusal, which is put together from the prefix below and the
    // mode's own wording.
    const char* message;
  };
  const std::string wrong = "Sie haben nicht den richtigen Eintrag ausgew\xE4hlt. Bitte w\xE4hlen Sie ";
  // Mode 0 takes a share, 1 a computer and 2 a workgroup. For each mode there is a node that is
  // accepted and one of another kind that is refused; having no selection at all has a message of
  // its own.
  const Case cases[] = {
      {0, "", false, "W\xE4hlen Sie erst eine Netzwerkfreigabe aus!"},
      {0, "$host", false, nullptr},
      {0, "$share", true, nullptr},
      {1, "$host", true, nullptr},
      {1, "WERKSTATT:", false, nullptr},
      {2, "WERKSTATT:", true, nullptr},
      {2, "$share", false, nullptr},
  };
  for (const Case& c : cases) {
    // The record of shown windows would otherwise grow over the cases, and the check for exactly
    // one message would fail from the second refusal on. The answer is given anew after the reset,
    // as in SetUp.
    user::reset();
    user::answerMessages(stavik::ID_MessageSel_OK);
    auto f = make<frm_DialogNetworkBrowse>();
    f->SELECTMODE = c.mode;
    std::string wanted;
    ASSERT_TRUE(showModal<frm_DialogNetworkBrowse>(*f, [&](frm_DialogNetworkBrowse& form) {
      forms::TreeView& t = form.tre_Network();
      const Ref<forms::Node> computer = node(t, "\\\\" + upper(host));
      // Share nodes come into being with the expansion, so without this step the "$share" cases
      // would have no node to select.
      form.hExpandNode(computer);
      std::string key = c.node;
      if (key == "$host") key = "\\\\" + upper(host);
      if (key == "$share") key = "\\\\" + host + "\\public\\";
      wanted = key;
      if (key.empty())
        t.setSelectedItem(nullptr);
      else
        node(t, key)->setSelected(true);
      form.command("DIALOG.OK();");
      // An accepted OK has already closed the form. A refused one leaves it loaded, and then the
      // abort ends the modal loop.
      if (form.loaded()) form.command("DIALOG.ABORT();");
    }));
    EXPECT_EQ(f->OK, c.accepted) << c.mode << " " << c.node;
    if (c.accepted) {
      EXPECT_EQ(f->UNC, wanted);
      EXPECT_TRUE(messages().empty());
    } else {
      ASSERT_EQ(messages().size(), 1u) << c.mode << " " << c.node;
      // For mode 1 the full text ends in "Bitte w\xE4hlen Sie einen Rechner aus der Liste aus!",
      // with the object supplied by hModeName.
      EXPECT_EQ(messages()[0], c.message ? std::string(c.message)
                                         : wrong + frm_DialogNetworkBrowse::hModeName(c.mode) + " aus der Liste aus!");
    }
  }
  EXPECT_EQ(frm_DialogNetworkBrowse::hModeName(1), "einen Rechner");
  EXPECT_EQ(frm_DialogNetworkBrowse::hModeName(2), "eine Dom\xE4ne");
  EXPECT_EQ(frm_DialogNetworkBrowse::hModeName(3), "");
}

TEST_F(NetworkBrowse, AShareChosenThroughTheLinkArrivesInThePathBox) {
  auto f = make<frm_DialogNetworkAdd>();
  std::string path;
  // Registered before the command that opens the browse dialog. That command does not return until
  // the dialog is closed, so the choice has to be made from inside this callback.
  user::watch([&](forms::Form& shown) {
    // The callback may be handed other windows as well; the cast lets it act on the browse dialog
    // alone.
    auto* browse = dynamic_cast<frm_DialogNetworkBrowse*>(&shown);
    if (!browse) return;
    EXPECT_EQ(browse->SELECTMODE, 0);
    pump();
    browse->hExpandNode(node(browse->tre_Network(), "\\\\" + upper(host)));
    node(browse->tre_Network(), "\\\\" + host + "\\public\\")->setSelected(true);
    browse->command("DIALOG.OK();");
  });
  // The connect dialog loaded, not shown: its link's command opens the browse dialog modally.
  f->loadForm();
  f->command("SEARCH");
  // Read before the form is unloaded, while the path box still holds what the browse dialog
  // returned.
  path = f->txt_Path().Text();
  f->unloadForm(forms::vbFormCode);
  EXPECT_EQ(path, "\\\\" + host + "\\public\\");
}

TEST_F(NetworkDialogs, TheDescriptionsRoundTrip) {
  for (const char* text : {frm_DialogNetworkAdd::description(), frm_DialogNetworkBrowse::description(),
                           frm_DialogFolderFavorite::description()}) {
    std::string written = forms::writeFormDescription(forms::readFormDescription(text));
    // Reading and writing a second time must change nothing, so the written form is stable. The
    // comparison further down then ties it to the original text.
    EXPECT_EQ(forms::writeFormDescription(forms::readFormDescription(written)), written);
    // Written with the platform's line ends; otherwise byte for byte the text the window is made of.
    for (size_t at = written.find("\r\n"); at != std::string::npos; at = written.find("\r\n", at)) written.erase(at, 1);
    EXPECT_EQ(written, text);
  }
}

// ---- the favourite dialog -------------------------------------------------------------------

class FavoriteDialog : public NetworkDialogs {
 protected:
  // Fills the registry base of the current application object with a company and an application
  // name. The dialog offers the application's own store when such a base exists.
  static void setBase(const char* company, const char* application) {
    mdl_CoreDevWrapper::hApplication()->REG()->FILL(Variant(std::string(company)), Variant(std::string(application)));
  }
};

TEST_F(FavoriteDialog, ANewFavouriteNeedsANameAndTakesTheDefaultIconAndTheChosenStore) {
  setBase("Acme", "Tool");
  auto favorite = make<stavik::cls_DialogFolderFavorite>();
  favorite->letURL("D:\\Projekte\\");
  auto f = make<frm_DialogFolderFavorite>();
  f->FAVORITE = favorite;
  ASSERT_TRUE(showModal<frm_DialogFolderFavorite>(*f, [&](frm_DialogFolderFavorite& form) {
    EXPECT_EQ(form.txt_Name().Text(), "");
    EXPECT_EQ(form.txt_Target().Text(), "D:\\Projekte\\");
    // The target is shown but cannot be edited, so the address set on the favourite must come back
    // unchanged after OK.
    EXPECT_TRUE(form.txt_Target().Locked());
    EXPECT_EQ(form.img_Icon().PICTUREICON(), frm_DialogFolderFavorite::kDefaultIcon);
    EXPECT_TRUE(form.opt_Application().Visible());
    EXPECT_EQ(form.opt_Application().OPTIONVALUE(), kavrin::ID_OptionValue_Selected);
    picture(form, "favorite-two-stores.png");
    // The name is still empty, so this OK is refused with a message and the form stays loaded for
    // the fields that follow.
    form.command("DIALOG.OK();");
    EXPECT_TRUE(form.loaded());
    form.txt_Name().setText("Projekte");
    form.txt_Description().setText("Alles Laufende");
    // The application's store was preselected, so this choice is what turns USER to true in the
    // result.
    form.opt_User().letOPTIONVALUE(kavrin::ID_OptionValue_Selected);
    form.command("dialog.ok();");
  }));
  EXPECT_EQ(messages(), (std::vector<std::string>{"Sie m\xFCssen einen Namen f\xFCr den Favoriten eingeben!"}));
  EXPECT_TRUE(f->OK);
  EXPECT_TRUE(f->USER);
  EXPECT_EQ(favorite->TEXT, "Projekte");
  EXPECT_EQ(favorite->DESCRIPTION, "Alles Laufende");
  EXPECT_EQ(favorite->URL(), "D:\\Projekte\\");
  EXPECT_EQ(favorite->ICON, frm_DialogFolderFavorite::kDefaultIcon);

  // Aborted: the favourite stays as it came.
  auto again = make<frm_DialogFolderFavorite>();
  again->FAVORITE = favorite;
  ASSERT_TRUE(showModal<frm_DialogFolderFavorite>(*again, [&](frm_DialogFolderFavorite& form) {
    EXPECT_EQ(form.txt_Name().Text(), "Projekte");
    // Typed text reaches the favourite on OK and not before; after the abort it must still carry
    // the old name.
    form.txt_Name().setText("Anders");
    form.command("CHANGEicon");  // case counts for the link's command: ignored
    form.command("DIALOG.ABORT();");
  }));
  EXPECT_FALSE(again->OK);
  EXPECT_EQ(favorite->TEXT, "Projekte");
}

TEST_F(FavoriteDialog, WithoutARegistryBaseOnlyTheUsersStoreIsOffered) {
  // A thread of its own: its application object's base was never filled.
  bool ok = false, toUser = false, visible = true;
  // The new thread installs the dialog driver for itself and resets it at the end. Its results
  // travel out in plain variables and are checked after join().
  std::thread([&] {
    user::install();
    auto favorite = make<stavik::cls_DialogFolderFavorite>();
    favorite->letURL("D:\\x\\");
    favorite->TEXT = "X";
    auto f = make<frm_DialogFolderFavorite>();
    f->FAVORITE = favorite;
    showModal<frm_DialogFolderFavorite>(*f, [&](frm_DialogFolderFavorite& form) {
      // The three results start out as the opposite of what is expected. If the dialog were not
      // shown, visible would stay true and the test would fail.
      visible = form.opt_Application().Visible();
      picture(form, "favorite-one-store.png");
      form.command("DIALOG.OK();");
    });
    ok = f->OK;
    toUser = f->USER;
    user::reset();
  }).join();
  EXPECT_TRUE(ok);
  EXPECT_TRUE(toUser);
  EXPECT_FALSE(visible);
}

}  // namespace
}  // namespace zrv::gorvan::test
