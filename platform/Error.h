// Errors of the framework.
//
// Every failure that crosses a public member travels as one exception type carrying the three
// facts callers look at: a number, a source and a description. The framework's own failures use
// number 4000 with an upper-case source naming the operation ("DATA.SAVE") and an English text;
// failures of the runtime itself keep the numbers and English texts that programs written for
// the original platform test for (13 type mismatch, 438 unknown member, ...). Members that take a
// pRaiseError flag catch this type and return False instead; nothing else is special.
#pragma once

#include <cstdint>
#include <exception>
#include <string>
#include <string_view>

namespace zrv {

// Run-time error numbers with the platform's meaning.
namespace err {
inline constexpr int32_t ReturnWithoutGoSub = 3;
inline constexpr int32_t InvalidCall = 5;
inline constexpr int32_t Overflow = 6;
inline constexpr int32_t OutOfMemory = 7;
inline constexpr int32_t Subscript = 9;
inline constexpr int32_t ArrayFixed = 10;
inline constexpr int32_t DivisionByZero = 11;
inline constexpr int32_t TypeMismatch = 13;
inline constexpr int32_t OutOfStringSpace = 14;
inline constexpr int32_t BadFileName = 52;
inline constexpr int32_t FileNotFound = 53;
inline constexpr int32_t BadFileMode = 54;
inline constexpr int32_t FileAlreadyOpen = 55;
inline constexpr int32_t DeviceIO = 57;
inline constexpr int32_t FileExists = 58;
inline constexpr int32_t InputPastEnd = 62;
inline constexpr int32_t DiskFull = 61;
inline constexpr int32_t PermissionDenied = 70;
inline constexpr int32_t PathFileAccess = 75;
inline constexpr int32_t PathNotFound = 76;
inline constexpr int32_t DllLoad = 48;
inline constexpr int32_t ObjectNotSet = 91;
inline constexpr int32_t InvalidNull = 94;
inline constexpr int32_t ElementNotExist = 340;
inline constexpr int32_t ObjectAlreadyLoaded = 360;
inline constexpr int32_t CannotLoadOrUnload = 361;
inline constexpr int32_t CannotUnloadDesignControl = 362;
inline constexpr int32_t ObjectUnloaded = 364;
inline constexpr int32_t CannotUnloadHere = 365;
inline constexpr int32_t InvalidPropertyValue = 380;
inline constexpr int32_t InvalidPropertyIndex = 381;
inline constexpr int32_t PropertyReadOnly = 383;
inline constexpr int32_t PropertyWriteOnly = 394;
inline constexpr int32_t AlreadyShown = 400;
inline constexpr int32_t ModelessWhileModal = 401;
inline constexpr int32_t MdiModal = 403;
inline constexpr int32_t NoMdiForm = 366;
inline constexpr int32_t ControlNameInUse = 727;
inline constexpr int32_t DialogCancelled = 32755;
inline constexpr int32_t ElementNotFound = 35601;
inline constexpr int32_t KeyNotUnique = 35602;
inline constexpr int32_t ObjectRequired = 424;
inline constexpr int32_t CannotCreate = 429;
inline constexpr int32_t NoMember = 438;
inline constexpr int32_t NamedArgumentNotFound = 448;
inline constexpr int32_t ArgumentNotOptional = 449;
inline constexpr int32_t WrongArguments = 450;
inline constexpr int32_t NoDefaultMember = 451;
inline constexpr int32_t EntryPointNotFound = 453;
inline constexpr int32_t UnsupportedType = 458;
inline constexpr int32_t InvalidClipboardFormat = 460;
inline constexpr int32_t ClipboardFormatMismatch = 461;
inline constexpr int32_t InvalidPicture = 481;
inline constexpr int32_t CannotOpenClipboard = 521;
inline constexpr int32_t Framework = 4000;
}  // namespace err

class Error : public std::exception {
 public:
  Error(int32_t number, std::string source, std::string description);

  int32_t number() const noexcept { return number_; }
  const std::string& source() const noexcept { return source_; }
  const std::string& description() const noexcept { return description_; }
  const char* what() const noexcept override { return description_.c_str(); }

 private:
  int32_t number_;
  std::string source_;
  std::string description_;
};

// The platform's English text of a run-time error number ("Type mismatch"); for numbers it does
// not know, "Application-defined or object-defined error".
std::string_view errorText(int32_t number) noexcept;

// Raises a run-time error with the platform's text. The source is the running application's name,
// as the platform fills it in.
[[noreturn]] void raise(int32_t number);
// Raises a run-time error with the platform's text followed by a detail (a file or member name).
[[noreturn]] void raise(int32_t number, std::string_view detail);
// Raises an error with its own source and description (the framework's 4000 errors).
[[noreturn]] void raise(int32_t number, std::string source, std::string description);

}  // namespace zrv
