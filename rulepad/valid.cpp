// Numeric, leap-year and day checks; the date window's date texts; the range window's check.
#include "rulepad/valid.h"
#include "rulepad/text_bits.h"

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>

// Checks numbers, days and ranges and turns dates into texts, keeping no state between calls. The
// leap-year rule feeds the day check, which decides whether DateFromText keeps a parsed date or
// returns the default one. The numeric check in turn decides how RangeProblem compares its two
// values.
int VALID_IsNumeric(const char* text, int length) {
    if (!text || length < 0 || std::strlen(text) != static_cast<size_t>(length)) return 0;
    int digits = 0, decimals = 0;
    bool point = false;
    for (int i = 0; i < length; ++i) {
        unsigned char c = static_cast<unsigned char>(text[i]);
        if (std::isdigit(c)) {
            ++digits;
            if (point) ++decimals;
        } else if (c == '.') {
            if (point) return 0;
            point = true;
        } else if ((c == '+' || c == '-') && i == 0) {
            continue;
        } else {
            return 0;
        }
    }
    // digits counts both sides of the point, so the difference is the whole part; leading zeros
    // count too. For "1.25" that is 3 - 2 = 1.
    return decimals <= 6 && digits - decimals <= 12 ? 1 : 0;
}

int VALID_IsLeapYear(int year) {
    if (year % 4 != 0) return 0;
    if (year % 100 != 0) return 1;
    return year % 400 == 0 ? 1 : 0;
}

// Sets only an upper bound, so a day of 0 or less passes in a real month; callers test for day < 1
// themselves.
int VALID_IsValidDay(int day, int month, int year) {
    switch (month) {
    case 1: case 3: case 5: case 7: case 8: case 10: case 12: return day <= 31 ? 1 : 0;
    case 4: case 6: case 9: case 11: return day <= 30 ? 1 : 0;
    case 2: return day <= 28 || (day == 29 && VALID_IsLeapYear(year)) ? 1 : 0;
    default: return 0;
    }
}

void WDATE_MonthName(int month, std::string* target) {
    static const char* const kNames[] = {"January", "February", "March",     "April",   "May",      "June",
                                         "July",    "August",   "September", "October", "November", "December"};
    if (target) *target = month >= 1 && month <= 12 ? kNames[month - 1] : "";
}

namespace rulepad {
namespace {

using text::Blank;

// A start beyond the end gives 0, where substr could throw, so short texts are accepted here and
// refused later as day 0.
int Number(const std::string& text, size_t at, size_t length) {
    return at < text.size() ? std::atoi(text.substr(at, length).c_str()) : 0;
}


}  // namespace

Date DateFromText(const std::string& text) {
    // "20000229" splits into 2000, 2 and 29; anything after the eighth character is ignored.
    Date date{Number(text, 0, 4), Number(text, 4, 2), Number(text, 6, 2)};
    if (Blank(text) || date.day < 1 || !VALID_IsValidDay(date.day, date.month, date.year)) return Date{};
    return date;
}

std::string DateText(const Date& date) {
    char text[32];
    std::snprintf(text, sizeof text, "%04d%02d%02d", date.year, date.month, date.day);
    return text;
}

std::string DateDisplayText(const Date& date) {
    std::string month;
    WDATE_MonthName(date.month, &month);
    if (month.empty()) return {};
    return month + " " + std::to_string(date.day) + ", " + std::to_string(date.year);
}

std::string RangeProblem(const std::string& from, const std::string& to) {
    if (Blank(from) || Blank(to)) return "Range should have both from and to values";
    bool greater;
    // Both values must be numeric; if either is not, both are compared as texts, byte by byte.
    if (VALID_IsNumeric(from.c_str(), static_cast<int>(from.size())) &&
        VALID_IsNumeric(to.c_str(), static_cast<int>(to.size())))
        greater = std::strtod(from.c_str(), nullptr) > std::strtod(to.c_str(), nullptr);
    else
        greater = from.compare(to) > 0;
    return greater ? "From Range must be less than or equal to To Range" : "";
}

}  // namespace rulepad
