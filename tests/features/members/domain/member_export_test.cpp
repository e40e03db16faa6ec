#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "features/members/domain/member_export.h"

namespace shelvora {
namespace SHELVORA_UNIT_ID {
namespace {

using Row = std::vector<std::string>;

MemberTypeField exportField(const std::string& key, const std::string& label, const std::string& inputType) {
    MemberTypeField field;
    field.fieldKey = key;
    field.label = label;
    field.inputType = inputType;
    return field;
}

void setExportField(Member& member, const std::string& key, const std::string& display) {
    MemberFieldValue value;
    value.fieldKey = key;
    value.value = display;
    value.displayValue = display;
    member.fieldValues.push_back(value);
}

Member exportMember() {
    Member member;
    member.id = "m1";
    member.fullName = "Rahman, \"Rumi\"";
    member.email = "rumi@example.org";
    member.dialingCode = "+880";
    member.phone = "1711000000";
    member.status = "active";
    member.createdAt = "2026-03-11T09:15:00Z";
    member.libraries = {Library{}, Library{}};
    member.libraries[0].name = "Main";
    member.libraries[1].name = "Annex";
    setExportField(member, "library_card_number", "M-0001");
    setExportField(member, "house", "=cmd");
    return member;
}

TEST(MemberExportTest, MemberIdComesFirstAndUnknownOrActionColumnsAreLeftOut) {
    const std::vector<MemberTypeField> fields{exportField("house", "House", "text"),
                                              exportField("joined", "Joined", "date")};
    const auto columns = memberExportColumns(
        fields, {"status", "actions", "house", "removed_field", "library_card_number", "joined", "full_name"},
        AppLanguage::English);
    Row keys, labels;
    for (const auto& column : columns) {
        keys.push_back(column.key);
        labels.push_back(column.label);
    }
    EXPECT_EQ(keys, (Row{"library_card_number", "status", "house", "joined", "full_name"}));
    EXPECT_EQ(labels, (Row{"Member ID", "Status", "House", "Joined", "Name"}));
}

TEST(MemberExportTest, CellsFollowTheColumnRules) {
    const std::vector<MemberTypeField> fields{exportField("house", "House", "text"),
                                              exportField("joined", "Joined", "date")};
    const auto columns = memberExportColumns(fields,
                                             {"full_name", "phone", "libraries", "house", "joined",
                                              "membership_expiry_date", "created_at", "member_type"},
                                             AppLanguage::English);
    const auto table = buildMemberExportTable(columns, "d/m/Y", {exportMember()});
    ASSERT_EQ(table.size(), 2u);
    EXPECT_EQ(table[0].front(), "Member ID");
    EXPECT_EQ(table[1], (Row{"M-0001", "Rahman, \"Rumi\"", "+880 1711000000", "Main, Annex", "=cmd", "-", "",
                             "11/03/2026", ""}));

    // A member saved without a number keeps the country's dialing code: the cell stays empty.
    Member noPhone = exportMember();
    noPhone.phone.reset();
    EXPECT_EQ(buildMemberExportTable(columns, "d/m/Y", {noPhone})[1][2], "");
    noPhone.phone = "1711000000";
    noPhone.dialingCode.reset();
    EXPECT_EQ(buildMemberExportTable(columns, "d/m/Y", {noPhone})[1][2], "1711000000");

    const std::string csv = memberExportBytes(table, "csv");
    EXPECT_NE(csv.find("\r\nM-0001,\"Rahman, \"\"Rumi\"\"\",'+880 1711000000,\"Main, Annex\",'=cmd,-,,11/03/2026,"),
              std::string::npos);
    const std::string xls = memberExportBytes(table, "xls");
    EXPECT_NE(xls.find("<Worksheet ss:Name=\"Members\">"), std::string::npos);
    EXPECT_NE(xls.find(">Rahman, &quot;Rumi&quot;<"), std::string::npos);
}

TEST(MemberExportTest, FileNamesAndPaths) {
    EXPECT_EQ(memberExportFileName(2026, 3, 5, 9, 7, "ods"), "members-export-202603050907.ods");
    EXPECT_EQ(memberExportPathWithExtension("/tmp/list", "ods"), "/tmp/list.ods");
    EXPECT_EQ(memberExportPathWithExtension("/tmp/list.ods", "ods"), "/tmp/list.ods");
    EXPECT_EQ(memberExportExtensions(), (Row{"csv", "xlsx", "xls", "ods"}));
}

}  // namespace
}  // namespace SHELVORA_UNIT_ID
}  // namespace shelvora
