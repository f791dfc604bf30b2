// The interfaces the library core declares and other classes implement.
//
// They are abstract C++ classes beside zrv::Object (an implementing class derives from Object and
// from the interface); std::dynamic_pointer_cast moves between an object and its interfaces, and
// implementers list the members in their own class table for late-bound callers.
#pragma once

#include <string>

#include "platform/Declare.h"

namespace zrv::stavik {

class int_Data;
class int_Database;
class int_ScriptLib;

// Every data class: its persistence companion.
class tmp_Data {
 public:
  virtual ~tmp_Data() = default;
  virtual Ref<int_Data> DATA() = 0;
};

// Every collection data class: its collection companion.
class tmp_Database {
 public:
  virtual ~tmp_Database() = default;
  virtual Ref<int_Database> DATABASE() = 0;
};

// A stream of typed items: record files, universal text and compact files, string packages.
class tmp_FileIO {
 public:
  virtual ~tmp_FileIO() = default;
  virtual bool ENDOFFILE() = 0;
  virtual int32_t POSITION() = 0;
  virtual void STOREDIRECT(std::string& rData) = 0;
  virtual void STORELINE(const std::string& rData) = 0;
  virtual void STOREPROPERTY(const std::string& pName, const Variant& pValue, int32_t pIndent) = 0;
  // One typed item per element (elements may be references to the caller's variables).
  virtual void STORE(ParamArray rData) = 0;
  virtual void READLINE(std::string& rData) = 0;
  virtual std::string READDIRECT(int32_t pLen) = 0;
  // One typed item per element, written through references and converted to their types.
  virtual void READ(ParamArray rData) = 0;
  virtual Variant READFNC() = 0;
  virtual void READPROPERTY(std::string& rName, Variant& rValue, bool pRaiseError) = 0;
};

// A receiver of topics from the library (shared event queue, object factory, dialogs).
class tmp_Callback {
 public:
  virtual ~tmp_Callback() = default;
  virtual Variant CALLBACK(const ObjectRef& pCaller, const std::string& pTopic, const Variant& pData1,
                           const Variant& pData2, const ObjectRef& pDataObjet) = 0;
};

// A program's handler of a UDP engine.
class tmp_UDPNetwork {
 public:
  virtual ~tmp_UDPNetwork() = default;
  virtual bool BUSY() = 0;
  virtual void letBUSY(bool pValue) = 0;
  virtual ObjectRef NET() = 0;
  virtual void setNET(const ObjectRef& pValue) = 0;
  virtual Variant RECEIVE(const std::string& pUser, const std::string& pHost, int32_t pPort,
                          const std::string& pxTopic, const Variant& pxContent) = 0;
};

// A command library of the script language.
class tmp_ScriptLib {
 public:
  virtual ~tmp_ScriptLib() = default;
  virtual Ref<int_ScriptLib> LIB() = 0;
};

// A component that describes itself.
class tmp_COMInfo {
 public:
  virtual ~tmp_COMInfo() = default;
  virtual ObjectRef COMINFO() = 0;
};

// The interface of an object, or null when it does not implement it.
template <class I>
Ref<I> as(const ObjectRef& o) {
  return std::dynamic_pointer_cast<I>(o);
}
// The object behind an interface.
template <class I>
ObjectRef objectOf(const Ref<I>& i) {
  return std::dynamic_pointer_cast<Object>(i);
}

}  // namespace zrv::stavik
