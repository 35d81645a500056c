#include "ui/Culture.h"

#include "time/DateTime.h"
#include "ui/StringFormat.h"
#include "json/JToken.h"

#include <array>
#include <string>

namespace {

using Months = std::array<const char*, 12>;

constexpr Months ENGLISH_MONTHS = {"January", "February", "March",     "April",   "May",      "June",
                                   "July",    "August",   "September", "October", "November", "December"};
constexpr Months FRENCH_MONTHS = {"janvier", "février", "mars",      "avril",   "mai",      "juin",
                                  "juillet", "août",    "septembre", "octobre", "novembre", "décembre"};
constexpr Months GERMAN_MONTHS = {"Januar", "Februar", "März",      "April",   "Mai",      "Juni",
                                  "Juli",   "August",  "September", "Oktober", "November", "Dezember"};
constexpr Months SPANISH_MONTHS = {"enero", "febrero", "marzo",      "abril",   "mayo",      "junio",
                                   "julio", "agosto",  "septiembre", "octubre", "noviembre", "diciembre"};
constexpr Months ITALIAN_MONTHS = {"gennaio", "febbraio", "marzo",     "aprile",  "maggio",   "giugno",
                                   "luglio",  "agosto",   "settembre", "ottobre", "novembre", "dicembre"};
constexpr Months DUTCH_MONTHS = {"januari", "februari", "maart",     "april",   "mei",      "juni",
                                 "juli",    "augustus", "september", "oktober", "november", "december"};
constexpr Months PORTUGUESE_MONTHS = {"janeiro", "fevereiro", "março",    "abril",   "maio",     "junho",
                                      "julho",   "agosto",    "setembro", "outubro", "novembro", "dezembro"};
// Genitive forms: "24 декабря".
constexpr Months RUSSIAN_MONTHS = {"января", "февраля", "марта",    "апреля",  "мая",    "июня",
                                   "июля",   "августа", "сентября", "октября", "ноября", "декабря"};

// Patterns: yyyy year; MMMM month name; MM, M month; dd, d day; HH, H 24-hour; hh, h 12-hour;
// mm minutes; tt the AM/PM designator. Any other character is written as it is.
struct CultureRow {
    const char* name;
    // The two separators go into NumberFormat; the date patterns carry their own punctuation.
    char decimal;
    char group;
    bool percentSpaced;
    const char* monthDay;
    const char* shortDate;
    const char* shortTime;
    // Null where the month is written as a number followed by a character, as in "M月d日". Apply
    // then writes digits even for MMMM.
    const Months* months;
    // Empty in rows whose shortTime has no tt.
    const char* am;
    const char* pm;
};

// The first row is also the fallback for unknown names, so en-US has to stay first. Fields are
// filled by position, in the order of CultureRow.
constexpr CultureRow CULTURES[] = {
    {"en-US", '.', ',', false, "MMMM d", "M/d/yyyy", "h:mm tt", &ENGLISH_MONTHS, "AM", "PM"},
    {"fr-FR", ',', ' ', true, "d MMMM", "dd/MM/yyyy", "HH:mm", &FRENCH_MONTHS, "", ""},
    {"de-DE", ',', '.', true, "d. MMMM", "dd.MM.yyyy", "HH:mm", &GERMAN_MONTHS, "", ""},
    {"es-ES", ',', '.', true, "d 'de' MMMM", "dd/MM/yyyy", "H:mm", &SPANISH_MONTHS, "", ""},
    {"it-IT", ',', '.', false, "d MMMM", "dd/MM/yyyy", "HH:mm", &ITALIAN_MONTHS, "", ""},
    {"nl-NL", ',', '.', false, "d MMMM", "d-M-yyyy", "HH:mm", &DUTCH_MONTHS, "", ""},
    {"pt-PT", ',', ' ', false, "d 'de' MMMM", "dd/MM/yyyy", "HH:mm", &PORTUGUESE_MONTHS, "", ""},
    {"ru-RU", ',', ' ', true, "d MMMM", "dd.MM.yyyy", "H:mm", &RUSSIAN_MONTHS, "", ""},
    {"ja-JP", '.', ',', false, "M月d日", "yyyy/MM/dd", "H:mm", nullptr, "午前", "午後"},
    {"ko-KR", '.', ',', false, "M월 d일", "yyyy-MM-dd", "tt h:mm", nullptr, "오전", "오후"},
    {"zh-CN", '.', ',', false, "M月d日", "yyyy/M/d", "H:mm", nullptr, "上午", "下午"},
    {"zh-TW", '.', ',', false, "M月d日", "yyyy/M/d", "tt hh:mm", nullptr, "上午", "下午"},
};

// The match is exact, including case: "fr-FR" finds its row, while "fr" and "fr-CA" get the en-US
// one.
const CultureRow& RowOf(std::string_view name) {
    for (const auto& row : CULTURES)
        if (name == row.name) return row;
    return CULTURES[0];
}

// Pads with zeros up to width and never cuts: 5 at width 2 gives "05", and 2024 at width 1 stays
// "2024".
void Number(std::string& out, int value, int width) {
    std::string digits = std::to_string(value);
    if (static_cast<int>(digits.size()) < width) out.append(static_cast<size_t>(width) - digits.size(), '0');
    out += digits;
}

// Reads the pattern as runs of one repeated character, and the length of a run selects the form.
// For 24 December, "d 'de' MMMM" in es-ES gives "24 de diciembre".
std::string Apply(const CultureRow& row, std::string_view pattern, const DateTime& date) {
    std::string out;
    size_t i = 0;
    while (i < pattern.size()) {
        const char c = pattern[i];
        // Quotes keep pattern letters from being read as fields: without them the d of "de" would
        // be written as the day. An unclosed quote runs to the end of the pattern.
        if (c == '\'') {
            // A quoted literal.
            const size_t close = pattern.find('\'', i + 1);
            const size_t end = close == std::string_view::npos ? pattern.size() : close;
            out.append(pattern.substr(i + 1, end - i - 1));
            i = end + 1;
            continue;
        }
        size_t run = 1;
        while (i + run < pattern.size() && pattern[i + run] == c)
            ++run;
        // Hours 0 and 12 both show as 12, and 15 shows as 3. So 0:05 in en-US is "12:05 AM", and
        // 15:05 in ko-KR is "오후 3:05".
        const int twelve = date.Hour() % 12 == 0 ? 12 : date.Hour() % 12;
        switch (c) {
        case 'y':
            Number(out, date.Year(), 4);
            break;
        case 'M':
            if (run >= 4 && row.months)
                out += (*row.months)[static_cast<size_t>(date.Month() - 1)];
            else
                Number(out, date.Month(), run >= 2 ? 2 : 1);
            break;
        case 'd':
            Number(out, date.Day(), run >= 2 ? 2 : 1);
            break;
        case 'H':
            Number(out, date.Hour(), run >= 2 ? 2 : 1);
            break;
        case 'h':
            Number(out, twelve, run >= 2 ? 2 : 1);
            break;
        case 'm':
            Number(out, date.Minute(), 2);
            break;
        case 't':
            out += date.Hour() < 12 ? row.am : row.pm;
            break;
        default:
            // Bytes of multi-byte characters such as 월 also land here. In UTF-8 none of them
            // equals an ASCII letter, so they pass through unchanged.
            out.append(run, c);
            break;
        }
        i += run;
    }
    return out;
}

} // namespace

