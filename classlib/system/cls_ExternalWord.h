// Driving a word processor by late binding (sys_Global.EXTERNAL.WORD): attach to a running
// instance of "Word.Application" or start one, open a document hidden, replace text in it, show,
// activate or print it, close it and quit.
//
// Every call on the word processor is made by member name. RELEASE quits only an application
// this object started (through CHECKDOC or by binding the document's file when none was
// running); an application it attached to keeps running, and only the document this object
// opened is closed, without saving.
#pragma once

#include <string>

#include "platform/Declare.h"

namespace zrv::stavik {

class cls_ExternalWord : public Object {
  ZRV_OBJECT(cls_ExternalWord)
 public:
  ObjectRef WORD;
  ObjectRef DOCUMENT;

  // Attaches to the running word processor, else binds the file (which starts one), then opens
  // the document through Documents.Open and hides the application. Errors are swallowed.
  void OPENDOCUMENT(const std::string& pDoc, bool pReadOnly = true);
  // Starts the program the registry names for editing with the word processor (when it names
  // one), then creates a new application object into WORD; True when that worked.
  bool CHECKDOC();
  // Replaces pFind (the word processor's codes such as "^t" keep their meaning) in the document:
  // every occurrence for a replacement of up to 49 characters (carets doubled, tabs as "^t",
  // carriage returns as "^l", line feeds dropped); for 50 characters or more only the first
  // occurrence from the selection on, inserted literally. Errors are swallowed.
  void REPLACEALL(const std::string& pFind, const std::string& pReplace);
  void setVISIBLE(bool pValue);
  bool VISIBLE();
  void ACTIVATE();
  void PRINTOUT();
  // Closes the document (saving with pSaveChanges); errors are ignored.
  void CLOSEDOCUMENT(bool pSaveChanges = false);
  void RELEASE();

 private:
  ObjectRef started_;  // the application this object started, if any
};

// The holder of the external-program objects (the EXTERNAL service).
class cls_External : public Object {
  ZRV_OBJECT(cls_External)
 public:
  Ref<cls_ExternalWord> WORD();

 private:
  Ref<cls_ExternalWord> word_;
};

}  // namespace zrv::stavik
