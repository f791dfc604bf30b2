// The FTP client: one object per account on one server (cls_InternetFTP), its control connections
// (cls_InternetFTPControl: the main one and a pool of logged-in children), its socket table
// (cls_InternetFTPSockets of cls_InternetFTPSocket), the transfer jobs that list, upload and
// download over passive data connections (cls_InternetFTPJob), the queues that drive them
// (cls_InternetFTPQueue, cls_InternetFTPQueues) and the batches that gather listings without
// making the caller wait (cls_InternetFTPAsync, cls_InternetFTPAsyncJob).
//
// Everything runs on the caller's thread. Waits loop on the thread's message loop until their
// condition holds or TIMEOUT seconds have passed, so socket events arrive while anything waits.
// Wire text is code page 1252, one character per byte; commands end in CR LF, and a command that
// holds a CR or an LF is refused before anything is sent.
//
// Reply codes queue in arrival order from the command on: each wait takes the next one, so the
// 150 of a transfer command and the 226 that closes it are both seen, however they were split or
// joined on the wire. Only the final line of a reply carries a code.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "classlib/internet/FtpWire.h"
#include "classlib/internet/cls_InternetFTPFile.h"
#include "platform/Declare.h"
#include "platform/Events.h"

namespace zrv::net {
class Winsock;
}

namespace zrv::stavik {

class cls_Collection;
class cls_InternetFTP;
class cls_InternetFTPControl;
class cls_InternetFTPJob;
class cls_InternetFTPQueue;
class cls_InternetFTPQueues;
class cls_InternetFTPSockets;
class cls_InternetFTPAsync;
class cls_InternetFTPSyncBase;
class cls_InternetFTPSyncOpt;
class cls_Process;

enum enm_InternetFTPSocketState : int32_t {
  ID_InternetFTPSocket_Closed = 0,
  ID_InternetFTPSocket_Open = 1,
  ID_InternetFTPSocket_Listening = 2,
  ID_InternetFTPSocket_Pending = 3,
  ID_InternetFTPSocket_ResolvingHost = 4,
  ID_InternetFTPSocket_HostResolved = 5,
  ID_InternetFTPSocket_Connecting = 6,
  ID_InternetFTPSocket_Connected = 7,
  ID_InternetFTPSocket_Closing = 8,
  ID_InternetFTPSocket_Error = 9,
};

enum enm_InternetFTPIndicator : int32_t {
  ID_InternetFTPIndicator_None = 0,
  ID_InternetFTPIndicator_Upload = 1,
  ID_InternetFTPIndicator_Download = 2,
  ID_InternetFTPIndicator_Delete = 3,
  ID_InternetFTPIndicator_Search = 4,
  ID_InternetFTPIndicator_List = 5,
  ID_InternetFTPIndicator_Check = 6,
  ID_InternetFTPIndicator_MakeDir = 7,
  ID_InternetFTPIndicator_RemakeDir = 8,
  ID_InternetFTPIndicator_Deltree = 9,
};

enum enm_InternetFTPErrorHandler : int32_t {
  ID_InternetFTPError_Skip = 1,
  ID_InternetFTPError_Retry = 2,
  ID_InternetFTPError_AbortJob = 3,
  ID_InternetFTPError_AbortAll = 4,
  ID_InternetFTPError_Close = 5,
};

enum enm_InternetFTPJob : int32_t {
  ID_InternetFTP_List = 100,
  ID_InternetFTP_Upload = 101,
  ID_InternetFTP_Download = 102,
};

enum enm_InternetFTPJobStatus : int32_t {
  ID_InternetFTPJobStat_Waiting = 0,
  ID_InternetFTPJobStat_Execution = 1,
  ID_InternetFTPJobStat_ExecuteTransfer = 4,
  ID_InternetFTPJobStat_Done = 2,
  ID_InternetFTPJobStat_Failed = 3,
};

enum enm_InternetFTPAsyncJob : int32_t { ID_InternetFTPAsyncJob_Content = 1 };

// ---- sockets ------------------------------------------------------------------------------------

// One TCP connection of the client: a control connection's socket or a job's passive data socket.
// It collects what arrives in BUFFER, reports progress against EXPECTEDSIZE, and passes the
// socket control's events on as its own.
class cls_InternetFTPSocket : public Object, public DataOwner {
  ZRV_OBJECT(cls_InternetFTPSocket)
 public:
  cls_InternetFTPSocket();
  ~cls_InternetFTPSocket() override;

