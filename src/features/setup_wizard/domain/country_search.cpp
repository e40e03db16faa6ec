#include "features/setup_wizard/domain/country_search.h"

#include "core/utils/text.h"

namespace shelvora {

std::vector<Country> filterCountries(std::string_view query) {
    const std::vector<Country>& table = CountryService::countries();
    const std::string needle = toLowerAscii(trim(query));
    if (needle.empty()) return table;
    std::vector<Country> found;
    for (const Country& country : table) {
        if (toLowerAscii(country.name).find(needle) != std::string::npos ||
            toLowerAscii(country.code).find(needle) != std::string::npos ||
            toLowerAscii(country.dialingCode).find(needle) != std::string::npos) {
            found.push_back(country);
        }
    }
    return found;
}

}  // namespace shelvora
