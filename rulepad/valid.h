// Checks shared by the value entry windows and the condition window: numeric texts, leap years,
// days of a month; the date window's texts; the range window's check.
#pragma once

#include <string>

// 1 when the text (whose length must be `length`) is an optional leading sign, digits and at most
// one point, with at most 12 digits before the point and 6 after it.
int VALID_IsNumeric(const char* text, int length);
int VALID_IsLeapYear(int year);
// 1 when the day does not pass the end of the month (February 29 only in a leap year) and the
// month is 1 to 12.
int VALID_IsValidDay(int day, int month, int year);
// "January" to "December", an empty text for any other number.
void WDATE_MonthName(int month, std::string* target);

namespace rulepad {

struct Date {
    int year = 1996, month = 1, day = 1;
};
// The date of an eight-digit "%04d%02d%02d" text; January 1, 1996 when the text is blank or not
// a valid day.
Date DateFromText(const std::string& text);
// "%04d%02d%02d".
std::string DateText(const Date& date);
// "%s %d, %d" with the month's name, the day and the year; empty when the month has no name.
std::string DateDisplayText(const Date& date);
// The range window's check of its two values (already in upper case): an empty text when they
// may be kept, else the message. Numeric values compare as numbers, others as texts.
std::string RangeProblem(const std::string& from, const std::string& to);

}  // namespace rulepad