  int32_t EXPECTEDSIZE = 0;
  std::string DESCRIPTION;
  ObjectRef Socket() const { return winsockObject(); }
  void setSocket(const ObjectRef&) {}
  bool SENDED = false;
  bool SENDING = false;
  std::string BUFFER;
  Ref<cls_InternetFTPSockets> PARENT() const { return parent_.get(); }
  void setPARENT(const Ref<cls_InternetFTPSockets>& pValue) { parent_ = pValue; }
  Ref<cls_InternetFTPControl> CONTROL() const { return control_.get(); }
  void setCONTROL(const Ref<cls_InternetFTPControl>& pValue) { control_ = pValue; }
  std::string ID();
  void letID(const std::string& pValue);
  bool CONNECTED();
  bool CLOSED();
  void DISCONNECT();
  bool WAITFORCONNECT();
  bool WAITFORDISCONNECT();
  bool WAITFORSENDED(bool pDisconnectOnTimeout = true);
  void LOGADD(const std::string& pT, bool pCR = false);
  void SENDDATA(const std::string& pT);
  void DESTROY();
  int32_t STATE();
  void CONNECT(const std::string& pHost, int32_t pPort);
  ObjectRef CONSOLE();
  Ref<cls_InternetFTP> FTP();

  Event<> evClosed;
  Event<> evConnected;
  Event<int32_t> CONNECTIONREQUEST;
  Event<std::string&, int32_t> DATAARRIVAL;
  Event<int16_t, std::string&, int32_t, const std::string&, const std::string&, int32_t, bool&> SOCKETERROR;
  Event<> SENDCOMPLETE;
  Event<int32_t, int32_t> SENDPROGRESS;

  // The peer address of the connection, for the passive-mode host check.
  std::string peerAddress() const;
  // The socket's log window text.
  std::string logText() const;
  // SENDDATA of a large text that the socket takes over instead of copying.
  void sendBytes(std::string pT);
  // Sends the file open on `fd` (`size` bytes, read from its current offset) as SENDDATA of its
  // whole content would, but reads it piece by piece as the connection drains: the log line, the
  // progress figures and the single SENDCOMPLETE are those of the whole content. The socket owns
  // `fd` from now on. A file that ends early or cannot be read stops the sending; sendFailed()
  // then tells.
  void sendFile(int fd, int64_t size);
  bool sendFailed() const { return sourceFailed_; }
  // Bytes handed to SENDDATA that the kernel has not taken yet.
  bool sendPending() const { return sendPending_; }
  // Bytes that came over the connection: those in BUFFER and those its owner already stored
  // elsewhere (bufferStored).
  int64_t received() const { return static_cast<int64_t>(BUFFER.size()) + stored_; }
  // The owner has stored what BUFFER holds (a download writes it to its file as it comes): BUFFER
  // is emptied and its bytes still count as received.
  void bufferStored();
  void showWindow();
  // The hidden window; it learns its owner from bindWindow once the socket is held by a
  // reference (the constructor cannot hand out one).
  ObjectRef window() const { return form_; }
  void bindWindow();

 protected:
  void dataStore(const Ref<tmp_FileIO>& pFile) override;
  void dataRead(const Ref<tmp_FileIO>& pFile) override;
  void dataCopy(const Ref<tmp_Data>& pOther, bool& pcDone) override;
  void dataPack(std::string& pcPackage) override;
  void dataUnpack(std::string& prPackage) override;
  void dataSpawn(Ref<tmp_Data>& pcNewInstance) override;

