#include "core/database/sqlite/modules/interlibrary_loans/ill_values.h"

#include <charconv>

#include "core/database/sqlite/modules/collection_items/circulation_records.h"
#include "core/database/sqlite/modules/interlibrary_loans/ill_exception.h"
#include "core/utils/iso_time.h"
#include "core/utils/sha256_stream.h"
#include "core/utils/text.h"

namespace shelvora::ill {
namespace {

size_t characterCount(std::string_view text) {
    size_t count = 0;
    for (const char c : text) {
        if ((static_cast<unsigned char>(c) & 0xC0) != 0x80) ++count;
    }
    return count;
}

std::string textForm(const Json& value) {
    if (value.is_null()) return "";
    if (value.is_string()) return value.get<std::string>();
    return value.dump();
}

}  // namespace

void fail(const std::string& code) { throw IllException(code); }

const Json& member(const Json& payload, std::string_view key) {
    static const Json none;
    if (!payload.is_object()) return none;
    const auto found = payload.find(key);
    return found == payload.end() ? none : *found;
}

std::string text(const Json& value, size_t max, bool required) {
    std::string result = trim(textForm(value));
    if ((required && result.empty()) || characterCount(result) > max) fail("invalid_payload");
    return result;
}

std::optional<std::string> optionalText(const Json& value, size_t max) {
    std::string result = text(value, max);
    if (result.empty()) return std::nullopt;
    return result;
}

long long integer(const Json& value, long long min, long long max) {
    long long result = 0;
    if (value.is_number_integer()) {
        result = value.get<long long>();
    } else if (value.is_number_unsigned()) {
        if (value.get<unsigned long long>() > static_cast<unsigned long long>(max)) fail("invalid_payload");
        result = static_cast<long long>(value.get<unsigned long long>());
    } else if (value.is_string()) {
        const std::string digits = trim(value.get<std::string>());
        const char* first = digits.data();
        const char* last = first + digits.size();
        if (first != last && *first == '+') ++first;
        const auto [end, error] = std::from_chars(first, last, result);
        if (digits.empty() || error != std::errc() || end != last) fail("invalid_payload");
    } else {
        fail("invalid_payload");
    }
    if (result < min || result > max) fail("invalid_payload");
    return result;
}

std::optional<std::string> day(const Json& value, bool required) {
    const std::string given = text(value, 10);
    if (given.empty()) {
        if (required) fail("invalid_payload");
        return std::nullopt;
    }
    auto digits = [&](size_t from, size_t count, int& out) {
        out = 0;
        for (size_t i = from; i < from + count; ++i) {
            if (given[i] < '0' || given[i] > '9') return false;
            out = out * 10 + (given[i] - '0');
        }
        return true;
    };
    int year = 0, month = 0, dayOfMonth = 0;
    if (given.size() != 10 || given[4] != '-' || given[7] != '-' || !digits(0, 4, year) || !digits(5, 2, month) ||
        !digits(8, 2, dayOfMonth)) {
        fail("invalid_payload");
    }
    const std::chrono::year_month_day date{std::chrono::year(year), std::chrono::month(static_cast<unsigned>(month)),
                                           std::chrono::day(static_cast<unsigned>(dayOfMonth))};
    if (!date.ok()) fail("invalid_payload");
    return given;
}

Json nullable(const std::optional<std::string>& value) { return value ? Json(*value) : Json(); }

bool isTrue(const Json& value) { return value.is_boolean() && value.get<bool>(); }

Json decodedRow(const Json& row) {
    Json copy = row;
    if (!copy.is_object()) return copy;
    for (auto& [key, value] : copy.items()) {
        if (!endsWith(key, "_json") || !value.is_string()) continue;
        try {
            value = Json::parse(value.get<std::string>());
        } catch (const Json::parse_error&) {
            // A text that is not JSON stays as it was stored.
        }
    }
    return copy;
}

std::string organizationDayStart(sqlite::Connection& db, const std::string& dayText, bool following) {
    std::string target = dayText;
    if (following) {
        const int year = std::stoi(dayText.substr(0, 4));
        const auto month = static_cast<unsigned>(std::stoi(dayText.substr(5, 2)));
        const auto dayOfMonth = static_cast<unsigned>(std::stoi(dayText.substr(8, 2)));
        const std::chrono::year_month_day next{
            std::chrono::sys_days(std::chrono::year_month_day{std::chrono::year(year), std::chrono::month(month),
                                                              std::chrono::day(dayOfMonth)}) +
            std::chrono::days(1)};
        char buffer[16];
        std::snprintf(buffer, sizeof buffer, "%04d-%02u-%02u", static_cast<int>(next.year()),
                      static_cast<unsigned>(next.month()), static_cast<unsigned>(next.day()));
        target = buffer;
    }
    // A time without a zone is read on the organization's wall clock.
    const auto start = collection::parseCirculationTime(db, target + "T00:00:00");
    if (!start) fail("invalid_payload");
    return formatUtcIsoTimeMillis(*start);
}

std::string sha256Hex(std::string_view text) {
    Sha256Stream stream;
    stream.update(text);
    return stream.hexDigest();
}

}  // namespace shelvora::ill
