/*
 * Looks up items of the resource packages by logical name and hands them out as pictures or text,
 * with a per-thread cache file between package and caller. ITEM normalises the name, tries the
 * in-memory icon lists, then makes sure the cache file exists and loads from it. Extraction goes
 * to a temporary file first and is then renamed into place, so a cache name does not show a
 * half-written item. Names with "#" come back into ITEM once per part through composeOverlay. The
 * package cache belongs to the thread and is shared by its cls_Resource objects; the constructor
 * fills it, and the destructor clears the thread's cache files.
 */
#include "classlib/resources/cls_Resource.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <span>
#include <vector>

#include "classlib/Library.h"
#include "classlib/app/cls_Core.h"
#include "classlib/app/cls_CorePerformance.h"
#include "classlib/core/Services.h"
#include "classlib/resources/ResourceCache.h"
#include "classlib/resources/ResourceIcons.h"
#include "classlib/system/cls_FileTool.h"
#include "classlib/tools/cls_StringURL.h"
#include "classlib/tools/mdl_Tools.h"
#include "platform/AppInfo.h"
#include "platform/Error.h"
#include "platform/Registry.h"
#include "platform/TempFile.h"
#include "platform/Text.h"
#include "platform/draw/Bmp.h"
#include "platform/draw/DrawObjects.h"
#include "platform/draw/PictureObject.h"
#include "platform/draw/Surface.h"
#include "platform/forms/DescribedPicture.h"

