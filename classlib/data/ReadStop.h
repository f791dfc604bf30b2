// How a reader tells the LOAD around it that it stopped short.
//
// A record that meets a version text it does not read stops silently: DATA.READ on a stream keeps
// that behaviour, because a caller reading further records from the same stream may rely on it.
// A LOAD that reads one whole object, though, must fail then (a wrong password shows as an unknown
// version text). The reader marks the stop on its thread; the LOAD opens a scope around its read
// and asks the scope afterwards. Scopes nest: an inner LOAD sees only its own stops and leaves the
// outer scope's mark as it was.
#pragma once

namespace zrv::stavik::readstop {

// Marks that a reader on this thread stopped at a version text it does not read.
void mark();

class Scope {
 public:
  Scope();
  ~Scope();
  Scope(const Scope&) = delete;
  Scope& operator=(const Scope&) = delete;
  // Whether a reader marked a stop since this scope opened.
  bool stopped() const;

 private:
  bool outer_;
};

}  // namespace zrv::stavik::readstop
