#include "core/models/navigation_counts.h"

#include <cmath>
#include <cstdio>
#include <limits>
#include <stdexcept>

namespace shelvora {

NavigationCounts NavigationCounts::fromJson(const nlohmann::ordered_json& map) {
    NavigationCounts result;
    if (!map.is_object()) return result;
    const auto it = map.find("counts");
    if (it == map.end() || it->is_null()) return result;
    if (!it->is_object()) throw std::invalid_argument("navigation counts: \"counts\" is not a map");
    for (const auto& [key, value] : it->items()) {
        if (value.is_number_integer()) {
            result.counts[key] = value.is_number_unsigned()
                                     ? static_cast<std::int64_t>(std::min<std::uint64_t>(
                                           value.get<std::uint64_t>(),
                                           static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max())))
                                     : value.get<std::int64_t>();
        } else if (value.is_number_float()) {
            const double number = std::trunc(value.get<double>());
            if (!std::isfinite(number) || std::fabs(number) >= 9.2e18) {
                throw std::invalid_argument("navigation counts: \"" + key + "\" is out of range");
            }
            result.counts[key] = static_cast<std::int64_t>(number);
        } else {
            throw std::invalid_argument("navigation counts: \"" + key + "\" is not a number");
        }
    }
    return result;
}

nlohmann::ordered_json NavigationCounts::toJson() const {
    nlohmann::ordered_json map = nlohmann::ordered_json::object();
    map["counts"] = nlohmann::ordered_json::object();
    for (const auto& [key, value] : counts) map["counts"][key] = value;
    return map;
}

std::string navigationCountScopeKey(AppMode mode, std::string_view organizationId, std::string_view userKey,
                                    const std::optional<std::string>& libraryId) {
    std::string key = mode == AppMode::Cloud ? "cloud" : "local";
    key += '|';
    key += organizationId;
    key += '|';
    key += userKey;
    key += '|';
    key += libraryId ? *libraryId : "null";
    return key;
}

std::string compactNavigationCount(std::int64_t count) {
    if (count < 1000) return std::to_string(count);
    const bool millions = count >= 1000000;
    const std::int64_t divisor = millions ? 1000000 : 1000;
    // count * 100 / divisor without overflowing for the largest counts.
    const std::int64_t hundredths = (count / divisor) * 100 + (count % divisor) * 100 / divisor;
    char buffer[48];
    std::snprintf(buffer, sizeof buffer, "%lld.%02lld", static_cast<long long>(hundredths / 100),
                  static_cast<long long>(hundredths % 100));
    std::string text = buffer;
    // Drop trailing zeros and a point left bare: "1.50" -> "1.5", "1.00" -> "1", "100.00" -> "100".
    const auto point = text.find('.');
    while (text.size() > point + 1 && text.back() == '0') text.pop_back();
    if (text.back() == '.') text.pop_back();
    return text + (millions ? "m" : "k");
}

}  // namespace shelvora