 private:
  ObjectRef winsockObject() const;
  void hook();
  void printConsole(const std::string& text);
  void setCaption(const std::string& text);
  bool timedOut() const;
  void onArrival(int32_t total);
  void onClose();
  void onConnect();
  void onSendProgress(int32_t sent, int32_t remain);
  void onSendComplete();
  void feedSource();
  void dropSource() noexcept;

  ObjectRef form_;
  Ref<net::Winsock> winsock_;
  std::vector<ScopedConnection> links_;
  WeakLink<cls_InternetFTPSockets> parent_;
  WeakLink<cls_InternetFTPControl> control_;
  double waitStart_ = 0;
  int32_t arrivalDepth_ = 0;
  bool destroyed_ = false;
  bool sendPending_ = false;
  int64_t stored_ = 0;
  // A file sent by sendFile: its descriptor (-1 once all of it was read), its size, the bytes
  // read from it and handed to the socket control, and those the control reported sent.
  int sourceFd_ = -1;
  int64_t sourceSize_ = 0;
  int64_t sourceHanded_ = 0;
  int64_t sourceSent_ = 0;
  bool sourceActive_ = false;
  bool sourceFailed_ = false;
};

// The client's socket table: slots numbered from 1, grown by 5, emptied slots used again.
class cls_InternetFTPSockets : public Object {
  ZRV_OBJECT(cls_InternetFTPSockets)
 public:
  Ref<cls_InternetFTP> PARENT() const { return parent_.get(); }
  void setPARENT(const Ref<cls_InternetFTP>& pValue) { parent_ = pValue; }
  int32_t MAXIMUM() const { return static_cast<int32_t>(slots_.size()); }
  void letMAXIMUM(int32_t pValue);
  bool SHOW = false;
  Ref<cls_InternetFTPSocket> ITEM(const Variant& pID, bool pForceIndex = false);
  bool EXISTS(const Variant& pID, bool pForceIndex = false);
  int32_t FIND(const Variant& pID, bool pForceIndex = false);
  int32_t count();
  bool REMOVE(const Variant& pID, bool pForceIndex = false);
  Ref<cls_InternetFTPSocket> CREATE(const std::string& pDescription);

 private:
  WeakLink<cls_InternetFTP> parent_;
  std::vector<Ref<cls_InternetFTPSocket>> slots_;  // slot n at index n - 1
};

// ---- control connections -----------------------------------------------------------------------

class cls_InternetFTPControl : public Object {
  ZRV_OBJECT(cls_InternetFTPControl)
 public:
  cls_InternetFTPControl();
  ~cls_InternetFTPControl() override;

