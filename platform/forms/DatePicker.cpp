/*
 * Shows a date as a row of formatted fields and lets the user change it by arrow keys, digits,
 * spin buttons or a drop-down calendar. The format gives a pattern, and pickerFields cuts the
 * pattern and the value into fields; painting, hit testing and editing each build that same list,
 * and field_ is an index into it. User edits end in userValue, which keeps the value within the
 * limits and raises Change, while the property setters assign directly and raise nothing. The
 * calendar is a popup window that never takes the focus: the picker's own window receives the keys
 * and passes them on, and the popup's window procedure finds its picker through a per-thread
 * table.
 */
#include "platform/forms/DatePicker.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <unordered_map>

#include "platform/Clock.h"
#include "platform/DateTime.h"
#include "platform/Format.h"
#include "platform/draw/FontGdi.h"
#include "platform/forms/ControlClasses.h"
#include "platform/forms/StylePainter.h"
#include "platform/window/Caret.h"

namespace zrv::forms {

ZRV_CLASS(DTPicker, "MSComCtl2", ClassKind::NotCreatable, "") {
  declareControlMembers(c);
  declareFocusMembers(c);
  declareFontMembers(c);
  declarePointerMembers(c);
  c.prop("Value", &DTPicker::Value, &DTPicker::setValue);
  c.prop("MinDate", &DTPicker::MinDate, &DTPicker::setMinDate);
  c.prop("MaxDate", &DTPicker::MaxDate, &DTPicker::setMaxDate);
  c.prop("Format", &DTPicker::Format, &DTPicker::setFormat);
  c.prop("CustomFormat", &DTPicker::CustomFormat, &DTPicker::setCustomFormat);
  // The parts are read-only to programs; they change through Value.
  c.get("Year", &DTPicker::Year);
  c.get("Month", &DTPicker::Month);
  c.get("Day", &DTPicker::Day);
  c.get("Hour", &DTPicker::Hour);
  c.get("Minute", &DTPicker::Minute);
  c.get("Second", &DTPicker::Second);
  c.get("DayOfWeek", &DTPicker::DayOfWeek);
  c.defaultMember("Value");
  declareInputEvents(c);
  c.event("Change", asEvent<DTPicker>(&Control::Change));
}

namespace {

// Runs while static objects are initialised. The full name needs its own entry because the lookup
// strips only a "VB." prefix.
[[maybe_unused]] const bool kDTPickerRegistered = [] {
  const ControlFactory maker = [] { return std::static_pointer_cast<Control>(make<DTPicker>()); };
  registerControlClass("DTPicker", maker);
  registerControlClass("MSComCtl2.DTPicker", maker);
  return true;
}();

bool isLeapYear(int y) { return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0; }

// The month indexes the table, so it must be 1 to 12. February has 29 days in 2000 and 28 in 1900.
int daysIn(int year, int month) {
  static constexpr int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  return month == 2 && isLeapYear(year) ? 29 : kDays[month - 1];
}

// The width is a minimum, filled with zeros: 7 at width 2 gives "07", 2024 at width 1 gives
// "2024".
std::string digits(int value, int width) {
  char buf[16];
  std::snprintf(buf, sizeof buf, "%0*d", width, value);
  return buf;
}

Date dateOfParts(const datetime::Parts& p) {
  auto d = datetime::fromParts(p);
  if (!d) raise(err::InvalidPropertyValue);
  return *d;
}

// The locale's long date in the picker's letters.
std::string longDatePattern(const LocaleSettings& loc) {
  switch (loc.primaryLanguage()) {
    case 0x07: return "dddd, d. MMMM yyyy";
    case 0x0C: return "dddd d MMMM yyyy";
    default: return loc.name == "en-GB" ? "dd MMMM yyyy" : "dddd, MMMM d, yyyy";
  }
}

}  // namespace

// Each run of one pattern letter becomes a field, and neighbouring literal pieces join into one:
// "dd.MM.yyyy" gives day, ".", month, ".", year. The number and kinds of the fields depend on the
// pattern alone, not on the value, so an index into the list stays good while the value changes.
std::vector<PickerField> pickerFields(Date value, std::string_view pattern, const LocaleSettings& loc) {
  const datetime::Parts p = datetime::toParts(value);
  std::vector<PickerField> out;
  const auto literal = [&out](std::string_view text) {
    // Relies on a default PickerField being a literal.
    if (out.empty() || out.back().kind != PickerField::Literal) out.push_back(PickerField{});
    out.back().text += text;
  };
  size_t i = 0;
  while (i < pattern.size()) {
    const char c = pattern[i];
    if (c == '\'' || c == '"') {
      // Quoted text; a doubled quote inside is the quote itself.
      std::string text;
      size_t j = i + 1;
      for (; j < pattern.size(); ++j) {
        if (pattern[j] == c) {
          if (j + 1 < pattern.size() && pattern[j + 1] == c) {
            text += c;
            ++j;
            continue;
          }
          break;
        }
        text += pattern[j];
      }
      literal(text);
      // j is at the closing quote or, when the quote is never closed, at the pattern's end. In the
      // second case the rest of the pattern was taken as text and the loop stops.
      i = j + 1;
      continue;
    }
    // The length of the run picks the form of the field, so the whole run is taken at once.
    size_t run = 1;
    while (i + run < pattern.size() && pattern[i + run] == c) ++run;
    const int n = static_cast<int>(run);
    PickerField f;
    f.letters = n;
    switch (c) {
      case 'y':
        f.kind = PickerField::Year;
        // For 2024, "y" gives 4, "yy" gives 24, and three letters or more give the full year.
        f.text = n == 1 ? digits(p.year % 10, 1) : n == 2 ? digits(p.year % 100, 2) : digits(p.year, 1);
        break;
      case 'M':
        f.kind = PickerField::Month;
        // One or two letters give the number, three the short name, more the full name.
        f.text = n <= 2 ? digits(p.month, n) : std::string(monthName(p.month, n == 3, loc));
        break;
      case 'd':
        if (n <= 2) {
          f.kind = PickerField::Day;
          f.text = digits(p.day, n);
        } else {
          f.kind = PickerField::Weekday;
          f.text = std::string(weekdayName(datetime::weekday(value), n == 3, loc));
        }
        break;
      case 'H':
        f.kind = PickerField::Hour24;
        f.text = digits(p.hour, std::min(n, 2));
        break;
      case 'h':
        f.kind = PickerField::Hour12;
        // Hours 0 and 12 both show as 12; hour 13 shows as 1.
        f.text = digits(p.hour % 12 == 0 ? 12 : p.hour % 12, std::min(n, 2));
        break;
      case 'm':
        f.kind = PickerField::Minute;
        f.text = digits(p.minute, std::min(n, 2));
        break;
      case 's':
        f.kind = PickerField::Second;
        f.text = digits(p.second, std::min(n, 2));
        break;
      case 't': {
        f.kind = PickerField::AmPm;
        const std::string& mark = p.hour < 12 ? loc.am : loc.pm;
        f.text = n == 1 ? mark.substr(0, 1) : mark;
        break;
      }
      default:
        // Any other character stands for itself. The continue skips the push below, since literal
        // has already stored the text.
        literal(pattern.substr(i, run));
        i += run;
        continue;
    }
    out.push_back(std::move(f));
    i += run;
  }
  return out;
}

std::string pickerText(Date value, std::string_view pattern, const LocaleSettings& loc) {
  std::string s;
  for (const PickerField& f : pickerFields(value, pattern, loc)) s += f.text;
  return s;
}

// ---- DTPicker ----------------------------------------------------------------------------------

DTPicker::DTPicker()
    : value_(clock::today()),
      min_(dateOfParts(datetime::Parts{1601, 1, 1, 0, 0, 0, 0})),
      max_(dateOfParts(datetime::Parts{9999, 12, 31, 23, 59, 59, 0})) {
  // In twips; at 96 dpi, with 15 twips to the pixel, this is 161 by 21 pixels.
  setTwipRect(0, 0, 2415, 315);
  setBackColor(static_cast<int32_t>(0x80000005u));  // the window colour, as text fields have
}

// Gives callers a single error to expect: a failed conversion is raised again as an invalid
// property value, the same as for Null, Empty, a missing argument or an object.
Date DTPicker::readDate(const Variant& value) const {
  if (value.isNull() || value.isEmpty() || value.isMissing() || value.isObject()) raise(err::InvalidPropertyValue);
  try {
    return value.toDate();
  } catch (const Error&) {
    raise(err::InvalidPropertyValue);
  }
}

// A value outside the limits is refused here, where userValue would move it to the nearest limit.
// The checks come before the assignment, so a refused value leaves the old one in place.
void DTPicker::setValue(const Variant& value) {
  const Date d = readDate(value);
  if (d.serial < min_.serial || d.serial > max_.serial) raise(err::InvalidPropertyValue);
  value_ = d;
  invalidate();
}

// The lower limit may equal the upper one but not pass it, which keeps min_ <= max_ for the
// clamping elsewhere. A value that is now too early moves up to the limit without a Change event.
void DTPicker::setMinDate(const Variant& value) {
  const Date d = readDate(value);
  if (d.serial > max_.serial) raise(err::InvalidPropertyValue);
  min_ = d;
  if (value_.serial < min_.serial) value_ = min_;
  invalidate();
}

// The mirror of setMinDate. Limits include the time of day: with a maximum of 45000, a value of
// 45000.5 is too late and becomes 45000.
void DTPicker::setMaxDate(const Variant& value) {
  const Date d = readDate(value);
  if (d.serial < min_.serial) raise(err::InvalidPropertyValue);
  max_ = d;
  if (value_.serial > max_.serial) value_ = max_;
  invalidate();
}

void DTPicker::setFont(const FontDesc& font) {
  // The fonts held here were made for the old description, so they go before the new one is set.
  fonts_.reset();
  Control::setFont(font);
}

void DTPicker::setFormat(int16_t value) {
  if (value < dtpLongDate || value > dtpCustom) raise(err::InvalidPropertyValue);
  format_ = value;
  // field_ counts fields of the old pattern and would point at the wrong one in the new. -1 means
  // no current field; the next key or focus picks the first editable one.
  field_ = -1;
  invalidate();
}

void DTPicker::setCustomFormat(const std::string& value) {
  customFormat_ = value;
  field_ = -1;
  invalidate();
}

int16_t DTPicker::Year() const { return static_cast<int16_t>(datetime::toParts(value_).year); }
int16_t DTPicker::Month() const { return static_cast<int16_t>(datetime::toParts(value_).month); }
int16_t DTPicker::Day() const { return static_cast<int16_t>(datetime::toParts(value_).day); }
int16_t DTPicker::Hour() const { return static_cast<int16_t>(datetime::toParts(value_).hour); }
int16_t DTPicker::Minute() const { return static_cast<int16_t>(datetime::toParts(value_).minute); }
int16_t DTPicker::Second() const { return static_cast<int16_t>(datetime::toParts(value_).second); }
// 1 is Sunday, the numbering the calendar's columns rely on.
int16_t DTPicker::DayOfWeek() const { return static_cast<int16_t>(datetime::weekday(value_)); }

// Read from the current locale at each call and not stored, so the result follows the locale.
std::string DTPicker::pattern() const {
  const LocaleSettings& loc = locale::current();
  switch (format_) {
    case dtpLongDate: return longDatePattern(loc);
    case dtpTime: return loc.longTime;
    case dtpCustom: return customFormat_;
    default: return loc.shortDate;
  }
}

std::string DTPicker::text() const { return pickerText(value_, pattern()); }

// Looks at index itself first, then walks by direction, which must be 1 or -1. An index outside
// the list gives -1, so callers can pass field_ + 1 or field_ - 1 without checking.
int DTPicker::editableFrom(int index, int direction) const {
  const std::vector<PickerField> fields = pickerFields(value_, pattern(), locale::current());
  const int n = static_cast<int>(fields.size());
  for (int i = index; i >= 0 && i < n; i += direction)
    if (fields[static_cast<size_t>(i)].editable()) return i;
  return -1;
}

// The common end of the user's edits. Clamping comes before the comparison, so pushing against a
// limit that is already reached raises no Change. The event comes last, when a handler that reads
// Value gets the new date.
void DTPicker::userValue(Date value) {
  if (value.serial < min_.serial) value = min_;
  if (value.serial > max_.serial) value = max_;
  if (value == value_) return;
  value_ = value;
  invalidate();
  raiseChange();
}

// Ends any number being typed, then goes to the next editable field, passing over literals. At
// either end the current field stays.
void DTPicker::moveField(int direction) {
  typed_ = 0;
  if (field_ < 0) {
    field_ = editableFrom(0, 1);
  } else if (const int next = editableFrom(field_ + direction, direction); next >= 0) {
    field_ = next;
  }
  invalidate();
}

// Changes the current field alone and never carries: one minute after 10:59 is 10:00.
void DTPicker::stepField(int delta) {
  if (field_ < 0) field_ = editableFrom(0, 1);
  const std::vector<PickerField> fields = pickerFields(value_, pattern(), locale::current());
  if (field_ < 0 || field_ >= static_cast<int>(fields.size())) return;
  datetime::Parts p = datetime::toParts(value_);
  // Adding the range before the second remainder handles steps below lo, where C++ remainders are
  // negative. Month 0 in 1 to 12: -1 % 12 is -1, plus 12 is 11, and 1 + 11 gives 12.
  const auto wrap = [](int v, int lo, int hi) { return lo + (((v - lo) % (hi - lo + 1)) + (hi - lo + 1)) % (hi - lo + 1); };
  switch (fields[static_cast<size_t>(field_)].kind) {
    // The year stops at its ends where the other numbers wrap.
    case PickerField::Year: p.year = std::clamp(p.year + delta, 100, 9999); break;
    case PickerField::Month: p.month = wrap(p.month + delta, 1, 12); break;
    case PickerField::Day: p.day = wrap(p.day + delta, 1, daysIn(p.year, p.month)); break;
    case PickerField::Hour24:
    case PickerField::Hour12: p.hour = wrap(p.hour + delta, 0, 23); break;
    case PickerField::Minute: p.minute = wrap(p.minute + delta, 0, 59); break;
    case PickerField::Second: p.second = wrap(p.second + delta, 0, 59); break;
    // Either direction swaps the half of the day; the date stays.
    case PickerField::AmPm: p.hour = (p.hour + 12) % 24; break;
    default: return;
  }
  // A new month or year may lack the old day: 31 January stepped to February becomes the 28th or
  // 29th. Without this the parts would name no real date.
  p.day = std::min(p.day, daysIn(p.year, p.month));
  p.millisecond = 0;
  typed_ = 0;
  if (auto d = datetime::fromParts(p)) userValue(*d);
}

// Builds a number in typedValue_ while typed_ counts its digits. A valid number takes effect at
// once, so typing 1 then 2 in the month sets January, then December, each with its own Change. A
// full field passes the typing on to the next editable one.
void DTPicker::typeDigit(int digit) {
  if (field_ < 0) field_ = editableFrom(0, 1);
  const std::vector<PickerField> fields = pickerFields(value_, pattern(), locale::current());
  if (field_ < 0 || field_ >= static_cast<int>(fields.size())) return;
  const PickerField::Kind kind = fields[static_cast<size_t>(field_)].kind;
  if (kind == PickerField::AmPm) return;
  typedValue_ = typed_ == 0 ? digit : typedValue_ * 10 + digit;
  ++typed_;
  datetime::Parts p = datetime::toParts(value_);
  const int width = kind == PickerField::Year ? 4 : 2;
  bool set = true;
  switch (kind) {
    // A year waits for its fourth digit, so typing 2024 does not set the years 2, 20 and 202 on
    // the way. Four digits below 100, such as 0099, change nothing.
    case PickerField::Year: set = typed_ == width && typedValue_ >= 100; if (set) p.year = typedValue_; break;
    case PickerField::Month: set = typedValue_ >= 1 && typedValue_ <= 12; if (set) p.month = typedValue_; break;
    case PickerField::Day: set = typedValue_ >= 1 && typedValue_ <= daysIn(p.year, p.month); if (set) p.day = typedValue_; break;
    case PickerField::Hour24: set = typedValue_ <= 23; if (set) p.hour = typedValue_; break;
    case PickerField::Hour12:
      set = typedValue_ >= 1 && typedValue_ <= 12;
      // Keeps the half of the day: 3 typed in the afternoon gives 15, and 12 gives 12 in the
      // afternoon but 0 in the morning.
      if (set) p.hour = typedValue_ % 12 + (p.hour >= 12 ? 12 : 0);
      break;
    case PickerField::Minute: set = typedValue_ <= 59; if (set) p.minute = typedValue_; break;
    case PickerField::Second: set = typedValue_ <= 59; if (set) p.second = typedValue_; break;
    default: return;
  }
  // In the month, 1 then 5 makes no 15, so the 5 starts afresh and sets May. A first digit that is
  // no value yet, such as 0, just waits for the second. The repeated call counts from one digit
  // again, so it cannot come back here.
  if (!set && typed_ > 1 && kind != PickerField::Year) {
    // A second digit that makes no value starts the field again with it.
    typed_ = 0;
    typeDigit(digit);
    return;
  }
  if (set) {
    p.day = std::min(p.day, daysIn(p.year, p.month));
    if (auto d = datetime::fromParts(p)) userValue(*d);
  }
  // With no editable field to the right the current one stays, and the next digit starts a new
  // number in it.
  if (typed_ >= width) {
    typed_ = 0;
    if (const int next = editableFrom(field_ + 1, 1); next >= 0) field_ = next;
    invalidate();
  }
}

// ---- the drop-down calendar ----------------------------------------------------------------------

namespace {

// Finds the picker for a popup's messages. Windows delivers a window's messages on the thread that
// created it, so a table per thread needs no lock. The pointers own nothing; closeCalendar removes
// the entry.
thread_local std::unordered_map<user::HWND, DTPicker*> tCalendars;
constexpr const char* kCalendarClass = "ZrvDTPCalendar";
constexpr int kCalendarMargin = 4;

datetime::Parts partsOf(Date d) { return datetime::toParts(d); }

// Month must be 1 to 12; a day past the month's end becomes its last day.
Date dayOf(int year, int month, int day) {
  datetime::Parts p;
  p.year = year;
  p.month = month;
  p.day = std::min(day, daysIn(year, month));
  const auto d = datetime::fromParts(p);
  return d ? *d : Date{};
}

// The month moved by delta months, the day kept within it.
Date addMonths(Date d, int delta) {
  const datetime::Parts p = partsOf(d);
  // Counting months from year 0 lets the year carry by itself: December 2023 plus one is 2023 * 12
  // + 11 + 1 = 24288, which divides into year 2024, remainder 0, so January. The day is then cut
  // to fit: 31 January 2024 plus one month is 29 February.
  int index = p.year * 12 + (p.month - 1) + delta;
  const int year = std::clamp(index / 12, 100, 9999);
  const int month = index % 12 + 1;
  return dayOf(year, month, p.day);
}

Date dateOnly(Date d) { return Date{std::floor(d.serial)}; }

}  // namespace

// Does nothing if the calendar is already open, if the control has no window, or if the format
// shows only a time.
void DTPicker::openCalendar() {
  using namespace user;
  if (calendar_ != 0 || window() == 0 || format_ == dtpTime) return;
  thread_local bool registered = false;
  if (!registered) {
    WNDCLASSA wc{};
    wc.lpfnWndProc = makeWindowProc(&DTPicker::calendarProc);
    wc.lpszClassName = kCalendarClass;
    wc.hCursor = LoadCursorA(0, IDC_ARROW);
    RegisterClassA(&wc);
    registered = true;
  }
  RECT field{};
  GetWindowRect(window(), &field);
  const int width = 7 * kCellWidth + 2 * kCalendarMargin;
  // Seven rows: one for the weekday names and six for weeks. A month of 31 days that starts on a
  // Saturday needs 6 + 31 = 37 cells, more than five weeks hold.
  const int height = kCaptionHeight + 7 * kCellHeight + 2 * kCalendarMargin;
  calendarDay_ = dateOnly(value_);
  const HWND h = CreateWindowExA(WS_EX_TOPMOST, kCalendarClass, "", WS_POPUP | WS_BORDER, field.left, field.bottom,
                                 width, height, window(), 0, 0, 0);
  if (h == 0) return;
  // The entry is made only once the window exists, so messages sent during its creation find no
  // picker and get the default handling.
  calendar_ = h;
  tCalendars[h] = this;
  // Shown without being activated: were the focus to move to the popup, the picker's WM_KILLFOCUS
  // would close it again at once.
  ShowWindow(h, SW_SHOWNOACTIVATE);
}

// May be called at any time. The handle and the table entry are cleared before the window is
// destroyed, so messages sent during destruction no longer reach the picker and a nested call
// returns at once.
void DTPicker::closeCalendar() {
  if (calendar_ == 0) return;
  const HWND h = calendar_;
  calendar_ = 0;
  tCalendars.erase(h);
  user::DestroyWindow(h);
}

// Moves the calendar's mark, leaving value_ alone. Limits count by whole days here, so the day of
// a minimum with a time in it can still be marked. The month shown is the marked day's month, so
// this also turns the page, hence the full repaint.
void DTPicker::highlight(Date day) {
  day = dateOnly(day);
  if (day.serial < std::floor(min_.serial)) day = dateOnly(min_);
  if (day.serial > std::floor(max_.serial)) day = dateOnly(max_);
  calendarDay_ = day;
  if (calendar_ != 0) user::InvalidateRect(calendar_, nullptr, 1);
}

void DTPicker::takeCalendarDay(Date day) {
  // The Change handler run by userValue may let go of the last reference to the control; this one
  // keeps it alive until the function ends.
  Ref<Object> keep = self();
  // The time of day survives the choice: value 45000.75 and day 45010 give 45010.75. Should the
  // result pass a limit on its own day, userValue moves it to that limit.
  const double time = value_.serial - std::floor(value_.serial);
  closeCalendar();
  userValue(Date{std::floor(day.serial) + (value_.serial < 0 ? -time : time)});
}

// Moves go through highlight and so stay within the limits; only Enter changes the value. The page
// keys keep the day where the month has it: from 31 March 2023, Page Up gives 28 February, and
// Page Down then gives 28 March.
void DTPicker::calendarKey(UINT key) {
  using namespace user;
  const datetime::Parts p = partsOf(calendarDay_);
  switch (key) {
    case VK_LEFT: highlight(Date{calendarDay_.serial - 1}); break;
    case VK_RIGHT: highlight(Date{calendarDay_.serial + 1}); break;
    case VK_UP: highlight(Date{calendarDay_.serial - 7}); break;
    case VK_DOWN: highlight(Date{calendarDay_.serial + 7}); break;
    case VK_PRIOR: highlight(addMonths(calendarDay_, -1)); break;
    case VK_NEXT: highlight(addMonths(calendarDay_, 1)); break;
    case VK_HOME: highlight(dayOf(p.year, p.month, 1)); break;
    case VK_END: highlight(dayOf(p.year, p.month, daysIn(p.year, p.month))); break;
    case VK_RETURN: takeCalendarDay(calendarDay_); break;
    case VK_ESCAPE:
    case VK_F1 + 3: closeCalendar(); break;
    default: break;
  }
}

// The day must lie in the month shown. For a month starting on a Wednesday the offset is 3, so the
// 15th has index 14 + 3 = 17: column 3, week row 2. One more row is added for the weekday names.
// Painting and clicking both use this, which keeps them in step.
RECT DTPicker::calendarCell(Date day) const {
  const datetime::Parts shown = partsOf(calendarDay_);
  const Date first = dayOf(shown.year, shown.month, 1);
  const int offset = datetime::weekday(first) - 1;  // Sunday first
  const int index = static_cast<int>(std::floor(day.serial) - std::floor(first.serial)) + offset;
  const int col = index % 7, row = index / 7;
  const int left = kCalendarMargin + col * kCellWidth;
  const int top = kCalendarMargin + kCaptionHeight + (row + 1) * kCellHeight;
  return RECT{left, top, left + kCellWidth, top + kCellHeight};
}

void DTPicker::paintCalendar(HDC dc, const RECT& client) {
  const LocaleSettings& loc = locale::current();
  style::fill(dc, client, 0x80000005u);
  const datetime::Parts shown = partsOf(calendarDay_);
  gdi::HGDIOBJ old = gdi::SelectObject(dc, fonts_.get(font(), false));
  const int oldMode = gdi::SetBkMode(dc, gdi::TRANSPARENT);
  // The caption: month and year between the arrows that turn the month.
  RECT caption{client.left, client.top, client.right, client.top + kCalendarMargin + kCaptionHeight};
  style::fill(dc, caption, 0x8000000Fu);
  // calendarProc takes clicks within 22 pixels of either side as a turn of the month; arrows moved
  // or resized here need the same change there.
  const RECT back{caption.left + 2, caption.top + 2, caption.left + 20, caption.bottom - 2};
  const RECT next{caption.right - 20, caption.top + 2, caption.right - 2, caption.bottom - 2};
  style::arrow(dc, back, style::Arrow::Left, true);
  style::arrow(dc, next, style::Arrow::Right, true);
  const std::string title = std::string(monthName(shown.month, false, loc)) + " " + std::to_string(shown.year);
  gdi::SetTextColor(dc, gdi::GetSysColor(gdi::COLOR_BTNTEXT));
  RECT titleRect = caption;
  gdi::DrawTextA(dc, title.c_str(), static_cast<int>(title.size()), &titleRect,
                 gdi::DT_CENTER | gdi::DT_VCENTER | gdi::DT_SINGLELINE | gdi::DT_NOPREFIX);
  // The weekdays' initials, then the days of the month.
  for (int i = 0; i < 7; ++i) {
    // Weekday 1 goes in column 0, matching the offset in calendarCell.
    const std::string name(weekdayName(i + 1, true, loc).substr(0, 2));
    RECT r{kCalendarMargin + i * kCellWidth, kCalendarMargin + kCaptionHeight, kCalendarMargin + (i + 1) * kCellWidth,
           kCalendarMargin + kCaptionHeight + kCellHeight};
    gdi::SetTextColor(dc, gdi::GetSysColor(gdi::COLOR_GRAYTEXT));
    gdi::DrawTextA(dc, name.c_str(), static_cast<int>(name.size()), &r,
                   gdi::DT_CENTER | gdi::DT_VCENTER | gdi::DT_SINGLELINE | gdi::DT_NOPREFIX);
  }
  for (int d = 1; d <= daysIn(shown.year, shown.month); ++d) {
    const Date day = dayOf(shown.year, shown.month, d);
    RECT r = calendarCell(day);
    // Grey marks the days that calendarProc refuses on a click.
    const bool inRange = day.serial >= std::floor(min_.serial) && day.serial <= std::floor(max_.serial);
    const bool current = day == calendarDay_;
    if (current) {
      gdi::FillRect(dc, &r, gdi::GetSysColorBrush(gdi::COLOR_HIGHLIGHT));
      gdi::SetTextColor(dc, gdi::GetSysColor(gdi::COLOR_HIGHLIGHTTEXT));
    } else {
      gdi::SetTextColor(dc, gdi::GetSysColor(inRange ? gdi::COLOR_WINDOWTEXT : gdi::COLOR_GRAYTEXT));
    }
    const std::string text = std::to_string(d);
    gdi::DrawTextA(dc, text.c_str(), static_cast<int>(text.size()), &r,
                   gdi::DT_CENTER | gdi::DT_VCENTER | gdi::DT_SINGLELINE | gdi::DT_NOPREFIX);
  }
  gdi::SetBkMode(dc, oldMode);
  gdi::SelectObject(dc, old);
}

LRESULT DTPicker::calendarProc(HWND h, UINT msg, WPARAM w, LPARAM l) {
  using namespace user;
  auto it = tCalendars.find(h);
  DTPicker* picker = it != tCalendars.end() ? it->second : nullptr;
  // Reached while the window is being created and once closeCalendar has removed its entry.
  if (picker == nullptr) return DefWindowProcA(h, msg, w, l);
  switch (msg) {
    case WM_MOUSEACTIVATE: return MA_NOACTIVATE;  // the field keeps the focus
    case WM_PAINT: {
      PAINTSTRUCT ps{};
      HDC dc = BeginPaint(h, &ps);
      RECT client{};
      GetClientRect(h, &client);
      picker->paintCalendar(dc, client);
      EndPaint(h, &ps);
      return 0;
    }
    // paintCalendar fills the whole client area, so erasing first would only add flicker.
    case WM_ERASEBKGND: return 1;
    case WM_LBUTTONDOWN: {
      const int x = GET_X_LPARAM(l), y = GET_Y_LPARAM(l);
      RECT client{};
      GetClientRect(h, &client);
      if (y < kCalendarMargin + kCaptionHeight) {
        if (x < 22) picker->highlight(addMonths(picker->calendarDay_, -1));
        if (x >= client.right - 22) picker->highlight(addMonths(picker->calendarDay_, 1));
        return 0;
      }
      const datetime::Parts shown = partsOf(picker->calendarDay_);
      // Tests the click against the cells of the days themselves, so the weekday names and the
      // blank cells do nothing.
      for (int d = 1; d <= daysIn(shown.year, shown.month); ++d) {
        const Date day = dayOf(shown.year, shown.month, d);
        const RECT r = picker->calendarCell(day);
        if (x >= r.left && x < r.right && y >= r.top && y < r.bottom) {
          // takeCalendarDay destroys this window and may run a Change handler, so picker must not
          // be used after it; the return below sees to that.
          if (day.serial >= std::floor(picker->min_.serial) && day.serial <= std::floor(picker->max_.serial))
            picker->takeCalendarDay(day);
          return 0;
        }
      }
      return 0;
    }
    default: return DefWindowProcA(h, msg, w, l);
  }
}

LRESULT DTPicker::classMessage(UINT msg, WPARAM w, LPARAM l) {
  using namespace user;
  // While the calendar is open the keys are its own.
  if (calendar_ != 0 && msg == WM_KEYDOWN) {
    // Keys the calendar has no use for are swallowed too, so none of them edits the field behind
    // it.
    calendarKey(static_cast<UINT>(w));
    return 0;
  }
  if (calendar_ != 0 && msg == WM_SYSKEYDOWN && (w == VK_UP || w == VK_DOWN)) {
    // Returning here matters for Alt+Down, which would otherwise meet the opening test just below
    // and bring the calendar straight back.
    closeCalendar();
    return 0;
  }
  // F4 or Alt+Down opens the calendar.
  if (calendar_ == 0 && ((msg == WM_KEYDOWN && w == VK_F1 + 3) || (msg == WM_SYSKEYDOWN && w == VK_DOWN))) {
    openCalendar();
    return 0;
  }
  switch (msg) {
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK: {
      // Comes first because gaining the focus may pick the first field; the click then overrides
      // that choice.
      if (GetFocus() != window()) user::SetFocus(window());
      RECT client{};
      GetClientRect(window(), &client);
      const int x = GET_X_LPARAM(l), y = GET_Y_LPARAM(l);
      if (x >= client.right - kSpinWidth) {
        stepField(y < (client.top + client.bottom) / 2 ? 1 : -1);
        return 0;
      }
      // The part under the pointer becomes the current one.
      HDC dc = GetDC(window());
      gdi::HGDIOBJ old = gdi::SelectObject(dc, fonts_.get(font(), false));
      // Must match where paint starts the text: 2 pixels of frame plus 1.
      int left = 3;
      const std::vector<PickerField> fields = pickerFields(value_, pattern(), locale::current());
      for (size_t i = 0; i < fields.size(); ++i) {
        gdi::SIZE extent{};
        gdi::GetTextExtentPoint32A(dc, fields[i].text.c_str(), static_cast<int>(fields[i].text.size()), &extent);
        // The first piece ending to the right of the pointer is the one hit. A literal passes the
        // click to the next editable field on its right; with none there, or a click past the
        // text, the current field stays.
        if (x < left + extent.cx) {
          const int found = editableFrom(static_cast<int>(i), 1);
          if (fields[i].editable()) field_ = static_cast<int>(i);
          else if (found >= 0) field_ = found;
          break;
        }
        left += extent.cx;
      }
      gdi::SelectObject(dc, old);
      ReleaseDC(window(), dc);
      typed_ = 0;
      invalidate();
      return 0;
    }
    case WM_KEYDOWN:
      switch (w) {
        case VK_LEFT: moveField(-1); return 0;
        case VK_RIGHT: moveField(1); return 0;
        case VK_UP: stepField(1); return 0;
        case VK_DOWN: stepField(-1); return 0;
        default: break;
      }
      break;
    case WM_CHAR:
      if (w >= '0' && w <= '9') {
        typeDigit(static_cast<int>(w - '0'));
        return 0;
      }
      break;
    // Without this a dialog's key handling would use the arrows to move between controls.
    case WM_GETDLGCODE: return DLGC_WANTARROWS | DLGC_WANTCHARS;
    case WM_DESTROY:
      // The popup must not outlive the window, as the table still points at this picker.
      closeCalendar();
      break;
    case WM_SETFOCUS:
    case WM_KILLFOCUS:
      if (msg == WM_KILLFOCUS) closeCalendar();
      focus_ = msg == WM_SETFOCUS;
      // A field chosen earlier is kept when the focus comes back.
      if (focus_ && field_ < 0) field_ = editableFrom(0, 1);
      typed_ = 0;
      // The caret stands after the field being edited (placed as it is painted).
      if (focus_) {
        RECT c{};
        GetClientRect(window(), &c);
        CreateCaret(window(), 0, 1, std::max(1, static_cast<int>(c.bottom - c.top) - 6));
        // Out of sight until the first paint knows where the field ends.
        SetCaretPos(-100, -100);
        ShowCaret(window());
      } else if (caret::owner() == window()) {
        // A thread has just one caret, so it is destroyed only while it belongs to this window.
        DestroyCaret();
      }
      invalidate();
      break;
    default: break;
  }
  // Focus and destroy messages arrive here as well, after the picker's own part is done.
  return Control::classMessage(msg, w, l);
}

void DTPicker::paint(HDC dc, const RECT& client) {
  const bool enabled = enabledOnForm();
  style::fill(dc, client, enabled ? static_cast<uint32_t>(BackColor()) : 0x8000000Fu);
  style::sunkenFrame(dc, client);
  RECT inner = client;
  gdi::InflateRect(&inner, -2, -2);
  // The spin buttons at the right.
  const RECT up{inner.right - kSpinWidth, inner.top, inner.right, (inner.top + inner.bottom) / 2};
  // Starts where the upper button ends, so an odd height leaves no gap.
  const RECT down{inner.right - kSpinWidth, up.bottom, inner.right, inner.bottom};
  for (const RECT& r : {up, down}) {
    style::fill(dc, r, 0x8000000Fu);
    style::raisedFrame(dc, r);
  }
  style::arrow(dc, up, style::Arrow::Up, enabled);
  style::arrow(dc, down, style::Arrow::Down, enabled);

  gdi::HGDIOBJ old = gdi::SelectObject(dc, fonts_.get(font(), false));
  const int oldMode = gdi::SetBkMode(dc, gdi::TRANSPARENT);
  // The text area ends where the spin buttons begin.
  const RECT clip{inner.left, inner.top, up.left, inner.bottom};
  int left = inner.left + 1;
  const std::vector<PickerField> fields = pickerFields(value_, pattern(), locale::current());
  for (size_t i = 0; i < fields.size(); ++i) {
    const std::string& s = fields[i].text;
    gdi::SIZE extent{};
    gdi::GetTextExtentPoint32A(dc, s.c_str(), static_cast<int>(s.size()), &extent);
    RECT r{left, clip.top, std::min(left + static_cast<int>(extent.cx), static_cast<int>(clip.right)), clip.bottom};
    // The current field is marked only while the control has the focus and is enabled; field_
    // itself is kept.
    const bool current = focus_ && enabled && static_cast<int>(i) == field_;
    if (current) {
      if (user::caret::owner() == window()) user::SetCaretPos(r.right, clip.top + 1);
      gdi::FillRect(dc, &r, gdi::GetSysColorBrush(gdi::COLOR_HIGHLIGHT));
      gdi::SetTextColor(dc, gdi::GetSysColor(gdi::COLOR_HIGHLIGHTTEXT));
    } else {
      gdi::SetTextColor(dc, enabled ? style::rgbOf(static_cast<uint32_t>(ForeColor())) : gdi::GetSysColor(gdi::COLOR_GRAYTEXT));
    }
    gdi::DrawTextA(dc, s.c_str(), static_cast<int>(s.size()), &r,
                   gdi::DT_SINGLELINE | gdi::DT_VCENTER | gdi::DT_NOPREFIX | gdi::DT_NOCLIP);
    left += extent.cx;
    // Fields beyond the text area are neither measured nor drawn.
    if (left >= clip.right) break;
  }
  gdi::SetBkMode(dc, oldMode);
  // Puts the old font back, so that the picker's font is no longer in use by dc if it is later
  // dropped.
  gdi::SelectObject(dc, old);
}

}  // namespace zrv::forms
