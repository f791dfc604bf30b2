// The texts that UDP engines exchange: tags, the request payload, blocks, answer chunks and the
// traffic log. The layout is frozen in docs/FORMATS.md ("UDP datagrams").
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/Variant.h"

namespace zrv::stavik::udp_datagram {

inline constexpr std::string_view kTagCommand = "CMD:";
inline constexpr std::string_view kTagRepeat = "RPT:";  // a request block that more blocks follow
inline constexpr std::string_view kTagRequest = "REQ:";  // the last block of a request
inline constexpr std::string_view kTagConfirm = "CNF:";
inline constexpr std::string_view kTagCollision = "COL:";
inline constexpr std::string_view kTagChunk = "TNX:";
inline constexpr std::string_view kTagDone = "TDN:";
// Answer texts are cut into chunks of this many characters, whatever the block size.
inline constexpr size_t kChunkSize = 1500;

// The six values of a command or request block.
struct Payload {
  int32_t id = 0;
  std::string user;
  std::string host;
  int32_t port = 0;
  std::string topic;
  std::string content;
};

// The package of identifier, user, host, port, topic and content (the content keeps its own type).
std::string packPayload(int32_t id, const std::string& user, const std::string& host, int32_t port,
                        const std::string& topic, const Variant& content);
// Reads the six values back (the content as text). A damaged or short body leaves the values it
// could not read empty or 0; nothing is raised.
Payload readPayload(std::string_view body);
// The content of a request block exactly as it was sent, blanks at either end included: blocks
// are cut anywhere, so a blank at a block's edge is part of the text, and joining trimmed blocks
// would lose it. A payload whose content is no text gives what readPayload gives.
std::string blockContent(std::string_view body);

// The content cut from the left into blocks of blockSize characters; at least one block (empty for
// an empty text). A block size below 1 raises 4000 "UDP.REQUEST".
std::vector<std::string> blocks(const std::string& text, int32_t blockSize);

// The answer text of a result (its package; a single blank for an empty text), and its chunks.
std::string answerText(const Variant& result);
std::vector<std::string> chunks(std::string_view answer);

// The leading decimal number of a "TDN:" body, rounded; 0 when there is none.
int64_t doneLength(std::string_view body);

// The value of an answer text: the first value of its package, Empty for an empty text or one that
// does not unpack (only registered classes are made, nothing beyond the input is allocated).
Variant answerValue(const std::string& text);

// The traffic log of an engine whose socket has the address localIp: "<localIp>.LOG" in the
// user's state folder ($XDG_STATE_HOME, else ~/.local/state). Lines are appended with CR LF; a new
// file is made readable and writable by its owner only. Failures are ignored.
std::string logPath(const std::string& localIp);
void appendLog(const std::string& localIp, const std::string& line);

}  // namespace zrv::stavik::udp_datagram