namespace zrv::stavik {

// The option defaults here repeat the default arguments in the class declaration, so a change to
// one must be made to the other.
ZRV_CLASS(cls_Resource, kLibrary, ClassKind::Creatable, "") {
  c.method("CACHE", &cls_Resource::CACHE, {"pFilename"});
  c.method("ITEM", &cls_Resource::ITEM,
           {"pFilename", opt("pFlags", 0), opt("pRaiseError", true), opt("pReturnDefaultIcon", true)});
  c.method("CONTENT", &cls_Resource::CONTENT,
           {opt("pPath", ""), opt("pDirectories", false), opt("pCascade", false), opt("pIncludeFullPathes", true),
            opt("pProcess")});
  c.method("INCLUDE", &cls_Resource::INCLUDE, {"pFile"});
  c.method("COMPLETE", &cls_Resource::COMPLETE, {"pResource", opt("pAutoCompleteType", 20)});
  c.method("CLEAN", &cls_Resource::CLEAN, {opt("pThreadID", "")});
}
// hResource fetches the object under this same text, so the two strings must stay equal.
ZRV_SERVICE("RESOURCE", cls_Resource);

namespace mdl_Global {
Ref<cls_Resource> hResource() { return Services::get<cls_Resource>("RESOURCE"); }
}  // namespace mdl_Global

namespace {

// Form descriptions name the library's pictures ("Ico\32\...") where a file would stand: the
// forms layer asks here for a name that is no file. A miss is a miss (no default icon, no error),
// so the form lists it as a problem of its own.
[[maybe_unused]] const bool kDescribedPicturesResolved = [] {
  // Registration runs during static initialisation, but the lookup object is only requested when a
  // name is actually resolved. The constant exists just to run this code.
  forms::setPictureResolver([](const std::string& name) -> ObjectRef {
    // The non-zero flag also makes ITEM skip the in-memory lists and return an icon as stored,
    // without the icon conversion.
    const Variant v = mdl_Global::hResource()->ITEM(name, ID_ResourceFlag_NoError, false, false);
    return v.isObject() ? v.toObject() : ObjectRef();
  });
  return true;
}();

}  // namespace

namespace {

constexpr const char* kResDefaultIcon = "Ico\\32\\Computer\\Signs\\Critical.ico";
constexpr const char* kResCleanerKey = "Software\\Talvor\\Core\\Tools\\ZRV_Brisel";
constexpr const char* kResRunKey = "Software\\Microsoft\\Windows\\CurrentVersion\\Run";
constexpr const char* kResRunValue = "Talvor Core Cleaner";

// Strips spaces only, not tabs or line ends. For "  a b " the first kept index is 2 and the last
// 4, so 4 - 2 + 1 = 3 characters remain; a text of blanks gives "".
std::string resTrim(std::string_view s) {
  const size_t b = s.find_first_not_of(' ');
  if (b == std::string_view::npos) return std::string();
  return std::string(s.substr(b, s.find_last_not_of(' ') - b + 1));
}

std::string resSlashes(std::string name) {
  std::replace(name.begin(), name.end(), '/', '\\');
  return name;
}

// Names that are never looked up: a ".." part, a zero byte.
bool resRefused(std::string_view name) {
  if (name.find('\0') != std::string_view::npos) return true;
  size_t start = 0;
  while (start <= name.size()) {
    size_t end = name.find('\\', start);
    if (end == std::string_view::npos) end = name.size();
    if (resTrim(name.substr(start, end - start)) == "..") return true;
    start = end + 1;
  }
  return false;
}

// The icon size a name's folder selects: the first of "\16", "\20", "\32" found in it; 0 for none.
int32_t resSizeFolder(std::string_view name) {
  for (int32_t size : {16, 20, 32})
    if (name.find("\\" + std::to_string(size)) != std::string_view::npos) return size;
  return 0;
}

// Both the search and the add use this key, which makes the in-memory lists indifferent to case
// and outer blanks.
std::string resIconKey(std::string_view name) { return upper(resTrim(name)); }

std::string resTypeOf(std::string_view name) { return upper(cls_StringURL::postfix(name)); }

// Expects the upper-case form that resTypeOf gives.
bool resIsPictureType(const std::string& type) {
  return type == "ICO" || type == "BMP" || type == "JPG" || type == "GIF";
}

// Always yields at least one part, so front() is valid on the result: "a # b" gives "a" and "b", a
// name without "#" gives itself, and a trailing "#" adds an empty last part.
std::vector<std::string> resOverlayParts(std::string_view name) {
  std::vector<std::string> parts;
  size_t start = 0;
  while (true) {
    const size_t end = name.find('#', start);
    parts.push_back(resTrim(name.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start)));
    if (end == std::string_view::npos) break;
    start = end + 1;
  }
  return parts;
}

// lstat looks at the entry itself, so a symbolic link counts as no cache file; the caller then
// extracts again and resPublish replaces the link.
bool resCacheFileIsThere(const std::string& host) {
  struct stat st{};
  return ::lstat(host.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

// The cache file's bytes, read without following a link.
std::vector<uint8_t> resReadCacheFile(const std::string& host) {
  const int fd = ::open(host.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
  if (fd < 0) raise(errno == ENOENT ? err::FileNotFound : err::PathFileAccess);
  std::vector<uint8_t> bytes;
  struct stat st{};
  // The type is checked on the open descriptor, so the check and the reads concern the same file
  // even if the name is replaced in between.
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    ::close(fd);
    raise(err::PathFileAccess);
  }
  // The size only spares reallocations; the loop below reads until end of file, whatever length
  // was reported.
  bytes.reserve(static_cast<size_t>(st.st_size));
  uint8_t buffer[65536];
  while (true) {
    const ssize_t n = ::read(fd, buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      ::close(fd);
      raise(err::DeviceIO);
    }
    if (n == 0) break;
    bytes.insert(bytes.end(), buffer, buffer + n);
  }
  ::close(fd);
  return bytes;
}

// Moves a finished temporary file to the cache name, only where nothing stands: a link or other
// non-file there is removed first; a cache file that appeared meanwhile is kept and the new one
// dropped.
void resPublish(const std::string& tempHost, const std::string& cacheHost) {
  // The second round is for the case where the first found something other than a regular file and
  // unlinked it. If the name is still occupied after that, the temporary file is dropped and the
  // error raised.
  for (int attempt = 0; attempt < 2; ++attempt) {
    if (::renameat2(AT_FDCWD, tempHost.c_str(), AT_FDCWD, cacheHost.c_str(), RENAME_NOREPLACE) == 0) return;
    int error = errno;
    if (error == EINVAL || error == ENOSYS) {
      // A file system without the no-replace rename: a hard link is just as exclusive.
      if (::link(tempHost.c_str(), cacheHost.c_str()) == 0) {
        ::unlink(tempHost.c_str());
        return;
      }
      // The error of the link attempt replaces that of the rename, so an occupied name reaches the
      // same EEXIST handling by either way.
      error = errno;
    }
    if (error != EEXIST) break;
    if (resCacheFileIsThere(cacheHost)) {
      ::unlink(tempHost.c_str());
      return;
    }
    ::unlink(cacheHost.c_str());
  }
  ::unlink(tempHost.c_str());
  raise(err::PathFileAccess, "HRESOURCE.ITEM", "The resource cache file could not be written: " + cacheHost);
}

// A fresh exclusive file of the thread's cache, whose ".tmp" name CLEAN and the release remove
// when it is left behind.
temp::Name resTempName() {
  return temp::createName("zrv-resource-cache-" + mdl_Tools::hResourceThreadNumber() + "-", ".tmp");
}

void resWriteCacheFile(const std::string& cacheHost, std::span<const uint8_t> bytes) {
  temp::TempFile file = temp::create("zrv-resource-cache-" + mdl_Tools::hResourceThreadNumber() + "-", ".tmp");
  size_t done = 0;
  // A write may take fewer bytes than offered: of 100000 bytes, 65536 may go first, and the next
  // round offers the remaining 34464. A result of 0 counts as failure, otherwise the loop would
  // never end.
  while (done < bytes.size()) {
    const ssize_t n = ::write(file.fd(), bytes.data() + done, bytes.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      const std::string host = file.host();
      file.close();
      ::unlink(host.c_str());
      raise(err::DeviceIO, "HRESOURCE.ITEM", "The resource cache file could not be written: " + cacheHost);
    }
    done += static_cast<size_t>(n);
  }
  // The name is copied before the close because publishing needs it afterwards; the file is closed
  // before it appears under the cache name.
  const std::string host = file.host();
  file.close();
  resPublish(host, cacheHost);
}

Variant resPictureValue(draw::Picture picture) { return Variant(ObjectRef(make<draw::StdPicture>(std::move(picture)))); }

draw::Picture resLoadPicture(const std::string& cacheHost) {
  const std::vector<uint8_t> bytes = resReadCacheFile(cacheHost);
  return draw::Picture::load(bytes);
}

// When the setting cannot be read, caching counts as switched off, so a lookup does not fail
// because of it.
bool resAutoCache() {
  try {
    return mdl_Global::hCore()->PERFORMANCE()->AUTOCACHE;
  } catch (const Error&) {
    return false;
  }
}

void resRegisterThread() {
  // The cleaner is started at the next logon only where it is installed.
  const std::string cleaner = mdl_Tools::hCoreRootPath() + "ZRV_Brisel.exe";
  if (mdl_Global::hFile()->EXISTS(cleaner)) {
    const std::string quoted = "\"" + cleaner + "\"";
    reg::HKey run = 0;
    if (reg::createKey(reg::CurrentUser, kResRunKey, run) == reg::Success) {
      // The value is written only when it is missing or differs from the quoted path, so repeated
      // object creation leaves an up-to-date entry alone.
      reg::Value now;
      if (reg::queryValue(run, kResRunValue, now) != reg::Success || reg::textOf(now.data) != quoted)
        reg::setString(run, kResRunValue, quoted);
      reg::closeKey(run);
    }
  }
  reg::HKey key = 0;
  if (reg::createKey(reg::CurrentUser, kResCleanerKey, key) != reg::Success) return;
  uint32_t count = 0;
  // The counter is raised through an update function and the resulting number names the entry,
  // which holds this thread's id. Without a successful update no entry is written.
  if (reg::updateDword(key, "CleanCount", [](uint32_t n) { return n + 1; }, &count) == reg::Success)
    reg::setDword(key, "Clean." + std::to_string(count), app::threadId());
  reg::closeKey(key);
}

void resLoadPackages(ResourceCache& cache) {
  // The core resource folder is loaded before the current folder. Only the listing is guarded; an
  // error from packageLoad itself leaves this function.
  for (const std::string& pattern : {mdl_Tools::hCoreResourcePath() + "*.zrv-arc", std::string("*.zrv-arc")}) {
    Ref<cls_Collection> files;
    try {
      files = mdl_Global::hFile()->CONTENT(pattern, false, false, true, nullptr);
    } catch (const Error&) {
      continue;  // a folder that cannot be listed holds no packages for us
    }
    for (const auto& file : files->items()) cache.packageLoad(file);
  }
}

}  // namespace

cls_Resource::cls_Resource() {
  resRegisterThread();
  ResourceCache& cache = ResourceCache::forThread();
  if (!cache.seenFirstObject) {
    // Thread numbers are reused: what an ended thread of the same number left is not ours.
    mdl_Tools::hClearResourceCache();
    // Set only after the clearing has returned, so if that raises, the next object of the thread
    // tries again. Later objects skip it and keep the files already extracted.
    cache.seenFirstObject = true;
  }
  if (cache.packageAmount() == 0) resLoadPackages(cache);
}

// Other objects of the thread lose their cache files too; their next ITEM finds the file gone and
// extracts it again.
cls_Resource::~cls_Resource() { mdl_Tools::hClearResourceCache(); }

// The result depends on the calling thread's number, so the same item has a different file in each
// thread. With the separators turned into "-", "Ico\20\A.ico" ends as "Ico-20-A.ico" directly in
// the temporary folder.
std::string cls_Resource::cacheFileOf(const std::string& item) {
  std::string name = resSlashes(item);
  std::replace(name.begin(), name.end(), '\\', '-');
  return temp::folder().host + toUtf8("zrv-resource-cache-" + mdl_Tools::hResourceThreadNumber() + "-" + name);
}

// An overlay name exists only when all of its parts do; one missing part makes the whole name a
// miss.
bool cls_Resource::hExists(const std::string& name) {
  ResourceCache& cache = ResourceCache::forThread();
  if (name.find('#') == std::string::npos) return cache.itemExists(name);
  for (const auto& part : resOverlayParts(name))
    if (!cache.itemExists(part)) return false;
  return true;
}

void cls_Resource::hExtract(const std::string& name, const std::string& cacheFile) {
  if (name.find('#') != std::string::npos) {
    composeOverlay(name, cacheFile);
    return;
  }
  // The name is created as a real file, so the check for an empty Windows path sits inside the try
  // block, where the handler removes that file again.
  const temp::Name part = resTempName();
  try {
    if (part.windows.empty())
      raise(err::PathFileAccess, "HRESOURCE.ITEM", "The temporary folder lies outside every drive.");
    ResourceCache::forThread().itemExtract(name, part.windows);
    resPublish(part.host, cacheFile);
  } catch (...) {
    ::unlink(part.host.c_str());
    throw;
  }
}

void cls_Resource::composeOverlay(const std::string& name, const std::string& cacheFile) {
  const std::vector<std::string> parts = resOverlayParts(name);
  // Goes through the full lookup with flags 0, so a part may come from the in-memory lists or get
  // a cache file of its own. The result is checked because ITEM can also return text or Empty,
  // which cannot be drawn.
  const auto pictureOf = [this](const std::string& part) {
    const Variant v = ITEM(part, 0, true, true);
    Ref<draw::StdPicture> picture;
    if (v.isObject()) picture = std::dynamic_pointer_cast<draw::StdPicture>(v.toObject());
    if (!picture || picture->picture().empty())
      raise(err::Framework, "HRESOURCE.ITEM", "The overlay part is no picture: " + part);
    return picture->picture();
  };
  const draw::Picture base = pictureOf(parts.front());
  // The first part alone fixes the size of the result; the others are drawn at the same corner and
  // do not enlarge it.
  const auto surface = draw::Surface::create(base.pixelWidth(), base.pixelHeight());
  if (!surface) raise(err::OutOfMemory);
  // The whole surface gets the mask colour before drawing, so places no part covers keep it and
  // can be recognised in the stored bitmap.
  for (int y = 0; y < surface->height(); ++y) std::fill_n(surface->row(y), surface->width(), kResourceMaskPixel);
  const gdi::HDC dc = draw::createSurfaceDC(surface);
  if (dc == 0) raise(err::OutOfMemory);
  try {
    base.render(dc, 0, 0);
    // The further parts are fetched while the device context is open, so a failing lookup must
    // pass through the handler that deletes it.
    for (size_t i = 1; i < parts.size(); ++i) pictureOf(parts[i]).render(dc, 0, 0);
  } catch (...) {
    gdi::DeleteDC(dc);
    throw;
  }
  gdi::DeleteDC(dc);
  draw::Image composed;
  composed.width = surface->width();
  composed.height = surface->height();
  composed.pixels.reserve(static_cast<size_t>(composed.width) * static_cast<size_t>(composed.height));
  for (int y = 0; y < composed.height; ++y)
    for (int x = 0; x < composed.width; ++x) composed.pixels.push_back(surface->row(y)[x] | 0xFF000000u);
  resWriteCacheFile(cacheFile, draw::encodeBmp(composed, 24));
}

Variant cls_Resource::miss(const std::string& name, const std::string& tried, int32_t flags, bool raiseError,
                           bool defaultIcon) {
  // Types other than pictures leave here first, so neither the flags nor the two switches affect
  // them.
  if (!resIsPictureType(resTypeOf(name))) return Variant(std::string());
  // Both switches are off in this nested call, so a missing default icon ends as Empty instead of
  // asking for itself again.
  if (defaultIcon) return ITEM(kResDefaultIcon, 0, false, false);
  if (raiseError && (flags & ID_ResourceFlag_NoError) == 0)
    raise(err::Framework, "HRESOURCE.ITEM", "Resource not found: " + tried);
  return Variant();
}

Variant cls_Resource::ITEM(const std::string& pFilename, int32_t pFlags, bool pRaiseError, bool pReturnDefaultIcon) {
  std::string name = resSlashes(pFilename);
  ResourceCache& cache = ResourceCache::forThread();

  // Any flag, ID_ResourceFlag_NoError included, bypasses the in-memory lists.
  if (pFlags == 0 && upper(std::string_view(name).substr(0, 3)) == "ICO") {
    const int32_t size = resSizeFolder(name);
    // The first pass searches the list; on a miss with automatic caching on, CACHE loads the icon
    // and the second pass searches again. If it is still absent, the normal way through the cache
    // file follows.
    for (int pass = 0; pass < 2; ++pass) {
      try {
        if (ResourceIconList* list = cache.icons(size))
          if (Ref<draw::StdPicture> icon = list->find(resIconKey(name))) return Variant(ObjectRef(icon));
        if (pass > 0 || !resAutoCache()) break;
        CACHE(name);
      } catch (const Error&) {
        break;  // the memory lists are a shortcut: their failures are a plain "not found"
      }
    }
  }

  // The prefix is cut off before the cache file name is built, so "Tools.zrv-arc@Ico\16\A.ico" is
  // cached as "Ico\16\A.ico". It only loads the package; the search that follows is given the item
  // name alone.
  if (const size_t at = name.find('@'); at != std::string::npos) {
    const std::string package = name.substr(0, at);
    name.erase(0, at + 1);
    cache.packageLoad(package);
  }

  if (resRefused(name)) return miss(name, name, pFlags, pRaiseError, pReturnDefaultIcon);
  const std::string cacheFile = cacheFileOf(name);
  if (!resCacheFileIsThere(cacheFile)) {
    // At most two names are tried: "X.ico", then "_COMPAT\X.ico", whose marker ends the loop. A
    // name that already holds the marker is tried once. The cache file keeps the requested name,
    // so later requests find it without this search.
    std::string tried = name;
    while (!hExists(tried)) {
      if (upper(tried).find("_COMPAT") != std::string::npos)
        return miss(name, tried, pFlags, pRaiseError, pReturnDefaultIcon);
      tried = "_COMPAT\\" + tried;
    }
    hExtract(tried, cacheFile);
  }

  const std::string type = resTypeOf(name);
  if (type == "ICO") {
    try {
      draw::Picture picture = resLoadPicture(cacheFile);
      // With flags 0 the icon is converted by resourceIconOf, the same form CACHE puts into the
      // lists, so both ways give the caller the same kind of picture.
      return resPictureValue(pFlags != 0 ? std::move(picture) : resourceIconOf(picture));
    } catch (const Error&) {
      // An icon that cannot be read or loaded gives Empty, while load errors of the other picture
      // types reach the caller.
      return Variant();
    }
  }
  if (resIsPictureType(type)) return resPictureValue(resLoadPicture(cacheFile));
  // The bytes are returned as they stand, without any text conversion.
  const std::vector<uint8_t> bytes = resReadCacheFile(cacheFile);
  return Variant(std::string(bytes.begin(), bytes.end()));
}

void cls_Resource::CACHE(const std::string& pFilename) {
  const std::string name = resSlashes(pFilename);
  ResourceIconList* list = ResourceCache::forThread().icons(resSizeFolder(name));
  try {
    // An icon already in the list ends the call before the disk is touched.
    if (list != nullptr && list->find(resIconKey(name)) != nullptr) return;
  } catch (const Error&) {
    // As not found.
  }
  if (resRefused(name)) return;
  const std::string cacheFile = cacheFileOf(name);
  if (!resCacheFileIsThere(cacheFile)) {
    std::string tried = name;
    while (!hExists(tried)) {
      if (upper(tried).find("_COMPAT") != std::string::npos) return;
      tried = "_COMPAT\\" + tried;
    }
    // Not guarded here: an extraction error reaches the caller. ITEM catches it and goes on with
    // its own lookup.
    hExtract(tried, cacheFile);
  }
  try {
    // Returns from the method, not just the block, so an extracted item of another type keeps its
    // cache file and a later ITEM can use it.
    if (resTypeOf(name) != "ICO") return;
    const draw::Picture picture = resLoadPicture(cacheFile);
    if (list != nullptr) list->add(resIconKey(name), resourceIconOf(picture));
  } catch (const Error&) {
    // A picture that cannot be loaded stays out of the lists; its cache file goes all the same.
  }
  ::unlink(cacheFile.c_str());
}

Ref<cls_Collection> cls_Resource::CONTENT(const std::string& pPath, bool pDirectories, bool pCascade,
                                          bool pIncludeFullPathes, const Ref<cls_Process>& /*pProcess*/) {
  return ResourceCache::forThread().itemContent(pPath, pDirectories, pCascade, pIncludeFullPathes);
}

bool cls_Resource::INCLUDE(const std::string& pFile) {
  try {
    return ResourceCache::forThread().packageLoad(pFile);
  } catch (const Error&) {
    return false;
  }
}

// "OK" with 20 becomes "OK.ico" and, having no folder, "Ico\20\Computer\Signs\OK.ico"; the last
// step then finds the size folder and adds nothing. "Tools\Save" with 16 has a folder, so only the
// last step applies and gives "Ico\16\Tools\Save.ico".
Variant cls_Resource::COMPLETE(const std::string& pResource, int32_t pAutoCompleteType) {
  if (pResource.empty()) return Variant();
  if (pAutoCompleteType != 16 && pAutoCompleteType != 20 && pAutoCompleteType != 32) return Variant(pResource);
  const std::string size = std::to_string(pAutoCompleteType);
  std::string name = pResource;
  if (cls_StringURL::postfix(name).empty()) name += ".ico";
  if (cls_StringURL::path(name).empty()) name = "Ico\\" + size + "\\Computer\\Signs\\" + name;
  if (upper(name).find("ICO\\" + size + "\\") == std::string::npos) name = "Ico\\" + size + "\\" + name;
  return Variant(name);
}

// A thread id of blanks counts as empty and means the calling thread. Cache files with other
// endings, such as ".bmp", do not match the two patterns.
void cls_Resource::CLEAN(const std::string& pThreadID) {
  std::string number = resTrim(pThreadID);
  if (number.empty()) number = mdl_Tools::hResourceThreadNumber();
  mdl_Tools::hDeleteResourceCacheFiles(number, {"*.ico", "*.tmp"});
}

}  // namespace zrv::stavik
