/*
 * Finds a described picture by trying the disk first and then a process-wide resolver, whose slot
 * and mutex are function-local statics, constructed on first use and so ready even for a
 * registration during static initialization.
 */
#include "platform/forms/DescribedPicture.h"

#include <mutex>
#include <utility>

#include "platform/Error.h"
#include "platform/draw/Picture.h"

namespace zrv::forms {

namespace {

std::mutex& resolverMutex() {
  static std::mutex m;
  return m;
}

PictureResolver& resolverSlot() {
  static PictureResolver r;
  return r;
}

}  // namespace

PictureResolver setPictureResolver(PictureResolver resolver) {
  std::lock_guard lock(resolverMutex());
  return std::exchange(resolverSlot(), std::move(resolver));
}

Ref<draw::StdPicture> loadDescribedPicture(const std::string& source) {
  try {
    return make<draw::StdPicture>(draw::Picture::loadFile(source));
  } catch (const Error& e) {
    if (e.number() != err::FileNotFound && e.number() != err::PathNotFound && e.number() != err::BadFileName) throw;
  }
  PictureResolver resolver;
  {
    std::lock_guard lock(resolverMutex());
    resolver = resolverSlot();
  }
  // The resolver runs unlocked: it may load packages and take its time, and may itself set one.
  if (resolver) {
    // The cast gives null for Nothing and for an object of another class alike, so both end in
    // error 53.
    if (auto picture = std::dynamic_pointer_cast<draw::StdPicture>(resolver(source))) return picture;
  }
  raise(err::FileNotFound, source);
}

}  // namespace zrv::forms
