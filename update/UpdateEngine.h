// The update engine: reads the server's file listing, fetches what is newer, unpacks and checks it
// (CRC-16 and the maker's signature) and installs it, staging files in use for replacement at the
// next start.
//
// Paths here are host paths; folders are given by the caller (the program resolves them from the
// registry, tests give their own). Every step and message also goes as one line to the trace
// (standard output by default), so unattended runs leave a record.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/Variant.h"
#include "update/UpdateWindow.h"

namespace zrv::pellor {

// One "FILE" element of the listing; attribute values as written, missing ones empty.
struct ListingEntry {
  std::string src, productVersion, date, size, sizePacked, crc, timeInfo;
};

// The "FILE" children of the listing's root. A leading XML declaration is passed over. Entries
// whose SRC is no plain relative name ("\" and "/" both separators; no drive, no leading
// separator, no ".." part, no character a file name may not hold) are dropped. Raises the XML
// reader's error for text that is no XML.
std::vector<ListingEntry> readListing(const std::string& text);
bool isSafeSource(std::string_view src);

// The CRC-16 of the update listings (polynomial 0x8005, start 0, no reflection, no final XOR).
uint16_t crc(std::string_view data);
// The checksum of a whole file; raises when it cannot be read.
uint16_t fileCrc(const std::string& hostFile);
// "name.dll" -> "name.dl_".
std::string packedName(std::string_view name);

enum class Target { System, Core, Resource };
// The target folder of a file by its name's extension.
Target route(std::string_view fileName);

// Whether a file of the given product version, time and size is newer than localFile: a missing
// file always; differing versions (offered above 1, local above 0) by version; else by date with
// one day of slack either way, then by size.
bool isNewer(const std::string& version, Date time, double size, const std::string& localFile);
// The same rule on values: versions as VERSION2LONG numbers (0 when none).
bool isNewerBy(int32_t offeredVersion, int32_t localVersion, Date offeredTime, Date localTime, double offeredSize,
               double localSize);

// The RunOnce key and the value names this engine writes there.
inline constexpr const char* kRunOnceKey = "Software\\Microsoft\\Windows\\CurrentVersion\\RunOnce";
inline constexpr const char* kRunOncePrefix = "Talvor Register After Update ";

struct EngineFolders {
  std::string system, core, resource;  // host folders, each ending with "/"
};

class UpdateEngine {
 public:
  explicit UpdateEngine(EngineFolders folders);
  ~UpdateEngine();
  UpdateEngine(const UpdateEngine&) = delete;
  UpdateEngine& operator=(const UpdateEngine&) = delete;

  // Where trace lines go (standard output by default) and where error messages go (after the
  // trace). The error sink stands for the program's error policy.
  std::function<void(const std::string&)> trace;
  std::function<void(const std::string&)> onError;
  // Bytes received so far of the current download (for the progress bar).
  std::function<void(double)> onReceived;
  // The window whose checksum bar follows the checksum of each fetched file (none: no bar).
  UpdateWindow* checksumBar = nullptr;
  // After a checksum failure of fetch: what was received beside what the listing promised, lines
  // separated by CR LF; empty otherwise.
  std::string details;

  const EngineFolders& folders() const { return folders_; }
  std::string folderOf(std::string_view fileName) const;
  // The run's private folder for downloads, created on first use and removed with the engine.
  const std::string& runFolder();

  // Fetches url into localFile; false on any failure (no connection, HTTP status >= 400). A user
  // name (and password) is sent as HTTP basic authentication.
  bool download(const std::string& url, const std::string& localFile, const std::string& user = {},
                const std::string& password = {});
  // Fetches url into body; false on any failure.
  bool fetchText(const std::string& url, std::string& body, const std::string& user = {},
                 const std::string& password = {});

  // Fetches, unpacks and checks one entry from base (the server's base address); the unpacked
  // file (with its signature beside it) in the run folder, or "" after an error message.
  std::string fetch(const std::string& base, const ListingEntry& entry);

  // Installs files (host paths) into folder; staged files set restart. False after an error
  // message.
  bool install(const std::vector<std::string>& files, const std::string& folder, bool& restart);

  // The command a staged component runs once at the next start.
  std::string registerCommand(const std::string& target) const;
  // The registration tool (found once).
  std::string regsvr32() const;

 private:
  void say(const std::string& line);
  bool fail(const std::string& message);
  bool registerNow(const std::string& target);

  EngineFolders folders_;
  std::string runFolder_;
};

}  // namespace zrv::pellor
