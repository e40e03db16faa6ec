#include "features/collection_manager/domain/periodicals_page_rules.h"

#include <algorithm>

#include "core/utils/text.h"
#include "features/collection_manager/domain/collection_column_order.h"

namespace shelvora::periodicals {

namespace {

using Json = nlohmann::ordered_json;

std::string textOf(const Json& value) {
    if (value.is_string()) return value.get<std::string>();
    if (value.is_number() || value.is_boolean()) return value.dump();
    return {};
}

void appendVendor(std::vector<std::string>& out, const Json& map) {
    if (!map.is_object()) return;
    const auto it = map.find("vendor");
    if (it == map.end()) return;
    if (auto text = textOf(*it); !trim(text).empty()) out.push_back(std::move(text));
}

std::string joined(const std::vector<std::string>& parts) {
    std::string out;
    for (const auto& part : parts) {
        if (part.empty()) continue;
        if (!out.empty()) out += ' ';
        out += part;
    }
    return out;
}

int typeRank(const std::string& key) {
    if (key == "newspaper") return 0;
    if (key == "magazine") return 1;
    if (key == "journal") return 2;
    return 100;
}

}  // namespace

const std::vector<std::string>& periodicalSearchFieldKeys() {
    static const std::vector<std::string> keys{"all", "title", "publicationType", "vendor"};
    return keys;
}

const std::vector<std::string>& periodicalMatchModeKeys() {
    static const std::vector<std::string> keys{"contains", "starts", "exact"};
    return keys;
}

const std::vector<std::string>& periodicalSmartListKeys() {
    static const std::vector<std::string> keys{"all", "pending_due", "expected_today", "popular"};
    return keys;
}

const std::vector<std::string>& periodicalStatusFilterValues() {
    static const std::vector<std::string> values{"", "Available", "missing", "archived"};
    return values;
}

bool isSortablePeriodicalColumn(const std::string& key) {
    return key == "title" || key == "type" || key == "copies" || key == "status";
}

std::string periodicalRepositorySearchField(const std::string& field) { return field == "title" ? "title" : "all"; }

bool periodicalSearchNarrowsOnPage(const PeriodicalsQuery& query) {
    return !query.search.empty() && query.searchField != "all" && query.searchField != "title";
}

std::string periodicalRepositoryMatchMode(const PeriodicalsQuery& query) {
    if (periodicalSearchNarrowsOnPage(query)) return "contains";
    const auto& modes = periodicalMatchModeKeys();
    return std::find(modes.begin(), modes.end(), query.matchMode) != modes.end() ? query.matchMode : "contains";
}

std::string periodicalSearchValue(const SessionCollectionRow& row, const std::string& field) {
    if (field == "title") return row.title;
    if (field == "publicationType") return row.type.empty() ? row.typeKey : row.type;
    if (field == "vendor") {
        std::vector<std::string> vendors;
        appendVendor(vendors, row.copyFields);
        if (row.dataFields.is_object()) {
            if (const auto it = row.dataFields.find("copy"); it != row.dataFields.end()) appendVendor(vendors, *it);
        }
        if (row.copyRows.is_array()) {
            for (const auto& copy : row.copyRows) appendVendor(vendors, copy);
        }
        return joined(vendors);
    }
    return joined({row.title, row.type, row.typeKey, row.identifiers, row.status, row.libraryAccess});
}

bool periodicalRowMatches(const SessionCollectionRow& row, const std::string& field, const std::string& mode,
                          const std::string& search) {
    const std::string value = toLowerAscii(periodicalSearchValue(row, field));
    const std::string needle = toLowerAscii(search);
    if (mode == "exact") return value == needle;
    if (mode == "starts") return value.rfind(needle, 0) == 0;
    return value.find(needle) != std::string::npos;
}

int periodicalActiveFilterCount(const PeriodicalsQuery& query) {
    int count = 0;
    for (const auto* value : {&query.materialType, &query.category, &query.libraryFilter, &query.status}) {
        if (!value->empty()) ++count;
    }
    return count;
}

std::string periodicalEffectiveLibraryId(const std::string& libraryFilter, const std::string& activeLibraryId) {
    const std::string filter = trim(libraryFilter);
    return filter.empty() ? trim(activeLibraryId) : filter;
}

std::string periodicalFallbackLibraryId(const std::string& activeLibraryId) {
    const std::string active = trim(activeLibraryId);
    return active.empty() ? "main-library" : active;
}

const std::vector<std::string>& defaultPeriodicalColumnOrder() {
    static const std::vector<std::string> keys{"title",  "recordArrival",        "copies", "type",
                                               "frequency", "latestIssueDate",   "upcomingDate",
                                               "currentShelfLocation", "status", "monthlyCost", "actions"};
    return keys;
}

const std::vector<std::string>& formerDefaultPeriodicalColumnOrder() {
    static const std::vector<std::string> keys{"title",  "recordArrival", "type",  "frequency",
                                               "latestIssueDate", "upcomingDate", "copies",
                                               "currentShelfLocation", "status", "monthlyCost", "actions"};
    return keys;
}

std::vector<std::string> normalizePersistedPeriodicalColumnOrder(const std::vector<std::string>& keys) {
    std::vector<std::string> out;
    for (const auto& raw : keys) {
        std::string key = trim(raw);
        if (key == "libraryAccess") key = "currentShelfLocation";
        if (key.empty() || std::find(out.begin(), out.end(), key) != out.end()) continue;
        out.push_back(std::move(key));
    }
    if (out.empty() || out == formerDefaultPeriodicalColumnOrder()) return defaultPeriodicalColumnOrder();
    return out;
}

std::vector<std::string> periodicalColumnOrderFromPreference(const Json& stored) {
    if (!stored.is_array()) return defaultPeriodicalColumnOrder();
    std::vector<std::string> keys;
    for (const auto& element : stored) keys.push_back(element.is_string() ? element.get<std::string>() : textOf(element));
    return normalizePersistedPeriodicalColumnOrder(keys);
}

std::vector<std::string> orderedPeriodicalColumns(const std::vector<std::string>& order) {
    return orderedCollectionColumnKeys(defaultPeriodicalColumnOrder(), order);
}

std::vector<CollectionMaterialTypePreset> periodicalMaterialTypesOf(const std::vector<CollectionMaterialTypePreset>& all) {
    std::vector<CollectionMaterialTypePreset> out;
    for (const auto& type : all) {
        if (type.isPeriodical()) out.push_back(type);
    }
    if (out.empty()) {
        for (const auto& type : builtInCollectionMaterialTypes()) {
            if (type.isPeriodical()) out.push_back(type);
        }
    }
    std::stable_sort(out.begin(), out.end(), [](const auto& a, const auto& b) {
        const int ra = typeRank(a.key);
        const int rb = typeRank(b.key);
        if (ra != rb) return ra < rb;
        return (a.name.empty() ? a.key : a.name) < (b.name.empty() ? b.key : b.name);
    });
    return out;
}

int periodicalGridColumnCount(int width) {
    if (width >= 1000) return 4;
    if (width >= 720) return 3;
    if (width >= 460) return 2;
    return 1;
}

bool periodicalSearchBarStacks(int width) { return width < 900; }

int periodicalSearchBoxWidth(int width) { return periodicalSearchBarStacks(width) ? width : std::max(320, width - 506); }

std::string periodicalCoverImageValue(const SessionCollectionRow& row) {
    if (const std::string url = trim(row.imageUrl); !url.empty()) return url;
    if (!row.dataFields.is_object()) return {};
    const auto basic = row.dataFields.find("basic");
    if (basic == row.dataFields.end() || !basic->is_object()) return {};
    for (const char* key : {"coverImage", "itemImage", "primaryImage", "artworkImage", "image"}) {
        const auto value = basic->find(key);
        if (value == basic->end()) continue;
        if (value->is_string()) {
            if (const std::string text = trim(value->get<std::string>()); !text.empty()) return text;
            continue;
        }
        if (!value->is_object()) continue;
        for (const char* entry : {"url", "cloudUrl", "previewUrl", "thirdPartyImageUrl", "dataUrl", "localPath", "storagePath"}) {
            const auto found = value->find(entry);
            if (found == value->end()) continue;
            if (const std::string text = trim(textOf(*found)); !text.empty()) return text;
        }
    }
    return {};
}

}  // namespace shelvora::periodicals
