// Cost of showing times and dates with the screen's month, weekday and day-period names.
// Goal: 10,000 times and dates formatted in Arabic within 20 ms (the names are built once per
// language, not per date).
#include <benchmark/benchmark.h>

#include <chrono>

#include "core/utils/date_formatter.h"
#include "core/utils/date_names.h"

namespace {

void BM_TenThousandArabicTimesAndDates(benchmark::State& state) {
    shelvora::setDisplayDateLanguage("ar");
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
BENCHMARK(BM_TenThousandArabicTimesAndDates)->Unit(benchmark::kMillisecond);

}  // namespace
