// The progress object: its levels, the order of its events, the abort flag a long operation
// polls, the batch hooks and the error list.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "classlib/app/cls_Process.h"
#include "classlib/app/cls_ProcessBatch.h"
#include "classlib/app/cls_ProcessErrors.h"
#include "platform/ClassRegistry.h"
#include "platform/Dispatch.h"
#include "tests/support/DialogUser.h"

namespace zrv::stavik {
namespace {

// Records every event of a progress object as "NAME" or "NAME(level text)".
struct Recorder {
  std::vector<std::string> log;
  // Declared after log, so it is destroyed first and the handlers are disconnected before the log
  // they write to is gone.
  std::vector<ScopedConnection> connections;
  // The handlers keep this, so a connected recorder must stay where it is and not be copied or
  // moved.
  explicit Recorder(cls_Process& p) {
    // The returned handler copies name, because the helper's parameter no longer exists when the
    // event fires.
    auto plain = [this](const char* name) { return [this, name] { log.emplace_back(name); }; };
    auto level = [this](const char* name) {
      // TEXT is read when the event fires, so a level renamed between START and UPDATE is logged
      // under its new text.
      return [this, name](const Ref<cls_ProcessLevel>& l) { log.push_back(std::string(name) + "(" + l->TEXT + ")"); };
    };
    connections.emplace_back(p.START.connect(plain("START")));
    connections.emplace_back(p.UPDATE.connect(plain("UPDATE")));
    connections.emplace_back(p.DONE.connect(plain("DONE")));
    connections.emplace_back(p.LEVELUPDATE.connect(level("LEVELUPDATE")));
    connections.emplace_back(p.LEVELSTART.connect(level("LEVELSTART")));
    connections.emplace_back(p.LEVELDONE.connect(level("LEVELDONE")));
    connections.emplace_back(p.First.connect(plain("First")));
  }
};

TEST(ProgressTest, EventsComeInOrderInsideTheCalls) {
  auto p = make<cls_Process>();
  Recorder r(*p);
  p->CSTART();
  p->MAINLEVEL()->START("copy", "", 0, 3);
  auto sub = p->SUBLEVEL();
  sub->START("file");
  // Setting fields raises nothing.
  sub->VALUE = 50;
  sub->TEXT = "file 1";
  p->TITLE = "Kopieren";
  // The three entries are START and the two LEVELSTART events; the three assignments above added
  // none.
  EXPECT_EQ(r.log.size(), 3u);
  sub->UPDATE();
  sub->DONE();
  p->CUPDATE();
  p->MAINLEVEL()->DONE();
  p->CDONE();
  const std::vector<std::string> expected = {"START",           "LEVELSTART(copy)", "LEVELSTART(file)",
                                             "LEVELUPDATE(file 1)", "LEVELDONE(file 1)", "UPDATE",
                                             "LEVELDONE(copy)",  "DONE"};
  EXPECT_EQ(r.log, expected);
}

TEST(ProgressTest, LateBoundHostsReceiveTheLevel) {
  ObjectRef p = ClassRegistry::instance().create("ZRV_Stavik.cls_Process");
  ASSERT_NE(p, nullptr);
  std::vector<ObjectRef> seen;
  // A failed ASSERT_EQ inside the handler leaves only the handler, so the size of seen is checked
  // again after the call.
  Connection c = dispatch::connect(p, "LEVELSTART", [&](std::span<Variant> args) {
    ASSERT_EQ(args.size(), 1u);
    seen.push_back(args[0].toObject());
  });
  ObjectRef level = dispatch::get(p, "LEVEL", {}).toObject();
  // START also sets VALUE to the lower end of the range, which is why VALUE reads 10 below.
  dispatch::invoke(level, "START", "Laden", "Details", 10.0, 20.0);
  ASSERT_EQ(seen.size(), 1u);
  EXPECT_TRUE(same(seen[0], level));
  EXPECT_EQ(dispatch::get(level, "VALUE").toDouble(), 10.0);
  EXPECT_EQ(dispatch::get(level, "DETAILS").toString(), "Details");
  // START's defaults: texts empty, range 0 to 100.
  dispatch::invoke(level, "START");
  // Left-out arguments put the defaults back instead of keeping the earlier 20 and "Laden".
  EXPECT_EQ(dispatch::get(level, "MAX").toDouble(), 100.0);
  EXPECT_EQ(dispatch::get(level, "TEXT").toString(), "");
  c.disconnect();
}

TEST(ProgressTest, CommonCallsBringMainAndSubInsideTheirRange) {
  auto p = make<cls_Process>();
  struct Case {
    double min, max, value, expected;
  };
  // With 50, 10 and 30 the result is as if MAX were applied first and MIN last: 30 drops to 10,
  // then rises to 50. A range of -1 to -1 counts as none; plain clamping would turn 42 into -1.
  const Case cases[] = {
      {0, 100, 150, 100}, {0, 100, -5, 0}, {10, 20, 15, 15},
      {-1, -1, 42, 42},  // no range: left alone
      {50, 10, 30, 50},  // MIN above MAX: MIN wins
  };
  for (const Case& c : cases) {
    // Each of the three calls must do the check by itself, so the fields are set afresh before
    // every call; otherwise the second would find a value already corrected by the first.
    for (auto call : {&cls_Process::CSTART, &cls_Process::CUPDATE, &cls_Process::CDONE}) {
      for (auto level : {p->MAINLEVEL(), p->SUBLEVEL()}) {
        level->MIN = c.min;
        level->MAX = c.max;
        level->VALUE = c.value;
      }
      auto batch = p->LEVEL(ID_ProcLevel_Batch);
      batch->MIN = 0;
      batch->MAX = 1;
      // 7 lies outside 0 to 1, so any check of the batch level would change it.
      batch->VALUE = 7;
      ((*p).*call)();
      EXPECT_EQ(p->MAINLEVEL()->VALUE, c.expected) << c.min << " " << c.max << " " << c.value;
      EXPECT_EQ(p->SUBLEVEL()->VALUE, c.expected) << c.min << " " << c.max << " " << c.value;
      EXPECT_EQ(batch->VALUE, 7);  // only main and sub are checked
    }
  }
}

TEST(ProgressTest, LevelsAreMadeOnceAndFollowTheCurrentLevel) {
  auto p = make<cls_Process>();
  EXPECT_EQ(p->CURLEVEL(), ID_ProcLevel_Main);
  EXPECT_FALSE(p->ABORT());
  auto main = p->MAINLEVEL();
  EXPECT_TRUE(same(p->LEVEL(), main));
  EXPECT_TRUE(same(p->LEVEL(ID_ProcLevel_Main), main));
  p->setCURLEVEL(ID_ProcLevel_Sub);
  EXPECT_TRUE(same(p->LEVEL(), p->SUBLEVEL()));
  // A number that names no level falls back to the current one, which is the sub level at this
  // point.
  EXPECT_TRUE(same(p->LEVEL(-7), p->SUBLEVEL()));
  EXPECT_TRUE(same(p->LD(ID_ProcLevel_Sub), p->SUBLEVEL()));
  auto batch = p->LEVEL(ID_ProcLevel_Batch);
  EXPECT_TRUE(same(p->LEVEL(2), batch));
  EXPECT_FALSE(same(batch, main));
  // Late bound: LEVEL without a number, CURLEVEL let.
  dispatch::let(p, "CURLEVEL", Variant(int32_t{2}));
  // Without a number LEVEL follows CURLEVEL, now 2, the number that gave the batch level above.
  EXPECT_TRUE(same(dispatch::get(p, "LEVEL").toObject(), batch));
  EXPECT_TRUE(same(dispatch::get(p, "LD", {}).toObject(), batch));
  // CLEAR empties a level without raising anything.
  Recorder r(*p);
  main->START("a", "b", 1, 9);
  main->CLEAR();
  EXPECT_EQ(main->VALUE + main->MIN + main->MAX, 0);
  EXPECT_EQ(main->TEXT + main->DETAILS, "");
  // The single entry is the LEVELSTART raised by START; CLEAR added nothing.
  EXPECT_EQ(r.log.size(), 1u);
}

TEST(ProgressTest, AbortStopsALongOperation) {
  auto p = make<cls_Process>();
  // The host asks to stop once the operation reports the third item.
  ScopedConnection stop = p->LEVELUPDATE.connect([&](const Ref<cls_ProcessLevel>& l) {
    if (l->VALUE >= 3) p->setABORT(true);
  });
  // A long operation: one item per round, reporting and polling the flag.
  auto work = [](cls_Process& process) {
    int done = 0;
    auto level = process.MAINLEVEL();
    level->START("items", "", 0, 100);
    // The flag is polled before each item. The handler sets it during the update for i = 3, the
    // test for i = 4 fails, and done stays 3.
    for (int i = 1; i <= 100 && !process.ABORT(); ++i) {
      ++done;
      level->VALUE = i;
      level->UPDATE();
    }
    // Reached after an abort as well, so a level that was started is also finished.
    level->DONE();
    return done;
  };
  EXPECT_EQ(work(*p), 3);
  // The flag stays set until someone clears it; the object never clears it itself.
  p->CSTART();
  p->CDONE();
  EXPECT_TRUE(p->ABORT());
  // The flag is still set from the first run, so the loop ends before its first item.
  EXPECT_EQ(work(*p), 0);
  dispatch::let(p, "ABORT", Variant(false));
  // Clearing the flag is not enough for a full run: the handler would set it again at the third
  // item.
  stop.disconnect();
  EXPECT_EQ(work(*p), 100);
}

TEST(ProgressTest, BatchHooksTakeTheirArgumentsAndDoNothingUnlessAHostGivesThemABody) {
  auto p = make<cls_Process>();
  Recorder r(*p);
  ObjectRef batch = dispatch::get(p, "BATCH").toObject();
  ASSERT_NE(batch, nullptr);
  EXPECT_TRUE(same(batch, p->BATCH()));
  // Captures batch by reference, so the same steps drive whichever part the variable holds when
  // drive is called.
  auto drive = [&] {
    dispatch::invoke(batch, "INIT", "Komponenten");
    dispatch::invoke(batch, "add", "eins", 1);
    dispatch::invoke(batch, "add", "zwei", "ID2");
    dispatch::invoke(batch, "CHECK", 1);
    dispatch::invoke(batch, "ERROR", "ID2");
    dispatch::invoke(batch, "DONE");
    dispatch::invoke(batch, "CLEAR");
  };
  drive();
  EXPECT_TRUE(r.log.empty());  // the hooks raise nothing

  // A host's batch part is driven through the same late-bound calls.
  struct ShowingBatch : cls_ProcessBatch {
    std::vector<std::string> steps;
    void INIT(const std::string& pText) override { steps.push_back("INIT " + pText); }
    void add(const std::string& pText, const Variant& pID) override {
      steps.push_back("add " + pText + " " + pID.toString());
    }
    void CHECK(const Variant& pID) override { steps.push_back("CHECK " + pID.toString()); }
    void ERROR(const Variant& pID) override { steps.push_back("ERROR " + pID.toString()); }
    void DONE() override { steps.emplace_back("DONE"); }
    void CLEAR() override { steps.emplace_back("CLEAR"); }
  };
  auto showing = make<ShowingBatch>();
  p->useBatch(showing);
  // The variable still refers to the first part, so it has to be fetched again after useBatch has
  // replaced what BATCH hands out.
  batch = dispatch::get(p, "BATCH").toObject();
  drive();
  const std::vector<std::string> expected = {"INIT Komponenten", "add eins 1", "add zwei ID2", "CHECK 1",
                                             "ERROR ID2",        "DONE",       "CLEAR"};
  EXPECT_EQ(showing->steps, expected);
}

TEST(ProgressTest, ErrorListIsMadeOnceAndKept) {
  auto p = make<cls_Process>();
  auto errors = p->ERRORS();
  EXPECT_TRUE(same(errors, p->ERRORS()));
  ObjectRef late = dispatch::get(p, "ERRORS").toObject();
  EXPECT_TRUE(same(late, errors));
  // One entry is added by name without a category and one directly with a category; both must end
  // up in the same list.
  dispatch::invoke(late, "add", "C:\\x.dll", "locked", "skipped");
  errors->add("C:\\y.dll", "gone", "none", ID_ErrorCat_Warning);
  EXPECT_EQ(errors->count(), 2);
  const std::string info = errors->INFO(1);
  // The time differs from run to run, so the text is compared only up to it, and the length check
  // below covers the eight characters of hh:mm:ss.
  EXPECT_EQ(info.rfind("Datei: C:\\x.dll\rMeldung: locked\rAktion: skipped\rZeit: ", 0), 0u) << info;
  EXPECT_EQ(info.size(), std::string("Datei: C:\\x.dll\rMeldung: locked\rAktion: skipped\rZeit: hh:mm:ss").size());
  // Entries are numbered from 1, so with two entries both 0 and 3 are out of range and give an
  // empty text instead of an error.
  EXPECT_EQ(errors->INFO(0), "");
  EXPECT_EQ(errors->INFO(3), "");
  // SHOW puts the entries into the dialog library's report window and empties the list.
  zrv::test::DialogUser::reset();
  errors->SHOW();
  ASSERT_EQ(zrv::test::DialogUser::shown().size(), 1u);
  EXPECT_EQ(zrv::test::DialogUser::shown()[0].name, "frm_ProcessErrors");
  EXPECT_EQ(errors->count(), 0);
}

TEST(ProgressTest, ALevelOutlivingItsProcessRaisesNothing) {
  Ref<cls_ProcessLevel> level;
  {
    auto p = make<cls_Process>();
    // The level is kept past the end of the block while the process is released there. Its calls
    // must then work without an owner to raise events on, and START still has to store the text.
    level = p->SUBLEVEL();
  }
  level->START("x");
  level->UPDATE();
  level->DONE();
  EXPECT_EQ(level->TEXT, "x");
}

}  // namespace
}  // namespace zrv::stavik
