#include "core/database/legacy_migration/legacy_member_converter.h"

#include <algorithm>
#include <map>

#include <gtest/gtest.h>

#include "core/database/sqlite/sqlite_connection.h"
#include "support/in_memory_legacy_target_lookup.h"
#include "support/legacy_database_fixture.h"
#include "support/test_environment.h"

namespace shelvora {
namespace SHELVORA_UNIT_ID {
namespace {

using namespace legacy_migration;
using testing::InMemoryLegacyTargetLookup;
using testing::LegacyDatabaseFixture;

class LegacyMemberConverterTest : public ::testing::Test {
protected:
    LegacyMemberConverterTest() : fixture(folder.path() / "old.db") {
        fixture.table("borrowerDetails", {"brrId", "brrName", "brrCategory", "memPlan", "entryDate", "renewDate",
                                          "mbershipDuration", "brrEmail", "brrContact", "brrAddress", "brrImage",
                                          "addInfo1", "addInfo2"});
        fixture.table("issuedItem", {"brrId", "itemAccn"});
        types.set("student", "type-student");
        types.set("teacher", "type-teacher");
        plans.set("gold", "plan-gold");
    }

    LegacyCanonicalBundle convert(LegacyMemberOptions options = {}, bool recover = true) {
        LegacyCanonicalBundle bundle;
        auto session = fixture.session();
        session.counts["borrowerDetails"] = fixture.connection().query("SELECT COUNT(*) AS n FROM borrowerDetails")[0]["n"];
        LegacyConversionContext context{fixture.connection(), session, "tenant-1", "library-1",
                                        "2026-12-19T10:00:00.000Z", target, bundle, "staff-1", "Asia/Dhaka",
                                        "2026-12-19",
                                        Json{{"dialing_code", "+880"}, {"country", "Bangladesh"}, {"country_iso", ""}}};
        LegacyMemberConverter converter(context, std::move(options));
        converter.convertBorrowers(types, plans, definitions);
        if (recover) converter.recoverCirculationMembers("type-student", "plan-gold");
        index = converter.memberIndex();
        return bundle;
    }

    static std::vector<std::string> codes(const LegacyCanonicalBundle& bundle) {
        std::vector<std::string> out;
        for (const auto& message : bundle.messages) out.push_back(message["code"].get<std::string>() + "@" +
                                                                  message["source_key"].dump());
        return out;
    }

