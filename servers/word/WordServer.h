// The word-processor automation server: "Word.Application" of our own, over plain-text
// documents, for programs that drive a word processor by late binding.
//
// What it answers: Documents (Open, Count, Item), Selection (Find, Delete, InsertAfter, Collapse,
// Text, Start, End), Find with its options, Replacement and Execute (find only, replace one,
// replace all), Visible, Activate, PrintOut, Quit, and per document Close, Save, Saved,
// FullName, Name, Content, ReadOnly and Application. Documents are plain text kept as bytes
// (code page 1252); other document formats are not handled. Wildcard searches are refused.
//
// Running: an application object created by name puts itself into the running-object table
// under "Word.Application" and shows a hidden top-level window of the class "OpusApp", as
// programs expect of the word processor; Quit takes both away. Open documents are registered
// under their file names, so get-object with a path finds a document that is open, and binding a
// file that is not ("Word.Document", the class the ".txt" extension names once the server is
// registered) starts an application that opens it.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

namespace zrv::word {

// Where PrintOut sends a document: its name and its text. The default sends nothing (this
// build has no printer); a printer replaces it. Process-wide.
using PrintSink = std::function<void(const std::string& name, const std::string& text)>;
void setPrintSink(PrintSink sink);

// Registers the server's classes under the classes root and the ".txt" extension for its
// document class (unless the extension names another class already); unregisters both.
int32_t registerServer(const std::string& hostFile);
int32_t unregisterServer();

}  // namespace zrv::word
