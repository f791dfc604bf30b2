/*
 * Registers the report for late-bound callers and moves its values between the report and a dialog
 * known only by its control names. DLGLOAD and DLGSAVE both run exchange, which differs only in
 * direction: it looks up each control, tests its type name and then copies one value. Each test
 * and each copy runs in its own guarded call, so a dialog may lack controls, and a failure halfway
 * leaves the values already moved in place. EDIT has no such guard and passes its errors to the
 * caller.
 */
#include "classlib/script/cls_Report.h"

#include <exception>
#include <functional>

#include "classlib/Library.h"
#include "platform/Dispatch.h"
#include "platform/Error.h"

namespace zrv::stavik {

ZRV_CLASS_IID(cls_Report, kLibrary, ClassKind::Creatable, "{5DD17485-E69A-4EB6-9921-087FA4E53893}",
              "{39EA231F-5A40-4084-BBC2-DC3766956CEA}") {
  using C = cls_Report;
  c.field("LOCKED", &C::LOCKED);
  c.field("NAME", &C::NAME);
  c.field("DESCRIPTION", &C::DESCRIPTION);
  c.field("BASE", &C::BASE);
  c.propSet("FILTERS", &C::FILTERS, &C::setFILTERS);
  c.propSet("VIEWS", &C::VIEWS, &C::setVIEWS);
  c.propSet("SORT", &C::SORT, &C::setSORT);
  c.propSet("SORTASCENDING", &C::SORTASCENDING, &C::setSORTASCENDING);
  c.field("Target", &C::Target);
  c.propSet("DATA", &C::DATA, ownedBy<C>(&C::setDATA));
  c.prop("ID", &C::ID, &C::letID);
  c.method("DLGLOAD", &C::DLGLOAD, {"pDialog"});
  c.method("DLGSAVE", &C::DLGSAVE, {"pDialog", opt("pShowErrors", true)});
  c.method("EDIT", &C::EDIT, {"pForm"});
  c.implements("tmp_Data");
}

namespace {

// One step of the exchange: whatever it raises skips it and nothing else.
void guarded(const std::function<void()>& step) {
  // Only exceptions derived from std::exception are swallowed; anything else would end the whole
  // exchange.
  try {
    step();
  } catch (const std::exception&) {
  }
}

// The control of that name, fetched anew for every test of its type name.
ObjectRef reportControl(const Variant& dialog, const char* name) {
  // Raising here is how an absent or unsuitable control is reported; the guarded callers turn it
  // into "no match" or a skipped copy.
  if (!dialog.isObject()) raise(err::ObjectRequired);
  const Variant control = dispatch::get(dialog.objectRef(), name);
  if (!control.isObject()) raise(err::ObjectRequired);
  return control.objectRef();
}

bool reportControlIs(const Variant& dialog, const char* name, const char* type) {
  const ObjectRef control = reportControl(dialog, name);
  return control && control->typeName() == type;
}

}  // namespace

void cls_Report::exchange(const Variant& pDialog, bool toDialog) {
  // A text value: how to read it from the report and how to write it back.
  struct Text {
    std::string name;
    std::function<std::string()> get;
    std::function<void(const std::string&)> set;
  };
  std::vector<Text> texts;
  // The closures capture the report's own member by reference, so they read its value at the time
  // of the move and write back into it. They must not outlive the report.
  auto member = [&](const char* name, std::string& value) {
    texts.push_back({name, [&value] { return value; }, [&value](const std::string& v) { value = v; }});
  };
  member("txt_Locked", LOCKED);
  member("txt_Name", NAME);
  member("txt_Description", DESCRIPTION);
  member("txt_Base", BASE);
  // i is captured by value because the closures run after this loop has ended. Positions count
  // from 1, so "txt_Sort1" belongs to the first sort key.
  for (int32_t i = 1; i <= 5; ++i)
    texts.push_back({"txt_Sort" + std::to_string(i), [this, i] { return SORT()->ITEM(i); },
                     [this, i](const std::string& v) { SORT()->letITEM(i, v); }});

  // Pairs a control's type name with the property that carries its text; a further kind of text
  // control needs only a row here.
  static constexpr struct {
    const char* type;
    const char* property;
  } kTextKinds[] = {{"TextBox", "TEXT"}, {"RichTextBox", "TextRTF"}, {"ctl_Editor", "TextRTF"}};
  auto moveText = [&](const Text& t) {
    for (const auto& kind : kTextKinds) {
      // Stays false when the type test raises, so a missing control is passed over for every kind.
      bool match = false;
      guarded([&] { match = reportControlIs(pDialog, t.name.c_str(), kind.type); });
      if (!match) continue;
      // When saving, the property is read and converted before set runs, so a failing read leaves
      // the report's old value.
      guarded([&] {
        const ObjectRef control = reportControl(pDialog, t.name.c_str());
        if (toDialog)
          dispatch::let(control, kind.property, Variant(t.get()));
        else
          t.set(dispatch::get(control, kind.property).toString());
      });
    }
  };
  for (const Text& t : texts) moveText(t);

  // Each direction may sit in a check box or an option button. The two are handled apart because
  // the first takes a number and the second a Boolean.
  for (int32_t i = 1; i <= 5; ++i) {
    const std::string name = "opt_Sortasc" + std::to_string(i);
    bool isCheck = false;
    guarded([&] { isCheck = reportControlIs(pDialog, name.c_str(), "CheckBox"); });
    if (isCheck) {
      // Loading writes 1 or 0 as a 16-bit integer. Saving takes any nonzero number as ascending,
      // so a 2 read from the box also becomes True.
      guarded([&] {
        const ObjectRef control = reportControl(pDialog, name.c_str());
        if (toDialog)
          dispatch::let(control, "VALUE", Variant(static_cast<int16_t>(SORTASCENDING()->ITEM(i) ? 1 : 0)));
        else
          SORTASCENDING()->letITEM(i, dispatch::get(control, "VALUE").toDouble() != 0);
      });
    }
    bool isOption = false;
    guarded([&] { isOption = reportControlIs(pDialog, name.c_str(), "OptionButton"); });
    if (isOption) {
      guarded([&] {
        const ObjectRef control = reportControl(pDialog, name.c_str());
        if (toDialog)
          dispatch::let(control, "VALUE", Variant(static_cast<bool>(SORTASCENDING()->ITEM(i))));
        else
          SORTASCENDING()->letITEM(i, dispatch::get(control, "VALUE").toBool());
      });
    }
  }

  // Moved after the sort directions, by the same type tests as the other texts.
  Text target{"txt_Target", [this] { return Target; }, [this](const std::string& v) { Target = v; }};
  moveText(target);
}

bool cls_Report::DLGLOAD(const Variant& pDialog) {
  exchange(pDialog, true);
  return false;
}

bool cls_Report::DLGSAVE(const Variant& pDialog, bool /*pShowErrors*/) {
  exchange(pDialog, false);
  return false;
}

void cls_Report::EDIT(const ObjectRef& pForm) {
  // The form gets this report itself, not a copy, and gets it before "SHOW" so that the entry is
  // there when the form appears.
  dispatch::set(pForm, "Entry", self());
  // C++ has no zero-length arrays, so one unused element backs the empty argument list.
  Variant none[1];
  dispatch::call(pForm, "SHOW", CallKind::Method, std::span<Variant>(none, 0));
}

}  // namespace zrv::stavik