namespace Culture {

JCulture NumberFormat(std::string_view cultureName) {
    const CultureRow& row = RowOf(cultureName);
    JCulture culture;
    // Keeps the requested name even when the separators come from the fallback row. Later lookups
    // by that name fall back in the same way, so numbers and dates still agree.
    culture.name = std::string(cultureName);
    culture.decimalSeparator = row.decimal;
    culture.groupSeparator = row.group;
    return culture;
}

const std::string& Current() {
    return GetJsonCulture().name;
}

char DecimalSeparator() {
    return GetJsonCulture().decimalSeparator;
}

bool PercentSpaced(std::string_view cultureName) {
    return RowOf(cultureName).percentSpaced;
}

std::string Percent(double ratio, int decimals) {
    // A negative count is treated as 0, so -2 gives the format "P0" and 1 gives "P1".
    return FormatValue(ratio, "P" + std::to_string(decimals < 0 ? 0 : decimals));
}

std::string MonthDay(const DateTime& date) {
    const CultureRow& row = RowOf(Current());
    return Apply(row, row.monthDay, date);
}

// For 5 March 2024 this gives "3/5/2024" in en-US, "05.03.2024" in de-DE and "5-3-2024" in nl-NL.
std::string ShortDate(const DateTime& date) {
    const CultureRow& row = RowOf(Current());
    return Apply(row, row.shortDate, date);
}

std::string ShortTime(const DateTime& date) {
    const CultureRow& row = RowOf(Current());
    return Apply(row, row.shortTime, date);
}

} // namespace Culture
