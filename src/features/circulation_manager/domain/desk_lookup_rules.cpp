#include "features/circulation_manager/domain/desk_lookup_rules.h"

#include <nlohmann/json.hpp>

#include "core/models/model_value_readers.h"
#include "core/utils/text.h"
#include "features/circulation_manager/domain/circulation_lookup_matcher.h"
#include "features/circulation_manager/domain/desk_lookup_status.h"
#include "features/circulation_manager/domain/desk_preferences.h"

namespace shelvora::desk_lookup {
namespace {

bool deskContains(const std::string& text, const char* word) { return text.find(word) != std::string::npos; }

std::string deskLowerFirst(const Json& row, std::initializer_list<const char*> keys) {
    return toLowerAscii(desk_status::firstText(row, keys));
}

}  // namespace

bool memberAllowed(const Json& member, const DeskPreferences& preferences) {
    const std::string status = desk_status::normalizedStatus(member);
    const char* statusSwitch = "showBlockedMembers";
    if (status.empty() || status == "active" || status == "enabled" || status == "current") {
        statusSwitch = "showActiveMembers";
    } else if (status == "inactive" || status == "disabled") {
        statusSwitch = "showInactiveMembers";
    } else if (status == "expired" || status == "membership_expired") {
        statusSwitch = "showExpiredMembers";
    }
    if (!preferences.isOn(statusSwitch)) return false;

    const std::string kind = deskLowerFirst(member, {"memberTypeName", "memberType", "type"});
    if (deskContains(kind, "student")) return preferences.isOn("includeStudentMembers");
    if (deskContains(kind, "faculty")) return preferences.isOn("includeFacultyMembers");
    if (deskContains(kind, "staff")) return preferences.isOn("includeStaffMembers");
    if (deskContains(kind, "visitor")) return preferences.isOn("includeVisitorMembers");
    return true;
}

bool itemAllowed(const Json& item, const DeskPreferences& preferences) {
    const std::string group = desk_status::itemStatusGroup(item);
    bool admitted = true;
    if (group == "available") {
        admitted = preferences.isOn("showAvailableItems");
    } else if (group == "issued") {
        admitted = preferences.isOn("showIssuedItems");
    } else if (group == "reference") {
        admitted = preferences.isOn("showReferenceItems");
    } else {
        const std::string status = desk_status::normalizedStatus(item);
        if (deskContains(status, "reserved")) {
            admitted = preferences.isOn("includeReservedItems");
        } else if (deskContains(status, "missing")) {
            admitted = preferences.isOn("includeMissingItems");
        } else if (deskContains(status, "lost")) {
            admitted = preferences.isOn("includeLostItems");
        } else {
            admitted = preferences.isOn("showOtherItems");
        }
    }
    if (!admitted) return false;

    const std::string material = deskLowerFirst(item, {"collectionName", "materialType", "format", "nature"});
    if (deskContains(material, "digital") && !preferences.isOn("includeDigitalItems")) return false;
    if (deskContains(material, "rare") && !preferences.isOn("includeRareBooks")) return false;
    if ((deskContains(material, "journal") || deskContains(material, "periodical")) &&
        !preferences.isOn("includeJournals")) {
        return false;
    }
    return true;
}

bool memberMatches(const Json& member, const DeskPreferences& preferences, const std::string& query, bool exact) {
    return CirculationLookupMatcher::memberMatchesEnabledIdentifier(member, preferences.memberSearchSwitches(), query,
                                                                    exact);
}

bool itemMatches(const Json& item, const DeskPreferences& preferences, const std::string& query, bool exact) {
    return CirculationLookupMatcher::itemMatchesEnabledIdentifier(item, preferences.switchesJson(), query, exact);
}

std::vector<Json> keepMembers(const std::vector<Json>& rows, const std::string& deskMode,
                              const DeskPreferences& preferences, const std::string& query) {
    const bool exact = preferences.isOn("exactScan");
    std::vector<Json> kept;
    for (const Json& row : rows) {
        const bool keep = deskMode == "return"
                              ? (!exact || memberMatches(row, preferences, query, true))
                              : memberAllowed(row, preferences) && memberMatches(row, preferences, query, exact);
        if (keep) kept.push_back(row);
    }
    return kept;
}

std::vector<Json> keepItems(const std::vector<Json>& rows, const std::string& deskMode,
                            const DeskPreferences& preferences, const std::string& query) {
    const bool exact = preferences.isOn("exactScan");
    const bool loansOnly = deskMode == "return" || deskMode == "renew";
    std::vector<Json> kept;
    for (const Json& row : rows) {
        bool admitted = true;
        if (loansOnly) {
            const std::string type = toLowerAscii(
                desk_status::firstText(row, {"activeLoanTransactionType", "activeTransactionType"}));
            admitted = type == "issue" || type == "renewal";
        } else {
            admitted = itemAllowed(row, preferences);
        }
        if (admitted && itemMatches(row, preferences, query, exact)) kept.push_back(row);
    }
    return kept;
}

std::optional<std::size_t> pick(const std::vector<Json>& kept, bool members, const DeskPreferences& preferences,
                                const std::string& query) {
    const std::string lowered = toLowerAscii(query);
    std::optional<std::size_t> exactRow;
    int exactCount = 0;
    for (std::size_t i = 0; i < kept.size(); ++i) {
        const bool exact = members ? memberMatches(kept[i], preferences, lowered, true)
                                   : itemMatches(kept[i], preferences, lowered, true);
        if (exact) {
            ++exactCount;
            exactRow = i;
        }
    }
    if (exactCount == 1) return exactRow;
    if (preferences.isOn("exactScan")) return std::nullopt;
    if (kept.size() == 1) return 0;
    return std::nullopt;
}

int wrapSelection(int index, int step, int count) {
    if (count <= 0) return 0;
    return ((index + step) % count + count) % count;
}

}  // namespace shelvora::desk_lookup
