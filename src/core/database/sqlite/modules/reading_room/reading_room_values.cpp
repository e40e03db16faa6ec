#include "core/database/sqlite/modules/reading_room/reading_room_values.h"

#include <cmath>

#include "core/utils/text.h"

namespace shelvora::reading_room {

bool readFlag(const nlohmann::ordered_json& value, bool fallback) {
    if (value.is_null()) return fallback;
    if (value.is_boolean()) return value.get<bool>();
    if (value.is_number()) return value.get<double>() == 1.0;
    if (value.is_string()) return toLowerAscii(value.get<std::string>()) == "true";
    return false;
}

std::optional<long long> readMinorAmount(const nlohmann::ordered_json& value) {
    if (value.is_number_integer()) {
        const long long whole = value.get<long long>();
        if (whole < 0 || whole > 1'000'000'000'000LL) return std::nullopt;
        return whole * 100;
    }
    if (value.is_number_float()) {
        const double amount = value.get<double>();
        if (!std::isfinite(amount) || amount < 0 || amount > 1e12) return std::nullopt;
        const double cents = std::round(amount * 100.0);
        if (std::fabs(cents - amount * 100.0) > 1e-6) return std::nullopt;
        return static_cast<long long>(cents);
    }
    if (!value.is_string()) return std::nullopt;
    // Digits, then at most two decimals: a plain scanner, no locale.
    const std::string text = trim(value.get<std::string>());
    long long whole = 0;
    std::size_t i = 0;
    for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
        if (whole > 1'000'000'000'000LL) return std::nullopt;
        whole = whole * 10 + (text[i] - '0');
    }
    if (i == 0) return std::nullopt;
    long long cents = 0;
    if (i < text.size()) {
        if (text[i] != '.') return std::nullopt;
        const std::string fraction = text.substr(i + 1);
        if (fraction.empty() || fraction.size() > 2) return std::nullopt;
        for (char c : fraction) {
            if (c < '0' || c > '9') return std::nullopt;
        }
        cents = std::stoll(fraction) * (fraction.size() == 1 ? 10 : 1);
    }
    return whole * 100 + cents;
}

std::optional<long long> readStoredRateMinor(const nlohmann::ordered_json& value) {
    if (value.is_null()) return std::nullopt;
    if (value.is_string() && trim(value.get<std::string>()).empty()) return std::nullopt;
    if (value.is_number()) {
        const double amount = value.get<double>();
        if (!std::isfinite(amount) || amount <= 0 || amount > 1e12) return 0;
        return std::llround(amount * 100.0);
    }
    return readMinorAmount(value).value_or(0);
}

long long stayAmountMinor(long long minutes, long long hourlyMinor) {
    const long long scaled = minutes * hourlyMinor;
    const long long whole = scaled / 60;
    const long long rest = scaled % 60;
    if (rest * 2 >= 60) return whole + 1;
    if (rest * 2 <= -60) return whole - 1;
    return whole;
}

double minorToAmount(long long minor) { return static_cast<double>(minor) / 100.0; }

std::string seatIdentifier(long long index) {
    std::string letters;
    for (long long n = index + 1; n > 0; n = (n - 1) / 26) {
        letters.insert(letters.begin(), static_cast<char>('A' + (n - 1) % 26));
    }
    return letters;
}

}  // namespace shelvora::reading_room
