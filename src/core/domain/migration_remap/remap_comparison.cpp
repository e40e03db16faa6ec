#include "core/domain/migration_remap/remap_comparison.h"

namespace shelvora {
namespace {

bool comparisonPresent(const RemapComparison::Json& valueMap) {
    if (!valueMap.is_object()) return false;
    const auto it = valueMap.find("present");
    return it != valueMap.end() && it->is_boolean() && it->get<bool>();
}

RemapComparison::Json comparisonValue(const RemapComparison::Json& valueMap) {
    const auto it = valueMap.find("value");
    return it == valueMap.end() ? RemapComparison::Json() : *it;
}

bool comparisonWhole(const RemapComparison::Json& value) { return value.is_number_integer() || value.is_number_unsigned(); }

}  // namespace

bool RemapComparison::same(const Json& a, const Json& b) {
    const bool left = comparisonPresent(a);
    const bool right = comparisonPresent(b);
    if (left != right) return false;
    if (!left) return true;
    return valueSame(comparisonValue(a), comparisonValue(b));
}

bool RemapComparison::valueSame(const Json& x, const Json& y) {
    if (x.is_object() || y.is_object()) {
        if (!x.is_object() || !y.is_object() || x.size() != y.size()) return false;
        for (auto it = x.begin(); it != x.end(); ++it) {
            const auto other = y.find(it.key());
            if (other == y.end() || !valueSame(it.value(), *other)) return false;
        }
        return true;
    }
    if (x.is_array() || y.is_array()) {
        if (!x.is_array() || !y.is_array() || x.size() != y.size()) return false;
        for (std::size_t i = 0; i < x.size(); ++i) {
            if (!valueSame(x[i], y[i])) return false;
        }
        return true;
    }
    if (comparisonWhole(x) && comparisonWhole(y)) {
        if (x.is_number_unsigned() && y.is_number_unsigned()) return x.get<unsigned long long>() == y.get<unsigned long long>();
        if (x.is_number_integer() && y.is_number_integer() && !x.is_number_unsigned() && !y.is_number_unsigned()) {
            return x.get<long long>() == y.get<long long>();
        }
        // One signed, one unsigned: equal only when the signed one is not negative.
        const auto& signedValue = x.is_number_unsigned() ? y : x;
        const auto& unsignedValue = x.is_number_unsigned() ? x : y;
        return signedValue.get<long long>() >= 0 &&
               static_cast<unsigned long long>(signedValue.get<long long>()) == unsignedValue.get<unsigned long long>();
    }
    if (x.is_number_float() && y.is_number_float()) return x.get<double>() == y.get<double>();
    if (x.is_string() && y.is_string()) return x.get_ref<const std::string&>() == y.get_ref<const std::string&>();
    if (x.is_boolean() && y.is_boolean()) return x.get<bool>() == y.get<bool>();
    return x.is_null() && y.is_null();
}

std::string RemapComparison::checkCurrent(const Json& current, const std::string& currentRevision,
                                          const Json& previewedCurrent, const std::string& previewedRevision,
                                          const Json& proposed) {
    if (same(current, proposed)) return "already_applied";
    if (currentRevision == previewedRevision && same(previewedCurrent, current)) return "ready";
    return "stale_preview";
}

}  // namespace shelvora
