#include <gtest/gtest.h>

#include "features/members/domain/member_table_columns.h"

namespace shelvora {
namespace SHELVORA_UNIT_ID {
namespace {

using Keys = std::vector<std::string>;

MemberTypeField columnField(const std::string& key, long long order, bool enabled = true) {
    MemberTypeField field;
    field.fieldKey = key;
    field.label = key;
    field.displayOrder = order;
    field.enabled = enabled;
    return field;
}

MemberType columnType(std::vector<MemberTypeField> fields) {
    MemberType type;
    type.fields = std::move(fields);
    return type;
}

Keys keysOf(const std::vector<MemberTypeField>& fields) {
    Keys keys;
    for (const auto& field : fields) keys.push_back(field.fieldKey);
    return keys;
}

TEST(MemberTableColumnsTest, FieldColumnsSkipFixedAndDisabledFieldsAndKeepTheFirstDefinition) {
    const auto columns = memberTableFieldColumns(
        {columnType({columnField("section", 3), columnField("email", 1), columnField("class_grade", 2),
                     columnField("roll_number", 4, false)}),
         columnType({columnField("section", 0), columnField("department", 1)})});
    EXPECT_EQ(keysOf(columns), (Keys{"department", "class_grade", "section"}));
    EXPECT_EQ(columns[2].displayOrder, 3);
    EXPECT_EQ(memberAvailableColumnKeys(columns),
              (Keys{"full_name", "email", "phone", "member_type", "membership_plan", "libraries", "department",
                    "class_grade", "section", "membership_expiry_date", "created_at", "status", "actions"}));
}

TEST(MemberTableColumnsTest, SavedOrderDropsARemovedFieldAndAppendsANewOne) {
    const Keys available = memberAvailableColumnKeys({columnField("section", 1), columnField("batch", 2)});
    const Keys saved{"status", "class_grade", "section", "full_name", "status"};
    EXPECT_EQ(cleanMemberColumnOrder(saved, available),
              (Keys{"status", "section", "full_name", "email", "phone", "member_type", "membership_plan", "libraries",
                    "batch", "membership_expiry_date", "created_at", "actions"}));
}

TEST(MemberTableColumnsTest, SortIndexesMapToKeysAroundTheFieldColumns) {
    const std::vector<MemberTypeField> fields{columnField("section", 1), columnField("batch", 2)};
    const std::vector<std::pair<int, std::string>> cases{
        {0, "created_at"},  {1, "library_card_number"},     {2, "full_name"},  {7, "libraries"},
        {8, "section"},     {9, "batch"},                   {10, "membership_expiry_date"},
        {11, "created_at"}, {12, "status"},                 {13, "created_at"}};
    for (const auto& [index, key] : cases) EXPECT_EQ(memberSortKeyForColumn(index, fields), key) << index;
    EXPECT_EQ(memberSortIndexForKey("batch", fields), 9);
    EXPECT_EQ(memberSortIndexForKey("actions", fields), 0);
}

TEST(MemberTableColumnsTest, SearchFieldsPutFieldColumnsBeforeTheDates) {
    Keys keys;
    for (const auto& item : memberSearchFieldItems({columnField("section", 1)})) keys.push_back(item.key);
    EXPECT_EQ(keys, (Keys{"all", "library_card_number", "full_name", "email", "phone", "member_type",
                          "membership_plan", "libraries", "section", "membership_expiry_date", "created_at",
                          "status"}));
}

}  // namespace
}  // namespace SHELVORA_UNIT_ID
}  // namespace shelvora
