#include "core/database/sqlite/modules/collection_items/lost_resolution_suggestions.h"

#include <cctype>
#include <cmath>
#include <cstdlib>

#include "core/database/sqlite/modules/collection_items/accession_register.h"
#include "core/utils/text.h"

namespace shelvora::collection {

namespace {

std::optional<double> lostSuggestionNumber(const Json& value) {
    if (value.is_number()) return value.get<double>();
    if (!value.is_string()) return std::nullopt;
    const std::string text = trim(value.get<std::string>());
    if (text.empty()) return std::nullopt;
    char* end = nullptr;
    const double parsed = std::strtod(text.c_str(), &end);
    if (end != text.c_str() + text.size() || !std::isfinite(parsed)) return std::nullopt;
    return parsed;
}

std::optional<double> lostSuggestionStored(const Json& metadata, const char* first, const char* second) {
    if (auto value = lostSuggestionNumber(member(metadata, first))) return value;
    return lostSuggestionNumber(member(metadata, second));
}

// The item's price: commas dropped, then everything but digits, "." and "-".
Json lostSuggestionPrice(const Json& row) {
    std::vector<Json> maps;
    const auto add = [&](const Json& map, std::initializer_list<const char*> nested) {
        maps.push_back(map);
        for (const char* key : nested) {
            if (member(map, key).is_object()) maps.push_back(map[key]);
        }
    };
    add(mapFromJson(member(row, "copy_metadata_json")), {"dataFields"});
    add(mapFromJson(member(row, "library_catalog_metadata_json")), {"dataFields"});
    add(mapFromJson(member(row, "acquisition_defaults_json")), {"copyFields", "dataFields"});
    add(mapFromJson(member(row, "catalog_metadata_json")), {"dataFields"});
    const auto found = accessionMetadataValue(maps, {"pricePerCopy", "price", "purchasePrice", "cost"});
    if (!found) return nullptr;
    std::string digits;
    for (const char c : *found) {
        if (std::isdigit(static_cast<unsigned char>(c)) || c == '.' || c == '-') digits += c;
    }
    const auto number = lostSuggestionNumber(Json(digits));
    return number ? Json(*number) : Json();
}

}  // namespace

Json lostResolutionSuggestions(const Json& row) {
    const Json metadata = mapFromJson(member(row, "metadata_json"));
    const auto cost = lostSuggestionStored(metadata, "lost_resolution_replacement_cost_suggestion",
                                           "lost_replacement_cost_suggestion");
    const auto fine =
        lostSuggestionStored(metadata, "lost_resolution_overdue_fine_suggestion", "lost_overdue_fine_suggestion");
    return Json{{"replacementCostSuggestion", cost ? Json(*cost) : lostSuggestionPrice(row)},
                {"effectiveOverdueFine", fine.value_or(0)}};
}

}  // namespace shelvora::collection
