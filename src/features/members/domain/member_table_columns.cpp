#include "features/members/domain/member_table_columns.h"

#include <algorithm>
#include <set>
#include <string_view>
#include <utility>

namespace shelvora {

namespace {

const std::vector<std::string>& memberLeadingColumnKeys() {
    static const std::vector<std::string> kKeys{"full_name",   "email",           "phone",
                                                "member_type", "membership_plan", "libraries"};
    return kKeys;
}

const std::vector<std::string>& memberTrailingColumnKeys() {
    static const std::vector<std::string> kKeys{"membership_expiry_date", "created_at", "status"};
    return kKeys;
}

}  // namespace

std::vector<MemberTypeField> memberTableFieldColumns(const std::vector<MemberType>& types) {
    static const std::set<std::string> kShownElsewhere{"profile_image", "full_name", "library_card_number", "email",
                                                       "phone"};
    std::vector<MemberTypeField> columns;
    std::set<std::string> seen;
    for (const auto& type : types) {
        for (const auto& field : type.fields) {
            if (!field.enabled || kShownElsewhere.count(field.fieldKey)) continue;
            if (!seen.insert(field.fieldKey).second) continue;
            columns.push_back(field);
        }
    }
    std::stable_sort(columns.begin(), columns.end(), [](const MemberTypeField& a, const MemberTypeField& b) {
        return a.displayOrder < b.displayOrder;
    });
    return columns;
}

std::vector<std::string> memberAvailableColumnKeys(const std::vector<MemberTypeField>& fieldColumns) {
    std::vector<std::string> keys = memberLeadingColumnKeys();
    for (const auto& field : fieldColumns) keys.push_back(field.fieldKey);
    for (const auto& key : memberTrailingColumnKeys()) keys.push_back(key);
    keys.push_back("actions");
    return keys;
}

std::vector<std::string> cleanMemberColumnOrder(const std::vector<std::string>& order,
                                                const std::vector<std::string>& available) {
    const std::set<std::string> allowed(available.begin(), available.end());
    std::vector<std::string> cleaned;
    std::set<std::string> placed;
    for (const auto& key : order) {
        if (allowed.count(key) && placed.insert(key).second) cleaned.push_back(key);
    }
    for (const auto& key : available) {
        if (placed.insert(key).second) cleaned.push_back(key);
    }
    return cleaned;
}

std::string memberSortKeyForColumn(int index, const std::vector<MemberTypeField>& fieldColumns) {
    const int fields = static_cast<int>(fieldColumns.size());
    if (index == 1) return "library_card_number";
    if (index >= 2 && index <= 7) return memberLeadingColumnKeys()[static_cast<std::size_t>(index - 2)];
    if (index >= 8 && index < 8 + fields) return fieldColumns[static_cast<std::size_t>(index - 8)].fieldKey;
    if (index >= 8 + fields && index <= 10 + fields) {
        return memberTrailingColumnKeys()[static_cast<std::size_t>(index - 8 - fields)];
    }
    return "created_at";
}

int memberSortIndexForKey(const std::string& key, const std::vector<MemberTypeField>& fieldColumns) {
    const int fields = static_cast<int>(fieldColumns.size());
    for (int index = 1; index <= 10 + fields; ++index) {
        if (memberSortKeyForColumn(index, fieldColumns) == key) return index;
    }
    return 0;
}

std::vector<MemberSearchFieldItem> memberSearchFieldItems(const std::vector<MemberTypeField>& fieldColumns) {
    std::vector<MemberSearchFieldItem> items;
    for (const char* key : {"all", "library_card_number", "full_name", "email", "phone", "member_type",
                            "membership_plan", "libraries"}) {
        items.push_back({key, ""});
    }
    for (const auto& field : fieldColumns) items.push_back({field.fieldKey, field.label});
    for (const auto& key : memberTrailingColumnKeys()) items.push_back({key, ""});
    return items;
}

int memberColumnWidth(const std::string& key) {
    static const std::vector<std::pair<std::string_view, int>> widths{
        {"library_card_number", 150}, {"full_name", 190}, {"email", 230}, {"phone", 180},
        {"member_type", 160},         {"membership_plan", 170}, {"libraries", 240},
        {"membership_expiry_date", 150}, {"created_at", 180}, {"status", 130}, {"actions", 130}};
    for (const auto& [fixed, width] : widths) {
        if (fixed == key) return width;
    }
    return 180;
}

}  // namespace shelvora
