// Cost of showing times and dates with the screen's month, weekday and day-period names.
// Goal: 10,000 times and dates formatted with Arabic names within 20 ms (the names are built once
// per language, not per date). The second benchmark adds the organization's zone conversion, for
// comparison with the same work in English.
#include <benchmark/benchmark.h>

#include <chrono>

#include "core/utils/date_formatter.h"
#include "core/utils/date_names.h"
#include "core/utils/date_pattern.h"

namespace {

void BM_TenThousandArabicTimesAndDates(benchmark::State& state) {
    shelvora::setDisplayDateLanguage("ar");
    shelvora::date_pattern::DateTimeFields fields;
    fields.year = 2026;
    fields.month = 3;
    fields.day = 2;
    fields.weekday = 1;
    for (auto _ : state) {
        std::size_t length = 0;
        for (int index = 0; index < 10000; ++index) {
            fields.hour = index % 24;
            fields.minute = index % 60;
            length += shelvora::date_pattern::format("EEE, d MMM yyyy hh:mm a", fields).size();
        }
        benchmark::DoNotOptimize(length);
    }
    shelvora::setDisplayDateLanguage("en");
}
BENCHMARK(BM_TenThousandArabicTimesAndDates)->Unit(benchmark::kMillisecond);

void BM_TenThousandInstantsInTheOrganizationsZone(benchmark::State& state) {
    shelvora::setDisplayDateLanguage(state.range(0) == 0 ? "en" : "ar");
    const auto start = std::chrono::sys_days(std::chrono::year(2026) / 3 / 2) + std::chrono::hours(9);
    for (auto _ : state) {
        std::size_t length = 0;
        for (int index = 0; index < 10000; ++index) {
            const auto instant = start + std::chrono::minutes(index * 7);
            length += shelvora::DateFormatter::formatDateTimeWithSettings(instant, "D, j M Y", "h:i A", "Asia/Dhaka").size();
        }
        benchmark::DoNotOptimize(length);
    }
    shelvora::setDisplayDateLanguage("en");
}
BENCHMARK(BM_TenThousandInstantsInTheOrganizationsZone)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

}  // namespace
