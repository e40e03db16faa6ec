#include "core/domain/acquisitions/acquisition_models.h"

#include "core/utils/money_amount.h"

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
    // 10^13 whole units at most, so a minor amount stays within 10^15.
    const auto minor = parseMoneyMinor(text);
    if (!minor || *minor > 1'000'000'000'000'000LL) return std::nullopt;
    return minor;
}

}  // namespace shelvora
