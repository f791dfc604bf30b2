// The message queue of a thread: posted messages in post order, and messages other threads send.
//
// Every thread that uses windows or asks for messages has one queue. Posted messages
// (PostMessage, PostThreadMessage) wait in it until one of two things takes them:
//   - a pump of the program's own (GetMessage, PeekMessage with PM_REMOVE), which then passes them
//     to TranslateMessage and DispatchMessage; while a pump call waits, the loop leaves the queue
//     to it;
//   - otherwise the thread's event loop, which dispatches a window's posted message in its turn
//     among the loop's other work, as it always did. Thread messages (no window) wait for a pump.
// Messages sent by another thread are kept apart and run in the owner's thread at its next wait:
// an event loop wait, a pump call, or the owner's own wait for a reply to a message it sent, so
// two threads sending to each other (also nested) do not deadlock.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>

#include "platform/EventLoop.h"
#include "platform/window/User.h"

namespace zrv::user::core {

// A message sent from another thread, waiting for its answer.
struct SentMessage {
  HWND hwnd = 0;
  UINT message = 0;
  WPARAM wParam = 0;
  LPARAM lParam = 0;
  // The sender's queue: its mutex guards `replied` and `result`, its condition wakes the sender.
  std::shared_ptr<struct MessageQueue> sender;
  bool replied = false;
  LRESULT result = 0;
};

struct MessageQueue {
  uint32_t threadId = 0;
  LoopHandle loop;
  std::mutex mutex;
  std::condition_variable wake;  // a reply or a sent message arrived
  std::deque<MSG> posted;
  std::deque<uint64_t> postedSeq;  // sequence number of each posted message
  uint64_t nextSeq = 1;
  std::deque<std::shared_ptr<SentMessage>> incoming;
  bool closed = false;  // the thread ended: nothing more is accepted
  // Owner thread only:
  int pumping = 0;           // GetMessage/PeekMessage is looking at the queue
  bool loopDeferred = false;  // the loop skipped posted messages while a pump looked
  bool quitPosted = false;
  int quitCode = 0;
};

// The calling thread's queue, made on first use.
MessageQueue& currentQueue();
std::shared_ptr<MessageQueue> currentQueueShared();
// The queue of a thread of this process, or null when the thread has none (or ended).
std::shared_ptr<MessageQueue> queueOfThread(uint32_t threadId);

// The most messages a queue holds; PostMessage fails beyond it.
constexpr size_t kMaxPostedMessages = 10000;

// Empties the calling thread's posted messages and its quit request (between tests).
void resetQueue();

// Runs the messages other threads sent to the calling thread; whether any ran.
bool runIncomingSends();

}  // namespace zrv::user::core
