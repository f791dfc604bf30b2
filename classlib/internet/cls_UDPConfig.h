// The settings tree of one UDP engine (cls_UDP.CONFIG): counters and sizes, time-outs, enciphering
// and logging, role, addresses and ports.
//
// The tree is a record of the library's template: thirteen of its values are stored (after the
// version text "1.0") and packed, in the order of docs/FORMATS.md ("UDP settings record"); the
// role, the user name and the two pointer flags are not, so a loaded file never switches the role.
// The network part works on the engine's socket control by member name: LOCALPORT re-binds it,
// LOCALHOST reads its address. Re-binding raises nothing; a failed bind is remembered and the
// engine's REQUEST answers it with an error text until a later bind succeeds.
//
// Two values are settings of the engine that the record does not hold: the cipher key (default the
// program-wide key, "qmtrlfavodh" unless the program sets another) and whether replies and blocks
// are taken from any source address (for peers behind address translation).
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "classlib/data/DataOwner.h"
#include "platform/Declare.h"

namespace zrv::stavik {

class cls_UDPConfig;

class cls_UDPConfigTransmission : public Object {
  ZRV_OBJECT(cls_UDPConfigTransmission)
 public:
  int32_t BLOCKSIZE = 1000;
  int32_t MAXCOUNTER = 50000000;
  int32_t MAXID = 50000000;
  int32_t MAXREQUESTS = 100;
};

class cls_UDPConfigTimeout : public Object {
  ZRV_OBJECT(cls_UDPConfigTimeout)
 public:
  int32_t RESEND = 5;
  int32_t REFRESH = 1;
  int32_t ABORT = 30;
};

class cls_UDPConfigSecurity : public Object {
  ZRV_OBJECT(cls_UDPConfigSecurity)
 public:
  cls_UDPConfigSecurity();
  bool CRYPT = false;
  bool DEBUGGER = false;
  bool LOG = false;
  // Not stored: the key of CRYPT (obfuscation against casual reading, not protection).
  std::string KEY;
  // Not stored: take blocks, commands and replies whatever address they really came from.
  bool ANYSOURCE = false;
};

class cls_UDPConfigSettings : public Object {
  ZRV_OBJECT(cls_UDPConfigSettings)
 public:
  cls_UDPConfigSettings();

  Ref<cls_UDPConfig> hParent() const { return parent_.get(); }
  void sethParent(const Ref<cls_UDPConfig>& pValue) { parent_ = pValue; }
  std::string USER;
  bool SHOWCURSOR = false;
  bool SERVER = false;
  std::string SERVERIP;
  int32_t SERVERPORT = 0;
  int32_t CLIENTPORT = 0;
  bool NOWARN = false;

  // The socket control's LocalPort; let re-binds the control to the new port.
  int32_t LOCALPORT();
  void letLOCALPORT(int32_t pValue);
  // The socket control's LocalIP.
  std::string LOCALHOST();

 private:
  WeakLink<cls_UDPConfig> parent_;
};

class cls_UDPConfig : public Object, public DataOwner {
  ZRV_OBJECT(cls_UDPConfig)
 public:
  cls_UDPConfig();

  Ref<cls_UDPConfigTransmission> TRANSMISSION();
  void setTRANSMISSION(const Ref<cls_UDPConfigTransmission>& pValue) { transmission_ = pValue; }
  Ref<cls_UDPConfigTimeout> TIMEOUT();
  void setTIMEOUT(const Ref<cls_UDPConfigTimeout>& pValue) { timeout_ = pValue; }
  Ref<cls_UDPConfigSecurity> SECURITY();
  void setSECURITY(const Ref<cls_UDPConfigSecurity>& pValue) { security_ = pValue; }
  Ref<cls_UDPConfigSettings> SETTINGS();
  void setSETTINGS(const Ref<cls_UDPConfigSettings>& pValue);
  ObjectRef Socket() const { return socket_; }
  void setSocket(const ObjectRef& pValue) { socket_ = pValue; }
  ObjectRef SUBSYSTEM() const { return subsystem_.lock(); }
  void setSUBSYSTEM(const ObjectRef& pValue) { subsystem_ = pValue; }

  void SETSERVER();
  void SETCLIENT();
  void LOAD(const std::string& pFilename);
  void SAVE(const std::string& pFilename);
  bool DIALOG();

  // The port of the last bind that failed, while no later bind succeeded.
  std::optional<int32_t> bindFailure() const { return bindFailure_; }
  void noteBind(int32_t port, bool ok) { bindFailure_ = ok ? std::nullopt : std::optional<int32_t>(port); }

  // The thirteen stored values, in stored order.
  void storedValues(Variant (&out)[13]);

 protected:
  void dataStore(const Ref<tmp_FileIO>& pFile) override;
  void dataRead(const Ref<tmp_FileIO>& pFile) override;
  void dataPack(std::string& pcPackage) override;
  void dataUnpack(std::string& prPackage) override;

 private:
  void applyPort();
  void assign(const std::string& serverIp, const Variant (&longs)[9], const bool (&flags)[3]);

  Ref<cls_UDPConfigTransmission> transmission_;
  Ref<cls_UDPConfigTimeout> timeout_;
  Ref<cls_UDPConfigSecurity> security_;
  Ref<cls_UDPConfigSettings> settings_;
  ObjectRef socket_;
  std::weak_ptr<Object> subsystem_;  // the engine owns the tree
  std::optional<int32_t> bindFailure_;
};

namespace udp_settings {
// The program-wide cipher key that new engines take ("qmtrlfavodh" until the program sets another).
std::string defaultKey();
void setDefaultKey(const std::string& key);
// The first of the hundred ports from which a new engine picks its own (120 until the program sets
// another; programs of users without the bind capability need 1024 or above).
int32_t portBase();
void setPortBase(int32_t base);
}  // namespace udp_settings

}  // namespace zrv::stavik
