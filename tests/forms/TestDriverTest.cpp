/*
 * Drives a small dialog with a scripted driver and checks that the script still gets its turn
 * while a message box, a modal form or a drag loop holds the calling code. Steps are queued on a
 * TestDriver first, then the blocking call is made, and the nested loop it starts lets them run.
 * The dialog writes its unload events and the return of its nested loops into a log shared by
 * parent and child, so one vector shows the order across both. Other tests cover lookup by path, a
 * step that gives up, and snapshots.
 */
#include "platform/forms/TestDriver.h"

#include <filesystem>
#include <string>
#include <vector>

#include "platform/forms/MessageBox.h"
#include "platform/forms/StdControls.h"
#include "tests/forms/FormFixture.h"

namespace zrv::forms {

namespace {

constexpr const char* kDialogDesign = R"(ZRVFORM 1
Begin Form frmDialog
  Caption = "Dialog"
  Width = 3600
  Height = 2400
  Begin CommandButton cmdOpen
    Caption = "&Open"
    Left = 120
    Top = 120
    Width = 1200
    Height = 375
  End
  Begin CommandButton cmdClose
    Caption = "Close"
    Cancel = True
    Left = 120
    Top = 600
    Width = 1200
    Height = 375
  End
  Begin Label lblDrag
    Caption = "drag me"
    Left = 1500
    Top = 120
    Width = 1200
    Height = 375
  End
End
)";

}  // namespace

// A dialog that can open another of its kind modally, refuse to close, and run a drag loop.
class frmDialog : public Form {
  ZRV_OBJECT(frmDialog)
 public:
  // The log is held by reference and handed on to each child, so the vector must outlive every
  // form made with it.
  frmDialog(std::string tag, std::vector<std::string>& log) : Form(kDialogDesign), tag_(std::move(tag)), log_(log) {}
  Ref<frmDialog> child;
  bool refuseClose = false;
  bool dragging = false;
  float dragEndX = -1;

  // Handlers are chosen by control name, so the names here must match those in kDialogDesign.
  void connectControl(Control& c) override {
    if (c.Name() == "cmdOpen") {
      handle(c.Click, [this] {
        // Stored before show(true), which returns only once the child has closed; a driver step
        // can therefore recognise the child while it is up.
        child = make<frmDialog>(tag_ + ">child", log_);
        child->show(true);
        log_.push_back(tag_ + ": child returned");
      });
    } else if (c.Name() == "cmdClose") {
      handle(c.Click, [this] { unloadForm(vbFormCode); });
    } else if (c.Name() == "lblDrag") {
      // A drag loop as controls run them: a nested loop from the press until the release.
      handle(c.MouseDown, [this](int16_t, int16_t, float, float) {
        // Set before the loop starts, because a waiting step polls it from inside that loop.
        dragging = true;
        ModalLoop loop;
        // The loop lives on this handler's stack, so the pointer is good only until run() returns
        // and is cleared right after.
        dragLoop_ = &loop;
        loop.run();
        dragLoop_ = nullptr;
        log_.push_back(tag_ + ": drag ended");
      });
      handle(c.MouseUp, [this](int16_t, int16_t, float x, float) {
        dragging = false;
        dragEndX = x;
        // Null when a button is released with no drag loop running.
        if (dragLoop_ != nullptr) dragLoop_->end();
      });
    }
  }
  void Form_QueryUnload(int16_t& cancel, int16_t mode) override {
    // Logged before the refusal is decided, so a refused close leaves an entry too. Mode is 1 when
    // code unloads the form and 0 for the close box.
    log_.push_back(tag_ + ": QueryUnload " + std::to_string(mode));
    if (refuseClose) cancel = 1;
  }
  void Form_Unload(int16_t&) override { log_.push_back(tag_ + ": Unload"); }

 private:
  std::string tag_;
  std::vector<std::string>& log_;
  ModalLoop* dragLoop_ = nullptr;
};

ZRV_CLASS(frmDialog, "FormsTests", ClassKind::NotCreatable, "") { declareFormMembers(c); }

