// Interrupted writes: a child process changing an archive is killed at random points, or runs out
// of file size (RLIMIT_FSIZE, the way a full disk fails writes); the archive must then open with
// its old or its new content, and the next open removes a left-over working copy.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <functional>
#include <map>
#include <optional>
#include <random>
#include <set>
#include <thread>
#include <string>

#include "tests/classlib/resources/ArchiveFixture.h"

namespace zrv::stavik::archivetest {
namespace {

// One outcome in which an archive may be found. The password belongs to it because a password
// change leaves names and bytes as they were: only the password that opens the archive tells the
// old state from the new one.
struct State {
  std::string password;
  std::map<std::string, std::string> content;  // internal name -> bytes
};

// build runs in the test process and has let go of its archive before the fork; change runs in the
// child. states[0] is the content before the change and states[1] the content after it, an order
// the test relies on.
struct Scenario {
  const char* name;
  std::function<void()> build;      // the archive before
  std::function<void()> change;     // what the child does
  std::vector<State> states;        // old and new
};

class ArchiveCrashTest : public ArchiveTest {
 protected:
  // Runs change in a child. With killAfter set the child is killed then; with a size limit it
  // runs under that RLIMIT_FSIZE. Returns how long the child ran.
  std::chrono::microseconds inChild(const std::function<void()>& change, std::optional<std::chrono::microseconds> killAfter,
                                    rlim_t sizeLimit = RLIM_INFINITY) {
    // Measured from before the fork to after the wait, so the result is a little longer than the
    // change alone; the test draws its kill delays from it.
    const auto started = std::chrono::steady_clock::now();
    const pid_t pid = ::fork();
    if (pid == 0) {
      // With SIGXFSZ ignored, a write beyond the limit fails with EFBIG instead of ending the
      // process, so the archive code meets a write error and goes through its own error handling.
      if (sizeLimit != RLIM_INFINITY) {
        ::signal(SIGXFSZ, SIG_IGN);
        const rlimit limit{sizeLimit, sizeLimit};
        ::setrlimit(RLIMIT_FSIZE, &limit);
      }
      // The child ends through _exit on both paths, so it neither unwinds into the test runner nor
      // flushes stdio buffers copied from the parent.
      try {
        change();
      } catch (...) {
        ::_exit(3);
      }
      ::_exit(0);
    }
    if (killAfter) {
      std::this_thread::sleep_for(*killAfter);
      ::kill(pid, SIGKILL);
    }
    // The exit status is not evaluated, since a change that fails under a size limit is an
    // expected result. Whether the archive survived is judged by stateNow.
    int status = 0;
    ::waitpid(pid, &status, 0);
    return std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() - started);
  }

  // Which of the states the archive holds now (-1: none).
  int stateNow(const std::vector<State>& states) {
    for (size_t i = 0; i < states.size(); ++i) {
      cls_Archive a;
      try {
        // An Error here means that this state's password does not open the archive, so the next
        // state is tried. An archive that opens with none of the passwords ends as -1.
        a.OPENURL(w("a.zrv-arc"), states[i].password);
      } catch (const Error&) {
        continue;
      }
      EXPECT_FALSE(fs::exists(cls_Archive::copyNameOf(host("a.zrv-arc"))));
      const auto names = items(a.CONTENT("", false, true, true));
      std::vector<std::string> expected;
      for (const auto& [n, c] : states[i].content) expected.push_back(n);
      // The sets ignore order, because the map sorts its names and the archive need not. The size
      // comparison catches a name listed twice: A, A, B has the same set as A, B but three items
      // instead of two.
      if (std::set<std::string>(names.begin(), names.end()) != std::set<std::string>(expected.begin(), expected.end()) ||
          names.size() != expected.size())
        continue;
      bool same = true;
      for (const auto& [n, c] : states[i].content) same = same && extracted(a, n) == c;
      if (same) return static_cast<int>(i);
    }
    return -1;
  }

  void add(cls_Archive& a, const std::string& name, size_t size, unsigned seed) {
    a.ADDDIRECT(source("src-" + name, size, seed), name);
  }

