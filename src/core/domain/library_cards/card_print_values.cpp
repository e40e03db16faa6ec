#include "core/domain/library_cards/card_print_values.h"

#include <cmath>
#include <limits>

#include "core/database/sqlite/modules/library_cards/card_values.h"

namespace shelvora::library_cards {

std::optional<double> cardDecimal(const Json& value) {
    const auto number = realFrom(value);
    if (!number || !std::isfinite(*number)) return std::nullopt;
    return number;
}

std::optional<int> cardWholeNumber(const Json& value) {
    const auto number = integerFrom(value);
    if (!number || *number < std::numeric_limits<int>::min() || *number > std::numeric_limits<int>::max()) {
        return std::nullopt;
    }
    return static_cast<int>(*number);
}

bool cardIsOneFlag(const Json& value) {
    if (value.is_boolean()) return value.get<bool>();
    if (value.is_number()) return value.get<double>() == 1;
    return value.is_string() && value.get_ref<const std::string&>() == "1";
}

bool cardIsZeroFlag(const Json& value) {
    if (value.is_boolean()) return !value.get<bool>();
    if (value.is_number()) return value.get<double>() == 0;
    return value.is_string() && value.get_ref<const std::string&>() == "0";
}

}  // namespace shelvora::library_cards
