/*
 * Feeds strings to the FTP wire helpers and checks what comes back, with no socket involved. A
 * ReplyAssembler takes text as it arrives: feed returns the lines finished so far, while final
 * reply codes wait in a queue until takeCode fetches them. That queue and any half-received line
 * live in the assembler, so the order of feed, takeCode and clear matters. The remaining tests
 * cover reading a passive-mode address, choosing the data host, and framing or echoing a command.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "classlib/internet/FtpWire.h"

namespace zrv::stavik::ftp {
namespace {

// Takes codes oldest first until none is left, so the assembler's queue is empty afterwards.
std::vector<int32_t> drainCodes(ReplyAssembler& r) {
  std::vector<int32_t> out;
  while (r.hasCode()) out.push_back(r.takeCode());
  return out;
}

TEST(FtpReplies, AssembleFromAnySplitAndQueueFinalCodes) {
  struct Case {
    std::vector<std::string> arrivals;
    std::vector<std::string> lines;
    std::vector<int32_t> codes;
  };
  const std::vector<Case> cases = {
      // a greeting split before its line feed makes no line until the LF
      {{"22", "0 Service ready\r", "\n"}, {"220 Service ready"}, {220}},
      // a multi-line greeting queues one code, from its final line
      {{"220-Welcome\r\n220-Second line\r\n220 Ready\r\n"}, {"220-Welcome", "220-Second line", "220 Ready"}, {220}},
      // lines inside a multi-line reply that look like codes do not close it
      {{"211-Features:\r\n 211 not the end\r\n MDTM\r\n211 End\r\n"},
       {"211-Features:", "211 not the end", "MDTM", "211 End"}, {211}},
      // two replies in one arrival queue in order, so a wait for 150 still sees it
      {{"150 Opening\r\n226 Done\r\n"}, {"150 Opening", "226 Done"}, {150, 226}},
      // blanks around and a CR inside are dropped; empty lines are skipped
      {{"  230 Logged in  \r\n\r\n"}, {"230 Logged in"}, {230}},
      // a code without a blank, or a line without a code, queues nothing
      {{"226\n", "Welcome\n"}, {"226", "Welcome"}, {}},
      // a bare LF ends a line as well
      {{"331 Password", " required\n"}, {"331 Password required"}, {331}},
  };
  for (const auto& c : cases) {
    // A new assembler for each case keeps an unfinished line or an untaken code from reaching the
    // next one.
    ReplyAssembler r;
    std::vector<std::string> lines;
    for (const auto& a : c.arrivals)
      for (auto& l : r.feed(a)) lines.push_back(l);
    EXPECT_EQ(lines, c.lines) << c.arrivals.front();
    EXPECT_EQ(drainCodes(r), c.codes) << c.arrivals.front();
  }
}

// The 67-byte stream is cut into three parts at a and b. With a = b = 7 the first cut falls
// between the CR and LF of "220-Hi" and the middle part is empty, so empty arrivals are covered
// too.
TEST(FtpReplies, EverySplitOfAStreamGivesTheSameReplies) {
  const std::string stream = "220-Hi\r\n220 Ready\r\n331 Pass\r\n230 In\r\n227 Entering (127,0,0,1,4,1)\r\n";
  ReplyAssembler whole;
  const auto wholeLines = whole.feed(stream);
  const auto wholeCodes = drainCodes(whole);
  for (size_t a = 0; a <= stream.size(); ++a)
    for (size_t b = a; b <= stream.size(); b += 3) {
      ReplyAssembler r;
      std::vector<std::string> lines;
      for (auto part : {stream.substr(0, a), stream.substr(a, b - a), stream.substr(b)})
        for (auto& l : r.feed(part)) lines.push_back(l);
      ASSERT_EQ(lines, wholeLines) << a << "," << b;
      ASSERT_EQ(drainCodes(r), wholeCodes) << a << "," << b;
      // The last reply is still readable after its code has been taken from the queue.
      EXPECT_EQ(r.lastReply(), "227 Entering (127,0,0,1,4,1)");
    }
}

TEST(FtpReplies, ClearForgetsEarlierCodesAndLastCodeShowsTheLatest) {
  ReplyAssembler r;
  r.feed("150 Opening\r\n226 Done\r\n");
  // lastCode gives the newest code, 226, while takeCode hands out the oldest, 150.
  EXPECT_EQ(r.lastCode(), 226);
  EXPECT_EQ(r.takeCode(), 150);
  // 226 is still queued here, so clear has something to drop; afterwards 0 stands for "no code".
  r.clear();
  EXPECT_EQ(r.takeCode(), 0);
  EXPECT_EQ(r.lastCode(), 0);
  r.feed("250 OK\r\n");
  EXPECT_EQ(r.takeCode(), 250);
}

// The last two numbers are the high and low byte of the port: 19 * 256 + 137 = 5001. Parentheses
// and blanks after commas are optional, but six numbers are needed, and 256, a negative number or
// an empty field refuses the whole reply.
TEST(FtpPassive, ReadsTheSixNumbers) {
  struct Case {
    std::string line;
    bool ok;
    std::string host;
    int32_t port;
  };
  const std::vector<Case> cases = {
      {"227 Entering Passive Mode (192,168,0,10,19,137)", true, "192.168.0.10", 5001},
      {"227 Entering Passive Mode (192,168,0,10,19,137).", true, "192.168.0.10", 5001},
      {"227 =127,0,0,1,4,1", true, "127.0.0.1", 1025},
      {"227 Entering Passive Mode 10,0,0,1,4,1)", true, "10.0.0.1", 1025},
      {"227 Entering Passive Mode", false, "", 0},
      {"227 ok (10, 0, 0, 1, 4, 1)", true, "10.0.0.1", 1025},
      {"227 ok (10,0,0,1,4,1", true, "10.0.0.1", 1025},
      {"227 Entering passive mode (127,0,0,1,211,77).", true, "127.0.0.1", 54093},  // pyftpdlib 1.5.7
      {"227 Entering Passive Mode (192,168,0,10)", false, "", 0},
      {"227 (1,2,3,4,256,1)", false, "", 0},
      {"227 (1,2,3,-4,5,1)", false, "", 0},
      {"227 (,,,,,)", false, "", 0},
  };
  for (const auto& c : cases) {
    auto a = readPassive(c.line);
    ASSERT_EQ(a.has_value(), c.ok) << c.line;
    if (!a) continue;
    EXPECT_EQ(a->host, c.host) << c.line;
    EXPECT_EQ(a->port, c.port) << c.line;
  }
}

// Unless the flag allows it, the host named in the reply is ignored and the data connection goes
// to the peer's own address.
TEST(FtpPassive, DataSocketGoesToThePeerUnlessAllowed) {
  PassiveAddress a{"10.9.8.7", 2000};
  EXPECT_EQ(passiveHost(a, "127.0.0.1", false), "127.0.0.1");
  EXPECT_EQ(passiveHost(a, "127.0.0.1", true), "10.9.8.7");
  EXPECT_EQ(passiveHost(a, "10.9.8.7", false), "10.9.8.7");
}

// A line break inside a command would send a second one, as "DELE b" after "RETR a", so CR or LF
// alone is enough for a refusal.
TEST(FtpCommands, FramedWithCrLfAndRefusedWithLineBreaks) {
  EXPECT_EQ(frameCommand("USER anna"), "USER anna\r\n");
  EXPECT_EQ(frameCommand(""), "\r\n");
  for (const char* bad : {"RETR a\r\nDELE b", "RETR a\nDELE b", "CWD x\r"})
    EXPECT_FALSE(frameCommand(bad).has_value()) << bad;
  EXPECT_EQ(echoCommand("USER anna"), "> USER anna");
  const std::string pass = echoCommand("PASS s3cret");
  // rfind from position 0 tests the beginning only; what replaces the password is left open as
  // long as the password is absent.
  EXPECT_EQ(pass.rfind("> PASS ", 0), 0u);
  EXPECT_EQ(pass.find("s3cret"), std::string::npos);
}

}  // namespace
}  // namespace zrv::stavik::ftp