  std::vector<Scenario> scenarios() {
    // Sizes and seeds must agree with the add calls below, which write the same patterns to the
    // source files. The lambdas copy what they use, so they outlive these locals.
    const std::string A = pattern(150000, 1), B = pattern(10, 2), C = pattern(300000, 3), X = pattern(200000, 4),
                      D = pattern(100000, 5);
    return {
        {"add",
         [=, this] {
           cls_Archive a;
           a.OPENURL(w("a.zrv-arc"));
           add(a, "A", A.size(), 1);
           add(a, "B", B.size(), 2);
         },
         [=, this] {
           cls_Archive a;
           a.OPENURL(w("a.zrv-arc"));
           add(a, "C", C.size(), 3);
           a.CLOSEURL();
         },
         {{"", {{"A", A}, {"B", B}}}, {"", {{"A", A}, {"B", B}, {"C", C}}}}},
        {"write-back",
         [=, this] {
           cls_Archive a;
           a.OPENURL(w("a.zrv-arc"));
           // Forty small entries beside A make the records long, while the rename touches no
           // content. The empty states of this scenario are placeholders that the test replaces.
           for (int i = 0; i < 40; ++i) add(a, "n" + std::to_string(i), 10, 2);
           add(a, "A", A.size(), 1);
         },
         [=, this] {
           cls_Archive a;
           a.OPENURL(w("a.zrv-arc"));
           a.RENAME("A", "A2");
           a.CLOSEURL();
         },
         {{"", {}}, {"", {}}}},
        {"compress",
         [=, this] {
           cls_Archive a;
           a.OPENURL(w("a.zrv-arc"));
           add(a, "A", A.size(), 1);
           // X lies between A and D, so deleting it with compaction leaves a gap of 200000 bytes
           // that D's content has to fill.
           add(a, "X", X.size(), 4);
           add(a, "D", D.size(), 5);
           a.CLOSEURL();
           a.OPENURL(w("a.zrv-arc"));
           a.RENAME("D", "D");
         },
         [=, this] {
           cls_Archive a;
           a.OPENURL(w("a.zrv-arc"));
           a.DELETE("X", true, true);
           a.CLOSEURL();
         },
         {{"", {{"A", A}, {"X", X}, {"D", D}}}, {"", {{"A", A}, {"D", D}}}}},
        {"password",
         [=, this] {
           cls_Archive a;
           a.OPENURL(w("a.zrv-arc"));
           add(a, "A", A.size(), 1);
           add(a, "D", D.size(), 5);
         },
         [=, this] {
           cls_Archive a;
           a.OPENURL(w("a.zrv-arc"));
           a.PASSWORD("neu");
           a.CLOSEURL();
         },
         {{"", {{"A", A}, {"D", D}}}, {"neu", {{"A", A}, {"D", D}}}}},
    };
  }
};

TEST_F(ArchiveCrashTest, KilledOrOutOfSpaceChangesLeaveTheOldOrTheNewArchive) {
  // The fixed seed repeats the random sequence, but the kill delays are scaled by a measured time,
  // so the moments still differ from run to run.
  std::mt19937 random(20261217);
  for (auto& s : scenarios()) {
    if (s.states[0].content.empty()) {
      // The write-back scenario: its content is every added name, renamed or not.
      std::map<std::string, std::string> before;
      for (int i = 0; i < 40; ++i) before["n" + std::to_string(i)] = pattern(10, 2);
      auto after = before;
      before["A"] = pattern(150000, 1);
      after["A2"] = pattern(150000, 1);
      s.states = {{"", before}, {"", after}};
    }
    fs::remove(host("a.zrv-arc"));
    s.build();
    const auto baseSize = fs::file_size(host("a.zrv-arc"));
    // An undisturbed run first: it shows that the change reaches the new state by itself and gives
    // the time span for the kills.
    const auto full = inChild(s.change, std::nullopt);
    ASSERT_EQ(stateNow(s.states), 1) << s.name;
    const auto finalSize = fs::file_size(host("a.zrv-arc"));
    std::map<int, int> seen;
    for (int round = 0; round < 12; ++round) {
      fs::remove(host("a.zrv-arc"));
      s.build();
      // Rounds 2, 5, 8 and 11 run out of file size, the other eight are killed.
      if (round % 3 == 2) {
        // From half the old size to 2000 bytes above the larger of both sizes: with 150000 before
        // and 450000 after, between 75000 and 452000. Low limits stop the change early, the
        // highest leave room for the finished archive.
        std::uniform_int_distribution<rlim_t> limit(baseSize / 2, std::max(baseSize, finalSize) + 2000);
        inChild(s.change, std::nullopt, limit(random));
      } else {
        // Up to 120 percent of the full run, so with 10000 microseconds the delay is 0 to 12000
        // and some children finish before the kill.
        std::uniform_int_distribution<int64_t> delay(0, full.count() + full.count() / 5);
        inChild(s.change, std::chrono::microseconds(delay(random)));
      }
      const int state = stateNow(s.states);
      EXPECT_GE(state, 0) << s.name << " round " << round;
      ++seen[state];
    }
    EXPECT_GT(seen[0] + seen[1], 0) << s.name;
  }
}

}  // namespace
}  // namespace zrv::stavik::archivetest
