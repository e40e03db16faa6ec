#include "features/collection_manager/domain/accession_register_query.h"

#include <algorithm>
#include <cstdio>
#include <set>

#include <nlohmann/json.hpp>

#include "core/utils/text.h"

namespace shelvora {

namespace {

using Json = nlohmann::ordered_json;

bool accessionBlank(const std::string& value) { return trim(value).empty(); }

// A value as text: strings as they are, other scalars as JSON writes them, null or absent empty.
std::string accessionValueText(const Json& row, const std::string& key) {
    if (!row.is_object()) return {};
    const auto value = row.find(key);
    if (value == row.end() || value->is_null()) return {};
    return value->is_string() ? value->get<std::string>() : value->dump();
}

void accessionSortByLowerCase(std::vector<std::string>& values) {
    std::stable_sort(values.begin(), values.end(),
                     [](const std::string& a, const std::string& b) { return toLowerAscii(a) < toLowerAscii(b); });
}

}  // namespace

std::string AccessionRegisterQuery::effectiveLibraryId(const std::string& activeLibraryId) const {
    const std::string chosen = trim(libraryFilter);
    return chosen.empty() ? trim(activeLibraryId) : chosen;
}

int AccessionRegisterQuery::activeFilterCount() const {
    int count = 0;
    for (const std::string* value : {&libraryFilter, &materialType, &status, &shelfLocation, &vendor, &accessionPrefix}) {
        if (!accessionBlank(*value)) ++count;
    }
    if (!category.empty()) ++count;
    if (includeBlank) ++count;
    return count;
}

void AccessionRegisterQuery::toggleSort(const std::string& key) {
    if (key == sortKey) {
        sortAscending = !sortAscending;
        return;
    }
    sortKey = key;
    sortAscending = true;
}

void AccessionRegisterQuery::clearFilters() {
    for (std::string* value :
         {&libraryFilter, &materialType, &category, &status, &shelfLocation, &vendor, &accessionPrefix}) {
        value->clear();
    }
    includeBlank = false;
}

const std::vector<std::string>& accessionSearchFieldKeys() {
    static const std::vector<std::string> keys{"all", "accession", "title", "library", "barcode", "rfid", "vendor"};
    return keys;
}

const std::vector<std::string>& accessionSearchMatchKeys() {
    static const std::vector<std::string> keys{"contains", "starts", "exact"};
    return keys;
}

const std::vector<std::string>& accessionSmartListKeys() {
    static const std::vector<std::string> keys{"all", "gaps", "duplicates", "recently_added", "lost_missing_withdrawn"};
    return keys;
}

const std::vector<std::string>& accessionBaseStatuses() {
    static const std::vector<std::string> statuses{"available", "issued", "lost", "damaged", "missing", "withdrawn"};
    return statuses;
}

int accessionRegisterPageCount(std::int64_t total, int pageSize) {
    if (total <= 0 || pageSize <= 0) return 1;
    return static_cast<int>((total + pageSize - 1) / pageSize);
}

std::string accessionLoadTimeText(std::int64_t milliseconds) {
    const std::int64_t ms = std::max<std::int64_t>(milliseconds, 0);
    char text[48];
    std::snprintf(text, sizeof text, "%02lld:%02lld:%03lld", static_cast<long long>(ms / 60000),
                  static_cast<long long>(ms / 1000 % 60), static_cast<long long>(ms % 1000));
    return text;
}

std::vector<std::string> accessionRowOptions(const Json& rows, const std::string& key) {
    std::vector<std::string> options;
    std::set<std::string> seen;
    if (!rows.is_array()) return options;
    for (const auto& row : rows) {
        std::string value = trim(accessionValueText(row, key));
        if (!value.empty() && seen.insert(value).second) options.push_back(std::move(value));
    }
    accessionSortByLowerCase(options);
    return options;
}

std::vector<std::string> accessionPrefixOptions(const Json& rows) {
    std::vector<std::string> prefixes;
    std::set<std::string> seen;
    if (!rows.is_array()) return prefixes;
    for (const auto& row : rows) {
        const std::string number = trim(accessionValueText(row, "accessionNumber"));
        const auto digit = std::find_if(number.begin(), number.end(), [](char c) { return c >= '0' && c <= '9'; });
        std::string prefix = trim(std::string(number.begin(), digit));
        if (!prefix.empty() && seen.insert(prefix).second) prefixes.push_back(std::move(prefix));
    }
    accessionSortByLowerCase(prefixes);
    return prefixes;
}

std::vector<std::string> accessionMergedOptions(const std::vector<std::string>& first,
                                                const std::vector<std::string>& more) {
    std::vector<std::string> merged;
    std::set<std::string> seen;
    for (const auto* list : {&first, &more}) {
        for (const auto& value : *list) {
            if (seen.insert(value).second) merged.push_back(value);
        }
    }
    return merged;
}

std::optional<int> accessionSortColumn(const std::string& sortKey) {
    static const std::vector<std::pair<std::string, int>> columns{
        {"title", 1}, {"accessionNumber", 2}, {"library", 3}, {"shelfLocation", 4},
        {"status", 5}, {"materialType", 6}, {"lastTransaction", 13}};
    for (const auto& [key, column] : columns) {
        if (key == sortKey) return column;
    }
    return std::nullopt;
}

std::string accessionCellText(const Json& row, const std::string& key) {
    std::string text = trim(accessionValueText(row, key));
    return text.empty() ? std::string("-") : text;
}

std::string accessionCoverReference(const Json& row) {
    for (const char* key : {"imageUrl", "coverUrl", "coverImageUrl", "cover_image_url"}) {
        std::string value = trim(accessionValueText(row, key));
        if (!value.empty()) return value;
    }
    return {};
}

std::vector<AccessionTextRun> accessionHighlightRuns(const std::string& text, const std::string& query) {
    const std::string needle = toLowerAscii(trim(query));
    if (needle.empty()) return {{text, false}};
    const std::string haystack = toLowerAscii(text);
    std::vector<AccessionTextRun> runs;
    std::size_t position = 0;
    for (std::size_t at = haystack.find(needle); at != std::string::npos; at = haystack.find(needle, position)) {
        if (at > position) runs.push_back({text.substr(position, at - position), false});
        runs.push_back({text.substr(at, needle.size()), true});
        position = at + needle.size();
    }
    runs.push_back({text.substr(position), false});
    return runs;
}

Json accessionAnswerItems(const Json& answer) {
    Json items = Json::array();
    if (!answer.is_object()) return items;
    const auto list = answer.find("items");
    if (list == answer.end() || !list->is_array()) return items;
    for (const auto& item : *list) {
        if (item.is_object()) items.push_back(item);
    }
    return items;
}

std::string accessionCopyId(const Json& row) {
    std::string copy = accessionValueText(row, "copyId");
    return copy.empty() ? accessionValueText(row, "id") : copy;
}

}  // namespace shelvora