  Ref<cls_InternetFTPJob> PARENT() const { return parent_.get(); }
  void setPARENT(const Ref<cls_InternetFTPJob>& pValue) { parent_ = pValue; }
  Ref<cls_InternetFTP> FTP() const { return ftp_.get(); }
  void setFTP(const Ref<cls_InternetFTP>& pValue) { ftp_ = pValue; }
  std::string COMMANDPASSIVE;
  bool PASSIVE = false;
  Ref<cls_InternetFTPSocket> PASSIVESOCKET;
  int32_t JOBIDCOUNTER = 0;
  double TIMEOUT = 20;
  Ref<cls_InternetFTPSocket> Socket() const { return socket_; }
  void setSocket(const Ref<cls_InternetFTPSocket>& pValue);
  bool CONNECTED();
  bool CLOSED();
  bool CONNECT(const std::string& pRemoteHost, const std::string& pUserName, const std::string& pPassword,
               int32_t pRemotePort = 21);
  void DISCONNECT();
  void QUIT();
  bool WAITFORCONNECT();
  bool WAITFORDISCONNECT();
  bool WAITFORRESPONSE(int32_t pCode, bool pDisconnectOnTimeout = true);
  bool SENDCOMMAND(const std::string& pCommand, bool pDisconnectOnTimeout = true);
  bool WAITFORSENDED(bool pDisconnectOnTimeout = true);
  bool CONSOLEVISIBLE() const;
  void letCONSOLEVISIBLE(bool pVis);
  ObjectRef CONSOLE();
  void letCONSOLE(const ObjectRef& pUserConsole);
  Ref<cls_InternetFTPControl> CONTROLCREATE();
  void DESTROY();
  Ref<cls_InternetFTPControl> CONTROLPARENT() const { return controlParent_.get(); }
  void setCONTROLPARENT(const Ref<cls_InternetFTPControl>& pValue) { controlParent_ = pValue; }
  bool USED = false;
  int32_t ID = 0;
  // The children as an array of objects, in the order of their creation.
  Variant CHILDPOOL();
  ObjectRef CONSOLEUSER;
  int32_t LASTCODE() const { return replies_.lastCode(); }
  void letLASTCODE(int32_t pValue);
  bool SENDED = false;
  bool SENDING = false;
  bool WAITFOROK(bool pDisconnectOnTimeout = true);
  bool SENDDIRECT(const std::string& pCommand);
  bool WAITCOMMAND(const std::string& pCommand, bool pDisconnectOnTimeout = true);
  void PRINTLINE(const std::string& pLine);

  // The children in the order of their creation (CHILDPOOL as the client sees it).
  const std::vector<Ref<cls_InternetFTPControl>>& children() const { return children_; }
  // The next reply code queued since the last command, 0 when none has come yet.
  int32_t takeCode() { return replies_.takeCode(); }
  bool hasCode() const { return replies_.hasCode(); }
  const std::string& lastReply() const { return replies_.lastReply(); }
  // Waits for the next reply code like WAITFORRESPONSE and returns it: 0 after a time-out or when
  // the connection closed first.
  int32_t waitNextCode(bool pDisconnectOnTimeout = true);
  // Lets the data socket connect to the host a 227 reply names when it differs from the control
  // connection's peer (off: the peer is used, so a reply cannot point the client elsewhere).
  bool allowForeignPassiveHost = false;

 private:
  void printText(const std::string& text);
  void onArrival(std::string& data);
  void passiveReply(const std::string& line);
  bool waitTrue(const std::function<bool()>& done);
  bool send(const std::string& command);
  ObjectRef ownConsoleWindow();
  void dropConsoleWindow();

  WeakLink<cls_InternetFTPJob> parent_;
  WeakLink<cls_InternetFTP> ftp_;
  WeakLink<cls_InternetFTPControl> controlParent_;
  Ref<cls_InternetFTPSocket> socket_;
  std::vector<ScopedConnection> links_;
  std::vector<Ref<cls_InternetFTPControl>> children_;
  ObjectRef consoleForm_;
  bool consoleVisible_ = false;
  ftp::ReplyAssembler replies_;
  std::string remoteHost_, userName_, password_;
  int32_t remotePort_ = 0;
  int32_t childCounter_ = 0;
  bool destroyed_ = false;
};

// ---- jobs and queues ---------------------------------------------------------------------------

class cls_InternetFTPJob : public Object {
  ZRV_OBJECT(cls_InternetFTPJob)
 public:
  ~cls_InternetFTPJob() override;
  Ref<cls_InternetFTPQueue> PARENT() const { return parent_.get(); }
  void setPARENT(const Ref<cls_InternetFTPQueue>& pValue) { parent_ = pValue; }
  int32_t SORT = 0;
  std::string LOCALFOLDER;
  std::string REMOTEFOLDER;
  std::string LOCALFILE;
  std::string REMOTEFILE;
  bool EXCLUSIVE = false;
  double PROGRESS = 0;
  std::string FTPCOMMAND;
  int32_t STATUS = ID_InternetFTPJobStat_Waiting;
  Ref<cls_InternetFTPSocket> Socket;
  bool BLOCKED = false;
  int32_t ID = 0;
  Ref<cls_InternetFTPControl> CONTROLCHANNEL;
  Ref<cls_Collection> LISITING();
  void setLISITING(const Ref<cls_Collection>& pValue) { listing_ = pValue; }
  void EXECUTE();
  Ref<cls_InternetFTP> FTP();
  std::string REMOTEFILEFULL() const;
  std::string LOCALFILEFULL() const;
  bool CONTROLOPEN();
  bool CONTROLCLOSE();
  bool ENDED() const { return STATUS == ID_InternetFTPJobStat_Done || STATUS == ID_InternetFTPJobStat_Failed; }
  int32_t CURSTEP = 0;
  bool WAITSENDED = false;
  bool WAITRESPONSE = false;
  double WAITTIME = 0;
  bool WAITCONNECT = false;
  bool WAITDISCONNECT = false;
  bool RESPONSEOK = false;
  std::string SORTTEXT() const;
  std::string STATUSTEXT() const;
  // The folder put in front of the names of this job's listing: REMOTEFOLDER, or "\" for the
  // server root, so that names found there are rooted as all others are.
  std::string namePrefix() const { return REMOTEFOLDER.empty() ? std::string("\\") : REMOTEFOLDER; }

