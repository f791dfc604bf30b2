/*
 * Keeps one stop flag per thread; a Scope saves and clears it, then restores it when destroyed.
 */
#include "classlib/data/ReadStop.h"

namespace zrv::stavik::readstop {

namespace {
thread_local bool tStopped = false;
}  // namespace

void mark() { tStopped = true; }

Scope::Scope() : outer_(tStopped) { tStopped = false; }

Scope::~Scope() { tStopped = outer_; }

bool Scope::stopped() const { return tStopped; }

}  // namespace zrv::stavik::readstop
