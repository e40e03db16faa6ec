#include <gtest/gtest.h>

#include "core/localization/library_card_texts.h"
#include "core/utils/grapheme_clusters.h"
#include "core/domain/library_cards/preview_sample.h"

namespace shelvora::library_cards {
namespace SHELVORA_UNIT_ID {
namespace {

TEST(PreviewSample, ResolvesBindingsByTheirKeys) {
    PreviewSample sample;
    sample.memberName = "Anya Roy";
    sample.memberId = "S1";
    sample.barcode = "B1";
    sample.memberType = "";
    sample.organizationLogoUrl = "logo.png";
    sample.fields = {{"card.note", " Note "}, {"empty", " "}};
    struct Row {
        const char* text;
        const char* resolved;
    };
    const Row rows[] = {
        {"{{ member_name }}", "Anya Roy"},
        {"Hi {{name}}, {{full_name}}!", "Hi Anya Roy, Anya Roy!"},
        {"{{library_card_number}}/{{membership_no}}/{{member_id}}", "S1/S1/S1"},
        {"{{barcode}}", "B1"},
        {"[{{member_type}}]", "[]"},  // the record's own values stay empty
        {"{{organization_logo}}", "logo.png"},
        {"{{card.note}}", "Note"},
        {"{{empty}}|{{unknown}}", "*|*"},
        {"{{member photo}}", "{{member photo}}"},
        {"{{member_photo}}", "*"},
    };
    for (const auto& row : rows) EXPECT_EQ(resolvePreviewBinding(row.text, sample), row.resolved) << row.text;
    EXPECT_EQ(resolvePreviewBinding("{{card.note}}", PreviewSample{}), "*");
}

TEST(PreviewSample, NormalizesListsMapsAndPhones) {
    EXPECT_EQ(PreviewSample::normalize(Json::array({" a ", "", Json::array({"b", "c"}), nullptr})), "a, b, c");
    EXPECT_EQ(PreviewSample::normalize(Json{{"dialing_code", "+91"}, {"phone", " 98765 "}}), "+91 98765");
    EXPECT_EQ(PreviewSample::normalize(Json{{"name", ""}, {"display_value", "Shown"}, {"value", "v"}}), "Shown");
    EXPECT_EQ(PreviewSample::normalize(Json(12)), "12");
    EXPECT_EQ(PreviewSample::normalize(Json()), "");
    // Values kept as JSON text, and a phone with only its dialing code, print as a member reads them.
    EXPECT_EQ(PreviewSample::normalize(Json("{\"value\":\"\"}")), "");
    EXPECT_EQ(PreviewSample::normalize(Json("{\"value\":{\"phone\":\"\",\"dialing_code\":\"+880\"}}")), "");
    EXPECT_EQ(PreviewSample::normalize(Json{{"dialing_code", "+1"}, {"phone", ""}}), "");
    EXPECT_EQ(PreviewSample::normalize(Json("[\"Road 1\", \"Dhaka\"]")), "Road 1, Dhaka");
    EXPECT_EQ(PreviewSample::normalize(Json("{not json")), "{not json");
}

TEST(PreviewSample, FromMember) {
    const Json member = {
        {"full_name", "  Rahim Uddin "},
        {"library_card_number", "LC-9"},
        {"member_type_name", "Student"},
        {"expiry_date", "2027-01-01"},
        {"address", Json::array({"Road 1", "Dhaka"})},
        {"profile_image", "photo.jpg"},
        {"membership_plan_name", "Gold"},
        {"field_values",
         {{{"field_key", "phone"}, {"display_value", ""}, {"value", {{"dialing_code", "+880"}, {"phone", "1711"}}}},
          {{"field_key", "hobbies"}, {"display_value", Json::array({"chess", "music"})}},
          {{"field_key", "hobbies"}, {"value", "later"}},
          "not a map"}}};
    const PreviewSample sample = PreviewSample::fromMember(member, {.logoUrl = "logo"});
    EXPECT_EQ(sample.memberName, "Rahim Uddin");
    EXPECT_EQ(sample.memberId, "LC-9");
    EXPECT_EQ(sample.barcode, "LC-9");
    EXPECT_EQ(sample.memberType, "Student");
    EXPECT_EQ(sample.expiryDate, "2027-01-01");
    EXPECT_EQ(sample.address, "Road 1, Dhaka");
    EXPECT_EQ(sample.photo, "photo.jpg");
    EXPECT_EQ(sample.organizationLogoUrl, "logo");
    EXPECT_EQ(sample.fieldValue("phone"), "+880 1711");
    EXPECT_EQ(sample.fieldValue("hobbies"), "later");
    EXPECT_EQ(sample.fieldValue("membership_plan"), "Gold");

    const PreviewSample idOnly = PreviewSample::fromMember({{"id", "m-1"}}, {});
    EXPECT_EQ(idOnly.memberId, "m-1");
    EXPECT_EQ(idOnly.barcode, "");
    EXPECT_EQ(PreviewSample::fromMember({{"id", "m-1"}, {"barcode", "X"}}, {}).barcode, "X");
    // A member id found only among the dynamic fields counts.
    const Json dynamicId = {{"field_values", {{{"field_key", "member_id"}, {"value", "D-1"}}}}};
    EXPECT_EQ(PreviewSample::fromMember(dynamicId, {}).barcode, "D-1");
}

// A card printed for a real member shows nothing where the member has no value (a phone with its
// dialing code alone, a blank field, a field never filled); the designer's samples keep the "*"
// that marks where a value will go.
TEST(PreviewSample, APrintedMemberWithoutAValueShowsNothingThere) {
    const Json withoutPhone = {
        {"id", "m-2"},
        {"name", "Anita Roy"},
        {"field_values",
         {{{"field_key", "phone"}, {"display_value", ""}, {"value", {{"dialing_code", "+1"}, {"phone", ""}}}},
          {{"field_key", "email"}, {"display_value", "  "}, {"value", ""}}}}};
    const PreviewSample printed = PreviewSample::fromMember(withoutPhone, {});
    for (const char* text : {"{{phone}}", "{{email}}", "{{join_date}}", "{{membership_plan}}", "{{card.note}}"}) {
        EXPECT_EQ(resolvePreviewBinding(text, printed), "") << text;
        EXPECT_EQ(resolvePreviewBinding(text, PreviewSample{}), "*") << text;
    }
    EXPECT_EQ(resolvePreviewBinding("Tel: {{phone}}", printed), "Tel: ");
    EXPECT_EQ(resolvePreviewBinding("{{name}}", printed), "Anita Roy");
}

TEST(PreviewSample, PicksByLengthAndMode) {
    // 14, 5 and 9 characters.
    const std::vector<Json> members = {{{"name", "Maximilian Roe"}}, {{"name", "Anita"}}, {{"full_name", "Siddharth"}}};
    EXPECT_EQ(PreviewSample::forMode(PreviewDataMode::Minimum, members, Json(), {}).memberName, "Anita");
    EXPECT_EQ(PreviewSample::forMode(PreviewDataMode::Maximum, members, Json(), {}).memberName, "Maximilian Roe");
    EXPECT_EQ(PreviewSample::forMode(PreviewDataMode::Ideal, members, Json(), {}).memberName, "Siddharth");
    const std::vector<Json> two = {{{"name", "Maximilian Roe"}}, {{"name", "Anita"}}};
    EXPECT_EQ(PreviewSample::forMode(PreviewDataMode::Ideal, two, Json(), {}).memberName, "Anita");

    // Equal lengths by text; duplicates count once; a value none of them has takes the fallback.
    const std::vector<Json> ties = {{{"name", "Bea"}}, {{"name", "Abe"}}, {{"name", "Abe"}}, {{"name", " "}}};
    EXPECT_EQ(PreviewSample::pick(ties, "min", "fb", {"name"}), "Abe");
    EXPECT_EQ(PreviewSample::pick(ties, "max", "fb", {"name"}), "Bea");
    EXPECT_EQ(PreviewSample::pick(ties, "ideal", "fb", {"missing"}), "fb");
    // Lengths count user-perceived characters: the Bengali name of 4 has more bytes and code points.
    const std::vector<Json> scripts = {{{"name", "ক্ষমা"}}, {{"name", "Abcde"}}};
    EXPECT_EQ(PreviewSample::pick(scripts, "min", "", {"name"}), "ক্ষমা");

    const PreviewSample picked = PreviewSample::forMode(PreviewDataMode::Minimum, members, Json(), {.logoUrl = "logo"});
    EXPECT_EQ(picked.memberId, "S1");  // the built-in value where no member has one
    EXPECT_EQ(picked.organizationLogoUrl, "logo");
    EXPECT_EQ(resolvePreviewBinding("{{membership_plan}}", picked), "*");
}

TEST(PreviewSample, StoredSampleDataWins) {
    const Json sampleData = {
        {"fields",
         {{"member_name", {{"ideal", "Stored Ideal"}, {"min", ""}, {"max", "Stored Longest Name"}}},
          {"membership_no", {{"ideal", "S-100"}}},
          {"roll_number", {{"ideal", "7"}, {"max", "12345"}}},
          {"member_type", "not a map"}}},
        {"members", {{"max", {{"member_type", "Senior"}, {"profile_image", "p.png"}}}}}};
    const std::vector<Json> members = {{{"name", "Listed Member"}}};
    const PreviewSample ideal = PreviewSample::forMode(PreviewDataMode::Ideal, members, sampleData, {});
    EXPECT_EQ(ideal.memberName, "Stored Ideal");
    EXPECT_EQ(ideal.memberId, "S-100");
    EXPECT_EQ(ideal.memberType, "*");
    EXPECT_EQ(ideal.expiryDate, "*");
    EXPECT_EQ(ideal.organizationLogoUrl, "*");

    const PreviewSample minimum = PreviewSample::forMode(PreviewDataMode::Minimum, members, sampleData, {.logoUrl = "logo"});
    EXPECT_EQ(minimum.memberName, "Stored Ideal");  // an empty mode value falls back to ideal
    EXPECT_EQ(minimum.organizationLogoUrl, "logo");

    const PreviewSample maximum = PreviewSample::forMode(PreviewDataMode::Maximum, members, sampleData, {});
    EXPECT_EQ(maximum.memberName, "Stored Longest Name");
    EXPECT_EQ(maximum.memberType, "Senior");
    EXPECT_EQ(maximum.photo, "p.png");
    EXPECT_EQ(resolvePreviewBinding("{{roll_number}}", maximum), "12345");
    EXPECT_EQ(maximum.fields.count("member_type"), 0u);

    // Sample data without a "fields" map is ignored.
    EXPECT_EQ(PreviewSample::forMode(PreviewDataMode::Ideal, members, {{"fields", "x"}}, {}).memberName, "Listed Member");
}

TEST(PreviewSample, BuiltInValuesByMode) {
    const PreviewSample ideal = PreviewSample::canonicalFallback(PreviewDataMode::Ideal);
    const PreviewSample minimum = PreviewSample::canonicalFallback(PreviewDataMode::Minimum);
    const PreviewSample maximum = PreviewSample::canonicalFallback(PreviewDataMode::Maximum);
    EXPECT_EQ(ideal.memberId, "S280-000001");
    EXPECT_EQ(minimum.barcode, "S1");
    EXPECT_EQ(maximum.memberType, "Senior Student");
    EXPECT_EQ(maximum.fieldValue("phone"), "+91 98745125478");
    EXPECT_EQ(minimum.fieldValue("join_date"), "2026-01-05");
    EXPECT_EQ(ideal.fields.size(), 4u);
    EXPECT_EQ(ideal.photo, "");

    // The English values have the lengths the preview modes promise; the translations stay within them.
    struct Lengths {
        std::size_t name, email, address;
    };
    const Lengths wanted[] = {{8, 23, 30}, {19, 31, 68}, {7, 15, 12}};
    const PreviewDataMode modes[] = {PreviewDataMode::Ideal, PreviewDataMode::Maximum, PreviewDataMode::Minimum};
    for (std::size_t i = 0; i < 3; ++i) {
        const PreviewSample english = PreviewSample::canonicalFallback(modes[i], AppLanguage::English);
        EXPECT_EQ(graphemeCount(english.memberName), wanted[i].name);
        EXPECT_EQ(graphemeCount(english.fieldValue("email")), wanted[i].email);
        EXPECT_EQ(graphemeCount(english.address), wanted[i].address);
        for (const auto language : {AppLanguage::Bengali, AppLanguage::Arabic}) {
            const PreviewSample translated = PreviewSample::canonicalFallback(modes[i], language);
            EXPECT_LE(graphemeCount(translated.memberName), wanted[i].name) << translated.memberName;
            EXPECT_LE(graphemeCount(translated.address), wanted[i].address) << translated.address;
            EXPECT_NE(translated.memberName, english.memberName);
        }
    }
}

}  // namespace
}  // namespace SHELVORA_UNIT_ID
}  // namespace shelvora::library_cards
