#include "features/circulation_manager/domain/circulation_lookup_matcher.h"

#include <initializer_list>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "core/models/model_value_readers.h"
#include "core/utils/text.h"

namespace shelvora {
namespace {

using Json = nlohmann::ordered_json;

struct LookupSetting {
    const char* key;
    std::initializer_list<const char*> fields;
};

const LookupSetting kItemLookupSettings[] = {
    {"searchItemByBarcode", {"barcode", "qrCode"}},
    {"searchItemByRfid", {"rfidUid", "rfid"}},
    {"searchItemByAccession", {"accessionNumber", "accession"}},
    {"searchItemByCallNumber", {"callNumber"}},
    {"searchItemByTitle", {"title", "catalogTitle"}},
};

const LookupSetting kMemberLookupSettings[] = {
    {"searchMemberByName", {"name"}},
    {"searchMemberById", {"visibleMemberId", "memberId"}},
    {"searchMemberByCard", {"libraryCardNumber", "cardNumber", "visibleMemberId"}},
    {"searchMemberByRfid", {"rfidUid", "rfid"}},
    {"searchMemberByMobile", {"phone", "mobile"}},
    {"searchMemberByEmail", {"email"}},
};

constexpr const char* kIdentifierSetting = "searchItemByIdentifier";

std::string lookupNormalize(const Json& value) { return toLowerAscii(trim(model_values::textOf(value))); }

// Digits and "x" only: "ISBN 978-0-306-40615-7" becomes "9780306406157".
std::string standardIdentifierForm(const std::string& normalized) {
    std::string kept;
    for (const char c : normalized) {
        if ((c >= '0' && c <= '9') || c == 'x') kept += c;
    }
    return kept;
}

bool settingOn(const Json& settings, const char* key) {
    if (!settings.is_object()) return false;
    const auto found = settings.find(key);
    return found != settings.end() && found->is_boolean() && found->get<bool>();
}

bool lookupValueMatches(const std::string& value, const std::string& query, bool exact) {
    if (value.empty() || query.empty()) return false;
    return exact ? value == query : value.find(query) != std::string::npos;
}

Json rowField(const Json& row, const char* key) {
    if (!row.is_object()) return Json();
    const auto found = row.find(key);
    return found == row.end() ? Json() : *found;
}

template <std::size_t N>
bool anyEnabledFieldMatches(const Json& row, const Json& settings, const LookupSetting (&table)[N],
                            const std::string& query, bool exact) {
    for (const LookupSetting& setting : table) {
        if (!settingOn(settings, setting.key)) continue;
        for (const char* field : setting.fields) {
            if (lookupValueMatches(lookupNormalize(rowField(row, field)), query, exact)) return true;
        }
    }
    return false;
}

}  // namespace

bool CirculationLookupMatcher::itemMatchesEnabledIdentifier(const Json& row, const Json& settings,
                                                            std::string_view query, bool exact) {
    const std::string normalizedQuery = lookupNormalize(Json(std::string(query)));
    if (normalizedQuery.empty()) return true;
    if (anyEnabledFieldMatches(row, settings, kItemLookupSettings, normalizedQuery, exact)) return true;
    if (!settingOn(settings, kIdentifierSetting)) return false;

    std::vector<Json> identifiers;
    const Json listed = rowField(row, "identifiers");
    if (listed.is_array()) {
        for (const Json& value : listed) {
            if (!value.is_null()) identifiers.push_back(value);
        }
    } else {
        for (const char* key : {"isbn10", "isbn13", "issn"}) {
            Json value = rowField(row, key);
            if (!value.is_null()) identifiers.push_back(std::move(value));
        }
    }
    const std::string queryForm = standardIdentifierForm(normalizedQuery);
    for (const Json& identifier : identifiers) {
        const std::string value = lookupNormalize(identifier);
        if (lookupValueMatches(value, normalizedQuery, exact)) return true;
        if (queryForm.empty()) continue;
        const std::string valueForm = standardIdentifierForm(value);
        if (exact ? valueForm == queryForm : valueForm.find(queryForm) != std::string::npos) return true;
    }
    return false;
}

bool CirculationLookupMatcher::memberMatchesEnabledIdentifier(const Json& row, const Json& settings,
                                                              std::string_view query, bool exact) {
    const std::string normalizedQuery = lookupNormalize(Json(std::string(query)));
    if (normalizedQuery.empty()) return true;
    return anyEnabledFieldMatches(row, settings, kMemberLookupSettings, normalizedQuery, exact);
}

}  // namespace shelvora
