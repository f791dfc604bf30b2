// A component store of a test's own on disk, with everything a queue run meets on a machine:
// a private registry (regsvr32 runs as a child program and writes there), a core folder holding
// the verifier and inspector as small shell scripts whose answers the test chooses, a real
// component library to install, a recording batch part, a stand-in of the error report window
// that keeps what each SHOW put in it, and the clock, replaceable to run seconds of waiting fast.
#pragma once

#include <gtest/gtest.h>
#include <sys/file.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "classlib/app/cls_Process.h"
#include "classlib/app/cls_ProcessBatch.h"
#include "classlib/app/cls_ProcessErrors.h"
#include "classlib/components/cls_COMCenter.h"
#include "classlib/components/cls_COMInfo.h"
#include "classlib/components/cls_COMObjectTool.h"
#include "classlib/components/cls_COMQueues.h"
#include "classlib/ui/cls_Connect.h"
#include "platform/AppInfo.h"
#include "platform/Clock.h"
#include "platform/Component.h"
#include "platform/PathMap.h"
#include "platform/Registry.h"
#include "platform/forms/Form.h"
#include "tests/support/ScratchRegistry.h"
#include "tests/support/TempFolder.h"

namespace zrv::stavik::storetest {

namespace fs = std::filesystem;

// The batch part of a run, every hook call kept as one line ("INIT title", "add label|id",
// "CHECK id", "ERROR id", "DONE", "CLEAR").
struct RecordingBatch : cls_ProcessBatch {
  std::vector<std::string> steps;
  void INIT(const std::string& pText) override { steps.push_back("INIT " + pText); }
  void add(const std::string& pText, const Variant& pID) override {
    steps.push_back("add " + pText + "|" + pID.toString());
  }
  void CHECK(const Variant& pID) override { steps.push_back("CHECK " + pID.toString()); }
  void ERROR(const Variant& pID) override { steps.push_back("ERROR " + pID.toString()); }
  void DONE() override { steps.emplace_back("DONE"); }
  void CLEAR() override { steps.emplace_back("CLEAR"); }
  bool has(const std::string& step) const {
    for (const std::string& s : steps)
      if (s == step) return true;
    return false;
  }
};

// One row of the report window as SHOW filled it, with the entry's detail text read back through
// the window's PARENT, as its details command does.
struct ShownRow {
  std::string text;
  std::string icon;
  std::string smallIcon;
  std::string description;
  std::string tag;
  std::string info;
};
struct ShownReport {
  std::vector<ShownRow> rows;
  std::string caption;
  int32_t modal = 0;
};
// Every report shown on this thread since the last clear.
std::vector<ShownReport>& shownReports();
// Whether the dialog library's report windows shown are kept in shownReports() (and closed with
// OK as soon as they are read).
void useReportWindow(bool on);

// A progress object whose batch part records.
struct RecordedProcess {
  Ref<cls_Process> process = make<cls_Process>();
  Ref<RecordingBatch> batch = make<RecordingBatch>();
  RecordedProcess() { process->useBatch(batch); }
};

class StoreFixture : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  // Windows form of a host path below the test folder.
  static std::string win(const fs::path& host) { return path::toWindows(host.string()); }
  fs::path root() const { return temp_.path() / "store"; }
  fs::path tools() const { return temp_.path() / "tools"; }
  // The host path of a store folder given in Windows form.
  static fs::path host(const std::string& windows) { return fs::path(path::toHost(windows)); }

  Ref<cls_COMCenter> fullStore();
  Ref<cls_COMCenter> flatStore();

  // A real component library (it registers and loads) written as folder/file.
  static fs::path putComponent(const fs::path& folder, const std::string& file);
  // A file that is no library: registering it fails.
  static fs::path putBroken(const fs::path& folder, const std::string& file);
  static void writeText(const fs::path& file, const std::string& text);
  static std::vector<std::string> filesIn(const fs::path& folder);
  static void setModified(const fs::path& file, int secondsFromNow);

  // The registry's file for the test component's class, "" when it is not registered.
  static std::string registeredFile() { return component::registeredFile("ZRV_TestComponent.cls_Registered"); }

  // What the verifier answers: "verified", "refused", "late" (after a second), "never".
  void verifierAnswers(const std::string& mode) const { writeText(tools() / "galdren.mode", mode); }
  // What the inspector does: "write" (a description naming the component), "never".
  void inspectorDoes(const std::string& mode) const { writeText(tools() / "fennick.mode", mode); }
  // How often each script was started.
  int verifierStarts() const { return linesOf(tools() / "galdren.log"); }
  int inspectorStarts() const { return linesOf(tools() / "fennick.log"); }
  static int linesOf(const fs::path& file);

  // The clock runs `factor` times faster than real time from now on, starting at 10:00:00.
  void runClockFaster(double factor);
  // Seconds of the replaced clock since runClockFaster.
  static double clockSecondsPassed();

  // What a queue run showed, flattened: every row's detail text in order.
  static std::vector<std::string> shownInfos();
  static bool shownHas(const std::string& fileName, const std::string& description);

  // An advisory lock held on a file, as a program that has it open holds one.
  class Held {
   public:
    explicit Held(const fs::path& file);
    ~Held();
    Held(const Held&) = delete;
    Held& operator=(const Held&) = delete;

   private:
    int fd_ = -1;
  };

 private:
  test::ScratchRegistry registry_;
  test::TempFolder temp_;
};

}  // namespace zrv::stavik::storetest
