// The frame both component windows share, driven on the manager window over a test store: the
// layout rule and its clamps, the splitter drags on the window's surface, sorting by column, the
// details panel read from the description file, the selection handed to the operations object,
// Enter and Escape, and VISIBLE counting the open windows.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "classlib/Library.h"
#include "classlib/components/frm_COMObjects.h"
#include "classlib/data/cls_Collection.h"
#include "classlib/tools/cls_StringURL.h"
#include "platform/Format.h"
#include "platform/forms/TestDriver.h"
#include "platform/window/User.h"
#include "tests/classlib/components/ComWindowStore.h"
#include "tests/support/DialogUser.h"
#include "tests/support/Helpers.h"

namespace zrv::stavik::comwin::listwindow {

// An operations object of a host's own, in place of the library's: the members the windows use,
// reached by name.
class cls_HostOperations : public Object {
  ZRV_OBJECT(cls_HostOperations)
 public:
  std::string CURRENT;
  int32_t VISIBLE = 0;
  Ref<cls_Collection> SELECTED() {
    if (!selected_) selected_ = make<cls_Collection>();
    return selected_;
  }
  void setSELECTED(const Ref<cls_Collection>& pValue) { selected_ = pValue; }

 private:
  Ref<cls_Collection> selected_;
};

ZRV_CLASS(cls_HostOperations, kLibrary, ClassKind::NotCreatable, "") {
  c.field("CURRENT", &cls_HostOperations::CURRENT);
  c.field("VISIBLE", &cls_HostOperations::VISIBLE);
  c.propSet("SELECTED", &cls_HostOperations::SELECTED, &cls_HostOperations::setSELECTED);
}

namespace {

// The dialog library's properties windows shown since the last reset (closed unanswered).
int propertiesShown() {
  int n = 0;
  for (const auto& f : zrv::test::DialogUser::shown()) n += f.name == "frm_COMProperties";
  return n;
}

constexpr const char* kWindow = "frm_COMObjects";
constexpr const char* kList = "frm_COMObjects.lst_Coms";

float tppX() { return forms::screenObject()->TwipsPerPixelX(); }
float tppY() { return forms::screenObject()->TwipsPerPixelY(); }

struct Rect {
  float left, top, width, height;
};
Rect rectOf(forms::Control& c) { return {c.Left(), c.Top(), c.Width(), c.Height()}; }

class ComListWindowTest : public ComWindowStore {
 protected:
  Ref<frm_COMObjects> open() {
    auto window = make<frm_COMObjects>();
    window->setPARENT(centre());
    window->show(false);
    pump();
    return window;
  }
  // Three described components and the cache over them.
  void threeComponents() {
    install(describe("Gamma", "Gamma", "QV3\\GAMMA", "T\\"));
    install(describe("Alpha", "Alpha", "QV3\\ALPHA", "T\\"));
    install(describe("Beta", "Beta", "QV3\\BETA", "T\\"));
    loadCache();
  }
  // The row position of the item with the text.
  static int32_t rowOf(forms::ListView& list, const std::string& text) {
    for (int32_t i = 0; i < list.count(); ++i)
      if (list.itemAt(i).Text() == text) return i;
    ADD_FAILURE() << "no row " << text;
    return 0;
  }
  // Pointer moves, presses and releases on the window's own surface, in client pixels.
  static void moveTo(float x, float y) { forms::TestDriver::mouseMoveTo(kWindow, static_cast<int>(x), static_cast<int>(y)); pump(); }
};

// Where the rule puts the three panes in a window whose client is w x h twips, with the bars at
// sx and sy: left control, component list, details panel.
std::vector<Rect> expectedPanes(float w, float h, float sx, float sy) {
  const float gx = 4 * tppX();
  const float gy = 4 * tppY();
  return {{gx, gy, sx - gx - std::round(gx / 2), h - 3 * gy},
          {sx + gx, gy, w - (sx + gx) - gx, sy - gy},
          {sx + gx, sy + gy, w - (sx + gx) - gx, h - (sy + gy) - gy}};
}

void expectPlaced(forms::Control& c, const Rect& want, const char* what) {
  SCOPED_TRACE(what);
  const Rect got = rectOf(c);
  EXPECT_NEAR(got.left, want.left, tppX());
  EXPECT_NEAR(got.top, want.top, tppY());
  EXPECT_NEAR(got.width, want.width, tppX());
  EXPECT_NEAR(got.height, want.height, tppY());
}

TEST_F(ComListWindowTest, LoadPlacesThePanesAndTheColumnsByTheRule) {
  auto window = open();
  const float w = window->ScaleWidth();
  const float h = window->ScaleHeight();
  EXPECT_EQ(window->splitX(), static_cast<int32_t>(180 * tppX()));
  EXPECT_EQ(window->splitY(), static_cast<int32_t>(std::lround(h / 3 * 1.9)));
  const auto panes = expectedPanes(w, h, static_cast<float>(window->splitX()), static_cast<float>(window->splitY()));
  expectPlaced(window->trv_Groups(), panes[0], "tree");
  expectPlaced(window->lst_Coms(), panes[1], "list");
  expectPlaced(window->bar_Details(), panes[2], "details");

  // Columns: 30 %, 10 %, 60 % of the list's width less 26 pixels, in whole pixels.
  const float spare = window->lst_Coms().Width() - 26 * tppX();
  const float shares[] = {0.3F, 0.1F, 0.6F};
  for (int i = 0; i < 3; ++i) {
    SCOPED_TRACE(i);
    EXPECT_NEAR(window->lst_Coms().ColumnHeadersObject()->Item(Variant(i + 1))->Width(), spare * shares[i], tppX());
  }
  EXPECT_EQ(window->lst_Coms().View(), 3) << "the list opens as a report";
}

TEST_F(ComListWindowTest, BarsAreClampedAndRefusedPlacementsAreSkipped) {
  auto window = open();
  // A narrower window pulls the vertical bar to 20 pixels short of its right edge.
  window->setWidth(2400);  // 160 pixels with the frame: narrower than the bar's 180
  pump();
  EXPECT_EQ(window->splitX(), static_cast<int32_t>(window->ScaleWidth()) - static_cast<int32_t>(20 * tppX()));
  EXPECT_EQ(window->splitY(), std::min<int32_t>(window->splitY(), static_cast<int32_t>(window->ScaleHeight() - 20 * tppY())));

  // So small that some panes would get a negative size: those keep their place, the rest move,
  // and nothing is raised.
  const Rect treeBefore = rectOf(window->trv_Groups());
  window->setWidth(600);
  window->setHeight(900);
  pump();
  const float w = window->ScaleWidth();
  const float h = window->ScaleHeight();
  const auto sx = static_cast<float>(window->splitX());
  const auto sy = static_cast<float>(window->splitY());
  EXPECT_EQ(sx, std::round(w) - 20 * tppX()) << "the right clamp wins in a window narrower than 40 pixels";
  const auto panes = expectedPanes(w, h, sx, sy);
  forms::Control* controls[] = {&window->trv_Groups(), &window->lst_Coms(), &window->bar_Details()};
  int refused = 0;
  for (int i = 0; i < 3; ++i) {
    SCOPED_TRACE(i);
    if (panes[static_cast<size_t>(i)].width < 0 || panes[static_cast<size_t>(i)].height < 0) {
      ++refused;
      if (i == 0) {
        EXPECT_FLOAT_EQ(rectOf(*controls[i]).width, treeBefore.width);
      }
    } else {
      expectPlaced(*controls[i], panes[static_cast<size_t>(i)], "placed");
    }
  }
  EXPECT_GT(refused, 0) << "the case must refuse a placement";
  EXPECT_LT(refused, 3) << "and still place another";
}

TEST_F(ComListWindowTest, SplitterBarsAreDraggedOnTheWindowSurface) {
  auto window = open();
  const float sxPx = static_cast<float>(window->splitX()) / tppX();
  const float syPx = static_cast<float>(window->splitY()) / tppY();

  // Pointer shapes by zone: the vertical bar's, the horizontal bar's right of the vertical one,
  // the arrow elsewhere (also at the horizontal bar's height left of the vertical one).
  struct Zone {
    float x, y;
    int16_t pointer;
  };
  const Zone zones[] = {{sxPx, 40, 9},      {sxPx + 5, 40, 9},      {sxPx - 5, 40, 9},     {sxPx + 60, syPx, 7},
                        {sxPx + 60, syPx - 5, 7}, {sxPx + 60, syPx + 5, 7}, {sxPx - 60, syPx, 0}, {sxPx + 60, 40, 0}};
  for (const Zone& z : zones) {
    SCOPED_TRACE(std::to_string(z.x) + "," + std::to_string(z.y));
    window->MouseMove.raise(0, 0, z.x * tppX(), z.y * tppY());
    EXPECT_EQ(window->MousePointer(), z.pointer);
    EXPECT_EQ(window->dragMode(), 0);
  }

  // Dragging the vertical bar: it follows the pointer outside its zone and stops 20 pixels from
  // the left edge.
  window->MouseMove.raise(0, 0, (sxPx + 3) * tppX(), 40 * tppY());
  window->MouseDown.raise(1, 0, (sxPx + 3) * tppX(), 40 * tppY());
  EXPECT_EQ(window->dragMode(), 1);
  window->MouseMove.raise(1, 0, (sxPx + 103) * tppX(), 300 * tppY());
  EXPECT_EQ(window->splitX(), static_cast<int32_t>((sxPx + 100) * tppX()));
  EXPECT_NEAR(window->trv_Groups().Width(), window->splitX() - 6 * tppX(), tppX()) << "the layout ran";
  window->MouseMove.raise(1, 0, 0, 40 * tppY());
  EXPECT_EQ(window->splitX(), static_cast<int32_t>(20 * tppX()));
  window->MouseUp.raise(1, 0, 0, 40 * tppY());
  EXPECT_EQ(window->dragMode(), 0);
  window->MouseMove.raise(0, 0, 300 * tppX(), 40 * tppY());
  EXPECT_EQ(window->splitX(), static_cast<int32_t>(20 * tppX())) << "released: moves leave the bar";

  // The horizontal bar, down to 20 pixels above the bottom edge.
  const float sx2 = static_cast<float>(window->splitX()) / tppX();
  window->MouseMove.raise(0, 0, (sx2 + 50) * tppX(), syPx * tppY());
  window->MouseDown.raise(1, 0, (sx2 + 50) * tppX(), syPx * tppY());
  EXPECT_EQ(window->dragMode(), 2);
  window->MouseMove.raise(1, 0, (sx2 + 50) * tppX(), (syPx - 40) * tppY());
  EXPECT_EQ(window->splitY(), static_cast<int32_t>((syPx - 40) * tppY()));
  window->MouseMove.raise(1, 0, 0, 100000);
  EXPECT_EQ(window->splitY(), static_cast<int32_t>(window->ScaleHeight()) - static_cast<int32_t>(20 * tppY()));
  window->MouseUp.raise(1, 0, 0, 0);
  EXPECT_EQ(window->dragMode(), 0);

  // A press with the arrow starts nothing; the pointer goes back to the arrow over the list.
  window->MouseMove.raise(0, 0, (sx2 + 60) * tppX(), 40 * tppY());
  window->MouseDown.raise(1, 0, (sx2 + 60) * tppX(), 40 * tppY());
  EXPECT_EQ(window->dragMode(), 0);
  window->MouseMove.raise(0, 0, (sx2 + 3) * tppX(), 40 * tppY());
  ASSERT_EQ(window->MousePointer(), 9);
  // Over the list, the details panel and the tree it goes back to the arrow.
  forms::Control* arrows[] = {&window->lst_Coms(), &window->bar_Details2(), &window->trv_Groups()};
  for (forms::Control* c : arrows) {
    window->MouseMove.raise(0, 0, (sx2 + 3) * tppX(), 40 * tppY());
    ASSERT_EQ(window->MousePointer(), 9);
    c->MouseMove.raise(0, 0, 10, 10);
    EXPECT_EQ(window->MousePointer(), 0) << c->Name();
  }
}

TEST_F(ComListWindowTest, DraggingWithTheMouseThroughTheWindowLayer) {
  auto window = open();
  const int sx = static_cast<int>(static_cast<float>(window->splitX()) / tppX());
  // In the gap between the tree and the list, below the top.
  moveTo(static_cast<float>(sx), 60);
  EXPECT_EQ(window->MousePointer(), 9);
  user::input::mouseDown(0);
  pump();
  EXPECT_EQ(window->dragMode(), 1);
  moveTo(static_cast<float>(sx + 80), 60);
  forms::TestDriver::mouseUp();
  pump();
  EXPECT_EQ(window->dragMode(), 0);
  EXPECT_NEAR(static_cast<float>(window->splitX()), static_cast<float>(sx + 80) * tppX(), tppX());
}

TEST_F(ComListWindowTest, ColumnClicksToggleTheSortOrder) {
  threeComponents();
  auto window = open();
  forms::ListView& list = window->lst_Coms();
  auto click = [&](int column) {
    list.ColumnClick.raise(list.ColumnHeadersObject()->Item(Variant(column)));
  };
  auto names = [&] {
    std::vector<std::string> out;
    for (int32_t i = 0; i < list.count(); ++i) out.push_back(list.itemAt(i).Text());
    return out;
  };
  // The list starts on column 1 ascending; a first click there flips it.
  click(1);
  EXPECT_TRUE(list.Sorted());
  EXPECT_EQ(list.SortKey(), 0);
  EXPECT_EQ(list.SortOrder(), 1);
  EXPECT_EQ(names(), (std::vector<std::string>{"Gamma", "Beta", "Alpha"}));
  struct Step {
    int column;
    int16_t key, order;
  };
  const Step steps[] = {{3, 2, 0}, {3, 2, 1}, {3, 2, 0}, {1, 0, 0}, {1, 0, 1}, {2, 1, 0}};
  for (const Step& s : steps) {
    click(s.column);
    EXPECT_EQ(list.SortKey(), s.key) << s.column;
    EXPECT_EQ(list.SortOrder(), s.order) << s.column;
  }
  click(1);
  EXPECT_EQ(names(), (std::vector<std::string>{"Alpha", "Beta", "Gamma"}));
}

TEST_F(ComListWindowTest, DetailsPanelIsReadAfreshFromTheDescriptionFile) {
  auto full = describe("Alpha", "Alpha", "QV3\\ALPHA", "Talvor\\Tools\\");
  full->DESCRIPTION = "Lists & ranks";
  full->COPYRIGHT()->AUTHOR = "Ann";
  full->COPYRIGHT()->COMPANY = "Talvor";
  full->COPYRIGHT()->LEGAL = "(c) 2003";
  full->VERSION()->letCOMPLETE("2.5.1");
  full->VERSION()->BUILD = 7;
  full->VERSION()->SORT = ID_InfoVerSort_Release;
  full->VERSION()->COMPAT = ID_InfoVerCompat_Full;
  full->VERSION()->LASTEDIT = test::dateOf(2003, 12, 24);
  const std::string alpha = install(full);
  auto odd = describe("Beta", "Beta", "QV3\\BETA");
  odd->VERSION()->SORT = 3;  // no word for it
  odd->VERSION()->COMPAT = ID_InfoVerCompat_Unkown;
  install(odd);
  install(describe("Gone", "Gone", "QV3\\GONE"));
  loadCache();
  std::filesystem::remove(installed() / "Gone.ZRV-CDF");

  auto window = open();
  forms::ListView& list = window->lst_Coms();
  EXPECT_FALSE(window->bar_Details2().Visible()) << "nothing selected yet";

  clickRow(kList, list, rowOf(list, "Alpha"));
  EXPECT_TRUE(window->bar_Details2().Visible());
  const std::vector<std::pair<const char*, std::string>> shown = {
      {"txt_Name", "Alpha"},
      {"txt_Project", "Project Alpha"},
      {"txt_Node", "Talvor\\Tools\\"},
      {"txt_ActiveX", "Alpha"},
      {"txt_ID", "QV3\\ALPHA"},
      {"txt_Company", "Talvor"},
      {"txt_Author", "Ann"},
      {"txt_COpyright", "(c) 2003"},
      {"txt_Description", "Lists & ranks"},
      {"txt_LastEdit", format(Variant(test::dateOf(2003, 12, 24)), "Short Date")},
      {"txt_Version", "2.5.1"},
      {"txt_Build", "7"},
      {"txt_VersionSort", "Releaseversion"},
      {"txt_VersionCompat", "Volle Kompatiblit\xE4t"},
  };
  for (const auto& [label, text] : shown) EXPECT_EQ(window->detailLabel(label).Caption(), text) << label;
  EXPECT_FALSE(window->detailLabel("txt_Description").UseMnemonic()) << "an & is shown as it is";
  EXPECT_TRUE(window->pic_Icon().Picture()) << "the description's icon";

  // An unknown version kind leaves the last word; the compatibility has its own.
  clickRow(kList, list, rowOf(list, "Beta"));
  EXPECT_EQ(window->detailLabel("txt_Name").Caption(), "Beta");
  EXPECT_EQ(window->detailLabel("txt_VersionSort").Caption(), "Releaseversion");
  EXPECT_EQ(window->detailLabel("txt_VersionCompat").Caption(), "Vielleicht");

  // Listed from the cache, but no description file beside it: the panel hides.
  clickRow(kList, list, rowOf(list, "Gone"));
  EXPECT_FALSE(window->bar_Details2().Visible());
  EXPECT_EQ(window->detailLabel("txt_Name").Caption(), "Beta") << "the labels are left as they were";

  // The file, not the list, is read: a changed description shows at the next selection.
  full->NAME = "Alpha Prime";
  full->VERSION()->SORT = ID_InfoVerSort_Beta;
  full->VERSION()->COMPAT = ID_InfoVerCompat_None;
  ASSERT_TRUE(full->SAVE(cls_StringURL::noPostfix(alpha) + ".ZRV-CDF"));
  clickRow(kList, list, rowOf(list, "Alpha"));
  EXPECT_EQ(list.itemAt(rowOf(list, "Alpha")).Text(), "Alpha");
  EXPECT_EQ(window->detailLabel("txt_Name").Caption(), "Alpha Prime");
  EXPECT_EQ(window->detailLabel("txt_VersionSort").Caption(), "Betaversion");
  EXPECT_EQ(window->detailLabel("txt_VersionCompat").Caption(), "Keine");
  EXPECT_EQ(window->detailLabel("txt_VersionSort").Caption(), "Betaversion");
  auto develop = describe("Alpha", "Alpha", "QV3\\ALPHA");
  ASSERT_TRUE(develop->SAVE(cls_StringURL::noPostfix(alpha) + ".ZRV-CDF"));
  clickRow(kList, list, rowOf(list, "Gone"));  // a second click on one row would be a double click
  clickRow(kList, list, rowOf(list, "Alpha"));
  EXPECT_EQ(window->detailLabel("txt_VersionSort").Caption(), "Develop");
}

TEST_F(ComListWindowTest, SelectionIsHandedToTheOperationsObject) {
  threeComponents();
  auto window = open();
  forms::ListView& list = window->lst_Coms();
  Ref<cls_COMObjects> ops = operations();
  ASSERT_TRUE(ops);
  EXPECT_TRUE(selected().empty());
  EXPECT_EQ(ops->CURRENT, "");

  // A click selects one entry: its path is CURRENT and the whole selection.
  const int32_t beta = rowOf(list, "Beta");
  clickRow(kList, list, beta);
  const std::string betaPath = list.itemAt(beta).Tag().toString();
  EXPECT_EQ(betaPath, win(installed() / "Beta.WPU"));
  EXPECT_EQ(ops->CURRENT, betaPath);
  EXPECT_EQ(selected(), (std::vector<std::string>{betaPath}));

  // Three selected entries: their paths in list order, CURRENT the list's selected item.
  std::vector<std::string> all;
  list.setSelectedItem(list.itemAt(2).self());
  for (int32_t i = 0; i < list.count(); ++i) {
    list.itemAt(i).setSelected(true);
    all.push_back(list.itemAt(i).Tag().toString());
  }
  list.MouseUp.raise(1, 0, 5, 5);
  EXPECT_EQ(selected(), all);
  EXPECT_EQ(ops->CURRENT, list.itemAt(2).Tag().toString());

  // Another group with an empty list: nothing selected, CURRENT "", the panel hidden.
  window->trv_Groups().setSelectedItem(window->trv_Groups().NodesObject()->Item(Variant("TRASH\\")));
  window->trv_Groups().NodeClick.raise(window->trv_Groups().NodesObject()->Item(Variant("TRASH\\")));
  EXPECT_EQ(list.count(), 0);
  EXPECT_TRUE(selected().empty());
  list.MouseUp.raise(1, 0, 5, 5);
  EXPECT_EQ(ops->CURRENT, "");
  EXPECT_TRUE(selected().empty());
  EXPECT_FALSE(window->bar_Details2().Visible());
}

TEST_F(ComListWindowTest, AnOperationsObjectOfTheHostsOwnGetsTheSelectionByName) {
  threeComponents();
  auto host = make<cls_HostOperations>();
  centre()->setOBJECTS(host);
  auto window = open();
  EXPECT_EQ(host->VISIBLE, 1) << "the open window counts itself";
  forms::ListView& list = window->lst_Coms();
  const int32_t beta = rowOf(list, "Beta");
  clickRow(kList, list, beta);
  const std::string betaPath = list.itemAt(beta).Tag().toString();
  EXPECT_EQ(host->CURRENT, betaPath);
  EXPECT_EQ(host->SELECTED()->items(), (std::vector<std::string>{betaPath}));
  window->trv_Groups().setSelectedItem(window->trv_Groups().NodesObject()->Item(Variant("TRASH\\")));
  window->trv_Groups().NodeClick.raise(window->trv_Groups().NodesObject()->Item(Variant("TRASH\\")));
  EXPECT_TRUE(host->SELECTED()->items().empty()) << "another group clears the selection";
}

TEST_F(ComListWindowTest, EnterShowsThePropertiesAndEscapeCloses) {
  threeComponents();
  auto window = open();
  forms::ListView& list = window->lst_Coms();
  clickRow(kList, list, rowOf(list, "Alpha"));
  ASSERT_EQ(selected().size(), 1U);

  forms::TestDriver::keys("{ENTER}");
  pump();
  EXPECT_EQ(propertiesShown(), 1) << "Enter does what a double click does";
  forms::TestDriver::doubleClick(kList);
  pump();
  EXPECT_EQ(propertiesShown(), 2);
  EXPECT_TRUE(window->loaded());
  EXPECT_EQ(operations()->VISIBLE, 1);

  forms::TestDriver::keys("{ESC}");
  pump();
  EXPECT_FALSE(window->loaded());
  EXPECT_EQ(operations()->VISIBLE, 0);
  EXPECT_TRUE(selected().empty());
}

TEST_F(ComListWindowTest, VisibleCountsTheWindowsOpenOnOneCentre) {
  threeComponents();
  auto first = open();
  EXPECT_EQ(operations()->VISIBLE, 1);
  auto second = open();
  EXPECT_EQ(operations()->VISIBLE, 2);
  clickRow(std::string(kWindow) + ".lst_Coms", second->lst_Coms(), 0);
  EXPECT_EQ(selected().size(), 1U);

  forms::TestDriver::close(kWindow);  // the close box of the one the driver finds first
  pump();
  EXPECT_EQ(operations()->VISIBLE, 1);
  EXPECT_TRUE(selected().empty());
  EXPECT_NE(first->loaded(), second->loaded());
  // A window opened again counts again.
  (first->loaded() ? second : first)->show(false);
  pump();
  EXPECT_EQ(operations()->VISIBLE, 2);
}

TEST_F(ComListWindowTest, WindowWithoutCentreOpensEmptyAndCloses) {
  auto window = make<frm_COMObjects>();
  window->show(false);
  pump();
  EXPECT_EQ(window->lst_Coms().count(), 0);
  EXPECT_EQ(window->trv_Groups().NodesObject()->Count(), 3);
  EXPECT_FALSE(window->bar_Details2().Visible());
  window->COMMAND("UPDATE", Variant(), Variant(), Variant(), Variant());
  window->lst_Coms().MouseUp.raise(1, 0, 5, 5);
  forms::TestDriver::keys("{ENTER}");
  forms::TestDriver::keys("{ESC}");
  pump();
  EXPECT_FALSE(window->loaded());
}

}  // namespace
}  // namespace zrv::stavik::comwin::listwindow
