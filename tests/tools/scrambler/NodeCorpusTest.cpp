// Every sample script of the corpus, scrambled, is still JavaScript that Node accepts and prints
// what the original prints; once as written (LF) and once with CR LF line ends.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "platform/Random.h"
#include "tests/support/TempFolder.h"
#include "tests/tools/ToolFiles.h"
#include "tools/scrambler/ScramblerStages.h"

namespace zrv::tambrel {
namespace {

namespace fs = std::filesystem;
using test::readFile;
using test::writeFile;

// Runs each sample under Node, scrambles it, and runs the result again, expecting exit status 0
// and the same output. Each sample goes through twice, with LF and with CR LF, and both copies are
// checked against the one run of the sample as it stands. The scrambled copies go into a temporary
// folder, so the corpus stays untouched.
constexpr const char* kNode = "/usr/bin/node";

struct Ran {
  int status = -1;
  std::string output;
};

// Node's standard output and exit status; standard error goes to the test's log.
Ran node(const std::string& arguments) {
  Ran ran;
  FILE* pipe = ::popen((std::string(kNode) + " " + arguments).c_str(), "r");
  if (pipe == nullptr) return ran;
  char buffer[4096];
  size_t n = 0;
  while ((n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0) ran.output.append(buffer, n);
  const int status = ::pclose(pipe);
  // A Node that was ended by a signal gives -1, the same as one that could not be started.
  ran.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return ran;
}

std::string withCrLf(const std::string& text) {
  std::string out;
  for (char c : text) {
    // Expects text with LF alone; an existing CR LF would become CR CR LF.
    if (c == '\n') out += '\r';
    out += c;
  }
  return out;
}

TEST(ScramblerNodeCorpus, ScrambledSamplesRunAsTheOriginals) {
  if (!fs::exists(kNode)) GTEST_SKIP() << "node is not installed";
  test::TempFolder folder;
  int samples = 0;
  for (const auto& entry : fs::directory_iterator(ZRV_SCRAMBLER_CORPUS)) {
    if (entry.path().extension() != ".js") continue;
    ++samples;
    const std::string original = readFile(entry.path());
    const Ran expected = node("'" + entry.path().string() + "'");
    ASSERT_EQ(expected.status, 0) << entry.path();
    for (const bool crlf : {false, true}) {
      // The same seed before each pass makes the new names, and so a failure, repeatable.
      random::randomize(11);
      RenameTable table;
      const std::string scrambled = scramble(crlf ? withCrLf(original) : original, table);
      // All code ends up on one line, where a line comment left in would swallow everything behind
      // it.
      EXPECT_EQ(scrambled.find('\n'), std::string::npos);
      EXPECT_GT(table.count(), 0u) << "nothing renamed in " << entry.path();
      const fs::path out = folder.path() / (entry.path().stem().string() + (crlf ? "-crlf" : "") + ".js");
      writeFile(out, scrambled);
      const std::string target = "'" + out.string() + "'";
      // --check only parses, which tells broken syntax from a script that runs but behaves
      // differently.
      EXPECT_EQ(node("--check " + target).status, 0) << out << "\n" << scrambled;
      const Ran ran = node(target);
      EXPECT_EQ(ran.status, 0) << out;
      EXPECT_EQ(ran.output, expected.output) << out << "\n" << scrambled;
    }
  }
  // An empty or wrong corpus folder would otherwise pass without testing anything.
  EXPECT_GE(samples, 3);
}

}  // namespace
}  // namespace zrv::tambrel