 private:
  void pass();
  bool waitChecks(double now);
  bool timedOut(double now) const;
  bool listStep(double now);
  void listReceiving(double now);
  void transferSetup(bool upload);
  void uploadReceiving(double now);
  void downloadReceiving(double now);
  bool sendStep(const std::string& command);
  void startLines(const char* kind);
  void shortRule();
  bool collectFinalCodes();
  void fail();

  WeakLink<cls_InternetFTPQueue> parent_;
  Ref<cls_Collection> listing_;
  // Since the transfer command: a 226 or 250 came, or a refusal (4xx, 5xx).
  bool finalOk_ = false;
  bool finalRefused_ = false;
  int64_t seenBytes_ = 0;
  // A download's bytes go to a temporary file beside the target while they arrive; it replaces
  // the target only once the download is complete.
  bool partWrite(std::string_view bytes);
  bool partFinish();
  void partDiscard() noexcept;
  int partFd_ = -1;
  std::string partHost_;
};

class cls_InternetFTPQueue : public Object {
  ZRV_OBJECT(cls_InternetFTPQueue)
 public:
  Ref<cls_InternetFTPQueues> PARENT() const { return parent_.get(); }
  void setPARENT(const Ref<cls_InternetFTPQueues>& pValue) { parent_ = pValue; }
  int32_t ID = 0;
  bool PAUSED = false;
  int32_t WAITINGFOR = 0;
  Ref<cls_InternetFTPJob> ITEM(const Variant& pID, bool pForceIndex = true);
  int32_t FIND(int32_t pID);
  bool EXISTS(int32_t pID) { return FIND(pID) > 0; }
  int32_t count() const { return static_cast<int32_t>(jobs_.size()); }
  bool REMOVE(const Variant& pID, bool pForceIndex = false);
  Ref<cls_InternetFTPJob> add(const Ref<cls_InternetFTPJob>& pEntry, int32_t pID = -1);
  Ref<cls_InternetFTPJob> CREATE();
  int32_t UPLOAD(const std::string& pLocalFile, const std::string& pRemoteFile);
  int32_t DOWNLOAD(const std::string& pRemoteFile, const std::string& pLocalFile);
  int32_t LIST(const std::string& pRemoteFile);
  Ref<cls_InternetFTP> FTP();
  void EXECUTE();
  int32_t COUNTSTATUS(int32_t pStatus);

