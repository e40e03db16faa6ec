#include "core/database/sqlite/modules/collection_items/circulation_lookup_sql.h"

#include <cctype>

#include "core/database/sqlite/modules/collection_items/circulation_desk_queries.h"
#include "core/database/sqlite/modules/collection_items/circulation_records.h"
#include "core/database/sqlite/modules/collection_items/holding_search_text.h"
#include "core/database/sqlite/modules/collection_items/lost_resolution_suggestions.h"
#include "core/utils/text.h"
#include "core/domain/circulation/circulation_overdue_policy.h"
#include "core/utils/search_text.h"

namespace shelvora::collection {

DeskLookupTerms deskLookupTerms(const std::string& trimmedQuery) {
    DeskLookupTerms terms;
    terms.bounded = boundedSearchText(trimmedQuery);
    const std::string& bounded = terms.bounded;
    terms.pattern = "%" + sqlite::escapeLike(bounded) + "%";
    for (const char ch : bounded) {
        if (std::isdigit(static_cast<unsigned char>(ch))) terms.digits += ch;
        if (ch == 'x' || ch == 'X') terms.digits += 'X';
    }
    terms.digitsPattern = "%" + sqlite::escapeLike(terms.digits) + "%";
    const auto length = terms.digits.size();
    terms.identifierMode = length == 8 || length == 10 || length == 13;
    return terms;
}

std::optional<std::string> holdingSearchAnyPhrase(const std::vector<std::string>& terms) {
    std::string match;
    for (const auto& term : terms) {
        if (const auto phrase = holdingSearchPhrase(toLowerAscii(term))) match += (match.empty() ? "" : " OR ") + *phrase;
    }
    return match.empty() ? std::nullopt : std::optional<std::string>(match);
}

void DeskLookupArms::add(const std::string& select, const sqlite::Params& params) {
    _arms.push_back("SELECT id FROM (" + select + " LIMIT " + std::to_string(_cap) + ")");
    _params.insert(_params.end(), params.begin(), params.end());
}

std::string DeskLookupArms::withClause() const {
    return "WITH lookup_found(id) AS (" + join(_arms, " UNION ") + ")";
}

DeskDueState deskDueState(sqlite::Connection& executor, const CirculationOverduePolicy& policy, const Json& row,
                          const char* dueColumn, const char* statusColumn) {
    CirculationOverdueAssessment assessment = CirculationOverdueAssessment::notOverdue();
    if (const auto due = nullableText(row, dueColumn)) {
        if (const auto parsed = parseCirculationTime(executor, *due)) assessment = policy.assess(parsed);
    }
    DeskDueState state;
    state.status = assessment.effectiveStatus(nullableText(row, statusColumn));
    state.dueStatus = assessment.dueStatus;
    state.overdueDays = assessment.overdueDays;
    state.overdue = assessment.isOverdue;
    return state;
}

Json deskTextOrNull(const Json& row, const char* column) {
    const auto text = nullableText(row, column);
    return text ? Json(*text) : Json();
}

void putDeskTexts(Json& item, const Json& row, std::initializer_list<std::pair<const char*, const char*>> keys) {
    for (const auto& [key, column] : keys) item[key] = deskTextOrNull(row, column);
}

void putDeskCover(Json& item, const Json& row) {
    const auto cover = circulationCoverUrl(row);
    for (const char* key : {"imageUrl", "coverUrl", "cover_image_url"}) item[key] = cover ? Json(*cover) : Json();
}

Json deskReplacementCostSuggestion(const Json& row) {
    // The lookups' rows carry no loan or holding metadata of their own under the names the
    // suggestion reads first, so only the item's price feeds it.
    Json priced = row;
    priced.erase("metadata_json");
    priced.erase("library_catalog_metadata_json");
    const Json suggestion = lostResolutionSuggestions(priced)["replacementCostSuggestion"];
    return suggestion.is_null() ? Json(0) : suggestion;
}

}  // namespace shelvora::collection
