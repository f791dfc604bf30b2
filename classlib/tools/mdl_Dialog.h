// The dialog bridge: the one way the class library reaches the forms of the dialog library.
//
// The class library is built without any link to the dialog library; the link runs the other way.
// So every form is asked for at run time: the bridge creates the dialog library's factory by its
// programmatic identifier "ZRV_Gorvan.cls_CoreDialog" (through the component loader), keeps it per
// thread and asks its "CREATE" for a new, not yet shown instance of a form by the form's exact name.
// A request that gets no form tries once more with a fresh factory; what still fails is shown to
// the user as a critical message box in German or English and answered with Nothing. No error ever
// reaches the caller.
//
// The bridge sits this low so that every subsystem can open forms without a registration step: it
// needs nothing of the class library but the local-text rule.
//
// A stand-in form may register its maker here (hRegisterStandIn) under a form name; the dialog
// library's factory asks for it when it has no form of its own under that name.
#pragma once

#include <functional>
#include <string>

#include "platform/Object.h"

namespace zrv::stavik::mdl_Dialog {

// The programmatic identifier of the dialog library's factory.
inline constexpr const char* kFactoryProgId = "ZRV_Gorvan.cls_CoreDialog";

// A new form of that name, created but not shown; Nothing (after a message box) when none could
// be made. Raises nothing.
ObjectRef hCreateDialog(std::string pName);
// The same request.
ObjectRef hDialog(const std::string& pName);
// Drops the calling thread's factory; the next request creates a new one. Forms handed out before
// stay with their holders.
void hReleaseConnection();

// Stand-in forms: the maker of a form under its exact name (letter case included). A later
// registration of the same name replaces the earlier one; null removes it.
using StandInMaker = ObjectRef (*)();
void hRegisterStandIn(const std::string& pName, StandInMaker pMake);
// The maker registered under that exact name, null when there is none. The dialog library's
// factory asks.
StandInMaker standInMaker(const std::string& pName);

// Unloads a form the bridge handed out: a form of the forms layer by its own unloading, any other
// (a stand-in) by its UNLOAD member. Errors reach the caller (91 for Nothing).
void unloadForm(const ObjectRef& pForm);

// Headless, who stands in for the user of the dialog library's forms on the calling thread (tests
// install one; empty removes it). The forms call it once per modal showing, on the first turn of
// their loop, with the form; a form it leaves open then waits for the test driver's steps or closes
// unanswered, as it would without one. A window shown without waiting calls it once it shows.
using HeadlessUser = std::function<void(const ObjectRef& pForm)>;
void hSetHeadlessUser(HeadlessUser pUser);
const HeadlessUser& headlessUser();

// The factory the calling thread holds now, Nothing when none (for tests of its life cycle).
ObjectRef currentFactory();

}  // namespace zrv::stavik::mdl_Dialog
