// The service control socket's message reader over any bytes: nothing malformed is taken, and a
// message that is taken reads back the same from its written form.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "platform/ServiceControl.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace zrv::svc;
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  const auto m = parseControlMessage(text);
  if (!m) return 0;
  if (size > kMaxMessage) std::abort();
  const std::string written = formatControlMessage(*m);
  const auto back = parseControlMessage(written);
  if (!back || back->kind != m->kind || back->value != m->value) std::abort();
  if (m->kind == ControlMessage::Control && (m->value < 1 || m->value > 255)) std::abort();
  if (m->kind == ControlMessage::StateAnswer && (m->value < 0 || m->value > 7)) std::abort();
  return 0;
}
