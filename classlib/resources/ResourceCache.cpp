#include "classlib/resources/ResourceCache.h"

#include <sys/stat.h>

#include <memory>

#include "platform/PathMap.h"
#include "platform/Text.h"
#include "platform/ThreadExit.h"

namespace zrv::stavik {
namespace {

std::string packageKey(const std::string& path) {
  size_t b = path.find_first_not_of(' ');
  if (b == std::string::npos) return std::string();
  size_t e = path.find_last_not_of(' ');
  return upper(std::string_view(path).substr(b, e - b + 1));
}

// A regular file stands at the Windows path (a link to one counts).
bool packageFileIsThere(const std::string& windowsPath) {
  const std::string host = path::toHost(windowsPath);
  struct stat st{};
  return !host.empty() && ::stat(host.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

}  // namespace

ResourceCache& ResourceCache::forThread() {
  thread_local ThreadObject<std::unique_ptr<ResourceCache>> cache;
  if (!*cache) *cache = std::make_unique<ResourceCache>();
  return **cache;
}

bool ResourceCache::packageExists(const std::string& pFile) const {
  const std::string key = packageKey(pFile);
  for (const auto& p : packages_)
    if (p.key == key) return true;
  return false;
}

bool ResourceCache::packageLoad(const std::string& pFile) {
  if (packageExists(pFile)) return true;
  if (!packageFileIsThere(pFile)) return false;
  packages_.push_back(Package{packageKey(pFile), make<cls_Archive>(), false});
  // The archive is asked by index: a failing open below must not leave a reference into a
  // vector that a later load grows.
  const size_t at = packages_.size() - 1;
  const Ref<cls_Archive> archive = packages_[at].archive;
  archive->OPENURL(pFile, "", nullptr);
  packages_[at].open = true;
  return true;
}

bool ResourceCache::itemExists(const std::string& pItem) {
  for (auto& p : packages_)
    if (p.open && p.archive->EXISTS(pItem)) return true;
  return false;
}

void ResourceCache::itemExtract(const std::string& pItem, const std::string& pTo) {
  for (auto& p : packages_) {
    if (p.open && p.archive->EXISTS(pItem)) {
      p.archive->EXTRACT(pItem, pTo, nullptr);
      return;
    }
  }
}

Ref<cls_Collection> ResourceCache::itemContent(const std::string& pPath, bool pDirectories, bool pCascade,
                                               bool pIncludeFullPathes) {
  // The collection's unique rule keeps the first of entries that differ only in letter case.
  auto merged = make<cls_Collection>();
  for (auto& p : packages_) {
    if (!p.open) continue;
    const Ref<cls_Collection> listing = p.archive->CONTENT(pPath, pDirectories, pCascade, pIncludeFullPathes, nullptr);
    merged->letMAX(merged->count() + listing->count());
    for (const auto& entry : listing->items()) merged->add(entry);
  }
  return merged;
}

ResourceIconList* ResourceCache::icons(int32_t size) {
  switch (size) {
    case 16:
      return &icons16_;
    case 20:
      return &icons20_;
    case 32:
      return &icons32_;
    default:
      return nullptr;
  }
}

}  // namespace zrv::stavik