 private:
  WeakLink<cls_InternetFTPQueues> parent_;
  std::vector<Ref<cls_InternetFTPJob>> jobs_;
};

class cls_InternetFTPQueues : public Object {
  ZRV_OBJECT(cls_InternetFTPQueues)
 public:
  Ref<cls_InternetFTP> PARENT() const { return parent_.get(); }
  void setPARENT(const Ref<cls_InternetFTP>& pValue) { parent_ = pValue; }
  Ref<cls_InternetFTPQueue> ITEM(const Variant& pID, bool pForceIndex = true);
  int32_t FIND(int32_t pID);
  bool EXISTS(int32_t pID) { return FIND(pID) > 0; }
  int32_t count() const { return static_cast<int32_t>(queues_.size()); }
  bool REMOVE(const Variant& pID, bool pForceIndex = false);
  Ref<cls_InternetFTPQueue> add(const Ref<cls_InternetFTPQueue>& pEntry, int32_t pID = -1);
  Ref<cls_InternetFTPQueue> CREATE();
  void EXECUTE();
  Ref<cls_InternetFTP> FTP() { return PARENT(); }
  int32_t COUNTSTATUS(int32_t pStatus);
  Ref<cls_InternetFTPJob> JOB(int32_t pJobID);
  bool JOBEXISTS(int32_t pJobID);
  void FLUSH();

 private:
  WeakLink<cls_InternetFTP> parent_;
  std::vector<Ref<cls_InternetFTPQueue>> queues_;
};

// ---- asynchronous batches ----------------------------------------------------------------------

class cls_InternetFTPAsyncJob : public Object {
  ZRV_OBJECT(cls_InternetFTPAsyncJob)
 public:
  bool USED = false;
  int32_t ID = 0;
  int32_t SORT = 0;
  std::string TAG;
  ObjectRef TAGOBJECT;
  std::string DESCRIPTION;
  ObjectRef HANDLER;
  int32_t STEP = 0;
  Ref<cls_InternetFTPQueue> QUEUE;
  Ref<cls_InternetFTP> PARENT() const { return parent_.get(); }
  void setPARENT(const Ref<cls_InternetFTP>& pValue) { parent_ = pValue; }
  std::string S1, S2, S3;
  int32_t L1 = 0, L2 = 0, L3 = 0;
  bool b1 = false, b2 = false, b3 = false;
  Ref<cls_InternetFTPFiles> FILES1, FILES2, FILES3;
  Variant RESULT;
  bool DONE = false;
  void CLEAR();
  Ref<cls_InternetFTPAsyncJob> SETCONTENT(const std::string& pSearchPattern, bool pDirectories = false,
                                          bool pCascade = false, bool pIncludeFullPathes = true);
  void EXECUTE();

 private:
  void takeIn(const Ref<cls_InternetFTPJob>& job);
  WeakLink<cls_InternetFTP> parent_;
};

class cls_InternetFTPAsync : public Object {
  ZRV_OBJECT(cls_InternetFTPAsync)
 public:
  Ref<cls_InternetFTP> PARENT() const { return parent_.get(); }
  void setPARENT(const Ref<cls_InternetFTP>& pValue) { parent_ = pValue; }
  int32_t count() const;
  Ref<cls_InternetFTPAsyncJob> CREATE(const ObjectRef& pCallbackHandler = nullptr);
  void EXECUTE();
  Ref<cls_InternetFTPAsyncJob> CONTENT(const std::string& pSearchPattern, bool pDirectories = false,
                                       bool pCascade = false, bool pIncludeFullPathes = true,
                                       const ObjectRef& pCallbackHandler = nullptr);

 private:
  WeakLink<cls_InternetFTP> parent_;
  std::vector<Ref<cls_InternetFTPAsyncJob>> places_;
  int32_t counter_ = 0;
};

// ---- the client --------------------------------------------------------------------------------

class cls_InternetFTP : public Object {
  ZRV_OBJECT(cls_InternetFTP)
 public:
  cls_InternetFTP();
  ~cls_InternetFTP() override;