    testing::TemporaryDirectory folder;
    LegacyDatabaseFixture fixture;
    InMemoryLegacyTargetLookup target;
    LegacyKeyedIds types;
    LegacyKeyedIds plans;
    LegacyFieldDefinitions definitions;
    LegacyKeyedIds index;
};

TEST_F(LegacyMemberConverterTest, MemberIdsTakenHereOrInTheOrganizationGetTheDuplicateSuffix) {
    fixture.row("borrowerDetails", {{"brrId", "A12"}});
    fixture.row("borrowerDetails", {{"brrId", " a12 "}});
    fixture.row("borrowerDetails", {{"brrId", "B7"}});      // held by a member of another library
    fixture.row("borrowerDetails", {{"brrId", nullptr}});
    fixture.row("borrowerDetails", {{"brrId", "C1"}});      // held by this borrower from an earlier run
    const std::string ownId = legacyId(std::string(64, 'a'), "member", "5");
    target.memberIds = {{"b7", "someone-else"}, {"c1", ownId}};

    const auto bundle = convert();
    std::vector<std::string> cards;
    for (const auto& member : bundle.rows("members")) cards.push_back(member["library_card_number"]);
    EXPECT_EQ(cards, (std::vector<std::string>{"A12", "a12-DUP-2", "B7-DUP-3", "LEGACY-4", "C1"}));
    EXPECT_EQ(bundle.rows("member_field_values")[1]["unique_value"], "a12-dup-2");
    const auto warnings = codes(bundle);
    EXPECT_EQ(std::count(warnings.begin(), warnings.end(), "legacy_duplicate_member_id_preserved@\"2\""), 1);
    EXPECT_EQ(std::count(warnings.begin(), warnings.end(), "legacy_duplicate_member_id_preserved@\"3\""), 1);
    EXPECT_EQ(std::count_if(warnings.begin(), warnings.end(),
                            [](const std::string& w) { return w.rfind("legacy_duplicate", 0) == 0; }),
              2);
    EXPECT_EQ(*index.find("a12"), bundle.rows("members")[0]["id"]);
    EXPECT_EQ(Json::parse(bundle.mappings[1]["metadata_json"].get<std::string>())["visible_member_id"], "a12-DUP-2");
}

TEST_F(LegacyMemberConverterTest, DatesStatusesAndPeriodsFollowTheOrganizationsDay) {
    struct Case {
        Json entry;
        Json renew;
        Json joined;
        Json expiry;
        std::string status;
        std::string start;
        std::vector<std::string> warnings;
    };
    const std::vector<Case> cases{
        {"31/12/2019", "2026-12-18", "2019-12-31", "2026-12-18", "expired", "2019-12-31", {}},
        {"2020-02-29 10:15:00", "19.12.2026", "2020-02-29", "2026-12-19", "active", "2020-02-29", {}},
        {"12/31/2019", nullptr, nullptr, nullptr, "active", "2026-12-19",
         {"legacy_member_join_date_invalid", "legacy_membership_start_defaulted"}},
        {"2019-2-29", "2027-01-05", nullptr, "2027-01-05", "active", "2027-01-05", {"legacy_member_join_date_invalid"}},
        {nullptr, "soon", nullptr, nullptr, "active", "2026-12-19",
         {"legacy_member_expiry_date_invalid", "legacy_membership_start_defaulted"}},
        // Placeholder years are no dates: blank, never kept as joined in year 0 or expiring in 9999.
        {"0000-01-01", "9999-12-31", nullptr, nullptr, "active", "2026-12-19",
         {"legacy_member_join_date_invalid", "legacy_member_expiry_date_invalid", "legacy_membership_start_defaulted"}},
    };
    for (std::size_t i = 0; i < cases.size(); ++i) {
        fixture.row("borrowerDetails", {{"brrId", "M" + std::to_string(i)}, {"entryDate", cases[i].entry},
                                        {"renewDate", cases[i].renew}, {"mbershipDuration", "365 days"}});
    }
    const auto bundle = convert();
    for (std::size_t i = 0; i < cases.size(); ++i) {
        const auto& c = cases[i];
        const auto& member = bundle.rows("members")[i];
        const auto& period = bundle.rows("member_membership_periods")[i];
        EXPECT_EQ(member["joined_at"], c.joined) << i;
        EXPECT_EQ(member["membership_expiry_date"], c.expiry) << i;
        EXPECT_EQ(member["status"], c.status) << i;
        EXPECT_EQ(period["status"], c.status) << i;
        EXPECT_EQ(period["start_date"], c.start) << i;
        // The period's stamp is its start day's first instant there, or the migration's time when
        // the start is only the fallback.
        const bool fallbackStart = c.joined.is_null() && c.expiry.is_null();
        EXPECT_EQ(period["created_at"], fallbackStart ? Json("2026-12-19T10:00:00.000Z")
                                                      : Json(*legacyDayStartStamp(Json(c.start), "Asia/Dhaka")))
            << i;
        EXPECT_EQ(period["duration_days"], 365) << i;
        // A stamp among stamps: the join day's start in the organization's zone.
        EXPECT_EQ(member["created_at"], c.joined.is_null() ? Json("2026-12-19T10:00:00.000Z")
                                                           : Json(*legacyDayStartStamp(c.joined, "Asia/Dhaka")))
            << i;
        std::vector<std::string> warnings;
        for (const auto& message : bundle.messages) {
            if (message["source_key"] == std::to_string(i + 1)) warnings.push_back(message["code"]);
        }
        EXPECT_EQ(warnings, c.warnings) << i;
    }
    // Registration is the start of the join day in the organization's zone (UTC+6), not the machine's.
    EXPECT_EQ(bundle.rows("users")[0]["registration_timestamp"], 1577728800000LL);
    EXPECT_TRUE(bundle.rows("users")[2]["registration_timestamp"].is_null());
    EXPECT_EQ(bundle.rows("members")[0]["created_at"], "2019-12-30T18:00:00.000Z");
    EXPECT_EQ(bundle.rows("member_membership_periods")[0]["created_at"], "2019-12-30T18:00:00.000Z");
    std::vector<Json> named;
    for (const auto& message : bundle.messages) {
        if (message["source_key"] == "6" && message["code"] != "legacy_membership_start_defaulted")
            named.push_back(Json::parse(message["details_json"].get<std::string>()));
    }
    EXPECT_EQ(named, (std::vector<Json>{Json{{"column", "entryDate"}, {"value", "0000-01-01"}},
                                        Json{{"column", "renewDate"}, {"value", "9999-12-31"}}}));
}

TEST_F(LegacyMemberConverterTest, ContactTypePlanAndCustomFieldsOfABorrower) {
    definitions = {{"teacher", {{1, "legacy_subject", "Subject"}, {2, "legacy_room", "Room"}}}};
    fixture.row("borrowerDetails", {{"brrId", "T1"}, {"brrName", "Rahim Uddin"}, {"brrCategory", " Teacher "},
                                    {"memPlan", "Platinum"}, {"brrEmail", "Rahim@Example.COM"},
                                    {"brrContact", "017-11 22"}, {"brrAddress", " Dhaka "}, {"addInfo1", "Physics"},
                                    {"addInfo2", " null "}});
    fixture.row("borrowerDetails", {{"brrId", "T2"}, {"brrEmail", "not an address"}, {"brrCategory", "Guest"}});
    fixture.row("borrowerDetails", {{"brrId", "T3"}, {"brrEmail", ""}});

    const auto bundle = convert();
    const auto& users = bundle.rows("users");
    const auto& members = bundle.rows("members");
    EXPECT_EQ(users[0]["email"], "rahim@example.com");
    EXPECT_EQ(users[0]["phone"], "0171122");
    EXPECT_EQ(users[0]["phone_identity"], "8800171122");
    EXPECT_EQ(users[0]["address"], "Dhaka");
    EXPECT_EQ(users[0]["country_name"], "Bangladesh");
    EXPECT_TRUE(users[0]["country_iso"].is_null());
    EXPECT_TRUE(users[0]["password"].is_null());
    EXPECT_EQ(members[0]["member_type_id"], "type-teacher");
    EXPECT_EQ(members[0]["membership_plan_id"], "plan-gold");  // an unknown plan takes the first
    EXPECT_EQ(members[1]["member_type_id"], "type-student");
    EXPECT_EQ(members[0]["search_index"], "rahim uddin t1 rahim@example.com 0171122 teacher platinum");
    EXPECT_EQ(members[2]["full_name"], "T3");
    EXPECT_FALSE(members[0].contains("address"));

    std::vector<std::string> flags;
    for (const auto& mapping : bundle.mappings) {
        const auto metadata = Json::parse(mapping["metadata_json"].get<std::string>());
        flags.push_back(metadata["contact_recovered_from_legacy_fields"].dump() + metadata["password_migrated"].dump());
    }
    EXPECT_EQ(flags, (std::vector<std::string>{"falsefalse", "truefalse", "falsefalse"}));

    std::vector<std::string> fields;
    for (const auto& value : bundle.rows("member_field_values")) fields.push_back(value["field_key"].get<std::string>() + "=" + value["display_value"].get<std::string>());
    EXPECT_EQ(fields, (std::vector<std::string>{"library_card_number=T1", "legacy_subject=Physics",
                                                "library_card_number=T2", "library_card_number=T3"}));
}

TEST_F(LegacyMemberConverterTest, IssueHistoryRecoversMissingMembersOnce) {
    fixture.row("borrowerDetails", {{"brrId", "A"}});
    fixture.row("borrowerDetails", {{"brrId", "A"}});  // shown as A-DUP-2
    for (const Json& id : Json{"M-9", "m-9", "M-9 ", "A", "A-DUP-2", "", nullptr}) fixture.row("issuedItem", {{"brrId", id}});

    const auto bundle = convert();
    const auto& members = bundle.rows("members");
    ASSERT_EQ(members.size(), 4u);
    EXPECT_EQ(members[2]["full_name"], "Recovered legacy member (M-9)");
    EXPECT_EQ(members[2]["status"], "inactive");
    EXPECT_EQ(members[2]["member_type_id"], "type-student");
    EXPECT_EQ(members[2]["search_index"], "recovered legacy member (m-9) M-9");
    EXPECT_EQ(members[3]["library_card_number"], "A-DUP-2-RECOVERED");
    EXPECT_EQ(*index.find("m-9"), members[2]["id"]);
    EXPECT_EQ(*index.find("a"), members[0]["id"]);
    const auto& last = bundle.messages.back();
    EXPECT_EQ(last["code"], "legacy_circulation_members_recovered");
    EXPECT_EQ(last["message"],
              "2 missing member references were recovered as inactive members so their circulation history could be "
              "retained.");
    EXPECT_EQ(last["details_json"], "{\"count\":2}");
    EXPECT_EQ(LegacyMemberConverter::recoveredMemberReferenceCount(bundle.mappings), 2);
    EXPECT_EQ(bundle.mappings[2]["source_key"], "circulation-member:m-9");
    EXPECT_EQ(bundle.mappings[2]["outcome"], "preserved_with_fallback");
}

TEST_F(LegacyMemberConverterTest, ABorrowerWithAValueOverItsFieldsBoundIsLeftOutWithAMessage) {
    fixture.row("borrowerDetails", {{"brrId", "A1"}, {"brrName", std::string(1000000, 'n')}});
    fixture.row("borrowerDetails", {{"brrId", "A2"}, {"brrName", std::string(255, 'n')}});
    fixture.row("borrowerDetails", {{"brrId", std::string(256, '9')}});
    fixture.row("issuedItem", {{"brrId", "A1"}});
    fixture.row("issuedItem", {{"brrId", std::string(256, '9')}});

    const auto bundle = convert();
    const auto& members = bundle.rows("members");
    // A2 as it was, and A1 recovered from its loans; the long card number is no member at all.
    ASSERT_EQ(members.size(), 2u);
    EXPECT_EQ(members[0]["full_name"], std::string(255, 'n'));
    EXPECT_EQ(members[1]["full_name"], "Recovered legacy member (A1)");
    const auto warnings = codes(bundle);
    EXPECT_EQ(std::count(warnings.begin(), warnings.end(), "legacy_member_value_too_long@\"1\""), 1);
    EXPECT_EQ(std::count(warnings.begin(), warnings.end(), "legacy_member_value_too_long@\"3\""), 1);
    const auto skipped = std::count_if(bundle.mappings.begin(), bundle.mappings.end(),
                                       [](const Json& mapping) { return mapping["outcome"] == "skipped"; });
    EXPECT_EQ(skipped, 2);
}

TEST_F(LegacyMemberConverterTest, CollidingUserIdDigestsTakeTheNextFreeId) {
    // Two recovery keys whose digests give one user id, found by trying names.
    LegacyMigrationSession session;
    session.sourceFingerprint = std::string(64, 'a');
    std::map<std::int64_t, std::string> seen;
    std::string first;
    std::string second;
    for (int i = 0; second.empty(); ++i) {
        const std::string name = "m" + std::to_string(i);
        const auto [at, fresh] = seen.emplace(LegacyMemberConverter::negativeUserId(session, "circulation-member:" + name), name);
        if (!fresh) {
            first = at->second;
            second = name;
        }
    }
    const std::int64_t shared = LegacyMemberConverter::negativeUserId(session, "circulation-member:" + first);
    ASSERT_LE(shared, -1);
    ASSERT_GE(shared, -2000000000);
    fixture.row("borrowerDetails", {{"brrId", "B"}});
    const std::int64_t borrowerDigest = LegacyMemberConverter::negativeUserId(session, "1");
    target.userIds = {{borrowerDigest, "an-existing-user"}};
    fixture.row("issuedItem", {{"brrId", first}});
    fixture.row("issuedItem", {{"brrId", second}});

    const auto bundle = convert();
    const auto& users = bundle.rows("users");
    ASSERT_EQ(users.size(), 3u);
    EXPECT_EQ(users[0]["id"], borrowerDigest - 1);
    EXPECT_EQ(users[1]["id"], shared);
    EXPECT_EQ(users[2]["id"], shared - 1);
    EXPECT_EQ(bundle.rows("members")[2]["user_id"], std::to_string(shared - 1));

    // The user an earlier run of this file made keeps its id.
    target.userIds = {{borrowerDigest, legacyId(std::string(64, 'a'), "user-uuid", "1")}};
    EXPECT_EQ(convert().rows("users")[0]["id"], borrowerDigest);
}

TEST_F(LegacyMemberConverterTest, PhotosCountOnlyWithTheProfileImagesAreaAndReportProgress) {
    for (const char* photo : {"base64string", "NULL", "photo.png", ""}) fixture.row("borrowerDetails", {{"brrImage", photo}});
    std::vector<std::string> progress;
    LegacyMemberOptions options;
    options.profileImages = true;
    options.progress = [&](const LegacyMigrationProgress& p) {
        progress.push_back(std::to_string(p.done) + "/" + std::to_string(p.total) + " " + p.label);
    };
    EXPECT_EQ(convert(options).mediaDetected, 1);
    EXPECT_EQ(progress, std::vector<std::string>{"4/4 Preparing members and exporting profile images"});
    EXPECT_EQ(convert().mediaDetected, 0);
}

TEST_F(LegacyMemberConverterTest, TwoConversionsOfOneFileAreIdentical) {
    fixture.row("borrowerDetails", {{"brrId", "A"}, {"entryDate", "2020-01-01"}});
    fixture.row("borrowerDetails", {{"brrId", "a"}});
    fixture.row("issuedItem", {{"brrId", "Z"}});
    EXPECT_EQ(convert().toDoorBundle(), convert().toDoorBundle());
}

}  // namespace
}  // namespace SHELVORA_UNIT_ID
}  // namespace shelvora
