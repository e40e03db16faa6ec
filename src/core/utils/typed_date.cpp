#include "core/utils/typed_date.h"

#include "core/errors/errors.h"
#include "core/utils/date_formatter.h"

namespace shelvora::typed_date {

std::optional<CalendarDate> parse(std::string_view text, std::string_view pattern, const Clock& clock) {
    const auto day = DateFormatter::parseDateOnly(text, pattern, clock);
    if (!day || !checked_time::inWindow(*day, checked_time::kTypedDates)) return std::nullopt;
    return day;
}

std::optional<std::string> normalize(std::string_view text, std::string_view pattern, const Clock& clock) {
    if (!parse(text, pattern, clock)) return std::nullopt;
    return DateFormatter::normalizeDateOnly(text, pattern, clock);
}

std::optional<std::string> windowRefusal(std::string_view label, std::string_view text, std::string_view pattern,
                                         const Clock& clock) {
    const auto iso = DateFormatter::normalizeDateOnly(text, pattern, clock);
    if (!iso) return std::nullopt;
    return checked_time::typedDateRefusal(label, *iso);
}

void requireInWindow(std::string_view label, std::string_view isoText, checked_time::YearWindow window) {
    const auto refusal = checked_time::typedDateRefusal(label, isoText, window);
    if (!refusal) return;
    throw StateError("date_outside_window",
                     {{"label", std::string(label)},
                      {"first", std::to_string(window.firstYear)},
                      {"last", std::to_string(window.lastYear)}},
                     *refusal);
}

}  // namespace shelvora::typed_date
