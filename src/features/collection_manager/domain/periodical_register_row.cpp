#include "features/collection_manager/domain/periodical_register_row.h"

#include "core/utils/text.h"

namespace shelvora {

nlohmann::ordered_json normalizePeriodicalRegisterRow(const nlohmann::ordered_json& row) {
    nlohmann::ordered_json normalized = row.is_object() ? row : nlohmann::ordered_json::object();
    for (const char* key : {"volumeNumber", "issueNumber", "acquisitionSource", "vendor", "pricePerCopy", "issueDate",
                            "publicationDate", "arrivalDate"}) {
        const auto it = normalized.find(key);
        bool empty = it == normalized.end() || it->is_null();
        if (!empty) {
            const std::string text = trim(it->is_string() ? it->get<std::string>() : it->dump());
            empty = text.empty() || text == "null";
        }
        if (empty) normalized[key] = "";
    }
    return normalized;
}

}  // namespace shelvora
