/*
 * Builds and throws the framework's Error exceptions and holds the table that maps run-time
 * numbers to their English texts. The raise forms without a source look the text up through
 * errorText and fill in app::name() as the source; the form with its own source and description
 * bypasses the table. Each raise ends in a throw, so control never returns to the caller. Nothing
 * here keeps state between calls.
 */
#include "platform/Error.h"

#include "platform/AppInfo.h"

namespace zrv {

// Both strings are taken by value and moved in, so the exception owns its texts. The pointer
// what() hands out points into description_ and is good only while this Error object lives.
Error::Error(int32_t number, std::string source, std::string description)
    : number_(number), source_(std::move(source)), description_(std::move(description)) {}

// Each result is a view of a string literal, so it stays valid for the whole run and nothing is
// allocated, which lets the function be noexcept. The order of the cases has no effect, but a
// number may appear only once or the switch won't compile.
std::string_view errorText(int32_t number) noexcept {
  switch (number) {
    case err::ReturnWithoutGoSub: return "Return without GoSub";
    case err::InvalidCall: return "Invalid procedure call or argument";
    case err::Overflow: return "Overflow";
    case err::OutOfMemory: return "Out of memory";
    case err::Subscript: return "Subscript out of range";
    case err::ArrayFixed: return "This array is fixed or temporarily locked";
    case err::DivisionByZero: return "Division by zero";
    case err::TypeMismatch: return "Type mismatch";
    case err::OutOfStringSpace: return "Out of string space";
    case err::DllLoad: return "Error in loading DLL";
    // The err namespace has no constant for this number, hence the bare literal.
    case 51: return "Internal error";
    case err::BadFileName: return "Bad file name or number";
    case err::FileNotFound: return "File not found";
    case err::BadFileMode: return "Bad file mode";
    case err::FileAlreadyOpen: return "File already open";
    case err::DeviceIO: return "Device I/O error";
    case err::FileExists: return "File already exists";
    case err::DiskFull: return "Disk full";
    case err::InputPastEnd: return "Input past end of file";
    case err::PermissionDenied: return "Permission denied";
    case err::PathFileAccess: return "Path/File access error";
    case err::PathNotFound: return "Path not found";
    case err::ObjectNotSet: return "Object variable or With block variable not set";
    case err::InvalidNull: return "Invalid use of Null";
    case err::ElementNotExist: return "Control array element doesn't exist";
    case err::ObjectAlreadyLoaded: return "Object already loaded";
    case err::CannotLoadOrUnload: return "Can't load or unload this object";
    case err::CannotUnloadDesignControl: return "Can't unload controls created at design time";
    case err::ObjectUnloaded: return "Object was unloaded";
    case err::CannotUnloadHere: return "Unable to unload within this context";
    case err::InvalidPropertyValue: return "Invalid property value";
    case err::InvalidPropertyIndex: return "Invalid property array index";
    case err::PropertyReadOnly: return "Can't set property: property is read-only";
    case err::PropertyWriteOnly: return "Property is write-only";
    case err::AlreadyShown: return "Form already displayed; can't show modally";
    case err::ModelessWhileModal: return "Can't show non-modal form when modal form is displayed";
    case err::MdiModal: return "MDI forms cannot be shown modally";
    case err::NoMdiForm: return "No MDI form available to load";
    case err::ControlNameInUse: return "There is already a control with the name";
    case err::DialogCancelled: return "Cancel was selected.";
    case err::ElementNotFound: return "Element not found";
    case err::KeyNotUnique: return "Key is not unique in collection";
    case 35611: return "Property is read-only if image list contains images";  // an image list's size set once it holds images
    case err::ObjectRequired: return "Object required";
    case err::CannotCreate: return "ActiveX component can't create object";
    case err::FileOrClassNotFound: return "File name or class name not found during Automation operation";
    case err::NoMember: return "Object doesn't support this property or method";
    case err::NamedArgumentNotFound: return "Named argument not found";
    case err::ArgumentNotOptional: return "Argument not optional";
    case err::WrongArguments: return "Wrong number of arguments or invalid property assignment";
    case err::NoDefaultMember: return "Object not a collection";
    case err::EntryPointNotFound: return "Can't find DLL entry point";
    case err::UnsupportedType: return "Variable uses an Automation type not supported";
    case err::InvalidClipboardFormat: return "Invalid Clipboard format";
    case err::ClipboardFormatMismatch: return "Specified format doesn't match format of data";
    case err::InvalidPicture: return "Invalid picture";
    case err::CannotOpenClipboard: return "Can't open Clipboard";
    // Also reached by err::Framework (4000), which has no case: raising it by number alone yields
    // this general text.
    default: return "Application-defined or object-defined error";
  }
}

// The view is copied into a string because Error owns its description; raise(13) throws number 13
// with "Type mismatch".
void raise(int32_t number) { throw Error(number, app::name(), std::string(errorText(number))); }

void raise(int32_t number, std::string_view detail) {
  std::string text(errorText(number));
  // An empty detail adds no separator, so the text equals that of the form without detail. With 53
  // and "a.txt" the description becomes "File not found: a.txt", so callers should test the number
  // rather than the whole text.
  if (!detail.empty()) {
    text += ": ";
    text += detail;
  }
  throw Error(number, app::name(), std::move(text));
}

// The number isn't looked up, so any value passes through unchanged. Source and description have
// the same type: swapping them compiles without complaint.
void raise(int32_t number, std::string source, std::string description) {
  throw Error(number, std::move(source), std::move(description));
}

}  // namespace zrv
