#pragma once

#include <string_view>
#include <vector>

#include "core/services/country_service.h"

namespace shelvora {

// The rows of the country table, in table order, whose name, ISO code or dialing code contains
// the query (trimmed, any letter case): "bd" and "880" find Bangladesh, "ban" every name with
// those letters. A blank query answers the whole table.
std::vector<Country> filterCountries(std::string_view query);

}  // namespace shelvora
