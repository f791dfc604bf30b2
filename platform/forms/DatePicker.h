// The date and time picker of the common controls ("MSComCtl2.DTPicker", type name DTPicker): a
// field showing a date with time of day in a pattern, edited a part at a time.
//
// Value is a date (a date-only value has no time); MinDate and MaxDate bound it (380 outside,
// also for Null or a text that is no date). Format chooses the pattern: 0 the long date, 1 the
// short date, 2 the long time of the locale, 3 CustomFormat. Pattern tokens: y (last digit of the
// year), yy, yyy and more (the whole year); M, MM, MMM (abbreviated month name), MMMM; d, dd, ddd
// (abbreviated day name), dddd; H, HH (24-hour clock); h, hh (12-hour clock); m, mm; s, ss; t (the
// first letter of the AM/PM mark), tt. Letters that are no token and text in single or double
// quotes (a doubled quote inside stands for itself) print as they stand. Names come in the
// language of the locale (platform/Locale, through Format's tables).
//
// Editing: the focused field shows one part highlighted; Left and Right move between the parts,
// Up and Down (and the spin buttons at the right edge) step it, wrapping within its range (a day
// within its month), digits type it. Each change by the user raises Change; Value set by code
// raises nothing.
//
// Drop-down calendar: F4 or Alt+Down (not with Format 2, a time) opens a month grid below the
// field, weeks starting on Sunday, the highlighted day first the value's. Left and Right move a
// day, Up and Down a week, Page Up and Page Down a month (the day kept within the month), Home and
// End to the month's first and last day; days outside MinDate and MaxDate are grey and never
// highlighted. Enter or a click on a day takes it (the time of day kept; Change when it differs),
// Esc, F4, Alt+Up or the focus leaving close it without a change; the arrows of its caption
// turn the month.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/Locale.h"
#include "platform/forms/Control.h"
#include "platform/forms/StylePainter.h"

namespace zrv::forms {

enum FormatConstants : int16_t { dtpLongDate = 0, dtpShortDate = 1, dtpTime = 2, dtpCustom = 3 };

// One piece of a picker's text: a literal or a part of the date.
struct PickerField {
  enum Kind : int { Literal, Year, Month, Day, Weekday, Hour24, Hour12, Minute, Second, AmPm };
  Kind kind = Literal;
  int letters = 0;   // how many pattern letters (the token's form)
  std::string text;  // as shown
  bool editable() const { return kind != Literal && kind != Weekday; }
};

// The date in the pattern, piece by piece; pickerText joins them.
std::vector<PickerField> pickerFields(Date value, std::string_view pattern, const LocaleSettings& loc);
std::string pickerText(Date value, std::string_view pattern, const LocaleSettings& loc = locale::current());

class DTPicker : public Control {
  ZRV_OBJECT(DTPicker)
 public:
  DTPicker();
  Variant Value() const { return Variant(value_); }
  void setValue(const Variant& value);
  Variant MinDate() const { return Variant(min_); }
  void setMinDate(const Variant& value);
  Variant MaxDate() const { return Variant(max_); }
  void setMaxDate(const Variant& value);
  int16_t Format() const { return format_; }
  void setFormat(int16_t value);
  std::string CustomFormat() const { return customFormat_; }
  void setCustomFormat(const std::string& value);
  // The value's parts (read only: the program sets Value).
  int16_t Year() const;
  int16_t Month() const;
  int16_t Day() const;
  int16_t Hour() const;
  int16_t Minute() const;
  int16_t Second() const;
  int16_t DayOfWeek() const;

  // ---- C++ side --------------------------------------------------------------------------------
  const char* windowClassName() const override { return "ZrvDTPicker"; }
  bool clicksOnRelease() const override { return false; }
  void paint(HDC dc, const RECT& client) override;
  void setFont(const FontDesc& font) override;
  // The pattern in force and the text shown.
  std::string pattern() const;
  std::string text() const;
  // The highlighted part: an index into pickerFields (-1 when none is editable).
  int currentField() const { return field_; }
  static constexpr int kSpinWidth = 15;
  // The drop-down calendar: whether it is open, its window, and the day it highlights.
  bool dropped() const { return calendar_ != 0; }
  HWND calendarWindow() const { return calendar_; }
  Date calendarDay() const { return calendarDay_; }
  void openCalendar();
  void closeCalendar();
  // Calendar geometry in its window's pixels: the day cell of a date of the shown month, and the
  // month arrows of the caption.
  RECT calendarCell(Date day) const;
  static constexpr int kCellWidth = 24;
  static constexpr int kCellHeight = 16;
  static constexpr int kCaptionHeight = 20;

 protected:
  LRESULT classMessage(UINT msg, WPARAM w, LPARAM l) override;
  uint32_t windowStyle() const override { return user::WS_TABSTOP; }

 private:
  Date readDate(const Variant& value) const;
  // Sets the value from the user's edit: kept within MinDate and MaxDate, Change when it moved.
  void userValue(Date value);
  void moveField(int direction);
  void stepField(int delta);
  void typeDigit(int digit);
  // The first editable field, or the one nearest after index.
  int editableFrom(int index, int direction) const;
  // The calendar: moves the highlight (kept within MinDate and MaxDate), takes it, draws it, and
  // answers its messages.
  void highlight(Date day);
  void calendarKey(UINT key);
  void takeCalendarDay(Date day);
  void paintCalendar(HDC dc, const RECT& client);
  static LRESULT calendarProc(HWND h, UINT msg, WPARAM w, LPARAM l);

  Date value_;
  Date min_;
  Date max_;
  int16_t format_ = dtpShortDate;
  std::string customFormat_;
  int field_ = -1;
  int typed_ = 0;       // digits typed into the current field so far
  int typedValue_ = 0;  // and their number
  bool focus_ = false;
  style::FontPair fonts_;
  HWND calendar_ = 0;
  Date calendarDay_;
};

}  // namespace zrv::forms
