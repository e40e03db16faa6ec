#include "features/acquisition_manager/domain/acquisition_models.h"

#include <algorithm>
#include <vector>

#include "core/utils/text.h"

namespace shelvora {

using Json = nlohmann::ordered_json;

Json normalizeAcquisitionValue(const Json& value) {
    if (value.is_object()) {
        std::vector<std::string> keys;
        keys.reserve(value.size());
        for (auto it = value.begin(); it != value.end(); ++it) keys.push_back(it.key());
        // Byte order of UTF-8 is code point order.
        std::sort(keys.begin(), keys.end());
        Json normalized = Json::object();
        for (const auto& key : keys) normalized[key] = normalizeAcquisitionValue(value.at(key));
        return normalized;
    }
    if (value.is_array()) {
        Json normalized = Json::array();
        for (const auto& element : value) normalized.push_back(normalizeAcquisitionValue(element));
        return normalized;
    }
    if (value.is_string()) return std::string(trimUnicodeSpace(value.get_ref<const std::string&>()));
    return value;
}

std::string acquisitionFingerprint(const Json& map) {
    // Text that is not valid UTF-8 still gives one stable fingerprint instead of an error.
    return normalizeAcquisitionValue(map).dump(-1, ' ', false, Json::error_handler_t::replace);
}

std::optional<long long> acquisitionMinorAmount(std::string_view text) {
    constexpr long long kMaxWhole = 10'000'000'000'000LL;         // 10^13
    constexpr long long kMaxMinor = 1'000'000'000'000'000LL;      // 10^15
    const std::string_view trimmed = trimUnicodeSpace(text);
    const auto point = trimmed.find('.');
    const std::string_view whole = trimmed.substr(0, point);
    const std::string_view fraction = point == std::string_view::npos ? std::string_view() : trimmed.substr(point + 1);
    const auto allDigits = [](std::string_view part) {
        return std::all_of(part.begin(), part.end(), [](char c) { return c >= '0' && c <= '9'; });
    };
    if (whole.empty() || !allDigits(whole)) return std::nullopt;
    if (point != std::string_view::npos && (fraction.empty() || fraction.size() > 2 || !allDigits(fraction))) {
        return std::nullopt;
    }
    // Leading zeros do not count towards the size of the whole part.
    const std::string_view significant = whole.substr(std::min(whole.find_first_not_of('0'), whole.size()));
    if (significant.size() > 14) return std::nullopt;
    long long wholeValue = 0;
    for (const char c : significant) wholeValue = wholeValue * 10 + (c - '0');
    if (wholeValue > kMaxWhole) return std::nullopt;
    long long hundredths = 0;
    if (!fraction.empty()) hundredths = (fraction[0] - '0') * 10 + (fraction.size() == 2 ? fraction[1] - '0' : 0);
    const long long minor = wholeValue * 100 + hundredths;
    if (minor > kMaxMinor) return std::nullopt;
    return minor;
}

}  // namespace shelvora
