#include "core/utils/date_names.h"

#include <unicode/dtfmtsym.h>
#include <unicode/locid.h>

#include <atomic>
#include <map>
#include <memory>
#include <mutex>

namespace shelvora {
namespace {

template <std::size_t N>
void copyDateNames(std::array<std::string, N>& into, const icu::UnicodeString* names, int32_t count, int32_t first) {
    for (std::size_t index = 0; index < N; ++index) {
        const int32_t at = first + static_cast<int32_t>(index);
        into[index].clear();
        if (names && at < count) names[at].toUTF8String(into[index]);
    }
}

DateNames englishDateNames() {
    return DateNames{{"January", "February", "March", "April", "May", "June", "July", "August", "September", "October",
                      "November", "December"},
                     {"Jan", "Feb", "Mar", "Apr", "May", "Jun", "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"},
                     {"Sunday", "Monday", "Tuesday", "Wednesday", "Thursday", "Friday", "Saturday"},
                     {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"},
                     {"AM", "PM"}};
}

DateNames buildDateNames(std::string_view language) {
    DateNames english = englishDateNames();
    if (language == "en") return english;
    UErrorCode status = U_ZERO_ERROR;
    const icu::DateFormatSymbols symbols(icu::Locale(std::string(language).c_str()), status);
    if (U_FAILURE(status)) return english;
    DateNames names;
    using Symbols = icu::DateFormatSymbols;
    int32_t count = 0;
    const icu::UnicodeString* list = symbols.getMonths(count, Symbols::FORMAT, Symbols::WIDE);
    copyDateNames(names.months, list, count, 0);
    list = symbols.getMonths(count, Symbols::FORMAT, Symbols::ABBREVIATED);
    copyDateNames(names.monthAbbreviations, list, count, 0);
    // ICU's weekday lists start at index 1 (UCAL_SUNDAY).
    list = symbols.getWeekdays(count, Symbols::FORMAT, Symbols::WIDE);
    copyDateNames(names.weekdays, list, count, 1);
    list = symbols.getWeekdays(count, Symbols::FORMAT, Symbols::ABBREVIATED);
    copyDateNames(names.weekdayAbbreviations, list, count, 1);
    list = symbols.getAmPmStrings(count);
    copyDateNames(names.dayPeriods, list, count, 0);
    // Bengali data keeps the Latin "AM"/"PM"; a Bengali reader writes the day's halves in words.
    if (language == "bn" && names.dayPeriods[0] == "AM") names.dayPeriods = {"পূর্বাহ্ণ", "অপরাহ্ণ"};
    // A name ICU left empty keeps its English form rather than vanishing from the date.
    auto fill = [](auto& into, const auto& from) {
        for (std::size_t index = 0; index < into.size(); ++index) {
            if (into[index].empty()) into[index] = from[index];
        }
    };
    fill(names.months, english.months);
    fill(names.monthAbbreviations, english.monthAbbreviations);
    fill(names.weekdays, english.weekdays);
    fill(names.weekdayAbbreviations, english.weekdayAbbreviations);
    fill(names.dayPeriods, english.dayPeriods);
    return names;
}

std::string_view knownDateLanguage(std::string_view language) {
    if (language == "bn" || language == "ar") return language;
    return "en";
}

std::atomic<const DateNames*>& shownDateNames() {
    static std::atomic<const DateNames*> shown{&dateNamesFor("en")};
    return shown;
}

}  // namespace

const DateNames& dateNamesFor(std::string_view language) {
    static std::mutex guard;
    static std::map<std::string, std::unique_ptr<const DateNames>, std::less<>> built;
    const std::string_view key = knownDateLanguage(language);
    const std::lock_guard lock(guard);
    auto found = built.find(key);
    if (found == built.end()) {
        found = built.emplace(std::string(key), std::make_unique<const DateNames>(buildDateNames(key))).first;
    }
    return *found->second;
}

const DateNames& displayDateNames() { return *shownDateNames().load(std::memory_order_acquire); }

void setDisplayDateLanguage(std::string_view language) {
    shownDateNames().store(&dateNamesFor(language), std::memory_order_release);
}

}  // namespace shelvora
