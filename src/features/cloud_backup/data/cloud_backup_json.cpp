#include "features/cloud_backup/data/cloud_backup_json.h"

#include <nlohmann/json.hpp>

#include "core/utils/checked_time.h"
#include "features/cloud_backup/domain/cloud_backup_provider_exception.h"

namespace shelvora {
namespace {

bool digits(std::string_view text, std::size_t at, std::size_t count, int& value) {
    if (at + count > text.size()) return false;
    value = 0;
    for (std::size_t i = at; i < at + count; ++i) {
        if (text[i] < '0' || text[i] > '9') return false;
        value = value * 10 + (text[i] - '0');
    }
    return true;
}

}  // namespace

nlohmann::ordered_json parseJsonObject(std::string_view body) {
    auto parsed = nlohmann::ordered_json::parse(body.begin(), body.end(), nullptr, false);
    if (!parsed.is_object()) throw CloudBackupProviderException("provider_response_invalid");
    return parsed;
}

std::optional<std::chrono::system_clock::time_point> parseUtcIsoTime(std::string_view text) {
    int year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0;
    if (!digits(text, 0, 4, year) || text.size() < 19 || text[4] != '-' || !digits(text, 5, 2, month) ||
        text[7] != '-' || !digits(text, 8, 2, day) || (text[10] != 'T' && text[10] != 't') ||
        !digits(text, 11, 2, hour) || text[13] != ':' || !digits(text, 14, 2, minute) || text[16] != ':' ||
        !digits(text, 17, 2, second)) {
        return std::nullopt;
    }
    const std::chrono::year_month_day date{std::chrono::year(year), std::chrono::month(month), std::chrono::day(day)};
    // A year outside the stored dates' window would wrap once made an instant.
    if (!checked_time::inWindow(date) || hour > 23 || minute > 59 || second > 60) return std::nullopt;
    std::size_t at = 19;
    std::chrono::microseconds fraction{0};
    if (at < text.size() && text[at] == '.') {
        ++at;
        long long scale = 100000;
        const std::size_t start = at;
        while (at < text.size() && text[at] >= '0' && text[at] <= '9') {
            fraction += std::chrono::microseconds((text[at] - '0') * scale);
            scale /= 10;
            ++at;
        }
        if (at == start) return std::nullopt;
    }
    std::chrono::minutes offset{0};
    if (at < text.size() && (text[at] == 'Z' || text[at] == 'z')) {
        ++at;
    } else if (at < text.size() && (text[at] == '+' || text[at] == '-')) {
        int offsetHours = 0, offsetMinutes = 0;
        if (!digits(text, at + 1, 2, offsetHours) || at + 3 >= text.size() || text[at + 3] != ':' ||
            !digits(text, at + 4, 2, offsetMinutes)) {
            return std::nullopt;
        }
        offset = std::chrono::minutes(offsetHours * 60 + offsetMinutes);
        if (text[at] == '-') offset = -offset;
        at += 6;
    } else {
        return std::nullopt;
    }
    if (at != text.size()) return std::nullopt;
    const auto days = std::chrono::sys_days(date);
    return std::chrono::time_point_cast<std::chrono::system_clock::duration>(
        days + std::chrono::hours(hour) + std::chrono::minutes(minute) + std::chrono::seconds(second) + fraction - offset);
}

}  // namespace shelvora
