#include "features/collection_manager/domain/periodical_issue_groups.h"

#include <algorithm>
#include <map>

#include "core/utils/date_formatter.h"
#include "core/utils/text.h"
#include "core/domain/collection/material_json_values.h"
#include "core/domain/collection/periodical_copy_count.h"
#include "features/collection_manager/domain/periodical_issue_keys.h"

namespace shelvora::periodicals {
namespace {

std::string issueGroupsKeyOf(const Json& field) { return material_json::trimmedText(field, "key"); }

bool issueGroupsHiddenField(const Json& field) {
    const Json& visible = material_json::member(field, "visible");
    return visible.is_boolean() && !visible.get<bool>();
}

Json issueGroupsShelfField(Json field) {
    field["key"] = "shelfLocation";
    field["label"] = "Shelf Location";
    for (const char* flag : {"visible", "lockedVisible", "lockedRequired", "required", "searchable"}) field[flag] = true;
    return field;
}

// Whole numbers compare by value; anything else (and a number against text) as text.
int issueGroupsCompareNumbers(const std::string& a, const std::string& b) {
    const auto whole = [](const std::string& text) {
        return !text.empty() && text.size() < 18 && std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
    };
    if (whole(a) && whole(b)) {
        const long long x = std::stoll(a);
        const long long y = std::stoll(b);
        return x < y ? -1 : (x > y ? 1 : 0);
    }
    return a.compare(b) < 0 ? -1 : (a == b ? 0 : 1);
}

}  // namespace

bool isPeriodicalCopyDialogRow(const SessionCollectionRow& row, const std::vector<CollectionMaterialTypePreset>& types) {
    const auto matches = [&row](const CollectionMaterialTypePreset& type) {
        return type.key == row.typeKey || (!row.type.empty() && type.name == row.type);
    };
    for (const auto& type : types) {
        if (matches(type)) return type.isPeriodical();
    }
    for (const auto& type : builtInCollectionMaterialTypes()) {
        if (matches(type)) return type.isPeriodical();
    }
    const std::string key = toLowerAscii(trim(row.typeKey));
    return key == "journal" || key == "magazine" || key == "newspaper" || key == "periodical";
}

std::vector<Json> periodicalCopyDialogFields(const std::vector<Json>& fields) {
    std::vector<Json> result;
    bool shelf = false;
    bool locationTaken = false;
    std::optional<std::size_t> afterDate;
    for (const Json& field : fields) {
        const std::string key = issueGroupsKeyOf(field);
        if (key == "currentLocation" || key == "location") {
            if (locationTaken) continue;
            locationTaken = true;
            shelf = true;
            result.push_back(issueGroupsShelfField(field));
            continue;
        }
        if (key == "shelfLocation") {
            Json copy = field;
            for (const char* flag : {"visible", "lockedVisible", "lockedRequired", "required", "searchable"}) copy[flag] = true;
            shelf = true;
            result.push_back(std::move(copy));
            continue;
        }
        result.push_back(field);
        if (!afterDate && (key == "issueDate" || key == "coverDate" || key == "publicationDate")) afterDate = result.size();
    }
    if (!shelf) {
        Json added = issueGroupsShelfField(Json{{"type", "Text"}});
        result.insert(result.begin() + static_cast<std::ptrdiff_t>(afterDate.value_or(0)), std::move(added));
    }
    return result;
}

std::vector<Json> periodicalCopyViewerFields(const std::vector<Json>& viewerFields,
                                             const std::vector<Json>& periodicalFields, bool accessionGenerated) {
    const auto shownDefinition = [&periodicalFields](const std::string& key) {
        for (const Json& field : periodicalFields) {
            std::string own = issueGroupsKeyOf(field);
            if (own == "barcodeQrCode") own = "barcode";
            if (own == key && !issueGroupsHiddenField(field)) return true;
        }
        return false;
    };
    std::vector<Json> kept;
    for (const Json& field : viewerFields) {
        const std::string key = issueGroupsKeyOf(field);
        if (key == "currentLocation" || key == "location") continue;
        if (key == "accessionNumber" || key == "barcode" || key == "barcodeQrCode" || key == "rfidUid") {
            const std::string definitionKey = key == "barcodeQrCode" ? "barcode" : key;
            if (!shownDefinition(definitionKey) && !(key == "accessionNumber" && accessionGenerated)) continue;
        }
        kept.push_back(field);
    }
    std::vector<Json> leading;
    std::set<std::size_t> taken;
    const auto take = [&](const std::string& key) -> bool {
        for (std::size_t i = 0; i < kept.size(); ++i) {
            if (taken.count(i) || issueGroupsKeyOf(kept[i]) != key) continue;
            taken.insert(i);
            Json field = kept[i];
            if (key == "shelfLocation") {
                field["label"] = "Shelf Location";
                field["required"] = true;
            }
            leading.push_back(std::move(field));
            return true;
        }
        return false;
    };
    std::string leadingDate;
    for (const char* key : {"issueDate", "coverDate", "publicationDate"}) {
        if (take(key)) {
            leadingDate = key;
            break;
        }
    }
    take("accessionNumber");
    take("shelfLocation");
    if (leadingDate == "issueDate") {
        take("publicationDate");
        take("coverDate");
    }
    std::set<std::string> leadingKeys;
    for (const Json& field : leading) leadingKeys.insert(issueGroupsKeyOf(field));
    for (std::size_t i = 0; i < kept.size(); ++i) {
        const std::string key = issueGroupsKeyOf(kept[i]);
        if (taken.count(i) || leadingKeys.count(key)) continue;
        if (leadingDate == "coverDate" && key == "publicationDate") continue;
        leading.push_back(kept[i]);
    }
    return leading;
}

std::string periodicalCopyFirst(const Json& row, std::initializer_list<const char*> keys) {
    for (const char* key : keys) {
        std::string value = material_json::trimmedText(row, key);
        if (!value.empty()) return value;
    }
    return "";
}

bool periodicalCopyIsArchived(const Json& row) {
    const Json& archived = material_json::member(row, "archived");
    if (archived.is_boolean() && archived.get<bool>()) return true;
    return toLowerAscii(material_json::trimmedText(row, "status")).find("archive") != std::string::npos;
}

std::optional<SystemTime> periodicalSortDate(const Json& row) {
    for (const char* key : {"issueDate", "coverDate", "publicationDate", "publishedDate", "createdAt"}) {
        const std::string text = material_json::trimmedText(row, key);
        if (text.empty()) continue;
        if (const auto reading = DateFormatter::readIsoTimestamp(text)) return reading->instant;
    }
    return std::nullopt;
}

std::vector<PeriodicalIssueGroup> buildPeriodicalIssueGroups(const std::vector<IssueEntry>& entries,
                                                             const IssueGroupTexts& texts, bool markCurrent) {
    std::vector<PeriodicalIssueGroup> groups;
    std::map<std::string, std::size_t> byKey;
    for (const auto& [index, row] : entries) {
        const std::string key = periodicalIssueGroupKey(row, index);
        auto found = byKey.find(key);
        if (found == byKey.end()) {
            found = byKey.emplace(key, groups.size()).first;
            PeriodicalIssueGroup group;
            group.issueGroupKey = key;
            group.firstIndex = index;
            groups.push_back(std::move(group));
        }
        PeriodicalIssueGroup& group = groups[found->second];
        group.entries.emplace_back(index, row);
        group.firstIndex = std::min(group.firstIndex, index);
    }
    for (PeriodicalIssueGroup& group : groups) {
        const Json* first = &group.entries.front().second;
        for (const auto& entry : group.entries) {
            if (entry.first == group.firstIndex) first = &entry.second;
        }
        group.issueDate = periodicalCopyFirst(*first, {"issueDate", "coverDate", "date"});
        group.publicationDate = periodicalCopyFirst(*first, {"publicationDate", "publishedDate"});
        group.volume = periodicalCopyFirst(*first, {"volumeNumber", "volume"});
        group.issueNumber = periodicalCopyFirst(*first, {"issueNumber", "issue"});
        group.edition = periodicalCopyFirst(*first, {"edition"});
        group.section = periodicalCopyFirst(*first, {"sectionSupplement", "section", "supplement"});
        group.shelfLocation = periodicalCopyFirst(*first, {"shelfLocation"});
        if (group.shelfLocation.empty()) group.shelfLocation = std::string(texts.notSet);
        group.status = periodicalCopyFirst(*first, {"status"});
        group.vendor = periodicalCopyFirst(*first, {"vendor", "subscriptionVendor"});
        group.price = periodicalCopyFirst(*first, {"pricePerCopy", "purchasePrice", "price"});
        group.sortDate = periodicalSortDate(*first);
        std::vector<std::string> parts;
        if (!group.issueDate.empty()) parts.push_back(group.issueDate);
        if (!group.volume.empty()) parts.push_back(std::string(texts.volumeShort) + group.volume);
        if (!group.issueNumber.empty()) parts.push_back(std::string(texts.numberShort) + group.issueNumber);
        if (!group.edition.empty()) parts.push_back(group.edition);
        for (const std::string& part : parts) group.title += (group.title.empty() ? "" : " / ") + part;
        if (group.title.empty()) group.title = std::string(texts.notSet);
        group.archived = std::all_of(group.entries.begin(), group.entries.end(),
                                     [](const IssueEntry& entry) { return periodicalCopyIsArchived(entry.second); });
    }
    if (markCurrent) {
        PeriodicalIssueGroup* newest = nullptr;
        for (PeriodicalIssueGroup& group : groups) {
            if (group.archived) continue;
            if (!newest || comparePeriodicalNewest(group, *newest)) newest = &group;
        }
        if (newest) newest->current = true;
    }
    return groups;
}

std::vector<PeriodicalIssueGroup> filterPeriodicalIssueGroups(const std::vector<PeriodicalIssueGroup>& groups,
                                                              std::string_view scope) {
    std::vector<PeriodicalIssueGroup> result;
    for (const PeriodicalIssueGroup& group : groups) {
        const bool in = scope == "current"    ? group.current
                        : scope == "past"     ? !group.current && !group.archived
                        : scope == "archived" ? group.archived
                                              : true;
        if (in) result.push_back(group);
    }
    return result;
}

bool comparePeriodicalNewest(const PeriodicalIssueGroup& a, const PeriodicalIssueGroup& b) {
    if (a.sortDate.has_value() != b.sortDate.has_value()) return a.sortDate.has_value();
    if (a.sortDate && *a.sortDate != *b.sortDate) return *a.sortDate > *b.sortDate;
    return a.firstIndex > b.firstIndex;
}

std::vector<PeriodicalIssueGroup> sortPeriodicalIssueGroups(std::vector<PeriodicalIssueGroup> groups,
                                                            std::string_view sort) {
    if (sort == "oldest") {
        std::stable_sort(groups.begin(), groups.end(),
                         [](const PeriodicalIssueGroup& a, const PeriodicalIssueGroup& b) { return comparePeriodicalNewest(b, a); });
    } else if (sort == "issue") {
        std::stable_sort(groups.begin(), groups.end(), [](const PeriodicalIssueGroup& a, const PeriodicalIssueGroup& b) {
            const int volume = issueGroupsCompareNumbers(a.volume, b.volume);
            if (volume != 0) return volume < 0;
            return issueGroupsCompareNumbers(a.issueNumber, b.issueNumber) < 0;
        });
    } else {
        std::stable_sort(groups.begin(), groups.end(), comparePeriodicalNewest);
    }
    return groups;
}

const PeriodicalIssueGroup* findPeriodicalIssueGroup(const std::vector<PeriodicalIssueGroup>& groups,
                                                     const std::optional<std::string>& key) {
    if (!key || trim(*key).empty()) return nullptr;
    for (const PeriodicalIssueGroup& group : groups) {
        if (group.issueGroupKey == *key) return &group;
    }
    return nullptr;
}

std::vector<IssueEntry> periodicalRowsFromGroups(const std::vector<PeriodicalIssueGroup>& groups, std::string_view sort) {
    std::vector<std::pair<std::optional<SystemTime>, IssueEntry>> dated;
    for (const PeriodicalIssueGroup& group : groups) {
        for (const IssueEntry& entry : group.entries) dated.emplace_back(periodicalSortDate(entry.second), entry);
    }
    const bool oldest = sort == "oldest";
    std::stable_sort(dated.begin(), dated.end(), [oldest](const auto& a, const auto& b) {
        if (!a.first || !b.first || *a.first == *b.first) {
            return oldest ? a.second.first < b.second.first : a.second.first > b.second.first;
        }
        return oldest ? *a.first < *b.first : *a.first > *b.first;
    });
    std::vector<IssueEntry> rows;
    rows.reserve(dated.size());
    for (auto& item : dated) rows.push_back(std::move(item.second));
    return rows;
}

std::int64_t periodicalGroupsCopyCount(const std::vector<PeriodicalIssueGroup>& groups) {
    std::int64_t count = 0;
    for (const PeriodicalIssueGroup& group : groups) {
        for (const IssueEntry& entry : group.entries) count += isPeriodicalNoArrivalRow(entry.second) ? 0 : 1;
    }
    return count;
}

Json stabilizePeriodicalIssueRows(const Json& rows, const std::set<std::size_t>& indexes, const std::string& key) {
    Json result = rows.is_array() ? rows : Json::array();
    for (const std::size_t index : indexes) {
        if (index < result.size() && result[index].is_object()) result[index]["issueGroupKey"] = key;
    }
    return result;
}

std::vector<std::size_t> periodicalTickedRowIndexes(const std::vector<PeriodicalIssueGroup>& groups,
                                                    const std::set<std::string>& ticked) {
    std::vector<std::size_t> indexes;
    std::set<std::size_t> seen;
    for (const PeriodicalIssueGroup& group : groups) {
        if (!ticked.count(group.issueGroupKey)) continue;
        for (const IssueEntry& entry : group.entries) {
            if (seen.insert(entry.first).second) indexes.push_back(entry.first);
        }
    }
    return indexes;
}

std::size_t periodicalTickedGroupCount(const std::vector<PeriodicalIssueGroup>& groups,
                                       const std::set<std::string>& ticked) {
    std::set<std::string> counted;
    for (const PeriodicalIssueGroup& group : groups) {
        if (ticked.count(group.issueGroupKey)) counted.insert(group.issueGroupKey);
    }
    return counted.size();
}

Json archivePeriodicalRow(Json row, const std::string& location, const std::string& remarks, const std::string& nowUtc) {
    if (!row.is_object()) row = Json::object();
    const std::string shelf = material_json::trimmedText(row, "shelfLocation");
    if (!shelf.empty()) row["previousShelfLocation"] = shelf;
    const std::string status = material_json::trimmedText(row, "status");
    if (!status.empty() && !periodicalCopyIsArchived(row)) row["statusBeforeArchive"] = status;
    row["shelfLocation"] = location;
    row["archiveLocation"] = location;
    if (!remarks.empty()) row["archiveRemarks"] = remarks;
    row["archived"] = true;
    row["archivedAt"] = nowUtc;
    row["status"] = "archived";
    return row;
}

Json restorePeriodicalRow(Json row, const std::string& location, const std::string& remarks, const std::string& nowUtc) {
    if (!row.is_object()) row = Json::object();
    std::string previous = material_json::trimmedText(row, "shelfLocation");
    if (!row.contains("shelfLocation") || row["shelfLocation"].is_null()) previous = material_json::trimmedText(row, "archiveLocation");
    if (!previous.empty()) row["previousArchiveLocation"] = previous;
    row["shelfLocation"] = location;
    row["archiveLocation"] = "";
    if (!remarks.empty()) row["restoreRemarks"] = remarks;
    row["restoredAt"] = nowUtc;
    row["archived"] = false;
    row.erase("archivedAt");
    // A copy damaged or lost before it was archived is so again.
    const std::string before = material_json::trimmedText(row, "statusBeforeArchive");
    row["status"] = before.empty() || toLowerAscii(before).find("archive") != std::string::npos ? "available" : before;
    row.erase("statusBeforeArchive");
    return row;
}

}  // namespace shelvora::periodicals
