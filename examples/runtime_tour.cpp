// A short tour of the runtime: a class declared with its members, created by name, called late
// bound with named and by-reference arguments, an event answered, settings kept in the registry
// and a Windows path mapped to the host.
#include <iostream>

#include "platform/AppInfo.h"
#include "platform/ClassRegistry.h"
#include "platform/Declare.h"
#include "platform/Dispatch.h"
#include "platform/PathMap.h"
#include "platform/Registry.h"
#include "platform/Text.h"

// Declares a small class, registers its members under text names and then drives it from the main
// routine purely through those names. Calls go through the dispatcher to the registered method,
// and the greeting method raises its event before it answers, so a connected handler can change
// the result. The registration must match the method signatures in parameter order.
class cls_Greeter : public zrv::Object {
  ZRV_OBJECT(cls_Greeter)
 public:
  std::string GREET(const std::string& pWho, bool pLoud) {
    bool cancel = false;
    // Handlers receive cancel by reference, so it can only be tested after the raise returns.
    Greeting.raise(pWho, cancel);
    if (cancel) return "(cancelled)";
    return pLoud ? zrv::upper("Hallo " + pWho + "!") : "Hallo " + pWho;
  }
  bool SPLIT(const std::string& pText, std::string& rFirst) {
    // Without a comma, find gives npos, so rFirst receives the whole text and the result is false.
    auto comma = pText.find(',');
    rFirst = pText.substr(0, comma);
    return comma != std::string::npos;
  }
  zrv::Event<const std::string&, bool&> Greeting;
};

ZRV_CLASS(cls_Greeter, "ZRV_Tour", zrv::ClassKind::Creatable, "") {
  c.method("GREET", &cls_Greeter::GREET, {"pWho", zrv::opt("pLoud", false)});
  c.method("SPLIT", &cls_Greeter::SPLIT, {"pText", "rFirst"});
  c.event("Greeting", &cls_Greeter::Greeting, {"pWho", "pcCancel"});
}

int main() {
  auto say = [](const std::string& ansi) { std::cout << zrv::toUtf8(ansi) << "\n"; };
  say("Program " + zrv::app::name() + " on thread " + std::to_string(zrv::app::threadId()));

  zrv::ObjectRef g = zrv::ClassRegistry::instance().create("zrv_tour.CLS_GREETER");
  say("created " + g->typeName() + " by name");
  say(zrv::dispatch::invoke(g, "greet", "Welt").toString());

  // The name is in ANSI bytes, which the say helper converts to UTF-8 for output.
  std::vector<zrv::Variant> args{zrv::Variant("M\xFCller")};
  std::vector<zrv::NamedArg> named{{"pLoud", zrv::Variant(true)}};
  say(zrv::dispatch::call(g, "GREET", zrv::CallKind::Method, args, named).toString());

  std::string first;
  // The second argument refers to first itself, so SPLIT's "eins" arrives there.
  std::vector<zrv::Variant> split{zrv::Variant("eins,zwei"), zrv::Variant::ref(first)};
  zrv::dispatch::call(g, "SPLIT", zrv::CallKind::Method, split);
  say("SPLIT wrote \"" + first + "\" into the caller's variable");

  // Connected only now, so the earlier greetings ran without it; setting a[1] makes the next call
  // return "(cancelled)".
  auto conn = zrv::dispatch::connect(g, "Greeting", [](std::span<zrv::Variant> a) {
    if (a[0].toString() == "Nobody") a[1].let(zrv::Variant(true));
  });
  say(zrv::dispatch::invoke(g, "GREET", "Nobody").toString());

  zrv::reg::HKey key = 0;
  if (zrv::reg::createKey(zrv::reg::CurrentUser, "Software\\Talvor\\Core\\Tour", key) == zrv::reg::Success) {
    zrv::reg::setString(key, "LastRun", zrv::Variant(zrv::Date{46000.5}).toString());
    zrv::reg::Value v;
    zrv::reg::queryValue(key, "LastRun", v);
    say("registry value LastRun = " + zrv::reg::textOf(v.data));
    zrv::reg::closeKey(key);
  }
  // The host path is converted back from UTF-8 because say expects ANSI.
  say("C:\\Windows\\..\\tmp maps to " + zrv::fromUtf8(zrv::path::toHost("C:\\Windows\\..\\tmp")));
  return 0;
}
