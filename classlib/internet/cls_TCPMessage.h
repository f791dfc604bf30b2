// The records of the TCP messaging, on the library's record template (classlib/data/DataRecord.h):
// cls_TCPMessage is one framed text with both ends' addresses (the transport's queues hold them
// by position, without keys); cls_TCPServerMsg one request, command or answer of the request/answer
// layer with its number, sender and header. Stored and packed forms: docs/FORMATS.md ("TCP
// messaging").
#pragma once

#include <cstdint>
#include <string>
#include <tuple>

#include "classlib/data/DataRecord.h"
#include "platform/Declare.h"

namespace zrv::stavik {

class cls_TCPMessage : public DataRecord<cls_TCPMessage> {
  ZRV_OBJECT(cls_TCPMessage)
 public:
  std::string SOURCEIP;
  int32_t SOURCEPORT = 0;
  std::string DESTIP;
  int32_t DESTPORT = 0;
  Variant CONTENT;
  bool DONE = false;

  // Everything but the identifier; CONTENT becomes an empty text.
  void CLEAR();

  // Package order (the stored record leaves CONTENT out).
  static constexpr auto kFields =
      std::make_tuple(&cls_TCPMessage::SOURCEIP, &cls_TCPMessage::SOURCEPORT, &cls_TCPMessage::DESTIP,
                      &cls_TCPMessage::DESTPORT, &cls_TCPMessage::CONTENT, &cls_TCPMessage::DONE);

 protected:
  // The text travels but is never stored: a stored message keeps ends, flag and identifier only.
  void dataStore(const Ref<tmp_FileIO>& pFile) override;
  void dataRead(const Ref<tmp_FileIO>& pFile) override;
};

class cls_TCPMessages : public RecordCollection<cls_TCPMessages, cls_TCPMessage> {
  ZRV_OBJECT(cls_TCPMessages)
 public:
  // A new empty message stored (as a copy) under pID; the stored entry.
  Ref<cls_TCPMessage> CREATE(const Variant& pID = Variant::missing());
  void CLEAR() { DATABASE()->CLEAR(); }

  // The transport's own ends of a queue: the message itself appended, and the first one taken
  // out with the order of the rest kept (REMOVE would move the last one forward).
  void push(const Ref<cls_TCPMessage>& pMessage) { append(pMessage); }
  Ref<cls_TCPMessage> takeFirst();
};

class cls_TCPServerMsg : public DataRecord<cls_TCPServerMsg> {
  ZRV_OBJECT(cls_TCPServerMsg)
 public:
  std::string IP;
  int32_t PORT = 0;
  std::string USER;
  std::string MODULE;
  std::string TOPIC;
  Variant CONTENT;
  bool REQUEST = false;
  bool PACKED = false;

  // The message number: a long view of the identifier (Empty or no number gives 0).
  int32_t ID();
  void letID(int32_t pValue) { letKey(Variant(pValue)); }
  // "[ID/IP/PORT/USER/MODULE/TOPIC/REQUEST|COMMAND/PACKED|PLAIN]"; letting a text that is no
  // header changes nothing.
  std::string HEADER();
  void letHEADER(const std::string& pValue);

  static constexpr auto kFields =
      std::make_tuple(&cls_TCPServerMsg::IP, &cls_TCPServerMsg::PORT, &cls_TCPServerMsg::USER,
                      &cls_TCPServerMsg::MODULE, &cls_TCPServerMsg::TOPIC, &cls_TCPServerMsg::CONTENT);

 protected:
  // After the fields the number is stored (and packed) a second time, then the two flags; the
  // reader takes the number from the identifier and drops the second one.
  void dataStore(const Ref<tmp_FileIO>& pFile) override;
  void dataRead(const Ref<tmp_FileIO>& pFile) override;
  void dataPack(std::string& pcPackage) override;
  void dataUnpack(std::string& prPackage) override;
  // The copy shares an object content, and its identifier is always the long number.
  void dataCopy(const Ref<tmp_Data>& pOther, bool& pcDone) override;
};

class cls_TCPServerMsgs : public RecordCollection<cls_TCPServerMsgs, cls_TCPServerMsg> {
  ZRV_OBJECT(cls_TCPServerMsgs)
 public:
  // Whether any entry carries the number; changes nothing.
  bool RECEIVED(int32_t pMessageID);
  Ref<cls_TCPServerMsg> CREATE(const Variant& pID = Variant::missing());

  void push(const Ref<cls_TCPServerMsg>& pMessage) { append(pMessage); }
  Ref<cls_TCPServerMsg> takeFirst();
  // Drops the first entry carrying the number; false when none does.
  bool drop(int32_t pMessageID);
};

}  // namespace zrv::stavik
