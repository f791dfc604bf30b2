// The file tool's window on the network (cls_FileTool.NETWORK): workgroups, computers and shares
// of the SMB network, and the network drives mapped to drive letters. It keeps nothing between
// calls; every member asks afresh.
//
// On Linux:
// - DOMAINS, HOSTS and SHARES ask the SMB network through libsmbclient (workgroups, the servers of
//   a workgroup, the shares of a server; anonymous login, 5 s time-out per request). Names that
//   could change what the request addresses (anything but letters, digits, ".", "-", "_", "$",
//   and for a server one ":port") are refused with the failure values.
// - A network drive is a drive letter of kind 4 (remote) whose host folder reaches the share: a
//   folder below path::networkRoot ("\\srv\pub" is <root>/srv/pub, as a gvfs or automount tree
//   lays shares out) or a CIFS or gvfs mount of the share. CONNECT maps the letter to such a
//   folder (remembered for later runs when pChangeProfile is True); it makes no mount itself, so
//   a share that no such folder reaches gives False. Login and password are accepted and never
//   passed on or written anywhere.
// - CONNECTDIALOG has no platform dialog to show and answers "".
#pragma once

#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/Declare.h"

namespace zrv::stavik {

class cls_Collection;
class cls_CollectionValues;

class cls_FileToolNetwork : public Object {
  ZRV_OBJECT(cls_FileToolNetwork)
 public:
  Ref<cls_Collection> DOMAINS();
  // The computers of the workgroup (the first of DOMAINS when empty), without leading "\".
  Ref<cls_Collection> HOSTS(const std::string& pDomain = "");
  // Named by share name: the remark (the name when it has none) and the type (0 disk, 1 printer,
  // 2 device, 3 interprocess, + &H80000000 for administrative "$" shares); Nothing when the
  // computer cannot be asked or has no share.
  Ref<cls_CollectionValues> SHARES(const std::string& pServer);
  std::string CONNECTDIALOG();
  bool CONNECT(std::string& pUNCPath, std::string& pDrive, std::string& pLogin, std::string& pPassword,
               bool& pChangeProfile);
  // Raises the platform's code (2250: not connected) with empty source and description.
  bool DISCONNECT(const std::string& pDriveLetterOrUNCPath, bool& pChangeProfile);
  // Named by drive ("Z:"): the UNC path behind it.
  Ref<cls_CollectionValues> CONNECTIONS();
  std::string LETTER2UNC(std::string& pDriveLetter);

  // For C++ callers and tests: the UNC path ("\\srv\pub\sub") a host folder reaches, "" when none
  // (below the network root, or a CIFS/gvfs mount in the mount table).
  static std::string uncOfHostFolder(const std::string& hostFolder);

  // Tests only: a network answered from lists, since a test machine has no workgroup browsing.
  // DOMAINS gives `domains`, HOSTS the computers listed for a workgroup (by its name in any
  // case), SHARES the shares (name, remark) listed for a computer; a computer without a list
  // here is asked over SMB as usual, so a loopback server can answer for its shares.
  struct TestSource {
    std::vector<std::string> domains;
    std::map<std::string, std::vector<std::string>> hosts;
    std::map<std::string, std::vector<std::pair<std::string, std::string>>> shares;
  };
  static void setTestSource(std::optional<TestSource> pSource);
};

}  // namespace zrv::stavik
