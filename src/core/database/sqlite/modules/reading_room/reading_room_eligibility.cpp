#include "core/database/sqlite/modules/reading_room/reading_room_eligibility.h"

#include <array>

#include "core/utils/text.h"

namespace shelvora::reading_room {
namespace {

using Json = nlohmann::ordered_json;

std::string eligibilityText(const Json& value) {
    if (value.is_null()) return "";
    return value.is_string() ? value.get<std::string>() : value.dump();
}

}  // namespace

std::string restrictionWord(std::string_view text) {
    std::string word;
    bool gap = false;
    for (const char c : toLowerUnicode(trim(std::string(text)))) {
        if (c == '-' || isAsciiSpace(c)) {
            gap = true;
            continue;
        }
        if (gap && !word.empty()) word.push_back('_');
        gap = false;
        word.push_back(c);
    }
    return word;
}

bool lendableInHouse(std::string_view restriction, std::string_view status) {
    static constexpr std::array<std::string_view, 4> kRestrictions = {"reference", "reference_only",
                                                                      "reading_room_only", "not_for_loan"};
    const std::string restricted = restrictionWord(restriction);
    const std::string state = restrictionWord(status);
    for (const auto word : kRestrictions) {
        if (restricted == word || state == word) return true;
    }
    return state == "non_circulating";
}

bool copyLendableInHouse(const Json& copy) {
    Json metadata = Json::object();
    if (const auto stored = copy.find("copy_metadata_json"); stored != copy.end() && stored->is_string()) {
        metadata = Json::parse(stored->get<std::string>(), nullptr, false);
    }
    std::string restriction;
    if (metadata.is_object()) {
        for (const char* key : {"lendingRestriction", "lending_restriction", "accessRestriction", "access_restriction"}) {
            if (const auto it = metadata.find(key); it != metadata.end()) {
                restriction = eligibilityText(*it);
                break;
            }
        }
    }
    const auto status = copy.find("status");
    return lendableInHouse(restriction, status == copy.end() ? "" : eligibilityText(*status));
}

}  // namespace shelvora::reading_room
