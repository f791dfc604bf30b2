/*
 * Holds the parameters a dialog and its caller exchange, in one block made of smaller ones for
 * file, text, logon, position, selection, dialog, further properties and callbacks. The caller
 * fills the parts it needs, hands the block over and afterwards reads the results from the same
 * objects. Parts come into being when first read, so neither side has to create them or check for
 * them. Two methods do more than hold values: ICONGET turns the icon setting into a resource or
 * object, and APPLY passes the stored position to a window or control by member name.
 */
#include "classlib/ui/cls_Connect.h"

#include "classlib/Library.h"
#include "classlib/data/cls_Collection.h"
#include "classlib/data/cls_Propertylist.h"
#include "classlib/resources/cls_Resource.h"
#include "classlib/ui/cls_CmdBarButton.h"
#include "platform/Dispatch.h"
#include "platform/Error.h"
#include "platform/forms/Form.h"

namespace zrv::stavik {

ZRV_CLASS(cls_ConnectDialog, kLibrary, ClassKind::Creatable, "") {
  using C = cls_ConnectDialog;
  c.field("MODE", &C::MODE);
  c.field("ICON", &C::ICON);
  c.field("PICTURE", &C::PICTURE);
  c.field("PATTERN", &C::PATTERN);
  c.field("EXTENSION", &C::EXTENSION);
  // Registered with its getter, so a read by name also makes the collection when there is none
  // yet.
  c.propSet("FILTER", &C::FILTER, &C::setFILTER);
  c.field("FILTERINDEX", &C::FILTERINDEX);
  c.field("FLAGS", &C::FLAGS);
  c.field("VISIBLE", &C::VISIBLE);
  c.field("HELP", &C::HELP);
  c.field("TITLE", &C::TITLE);
  c.field("CHOICE", &C::CHOICE);
  c.field("MESSAGE", &C::MESSAGE);
  c.field("PARAMETER", &C::PARAMETER);
  c.field("COLOR", &C::COLOR);
  c.field("BUTTONS", &C::BUTTONS);
  c.field("WARNING", &C::WARNING);
  c.method("ICONGET", &C::ICONGET, {opt("pDefault", "")});
}

ZRV_CLASS(cls_ConnectText, kLibrary, ClassKind::Creatable, "") {
  c.field("DEFAULT", &cls_ConnectText::DEFAULT);
  c.field("TEXT", &cls_ConnectText::TEXT);
  c.field("ENTERED", &cls_ConnectText::ENTERED);
}

ZRV_CLASS(cls_ConnectFile, kLibrary, ClassKind::Creatable, "") {
  using C = cls_ConnectFile;
  c.propSet("ITEMS", &C::ITEMS, &C::setITEMS);
  c.field("MODE", &C::MODE);
  c.field("NAME", &C::NAME);
  c.field("DEFEXT", &C::DEFEXT);
  // A plain field, unlike FILTER of the dialog block, which is a collection made on reading.
  c.field("FILTER", &C::FILTER);
  c.field("FILTERINDEX", &C::FILTERINDEX);
  c.field("PATH", &C::PATH);
  c.propSet("FOLDERS", &C::FOLDERS, &C::setFOLDERS);
}

ZRV_CLASS(cls_ConnectLogon, kLibrary, ClassKind::Creatable, "") {
  c.field("USER", &cls_ConnectLogon::USER);
  c.field("PASSWORD", &cls_ConnectLogon::PASSWORD);
  c.field("REPEAT", &cls_ConnectLogon::REPEAT);
}

ZRV_CLASS(cls_ConnectSelection, kLibrary, ClassKind::Creatable, "") {
  using C = cls_ConnectSelection;
  c.field("ITEMS", &C::ITEMS);
  c.field("TEXT", &C::TEXT);
  c.field("VALUE", &C::VALUE);
  c.field("ID", &C::ID);
  c.field("OBJ", &C::OBJ);
  c.field("COLOR", &C::COLOR);
  c.field("PACKAGE", &C::PACKAGE);
  c.field("URL", &C::URL);
}

ZRV_CLASS(cls_ConnectCallback, kLibrary, ClassKind::Creatable, "") {
  c.field("PREVIEW", &cls_ConnectCallback::PREVIEW);
  c.field("HELP", &cls_ConnectCallback::HELP);
  c.field("GENERAL", &cls_ConnectCallback::GENERAL);
}

ZRV_CLASS(cls_ConnectPosition, kLibrary, ClassKind::Creatable, "") {
  using C = cls_ConnectPosition;
  c.field("X1", &C::X1);
  c.field("Y1", &C::Y1);
  c.field("X2", &C::X2);
  c.field("Y2", &C::Y2);
  c.field("TOP", &C::TOP);
  c.field("LEFT", &C::LEFT);
  c.field("RIGHT", &C::RIGHT);
  c.field("Width", &C::Width);
  c.field("Height", &C::Height);
  c.field("MODE", &C::MODE);
  c.method("APPLY", &C::APPLY, {"pObject", opt("pApplySize", false)});
}

ZRV_CLASS(cls_Connect, kLibrary, ClassKind::Creatable, "") {
  using C = cls_Connect;
  c.propSet("FILE", &C::FILE, &C::setFILE);
  c.propSet("TEXT", &C::TEXT, &C::setTEXT);
  c.propSet("LOGON", &C::LOGON, &C::setLOGON);
  c.propSet("POSITION", &C::POSITION, &C::setPOSITION);
  c.propSet("SELECTION", &C::SELECTION, &C::setSELECTION);
  c.propSet("DIALOG", &C::DIALOG, &C::setDIALOG);
  c.propSet("MORE", &C::MORE, &C::setMORE);
  c.propSet("CALLBACK", &C::CALLBACK, &C::setCALLBACK);
}

namespace {
// Fills an empty slot and returns it, so repeated reads give the same object until a setter
// replaces it. A slot set back to Nothing gets a fresh, default object at the next read. Reading a
// part therefore cannot tell whether the caller ever supplied it.
template <class T>
const Ref<T>& connectMadeOnRead(Ref<T>& slot) {
  if (!slot) slot = make<T>();
  return slot;
}
}  // namespace

Ref<cls_Collection> cls_ConnectDialog::FILTER() { return connectMadeOnRead(filter_); }

// Tries three sources in turn: a nonempty text is looked up as a resource name, an object is
// returned as it is, and anything else falls to the default. An unset ICON, an empty text, Nothing
// and a number all end there; pDefault then names the resource, or kDialogDefaultIcon when
// pDefault is empty.
Variant cls_ConnectDialog::ICONGET(const std::string& pDefault) {
  if (ICON.isString() && !ICON.toString().empty())
    return mdl_Global::hResource()->ITEM(ICON.toString());
  // The second test keeps an object Variant that holds Nothing from being returned as the icon.
  if (ICON.isObject() && ICON.toObject()) return ICON;
  return mdl_Global::hResource()->ITEM(pDefault.empty() ? std::string(kDialogDefaultIcon) : pDefault);
}

Ref<cls_Collection> cls_ConnectFile::ITEMS() { return connectMadeOnRead(items_); }
Ref<cls_CmdBarButtons> cls_ConnectFile::FOLDERS() { return connectMadeOnRead(folders_); }

// Each part is made on its own: a dialog that uses only DIALOG leaves the other seven slots empty.
// The returned reference shares the stored object, so FILE()->NAME can be set directly without
// handing the block back.
Ref<cls_ConnectFile> cls_Connect::FILE() { return connectMadeOnRead(file_); }
Ref<cls_ConnectText> cls_Connect::TEXT() { return connectMadeOnRead(text_); }
Ref<cls_ConnectLogon> cls_Connect::LOGON() { return connectMadeOnRead(logon_); }
Ref<cls_ConnectPosition> cls_Connect::POSITION() { return connectMadeOnRead(position_); }
Ref<cls_ConnectSelection> cls_Connect::SELECTION() { return connectMadeOnRead(selection_); }
Ref<cls_ConnectDialog> cls_Connect::DIALOG() { return connectMadeOnRead(dialog_); }
Ref<cls_Propertylist> cls_Connect::MORE() { return connectMadeOnRead(more_); }
Ref<cls_ConnectCallback> cls_Connect::CALLBACK() { return connectMadeOnRead(callback_); }

// Members are reached by name, so pObject may be of any class that offers them. The line ends are
// sent in every mode, and MODE then decides about the move: a mode other than manual or centre
// leaves the object where it is.
void cls_ConnectPosition::APPLY(const ObjectRef& pObject, bool pApplySize) {
  // Every step on its own: an object without line ends, or one that cannot move, skips that step.
  auto step = [](auto&& action) {
    // Swallows only the platform's Error; any other exception still leaves APPLY and drops the
    // remaining steps.
    try {
      action();
    } catch (const Error&) {
    }
  };
  // Four separate steps, so an object that refuses X1 is still offered X2, Y1 and Y2. Joined into
  // one step, the first failure would lose the rest.
  step([&] { dispatch::let(pObject, "X1", Variant(X1)); });
  step([&] { dispatch::let(pObject, "X2", Variant(X2)); });
  step([&] { dispatch::let(pObject, "Y1", Variant(Y1)); });
  step([&] { dispatch::let(pObject, "Y2", Variant(Y2)); });
  // Without pApplySize the size is not passed at all, so the stored Width and Height, perhaps
  // never filled in, cannot shrink the object.
  if (MODE == ID_ConPos_Manual) {
    step([&] {
      if (pApplySize)
        dispatch::invoke(pObject, "Move", LEFT, TOP, Width, Height);
      else
        dispatch::invoke(pObject, "Move", LEFT, TOP);
    });
  } else if (MODE == ID_ConPos_Center) {
    // LEFT and TOP are ignored here. On a screen 15360 wide and 11520 high, an object of 4800 by
    // 3600 goes to left (15360 - 4800) / 2 = 5280 and top (11520 - 3600) / 2 = 3960. Screen and
    // object must measure in the same unit. An object larger than the screen gets negative
    // positions, so it overhangs equally on both sides.
    step([&] {
      const Ref<forms::Screen> screen = forms::screenObject();
      const double screenWidth = screen->Width(), screenHeight = screen->Height();
      if (pApplySize) {
        dispatch::invoke(pObject, "Move", (screenWidth - Width) / 2, (screenHeight - Height) / 2, Width, Height);
      } else {
        // Centres by the object's present size, not the stored one. If either read raises the
        // platform's error, the step ends here and the object is not moved.
        const double ownWidth = dispatch::get(pObject, "Width").toDouble();
        const double ownHeight = dispatch::get(pObject, "Height").toDouble();
        dispatch::invoke(pObject, "Move", (screenWidth - ownWidth) / 2, (screenHeight - ownHeight) / 2);
      }
    });
  }
}

}  // namespace zrv::stavik
