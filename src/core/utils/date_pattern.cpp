#include "core/utils/date_pattern.h"

#include <array>
#include <chrono>
#include <span>
#include <vector>

#include "core/utils/date_names.h"

namespace shelvora::date_pattern {
namespace {

constexpr std::array<std::string_view, 12> kMonthNames = {
    "January", "February", "March",     "April",   "May",      "June",
    "July",    "August",   "September", "October", "November", "December"};
constexpr std::array<std::string_view, 12> kMonthAbbreviations = {
    "Jan", "Feb", "Mar", "Apr", "May", "Jun", "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
constexpr std::array<std::string_view, 7> kWeekdayNames = {
    "Sunday", "Monday", "Tuesday", "Wednesday", "Thursday", "Friday", "Saturday"};
constexpr std::array<std::string_view, 7> kWeekdayAbbreviations = {
    "Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
constexpr std::array<std::string_view, 2> kDayPeriods = {"AM", "PM"};

// --- PHP-style pattern conversions ------------------------------------------------------------

struct Rule {
    std::string_view input;
    std::string_view output;
};

// First matching row wins, so longer inputs come before their prefixes.
constexpr Rule kDateRules[] = {
    {"YYYY", "yyyy"}, {"YY", "yy"},     {"yyyy", "yyyy"}, {"Y", "yyyy"},  {"y", "yy"},
    {"MMMM", "MMMM"}, {"MMM", "MMM"},   {"MM", "MM"},     {"M", "MMM"},   {"m", "MM"},
    {"n", "M"},       {"F", "MMMM"},    {"DDDD", "EEEE"}, {"DD", "dd"},   {"D", "EEE"},
    {"dd", "dd"},     {"d", "dd"},      {"j", "d"},       {"l", "EEEE"},
};

bool isMinuteLetter(char c) { return c == 'M' || c == 'm'; }
bool isSecondLetter(char c) { return c == 'S' || c == 's'; }

std::string_view simpleLetter(char c) {
    switch (c) {
        case 'Y': return "yyyy";
        case 'y': return "yy";
        case 'm': return "MM";
        case 'n': return "M";
        case 'd': return "dd";
        case 'j': return "d";
        case 'M': return "MMM";
        case 'F': return "MMMM";
        case 'D': return "EEE";
        case 'l': return "EEEE";
        case 'H': return "HH";
        case 'G': return "H";
        case 'h': return "hh";
        case 'g': return "h";
        case 'i': return "mm";
        case 's': return "ss";
        case 'A':
        case 'a': return "a";
        case 'T': return "z";
        default: return {};
    }
}

std::string_view readableLetter(char c) {
    switch (c) {
        case 'Y': return "YYYY";
        case 'y': return "YY";
        case 'm': return "MM";
        case 'n': return "M";
        case 'd': return "DD";
        case 'j': return "D";
        case 'M': return "MMM";
        case 'F': return "MMMM";
        case 'D': return "DDD";
        case 'l': return "DDDD";
        case 'H': return "HH";
        case 'G': return "H";
        case 'h': return "HH";
        case 'g': return "H";
        case 'i': return "MM";
        case 's': return "SS";
        case 'A': return "A";
        case 'a': return "a";
        case 'T': return "TZ";
        default: return {};
    }
}

std::string mapEachCharacter(std::string_view pattern, std::string_view (*letter)(char)) {
    std::string out;
    for (char c : pattern) {
        const std::string_view mapped = letter(c);
        if (mapped.empty()) {
            out += c;
        } else {
            out += mapped;
        }
    }
    return out;
}

// --- Display patterns -------------------------------------------------------------------------

constexpr std::string_view kFieldLetters = "yMdEHhmsaz";

// A field (letter repeated `count` times) or, when letter is 0, literal text.
struct Token {
    char letter = 0;
    int count = 0;
    std::string literal;
};

std::vector<Token> tokenize(std::string_view pattern) {
    std::vector<Token> tokens;
    auto addLiteral = [&tokens](std::string_view text) {
        if (tokens.empty() || tokens.back().letter != 0) tokens.push_back({});
        tokens.back().literal += text;
    };
    size_t i = 0;
    while (i < pattern.size()) {
        const char c = pattern[i];
        if (c == '\'') {
            if (i + 1 < pattern.size() && pattern[i + 1] == '\'') {
                addLiteral("'");
                i += 2;
                continue;
            }
            // Quoted text runs to the next lone quote (or the end); '' inside is one quote.
            std::string text;
            ++i;
            while (i < pattern.size()) {
                if (pattern[i] == '\'') {
                    if (i + 1 < pattern.size() && pattern[i + 1] == '\'') {
                        text += '\'';
                        i += 2;
                        continue;
                    }
                    ++i;
                    break;
                }
                text += pattern[i++];
            }
            addLiteral(text);
            continue;
        }
        if (kFieldLetters.find(c) != std::string_view::npos) {
            size_t end = i;
            while (end < pattern.size() && pattern[end] == c) ++end;
            tokens.push_back({c, static_cast<int>(end - i), {}});
            i = end;
            continue;
        }
        addLiteral(pattern.substr(i, 1));
        ++i;
    }
    return tokens;
}

std::string padded(long long value, int width) {
    std::string digits = std::to_string(value < 0 ? -value : value);
    if (static_cast<int>(digits.size()) < width) digits.insert(0, width - digits.size(), '0');
    return value < 0 ? "-" + digits : digits;
}

void appendField(std::string& out, const Token& token, const DateTimeFields& f, const DateNames& names) {
    const int n = token.count;
    switch (token.letter) {
        case 'y':
            out += n == 2 ? padded(((f.year % 100) + 100) % 100, 2) : padded(f.year, n);
            break;
        case 'M':
            if (n >= 4) {
                out += names.months.at(f.month - 1);
            } else if (n == 3) {
                out += names.monthAbbreviations.at(f.month - 1);
            } else {
                out += padded(f.month, n);
            }
            break;
        case 'd': out += padded(f.day, n); break;
        case 'E':
            out += n >= 4 ? names.weekdays.at(f.weekday) : names.weekdayAbbreviations.at(f.weekday);
            break;
        case 'H': out += padded(f.hour, n); break;
        case 'h': out += padded(f.hour % 12 == 0 ? 12 : f.hour % 12, n); break;
        case 'm': out += padded(f.minute, n); break;
        case 's': out += padded(f.second, n); break;
        case 'a': out += names.dayPeriods[f.hour < 12 ? 0 : 1]; break;
        case 'z': out += f.zoneAbbreviation; break;
        default: break;
    }
}

bool isNumericField(const Token& token) {
    switch (token.letter) {
        case 'y':
        case 'd':
        case 'H':
        case 'h':
        case 'm':
        case 's': return true;
        case 'M': return token.count <= 2;
        default: return false;
    }
}

// Digits at `pos`: exactly `width` of them when a number follows with no separator, else as many
// as there are.
std::optional<int> readNumber(std::string_view text, size_t& pos, size_t width) {
    size_t end = pos;
    while (end < text.size() && text[end] >= '0' && text[end] <= '9' &&
           (width == 0 || end - pos < width)) {
        ++end;
    }
    const size_t length = end - pos;
    if (length == 0 || (width != 0 && length != width) || length > 9) return std::nullopt;
    int value = 0;
    for (size_t i = pos; i < end; ++i) value = value * 10 + (text[i] - '0');
    pos = end;
    return value;
}

char lowerAscii(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

// Index of the longest name that the text continues with, ignoring letter case.
std::optional<int> readName(std::string_view text, size_t& pos,
                            std::span<const std::string_view> names) {
    std::optional<int> best;
    size_t bestLength = 0;
    for (size_t i = 0; i < names.size(); ++i) {
        const std::string_view name = names[i];
        if (name.size() <= bestLength || text.size() - pos < name.size()) continue;
        bool same = true;
        for (size_t k = 0; k < name.size() && same; ++k) {
            same = lowerAscii(text[pos + k]) == lowerAscii(name[k]);
        }
        if (same) {
            best = static_cast<int>(i);
            bestLength = name.size();
        }
    }
    if (best) pos += bestLength;
    return best;
}

int widenTwoDigitYear(int twoDigits, int currentYear) {
    int year = currentYear - currentYear % 100 + twoDigits;
    if (year >= currentYear + 20) {
        year -= 100;
    } else if (year < currentYear - 80) {
        year += 100;
    }
    return year;
}

}  // namespace

std::string convertDatePattern(std::string_view phpPattern) {
    std::string out;
    size_t i = 0;
    while (i < phpPattern.size()) {
        const std::string_view rest = phpPattern.substr(i);
        const Rule* match = nullptr;
        for (const Rule& rule : kDateRules) {
            if (rest.starts_with(rule.input)) {
                match = &rule;
                break;
            }
        }
        if (match) {
            out += match->output;
            i += match->input.size();
        } else {
            out += phpPattern[i++];
        }
    }
    return out;
}

std::string convertTimePattern(std::string_view phpPattern) {
    std::string out;
    size_t i = 0;
    while (i < phpPattern.size()) {
        const std::string_view rest = phpPattern.substr(i);
        const char c = rest[0];
        const bool hasNext = rest.size() > 1;
        if (rest.starts_with("HH")) {
            out += "HH";
            i += 2;
        } else if (c == 'H') {
            out += "HH";
            ++i;
        } else if (c == 'G') {
            out += "H";
            ++i;
        } else if (rest.starts_with("hh")) {
            out += "hh";
            i += 2;
        } else if (c == 'h') {
            out += "hh";
            ++i;
        } else if (c == 'g') {
            out += "h";
            ++i;
        } else if (c == 'i') {
            out += "mm";
            ++i;
        } else if (isMinuteLetter(c)) {
            const bool pair = hasNext && isMinuteLetter(rest[1]);
            out += pair ? "mm" : "m";
            i += pair ? 2 : 1;
        } else if (isSecondLetter(c)) {
            out += "ss";
            i += hasNext && isSecondLetter(rest[1]) ? 2 : 1;
        } else if (c == 'A' || c == 'a') {
            out += "a";
            ++i;
        } else if (c == 'T') {
            out += "z";
            ++i;
        } else {
            out += c;
            ++i;
        }
    }
    return out;
}

std::string convertSimplePattern(std::string_view phpPattern) {
    return mapEachCharacter(phpPattern, simpleLetter);
}

std::string readablePattern(std::string_view phpPattern) {
    return mapEachCharacter(phpPattern, readableLetter);
}

DateTimeFields fieldsOfWallClock(Moment wallClock) {
    using namespace std::chrono;
    const auto dayStart = floor<days>(wallClock);
    const year_month_day ymd{dayStart};
    const hh_mm_ss time{floor<seconds>(wallClock) - dayStart};
    DateTimeFields fields;
    fields.year = static_cast<int>(ymd.year());
    fields.month = static_cast<int>(static_cast<unsigned>(ymd.month()));
    fields.day = static_cast<int>(static_cast<unsigned>(ymd.day()));
    fields.weekday = static_cast<int>(weekday(dayStart).c_encoding());
    fields.hour = static_cast<int>(time.hours().count());
    fields.minute = static_cast<int>(time.minutes().count());
    fields.second = static_cast<int>(time.seconds().count());
    return fields;
}

std::string format(std::string_view displayPattern, const DateTimeFields& fields) {
    return format(displayPattern, fields, displayDateNames());
}

std::string format(std::string_view displayPattern, const DateTimeFields& fields, const DateNames& names) {
    std::string out;
    for (const Token& token : tokenize(displayPattern)) {
        if (token.letter == 0) {
            out += token.literal;
        } else {
            appendField(out, token, fields, names);
        }
    }
    return out;
}

std::optional<CalendarDate> parseDate(std::string_view displayPattern, std::string_view text,
                                      int currentYear) {
    const std::vector<Token> tokens = tokenize(displayPattern);
    std::optional<int> year;
    std::optional<int> month;
    std::optional<int> day;
    std::optional<int> weekday;
    size_t pos = 0;
    for (size_t t = 0; t < tokens.size(); ++t) {
        const Token& token = tokens[t];
        if (token.letter == 0) {
            if (!text.substr(pos).starts_with(token.literal)) return std::nullopt;
            pos += token.literal.size();
            continue;
        }
        const bool abutting = t + 1 < tokens.size() && isNumericField(tokens[t + 1]);
        const size_t width = abutting ? static_cast<size_t>(token.count) : 0;
        std::optional<int> value;
        switch (token.letter) {
            case 'y': {
                const size_t start = pos;
                value = readNumber(text, pos, width);
                if (value && token.count == 2 && pos - start == 2) {
                    value = widenTwoDigitYear(*value, currentYear);
                }
                year = value;
                break;
            }
            case 'M':
                if (token.count >= 3) {
                    value = readName(text, pos,
                                     token.count >= 4 ? kMonthNames : kMonthAbbreviations);
                    if (value) value = *value + 1;
                } else {
                    value = readNumber(text, pos, width);
                }
                month = value;
                break;
            case 'd':
                value = readNumber(text, pos, width);
                day = value;
                break;
            case 'E':
                value = token.count >= 4 ? readName(text, pos, kWeekdayNames)
                                         : readName(text, pos, kWeekdayAbbreviations);
                weekday = value;
                break;
            // A time of day in a date pattern must still be a real one, though the date drops it.
            case 'H':
                value = readNumber(text, pos, width);
                if (value && *value > 23) return std::nullopt;
                break;
            case 'h':
                value = readNumber(text, pos, width);
                if (value && (*value < 1 || *value > 12)) return std::nullopt;
                break;
            case 'm':
            case 's':
                value = readNumber(text, pos, width);
                if (value && *value > 59) return std::nullopt;
                break;
            case 'a': value = readName(text, pos, kDayPeriods); break;
            default: break;  // a zone abbreviation cannot be read back
        }
        if (!value) return std::nullopt;
    }
    if (pos != text.size()) return std::nullopt;

    const CalendarDate date{year.value_or(1970), month.value_or(1), day.value_or(1)};
    if (!isValidDate(date.year, date.month, date.day)) return std::nullopt;
    // A weekday that contradicts the date leaves it unclear which one was meant.
    if (weekday && *weekday != weekdayOf(date)) return std::nullopt;
    return date;
}

bool isValidDate(int year, int month, int day) {
    if (year < 1 || year > 9999 || month < 1 || month > 12 || day < 1 || day > 31) return false;
    return std::chrono::year_month_day(std::chrono::year(year), std::chrono::month(month),
                                       std::chrono::day(day))
        .ok();
}

int weekdayOf(const CalendarDate& date) {
    const std::chrono::year_month_day ymd{std::chrono::year(date.year),
                                          std::chrono::month(date.month),
                                          std::chrono::day(date.day)};
    return static_cast<int>(std::chrono::weekday(std::chrono::sys_days(ymd)).c_encoding());
}

}  // namespace shelvora::date_pattern
