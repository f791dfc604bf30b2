// The engine's binary streams: QZFILE over a file descriptor, QZPACKAGE over a growable memory
// block, and ITEM, the base of objects that write and read themselves.
//
// Both streams share the typed operators, which fix the engine's stream encoding: numbers
// little-endian (bool 1 byte, long and float 4, double 8), a text as a 4-byte length and its bytes
// without terminator. The operators never report a short transfer; a caller that cares checks END
// or the data it read. A package has no closed state: what was written stays readable after a
// rewind (OPEN), so an ITEM copies itself by a round trip through a fresh package.
//
// File names are Windows paths, opened through the path map. Streams own their descriptor or
// block, so they cannot be copied.
#pragma once

#include <cstdint>

#include "engine/data/String.h"

namespace zrv::nerrix {

class ITEM;

class QZFILE {
 public:
  // 0 closed, 1 open for input, 2 open for output.
  int32_t mode = 0;
  int handle = -1;
  // The path opened, "Direct stream" for a handed-in descriptor, empty when closed.
  STRING name;

  QZFILE() = default;
  explicit QZFILE(const char* path);
  QZFILE(const QZFILE&) = delete;
  QZFILE& operator=(const QZFILE&) = delete;
  virtual ~QZFILE();

  virtual bool OPENINPUT(int32_t fd);
  virtual bool OPENINPUT(const STRING& path);
  virtual bool OPENOUTPUT(int32_t fd);
  virtual bool OPENOUTPUT(const STRING& path);
  virtual void CLOSE();
  virtual bool WRITE(const void* bytes, int32_t n);
  virtual bool READ(void* bytes, int32_t n);
  virtual bool END();
  virtual bool OPEN();
  // Bytes that can still be read behind the current position (INT64_MAX when the descriptor is
  // not a regular file and so cannot tell). Readers of untrusted lengths compare against it before
  // they allocate.
  virtual int64_t REMAINING();

  QZFILE& operator<<(bool v);
  QZFILE& operator<<(int32_t v);
  QZFILE& operator<<(uint32_t v);
  QZFILE& operator<<(float v);
  QZFILE& operator<<(double v);
  QZFILE& operator<<(const char* text);
  QZFILE& operator<<(const ITEM& item);
  QZFILE& operator>>(bool& v);
  QZFILE& operator>>(int32_t& v);
  QZFILE& operator>>(uint32_t& v);
  QZFILE& operator>>(float& v);
  QZFILE& operator>>(double& v);
  // A new block of L + 1 bytes (delete[] it); an empty text when the length or the bytes it
  // announces cannot be read.
  QZFILE& operator>>(char*& text);
  QZFILE& operator>>(ITEM& item);

  bool READLINE(STRING& line);
  bool READLINE(char* buffer, int32_t max);
  bool WRITELINE(const STRING& line);
  bool READLONG(int32_t& v);
  bool READBOOL(bool& v);
  bool READDOUBLE(double& v);

  bool EXISTS(const STRING& path);
  bool EXISTS();
};

class QZPACKAGE : public QZFILE {
 public:
  char* data = nullptr;
  int32_t length = 0;
  int32_t capacity = 0;
  int32_t position = 0;

  QZPACKAGE() = default;
  explicit QZPACKAGE(const STRING& s);
  // Takes over a block of n bytes made with new char[] (the package frees it).
  QZPACKAGE(char* block, int32_t n);
  ~QZPACKAGE() override;

  bool OPENINPUT(int32_t fd) override;
  bool OPENINPUT(const STRING& path) override;
  bool OPENOUTPUT(int32_t fd) override;
  bool OPENOUTPUT(const STRING& path) override;
  void CLOSE() override;
  bool WRITE(const void* bytes, int32_t n) override;
  bool READ(void* bytes, int32_t n) override;
  bool END() override;
  bool OPEN() override;
  int64_t REMAINING() override;

  void RESIZE(int32_t n);
};

class ITEM {
 public:
  ITEM() = default;
  ITEM(const ITEM&) = default;
  virtual ~ITEM() = default;

  // Copies whatever other writes into what this item reads, by a package round trip.
  virtual ITEM& operator=(const ITEM& other);
  virtual ITEM& COPY(const ITEM& other);
  // A new string holding the item's stream bytes; the caller deletes it.
  virtual STRING* PACK() const;
  virtual bool UNPACK(const STRING& packed);
  virtual void STORE(QZFILE& stream) const;
  virtual bool READ(QZFILE& stream);
};

}  // namespace zrv::nerrix
