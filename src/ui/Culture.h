#pragma once
// Number and date conventions of the current culture (the one the language picks, see
// LanguageCulture): the decimal separator that number texts and the JSON model's text conversions
// use, whole percentages ("P0"), and the month-and-day, short date and short time forms of dates.
// Cultures the table does not know write like "en-US".
#include <string>
#include <string_view>

class DateTime;
struct JCulture;

namespace Culture {

// The number conventions of a culture by name ("fr-FR"), as the JSON model takes them.
JCulture NumberFormat(std::string_view cultureName);

// The current culture's name ("en-US").
const std::string& Current();
char DecimalSeparator();
// Whether the culture writes a space between a percentage and its sign ("50 %").
bool PercentSpaced(std::string_view cultureName);
// `ratio` as a percentage with `decimals` decimals, as "{0:P0}" writes it (0.5 -> "50%", "50 %").
std::string Percent(double ratio, int decimals = 0);

// The month-and-day form: "December 24", "24 décembre", "24. Dezember", "12月24日".
std::string MonthDay(const DateTime& date);
// The short date: "12/24/2023", "24/12/2023", "24.12.2023", "2023/12/24".
std::string ShortDate(const DateTime& date);
// The short time: "3:05 PM", "15:05", "오후 3:05".
std::string ShortTime(const DateTime& date);

} // namespace Culture