namespace {

using testing::FormTest;

class TestDriverTest : public FormTest {};

TEST_F(TestDriverTest, AnswersMessageAndInputBoxesFromTheirLoops) {
  TestDriver d;
  // The answer is queued first, since MsgBox does not return until something has answered it.
  d.answerMsgBox(vbNo);
  EXPECT_EQ(MsgBox("Save changes?", vbYesNoCancel), vbNo);
  EXPECT_EQ(d.lastPrompt(), "Save changes?");
  d.answerInputBox("Anna");
  EXPECT_EQ(InputBox("Name?", "Ask", "preset"), "Anna");
  d.cancelInputBox();
  EXPECT_EQ(InputBox("Name?", "Ask", "preset"), "");
  d.answerMsgBox(vbRetry);  // not a button of this box: a failure, and the box goes
  EXPECT_EQ(MsgBox("x", vbOKOnly), 0);
  EXPECT_NE(d.failures().find("no button answering 4"), std::string::npos) << d.failures();
}

TEST_F(TestDriverTest, NestedModalFormsCloseInOrder) {
  std::vector<std::string> log;
  auto outer = make<frmDialog>("outer", log);
  TestDriver d;
  d.whenModal("frmDialog", [&](Form&) { d.click("cmdOpen"); });
  // The null check matters: with no child and no modal form, both sides of the comparison would be
  // null and equal.
  d.when([&] { return outer->child != nullptr && modalForm() == outer->child.get(); },
         [&] { d.keys("{ESC}"); });  // the child's Cancel button
  // This already holds before the child opens, so the expected log depends on the steps running in
  // the order they were added.
  d.when([&] { return modalForm() == outer.get(); }, [&] { d.click("frmDialog.cmdClose"); });
  outer->show(true);
  EXPECT_TRUE(d.finished()) << d.failures();
  EXPECT_EQ(log, (std::vector<std::string>{"outer>child: QueryUnload 1", "outer>child: Unload", "outer: child returned",
                                           "outer: QueryUnload 1", "outer: Unload"}));
}

TEST_F(TestDriverTest, QueryUnloadCancelsTheCloseBox) {
  std::vector<std::string> log;
  auto f = make<frmDialog>("f", log);
  f->refuseClose = true;
  f->show();
  TestDriver::close("frmDialog");
  EXPECT_TRUE(f->loaded());
  f->refuseClose = false;
  TestDriver::close("frmDialog");
  EXPECT_FALSE(f->loaded());
  // Two close attempts give two QueryUnload entries, but only the accepted one reaches Unload.
  EXPECT_EQ(log, (std::vector<std::string>{"f: QueryUnload 0", "f: QueryUnload 0", "f: Unload"}));
}

TEST_F(TestDriverTest, ActsInsideADragLoopThatEndsOnMouseUp) {
  std::vector<std::string> log;
  auto f = make<frmDialog>("f", log);
  f->show();
  TestDriver d;
  d.when([&] { return f->dragging; }, [&] {
    d.mouseMoveTo("frmDialog.lblDrag", 40, 5);
    d.mouseUp();
  });
  TestDriver::mouseDown("frmDialog.lblDrag");  // returns when the drag loop has ended
  EXPECT_TRUE(d.finished()) << d.failures();
  EXPECT_FALSE(f->dragging);
  // The move went to 40 pixels and the label reports twips, 15 to a pixel, so the release arrives
  // at 600.
  EXPECT_FLOAT_EQ(f->dragEndX, 40 * 15);
  EXPECT_EQ(log, (std::vector<std::string>{"f: drag ended"}));
}

TEST_F(TestDriverTest, FindsByPathGivesUpOnStepsThatNeverComeAndSnapshots) {
  std::vector<std::string> log;
  auto f = make<frmDialog>("f", log);
  f->show();
  EXPECT_EQ(TestDriver::find("frmDialog.cmdOpen"), &f->control<CommandButton>("cmdOpen"));
  EXPECT_EQ(TestDriver::find("cmdClose"), &f->control<CommandButton>("cmdClose"));
  EXPECT_EQ(TestDriver::find("frmDialog"), f.get());
  EXPECT_EQ(TestDriver::find("frmDialog.nothing"), nullptr);
  // An unclosed index parenthesis finds nothing, just like an unknown name.
  EXPECT_EQ(TestDriver::find("frmDialog.cmdOpen(x"), nullptr);
  EXPECT_EQ(TestDriver::find("frmNone.cmdOpen"), nullptr);

  TestDriver d;
  d.whenModal("frmNever", [](Form&) {}, 5);
  EXPECT_FALSE(d.run());
  EXPECT_NE(d.failures().find("modal form frmNever gave up waiting"), std::string::npos) << d.failures();

  const std::string png = (std::filesystem::temp_directory_path() / "zrv-driver-snapshot.png").string();
  EXPECT_TRUE(TestDriver::snapshot("frmDialog", png));
  EXPECT_GT(std::filesystem::file_size(png), 100u);
  std::filesystem::remove(png);
  EXPECT_FALSE(TestDriver::snapshot("frmNone", png));
}

}  // namespace
}  // namespace zrv::forms
