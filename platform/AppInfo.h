// Identity of the running program and of the library a piece of code lives in.
//
// The original platform's application object answers a program's name, folder, version and thread
// identifier; libraries answer the same about themselves. Components read it for titles, default
// folders and error sources.
#pragma once

#include <cstdint>
#include <string>

namespace zrv::app {

struct Version {
  int major = 0;
  int minor = 0;
  int revision = 0;
};

// The running program's name without folder and extension ("ZRV_Pellor").
std::string name();
// The running program's folder in host form, without trailing separator.
std::string hostFolder();
// The program's version; programs set it once at start (defaults to 0.0.0).
Version version();
void setVersion(Version v);
// Overrides the program name, for programs started under another name and for tests.
void setName(std::string name);

// The identifier of the calling thread, as a 32-bit number (the kernel's thread id).
uint32_t threadId();

// The process's file-creation mask (umask), read without changing it: umask() itself sets a new
// mask for every thread at once. 022 when it cannot be read.
unsigned fileCreationMask();

// Identity of the shared library or program that contains an address (pass the address of a
// function of your own library): its file name without extension and folder in host form.
struct Module {
  std::string name;
  std::string hostFolder;
  std::string hostFile;
};
Module moduleOf(const void* address);

// What a program or library states about itself, beside its file: the texts of its version
// record. Each deliverable declares its own once at start (a library from its loading code) and
// reads back its own, keyed by module name, so a library never shows its host program's texts.
// Texts in 1252, like every text of the runtime.
struct Identity {
  std::string title;  // empty: the module's name
  std::string productName;
  std::string fileDescription;
  std::string legalCopyright;
  Version version;
};
void setIdentity(const std::string& moduleName, Identity identity);
// The declared identity; an undeclared module answers empty texts, its name as title and, for the
// running program, the version set with setVersion.
Identity identity(const std::string& moduleName);
// Changes only the title (programs may retitle themselves at run time).
void setTitle(const std::string& moduleName, std::string title);

}  // namespace zrv::app
