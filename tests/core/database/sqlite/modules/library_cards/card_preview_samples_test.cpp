#include <gtest/gtest.h>

#include "core/database/sqlite/modules/library_cards/card_preview_samples.h"
#include "core/database/sqlite/modules/library_cards/card_store_fixture.h"
#include "core/database/sqlite/query_plan_check.h"

namespace shelvora {
namespace SHELVORA_UNIT_ID {
namespace {

using testing::CardStoreTest;

class CardPreviewSamplesTest : public CardStoreTest {
protected:
    Json refresh(const std::vector<std::string>& extra = {}) {
        return cards().refreshLibraryCardPreviewSampleRows(extra, kOrg);
    }
};

TEST_F(CardPreviewSamplesTest, AnOrganizationWithoutMembersGetsStarsButItsOwnName) {
    const Json answer = refresh();
    EXPECT_EQ(answer["member_count"], 0);
    EXPECT_EQ(answer["field_count"], 12);
    EXPECT_EQ(answer["fields"]["organization_name"], (Json{{"ideal", "First"}, {"min", "First"}, {"max", "First"}}));
    for (const auto& [key, sample] : answer["fields"].items()) {
        if (key != "organization_name") EXPECT_EQ(sample, (Json{{"ideal", "*"}, {"min", "*"}, {"max", "*"}})) << key;
    }
    for (const char* mode : {"ideal", "min", "max"}) {
        EXPECT_EQ(answer["members"][mode]["id"], std::string("preview-") + mode);
        EXPECT_EQ(answer["members"][mode]["full_name"], "*");
    }
    EXPECT_TRUE(answer["photos"]["with_image"].is_null());
    EXPECT_TRUE(answer["photos"]["without_image"].is_null());
    const Json stored = Json::parse(textOf("SELECT settings FROM library_card_settings WHERE id = 'org-1'"));
    EXPECT_EQ(stored["preview_sample_data"], answer);
    EXPECT_EQ(stored["default_dpi"], 300);
}

TEST_F(CardPreviewSamplesTest, EqualLengthsGoAlphabeticallyAndTheIdealIsTheTypicalLength) {
    addMember({.id = "m1", .name = "Bo", .cardNumber = "", .createdAt = "2025-01-03", .profileImage = "/p/m1.webp"});
    addMember({.id = "m2", .name = "Al", .cardNumber = "C-2", .createdAt = "2025-01-02"});
    addMember({.id = "m3", .name = "Dara", .cardNumber = "C-3", .createdAt = "2025-01-04"});
    addMember({.id = "m4", .name = "Cyrus Longname", .cardNumber = "C-4", .createdAt = "2025-01-01"});
    addMember({.id = "m5", .name = "Zed", .cardNumber = "C-5", .createdAt = "2025-01-05", .tenant = "org-2"});
    exec("UPDATE members SET membership_start_date = '2025-02-01' WHERE id = 'm2'");
    exec("UPDATE members SET joined_at = '2024-12-31' WHERE id = 'm3'");
    exec("INSERT INTO member_field_values (id, tenant_id, member_id, field_key, display_value) VALUES "
         "('a1', 'org-1', 'm1', 'address', 'Dhaka'), ('s1', 'org-1', 'm2', 'shift', 'Morning')");

    const Json answer = refresh({"shift", " shift ", "member_name", "bad key", "it's", "grade:level"});
    EXPECT_EQ(answer["field_count"], 14);
    EXPECT_FALSE(answer["fields"].contains("bad key"));
    EXPECT_FALSE(answer["fields"].contains("it's"));
    // Lengths 2, 2, 4, 14: the average is 5.5, so the ideal is the four-letter name.
    EXPECT_EQ(answer["fields"]["member_name"], (Json{{"ideal", "Dara"}, {"min", "Al"}, {"max", "Cyrus Longname"}}));
    EXPECT_EQ(answer["fields"]["barcode"]["min"], "m1");
    EXPECT_EQ(answer["fields"]["join_date"]["min"], "2024-12-31");
    EXPECT_EQ(answer["fields"]["join_date"]["max"], "2025-02-01");
    EXPECT_EQ(answer["fields"]["address"], (Json{{"ideal", "Dhaka"}, {"min", "Dhaka"}, {"max", "Dhaka"}}));
    EXPECT_EQ(answer["fields"]["shift"]["ideal"], "Morning");
    EXPECT_EQ(answer["fields"]["grade:level"]["ideal"], "*");
    EXPECT_EQ(answer["fields"]["member_type"]["ideal"], "Student");
    EXPECT_EQ(answer["member_count"], 4);
    EXPECT_EQ(answer["photos"]["with_image"], (Json{{"id", "m1"}, {"profile_image", "/p/m1.webp"},
                                                    {"profile_image_url", "/p/m1.webp"}}));
    EXPECT_EQ(answer["photos"]["without_image"]["id"], "m4");
    EXPECT_EQ(answer["members"]["ideal"]["profile_image"], "/p/m1.webp");
    EXPECT_EQ(answer["members"]["min"]["full_name"], "Al");
    EXPECT_FALSE(answer["members"]["min"].contains("profile_image_url") &&
                 !answer["members"]["min"]["profile_image_url"].is_null());
    EXPECT_EQ(answer["members"]["max"]["membership_expiry_date"], "*");
}

TEST_F(CardPreviewSamplesTest, MoreMembersThanOneSliceAreAllSampled) {
    exec("WITH RECURSIVE n(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM n WHERE i < 20100) "
         "INSERT INTO members (id, tenant_id, user_id, member_type_id, membership_plan_id, full_name, created_at) "
         "SELECT printf('s%06d', i), 'org-1', 'u' || i, 'type-stu', 'plan-1', "
         "CASE i WHEN 20099 THEN 'The longest name of all' WHEN 20098 THEN 'Al' ELSE printf('Name %06d', i) END, "
         "'2025-01-01' FROM n");
    exec("INSERT INTO member_field_values (id, tenant_id, member_id, field_key, display_value) "
         "SELECT 'g' || id, 'org-1', id, 'grade', CASE WHEN id = 's020100' THEN 'zz top grade' WHEN id = 's000007' "
         "THEN ' 7 ' ELSE 'Grade ' || substr(id, 2) END FROM members");
    testing::StatementTrace trace(store());
    const Json answer = refresh({"grade"});
    EXPECT_EQ(testing::wholeTableScans(store(), trace.statements(), {"members", "member_field_values"}),
              std::vector<std::string>{});
    EXPECT_EQ(answer["member_count"], 20101);
    EXPECT_EQ(answer["fields"]["member_name"], (Json{{"ideal", "Name 000000"}, {"min", "Al"},
                                                     {"max", "The longest name of all"}}));
    EXPECT_EQ(answer["fields"]["grade"], (Json{{"ideal", "Grade 000000"}, {"min", "7"}, {"max", "zz top grade"}}));
}

TEST_F(CardPreviewSamplesTest, OnlySafeKeysAreSampled) {
    for (const auto& [key, safe] : std::vector<std::pair<std::string, bool>>{
             {"grade", true}, {"a.b:c-d_e", true}, {"with space", false}, {"quote'", false}, {"", false}, {"näme", false}}) {
        EXPECT_EQ(library_cards::isSafePreviewField(key), safe) << key;
    }
}

}  // namespace
}  // namespace SHELVORA_UNIT_ID
}  // namespace shelvora
