#include "core/utils/iso_time.h"

#include <cstdio>
#include <ctime>

namespace shelvora {
namespace {

std::string format(SystemTime time, bool utc, char separator, bool zoneSuffix) {
    using namespace std::chrono;
    const auto sinceEpoch = time.time_since_epoch();
    auto seconds = duration_cast<std::chrono::seconds>(sinceEpoch);
    auto micros = duration_cast<microseconds>(sinceEpoch - seconds).count();
    if (micros < 0) {  // times before 1970: borrow a second so the fraction stays positive
        micros += 1000000;
        seconds -= std::chrono::seconds(1);
    }
    const std::time_t t = static_cast<std::time_t>(seconds.count());
    std::tm parts{};
    if (utc) {
        gmtime_r(&t, &parts);
    } else {
        localtime_r(&t, &parts);
    }
    char buffer[64];
    int length = std::snprintf(buffer, sizeof buffer, "%04d-%02d-%02d%c%02d:%02d:%02d.%03lld",
                               parts.tm_year + 1900, parts.tm_mon + 1, parts.tm_mday, separator,
                               parts.tm_hour, parts.tm_min, parts.tm_sec,
                               static_cast<long long>(micros / 1000));
    std::string text(buffer, static_cast<size_t>(length));
    if (micros % 1000 != 0) {
        std::snprintf(buffer, sizeof buffer, "%03lld", static_cast<long long>(micros % 1000));
        text += buffer;
    }
    if (zoneSuffix) text += 'Z';
    return text;
}

}  // namespace

std::string formatLocalIsoTime(SystemTime time) { return format(time, false, 'T', false); }
std::string formatLocalSessionTime(SystemTime time) { return format(time, false, ' ', false); }
std::string formatUtcIsoTime(SystemTime time) { return format(time, true, 'T', true); }

std::string formatUtcIsoTimeMillis(SystemTime time) {
    return formatUtcIsoTime(std::chrono::floor<std::chrono::milliseconds>(time));
}

long long toEpochMilliseconds(SystemTime time) {
    return std::chrono::duration_cast<std::chrono::milliseconds>(time.time_since_epoch()).count();
}

}  // namespace shelvora
