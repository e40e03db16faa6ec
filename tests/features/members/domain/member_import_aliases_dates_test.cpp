#include <gtest/gtest.h>

#include "features/members/domain/member_import_dates.h"
#include "features/members/domain/member_import_header_aliases.h"

namespace shelvora {
namespace SHELVORA_UNIT_ID {
namespace {

MemberTypeField field(std::string key, std::string label, std::string inputType = "text", long long order = 0) {
    MemberTypeField f;
    f.fieldKey = std::move(key);
    f.label = std::move(label);
    f.inputType = std::move(inputType);
    f.displayOrder = order;
    return f;
}

MemberType type(std::string name, std::vector<MemberTypeField> fields) {
    MemberType t;
    t.id = name + "-id";
    t.name = std::move(name);
    t.fields = std::move(fields);
    return t;
}

TEST(MemberImportAliases, NormalisesHeaders) {
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"Member Type Code", "member type code"},
        {"full_name", "full name"},
        {"FullName", "full name"},
        {"dateOfBirth", "date of birth"},
        {"E-mail", "e mail"},
        {"Class / Grade", "class grade"},
        {"Class/Grade", "class grade"},
        {"Admission No.", "admission no"},
        {"Phone *", "phone"},
        {"Phone (Required)", "phone"},
        {"Date of Birth [ optional ]", "date of birth"},
        {"Name (required) *", "name required"},
        {"Name * (required)", "name"},
        {"\xEF\xBB\xBFName\xE2\x80\x8B", "name"},
        {"Guardian\xC2\xA0Name", "guardian name"},
        {"Terms & Conditions", "terms and conditions"},
    };
    for (const auto& [header, expected] : cases) EXPECT_EQ(normalizeMemberImportHeader(header), expected) << header;
    EXPECT_EQ(memberImportLookup("  Student \t  Member "), "student member");
}

TEST(MemberImportAliases, ReadsTheFirstFilledAliasAndTheTemplateFields) {
    // Two types define "class_grade"; the later definition wins in the first one's place.
    const MemberImportFieldCatalog catalog({type("Student", {field("full_name", "Student Name", "text", 1),
                                                             field("class_grade", "Class", "text", 3),
                                                             field("date_of_birth", "Birthday", "date", 2)}),
                                            type("Staff", {field("class_grade", "Grade Level", "text", 3),
                                                           field("phone", "Contact", "phone", 2)})});
    std::vector<std::string> keys;
    for (const auto& f : catalog.templateFields()) keys.push_back(f.fieldKey + ":" + f.label);
    EXPECT_EQ(keys, (std::vector<std::string>{"full_name:Student Name", "date_of_birth:Birthday", "phone:Contact",
                                              "class_grade:Grade Level"}));

    const std::vector<std::string> headers = {"Member Type Code", "Type", "E-mail", "Mobile No.", "dateOfBirth",
                                              "Image File Name", "Telephone"};
    const auto values = memberImportSourceValues(headers, {"", "Student", "a@b.org", "017", "01/02/2000", "m17.jpg"});
    EXPECT_EQ(catalog.readValue(values, "member_type"), "Student");  // the code is empty, Type fills it
    EXPECT_EQ(catalog.readValue(values, "email"), "a@b.org");
    EXPECT_EQ(catalog.readValue(values, "phone"), "017");
    EXPECT_EQ(catalog.readValue(values, "date_of_birth"), "01/02/2000");
    EXPECT_EQ(catalog.readValue(values, "photo"), "m17.jpg");
    EXPECT_EQ(readMemberImportValue(memberImportSourceValues({"Telephone"}, {"999"}), catalog.aliasesFor("phone")), "999");
    // "Email Address" is no alias unless a type's e-mail field has that label.
    EXPECT_EQ(catalog.readValue(memberImportSourceValues({"Email Address"}, {"x@y.org"}), "email"), "");

    const MemberImportFieldCatalog empty;
    EXPECT_EQ(empty.aliasesFor("full_name"), (std::vector<std::string>{"full_name", "Name", "Full Name", "Member Name"}));
    EXPECT_EQ(memberImportAliasesForField("host_department", "Host  Unit"),
              (std::vector<std::string>{"Host  Unit", "host_department", "Host_Unit", "HostUnit", "Host Department",
                                        "Host Dept", "Host Dept."}));

    const auto outside = populatedMemberImportFieldsOutsideType(
        {"full_name"}, {{"full_name", {"Name"}}, {"phone", {"Mobile No"}}, {"email", {"Email"}}},
        memberImportSourceValues({"Name", "Mobile No", "Email"}, {"A", "017", ""}));
    EXPECT_EQ(outside, (std::vector<std::pair<std::string, std::string>>{{"phone", "017"}}));
}

// A file's rows read by position give what the rows' source values give, whatever the layout.
TEST(MemberImportAliases, ColumnsFoundOnceReadWhatTheRowsValuesRead) {
    const MemberImportFieldCatalog catalog({type("Student", {field("date_of_birth", "Birthday", "date")})});
    struct Case {
        const char* layout;
        std::vector<std::string> headers;
        std::vector<std::string> cells;
        std::string expected;
    };
    const std::vector<Case> cases = {
        {"the first alias's column", {"Name", "Birthday", "date_of_birth"}, {"A", "01/02/2000", "03/04/2001"}, "01/02/2000"},
        {"an empty first alias falls to the next", {"Birthday", "Date of Birth"}, {" ", "03/04/2001"}, "03/04/2001"},
        {"a repeated header: the later column", {"Birthday", "Name", "birthday"}, {"01/02/2000", "A", ""}, ""},
        {"cells trimmed, no-break spaces too", {"Birthday"}, {"\xC2\xA0 01/02/2000\t"}, "01/02/2000"},
        {"a row shorter than the headers", {"Name", "Email", "Birthday"}, {"A"}, ""},
        {"no column of the field", {"Name"}, {"A"}, ""},
        {"headers in another spelling", {"dateOfBirth", "Birthday *"}, {"", "05/06/2002"}, "05/06/2002"},
    };
    for (const auto& c : cases) {
        std::vector<std::string> normalized;
        for (const auto& header : c.headers) normalized.push_back(normalizeMemberImportHeader(header));
        const std::string byPosition = catalog.columnsFor(normalized, "date_of_birth").read(c.cells);
        EXPECT_EQ(byPosition, c.expected) << c.layout;
        EXPECT_EQ(byPosition, catalog.readValue(memberImportSourceValues(c.headers, c.cells), "date_of_birth")) << c.layout;
    }
}

TEST(MemberImportDates, ReadsOneCellWithTheOrganizationPattern) {
    const MemberImportDateReader reader("d/m/Y", std::nullopt);
    const std::vector<std::pair<std::string, std::optional<std::string>>> cases = {
        {"03/04/2024", "2024-04-03"},
        {"2024-04-03", "2024-04-03"},  // only "Y-m-d" among the candidates reads it
        {"04-03-2024", std::nullopt},  // "d-m-Y" and "m-d-Y" disagree
        {"31/04/2024", std::nullopt},
        {"29/02/2023", std::nullopt},
        {"29/02/2024", "2024-02-29"},
        {"45658", "2025-01-01"},
        {"45658.75", "2025-01-01"},
        {"19999", std::nullopt},
        {"20240403", std::nullopt},
        {"5 Sept 2024", "2024-09-05"},
        {" 03/04/2024 ", "2024-04-03"},
        {"", std::nullopt},
    };
    for (const auto& [value, expected] : cases) EXPECT_EQ(reader.parse(value), expected) << value;
    EXPECT_EQ(parseMemberImportDateByPattern("1/2/24", "d/m/y"), "2024-02-01");
    EXPECT_EQ(parseMemberImportDateSerial("20000"), "1954-10-03");
    EXPECT_EQ(parseMemberImportDateSerial("80000"), "2119-01-11");
    // A settled pattern reads what the candidates could not agree on.
    EXPECT_EQ(MemberImportDateReader("d/m/Y", "m-d-Y").parse("04-03-2024"), "2024-04-03");
    EXPECT_EQ(memberImportDateCandidates("d/m/Y").size(), 9u);
    EXPECT_EQ(memberImportDateCandidates("Y/m/d").front(), "Y/m/d");
}

MemberImportSpreadsheet datesSheet(const std::vector<std::string>& dates) {
    MemberImportSpreadsheet sheet{{"Name", "Date of Birth"}, {}};
    long long row = 2;
    for (const auto& date : dates) sheet.rows.push_back({row++, {"x", date}});
    return sheet;
}

TEST(MemberImportDates, SettlesTheFilePatternOrAsks) {
    const MemberImportFieldCatalog fields({type("Student", {field("date_of_birth", "Date of Birth", "date")})});
    const auto analyze = [&](const std::vector<std::string>& dates) {
        return analyzeMemberImportDateFormat(datesSheet(dates), fields, "d/m/Y");
    };

    const auto ambiguous = analyze(std::vector<std::string>(8, "05/06/2020"));
    EXPECT_TRUE(ambiguous.needsDecision);
    EXPECT_EQ(ambiguous.organizationFormat, "d/m/Y");
    ASSERT_EQ(ambiguous.samples.size(), kMemberImportDateSampleLimit);
    EXPECT_EQ(ambiguous.samples.front(), (MemberImportDateSample{2, "Date of Birth", "05/06/2020"}));
    EXPECT_EQ(ambiguous.options.size(), 9u);

    struct Case {
        std::vector<std::string> dates;
        std::string format;
    };
    const std::vector<Case> settled = {
        {{"05/06/2020", "05/06/2020", "17/05/2020"}, "d/m/Y"},
        {{"05/06/2020", "05/17/2020"}, "m/d/Y"},
        {{"01/01/2020"}, "d/m/Y"},
        {{"45658", "", "43000"}, "d/m/Y"},
        {{"2020-06-05", "2021-01-30"}, "Y-m-d"},
    };
    for (const auto& c : settled) {
        const auto decision = analyze(c.dates);
        EXPECT_FALSE(decision.needsDecision) << c.dates.front();
        EXPECT_EQ(decision.format, c.format) << c.dates.front();
    }
    // No date field at all: nothing to settle.
    const auto none = analyzeMemberImportDateFormat(datesSheet({"05/06/2020"}), MemberImportFieldCatalog(), "d/m/Y");
    EXPECT_FALSE(none.needsDecision);
    EXPECT_FALSE(none.format);
}

}  // namespace
}  // namespace SHELVORA_UNIT_ID
}  // namespace shelvora