  bool PASSIVE = true;
  Ref<cls_InternetFTPSocket> PASSIVESOCKET;
  int32_t JOBIDCOUNTER = 0;
  int32_t SOCKETIDCOUNTER = 0;
  Ref<cls_InternetFTPSockets> SOCKETS();
  void setSOCKETS(const Ref<cls_InternetFTPSockets>& pValue) { sockets_ = pValue; }
  Ref<cls_InternetFTPQueues> FAILED();
  void setFAILED(const Ref<cls_InternetFTPQueues>& pValue) { failed_ = pValue; }
  Ref<cls_InternetFTPQueues> QUEUES();
  void setQUEUES(const Ref<cls_InternetFTPQueues>& pValue) { queues_ = pValue; }
  Ref<cls_InternetFTPQueues> DONE();
  void setDONE(const Ref<cls_InternetFTPQueues>& pValue) { done_ = pValue; }
  Ref<cls_InternetFTPControl> CONTROL();
  void setCONTROL(const Ref<cls_InternetFTPControl>& pValue) { control_ = pValue; }
  Ref<cls_InternetFTPSocket> PASSIVEDATA;
  int32_t SOCKETMAX = 10;
  double TIMEOUT = 20;
  bool GLOBALABORT = false;
  bool CONNECT(const std::string& pRemoteHost, const std::string& pUserName, const std::string& pPassword,
               int32_t pRemotePort = 21);
  void DISCONNECT();
  void QUIT();
  void EXECUTE();
  ObjectRef CONSOLE();
  Ref<cls_InternetFTPFiles> CONTENTSERIAL(const std::string& pSearchPattern, bool pDirectories = false,
                                          bool pCascade = false, bool pIncludeFullPathes = true,
                                          const ObjectRef& pProcess = nullptr);
  Ref<cls_InternetFTPFiles> CONTENT(const std::string& pSearchPattern, bool pDirectories = false,
                                    bool pCascade = false, bool pIncludeFullPathes = true,
                                    const ObjectRef& pProcess = nullptr);
  int32_t DELETELIST(const Ref<cls_Collection>& pKillList, const ObjectRef& pProcess = nullptr);
  bool DELETE(const std::string& pFile, bool pRaiseErrors = true);
  int32_t MAKEDIRLIST(const Ref<cls_Collection>& pMakeList, const ObjectRef& pProcess = nullptr);
  bool MAKEDIR(const std::string& pPath, bool pRaiseErrors = true);
  int32_t REMOVEDIRLIST(const Ref<cls_Collection>& pRemoveList, const ObjectRef& pProcess = nullptr);
  bool REMOVEDIR(const std::string& pPath, bool pRaiseErrors = true);
  bool DELTREE(const std::string& pPath, bool pRaiseErrors = true, const ObjectRef& pProcess = nullptr);
  bool UPLOAD(const std::string& pLocalFile, const std::string& pRemoteFile, bool pRaiseErrors = true,
              const ObjectRef& pProcess = nullptr);
  bool DOWNLOAD(const std::string& pRemoteFile, const std::string& pLocalFile, bool pRaiseErrors = true,
                const ObjectRef& pProcess = nullptr);
  bool EXISTS(const std::string& pFile);
  bool ISPATH(const std::string& pPath);
  Ref<cls_Collection> UPLOADTREE(const std::string& pLocalPath, const std::string& pRemotePath,
                                 bool pRaiseErrors = true, const ObjectRef& pProcess = nullptr);
  void DOACTION(const Ref<cls_InternetFTPJob>& pJob, const std::string& pAction, const std::string& pFile = "",
                int32_t pIndicator = ID_InternetFTPIndicator_Check);
  void DOPROGRESS(const Ref<cls_InternetFTPJob>& pJob, const std::string& pText, int32_t pCurrent, int32_t pMax,
                  int32_t pIndicator = 0);
  void DOINCOME(const Ref<cls_InternetFTPJob>& pJob, const std::string& pMessage);
  void DOOUTGOING(const Ref<cls_InternetFTPJob>& pJob, const std::string& pMessage);
  void DOERROR(const Ref<cls_InternetFTPJob>& pJob, const std::string& pMessage, int32_t& rErrorHandling);
  bool CONTENTFULL(const Ref<cls_InternetFTPFiles>& pFolders, const Ref<cls_InternetFTPFiles>& pFiles,
                   const std::string& pSearchPattern, bool pCascade = false, bool pIncludeFullPathes = true,
                   const ObjectRef& pProcess = nullptr);
  bool RECONNECT();
  Ref<cls_InternetFTPAsync> ASYNC();
  void setASYNC(const Ref<cls_InternetFTPAsync>& pValue) { async_ = pValue; }
  bool RENAME(const std::string& pOldName, const std::string& pNewName, bool pRaiseErrors = true,
              bool pCheckExistances = true);
  int32_t GETMODE(const std::string& pFile, bool pRaiseErrors = true, bool pCheckExistance = true);
  bool CHMODE(const std::string& pFile, int32_t pMode, bool pRaiseErrors = true, bool pCheckExistance = true);
  // Makes the local folder and the server folder equal in both directions against the snapshot
  // (FtpSync.h). Called by the application it opens the progress window, whose first paint calls
  // it again to do the work.
  bool SYNC(const std::string& pLocalPath, const std::string& pRemotePath,
            const Ref<cls_InternetFTPSyncBase>& pSyncBase, const Ref<cls_InternetFTPSyncOpt>& pSyncOptions,
            const Ref<cls_Process>& pProcess = nullptr);

