// Small helpers the test programs share: dates from their parts, the number of the error a call
// raises, and a locale or an environment variable for the length of a scope.
#pragma once

#include <cstdlib>
#include <functional>
#include <optional>
#include <stdexcept>
#include <string>
#include <utility>

#include "platform/DateTime.h"
#include "platform/Error.h"
#include "platform/Locale.h"
#include "platform/Variant.h"

namespace zrv::test {

// A valid date (the test's own fixture, so an invalid one is a fault of the test).
inline Date dateOf(int year, int month, int day, int hour = 0, int minute = 0, int second = 0, int ms = 0) {
  const auto d = datetime::fromParts({year, month, day, hour, minute, second, ms});
  if (!d) throw std::invalid_argument("no such date in a test fixture");
  return *d;
}

// The number of the zrv::Error the call raises, 0 when it raises none.
inline int errorOf(const std::function<void()>& f) {
  try {
    f();
  } catch (const Error& e) {
    return e.number();
  }
  return 0;
}

// Sets the locale of a language tag ("de-DE") and restores the previous one at the end of the scope.
class LocaleScope {
 public:
  explicit LocaleScope(const char* tag) : saved_(locale::current()) { locale::set(locale::forTag(tag)); }
  ~LocaleScope() { locale::set(saved_); }
  LocaleScope(const LocaleScope&) = delete;
  LocaleScope& operator=(const LocaleScope&) = delete;

 private:
  LocaleSettings saved_;
};

// Sets an environment variable (or removes it, for a null value) and puts the old value back at
// the end of the scope.
class EnvScope {
 public:
  EnvScope(std::string name, const char* value) : name_(std::move(name)) {
    if (const char* old = std::getenv(name_.c_str())) old_ = old;
    set(value);
  }
  ~EnvScope() { set(old_ ? old_->c_str() : nullptr); }
  EnvScope(const EnvScope&) = delete;
  EnvScope& operator=(const EnvScope&) = delete;

  void set(const char* value) const {
    if (value)
      ::setenv(name_.c_str(), value, 1);
    else
      ::unsetenv(name_.c_str());
  }

 private:
  std::string name_;
  std::optional<std::string> old_;
};

}  // namespace zrv::test