  Event<const Ref<cls_InternetFTPJob>&, const std::string&, const std::string&, int32_t> ACTION;
  Event<const Ref<cls_InternetFTPJob>&, const std::string&, int32_t, int32_t, int32_t> PROGRESS;
  Event<const Ref<cls_InternetFTPJob>&, const std::string&> INCOMING;
  Event<const Ref<cls_InternetFTPJob>&, const std::string&> OUTGOING;
  Event<const Ref<cls_InternetFTPJob>&, const std::string&, int32_t&> ERRORMSG;
  Event<const Ref<cls_InternetFTPAsyncJob>&> ASYSNCDONE;

  // The state of a running synchronisation, set and cleared by SYNC alone: the open progress
  // window, and what the remote listing leaves out below the remote root.
  ObjectRef vSyncWindow;
  bool vSyncWindowOpen = false;
  Ref<cls_Collection> vExcludePathes();
  Ref<cls_Collection> vExcludeFiles();
  std::string vSyncRoot;

  // The server folders (backslash form, as \site\docs\) whose listing failed during the last
  // CONTENTFULL. Its result leaves such a folder's content out as if the folder were empty, which
  // a caller comparing against an earlier state must not take for deletions.
  const std::vector<std::string>& vFailedListings() const { return failedListings_; }

 private:
  bool commandStep(const std::string& command, int32_t code);
  // Waits on the queue (or on every queue) until the job has ended; False when aborted.
  Ref<cls_InternetFTPFiles> listParallel(const std::string& pSearchPattern, bool pDirectories, bool pCascade,
                                         bool pIncludeFullPathes, bool& rAborted);
  bool transfer(bool upload, const std::string& pLocal, const std::string& pRemote, bool pRaiseErrors);
  Ref<cls_InternetFTPFiles> serial(const std::string& pSearchPattern, bool pDirectories, bool pCascade);
  template <class T>
  const Ref<T>& madeWithParent(Ref<T>& pSlot);

  Ref<cls_InternetFTPSockets> sockets_;
  Ref<cls_InternetFTPQueues> failed_, queues_, done_;
  Ref<cls_InternetFTPControl> control_;
  Ref<cls_InternetFTPAsync> async_;
  Ref<cls_Collection> excludePathes_, excludeFiles_;
  std::vector<std::string> failedListings_;
  std::string remoteHost_, userName_, password_;
  int32_t remotePort_ = 0;
};

}  // namespace zrv::stavik
