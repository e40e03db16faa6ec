#include <gtest/gtest.h>

#include <thread>

#include "core/database/sqlite/modules/interlibrary_loans/ill_store_fixture.h"

namespace shelvora::testing {
namespace {

class IllSettingsPartnersTest : public IllStoreTest {
protected:
    // A complete settings save quoting the version.
    Json settingsBody(long long version, const Json& changes = Json::object()) {
        Json body{{"version", version},
                  {"enabled", true},
                  {"request_validity_days", 30},
                  {"default_due_days", 21},
                  {"allow_renewals", true},
                  {"maximum_renewals", 2},
                  {"renewal_approval_required", true},
                  {"default_borrowing_fee_minor", 0},
                  {"default_lending_fee_minor", 150},
                  {"default_shipping_fee_minor", 0},
                  {"currency_code", "eur"},
                  {"tracking_number_required", false},
                  {"notification_events", {"ill_overdue"}}};
        for (const auto& [key, value] : changes.items()) body[key] = value;
        return body;
    }
};

TEST_F(IllSettingsPartnersTest, ALibraryWithoutSettingsReadsTheDefaultsInTheCallersCurrency) {
    const Json item = query("settings", {{"currency_code", " bdt "}})["item"];
    EXPECT_EQ(item["currency_code"], "BDT");
    EXPECT_EQ(item["version"], 0);
    EXPECT_EQ(item["enabled"], true);
    EXPECT_EQ(item["maximum_renewals"], 1);
    EXPECT_FALSE(item.contains("default_carrier"));
    EXPECT_EQ(item["notification_events"].size(), 11u);
    EXPECT_EQ(item["notification_events"].front(), "ill_request_created");
    EXPECT_EQ(query("settings")["item"]["currency_code"], "USD");
}

TEST_F(IllSettingsPartnersTest, TheFirstSaveQuotesVersionZeroAndLaterSavesTheStoredVersion) {
    EXPECT_EQ(codeOf([&] { mutate("settings", "save", std::nullopt, settingsBody(1)); }), "version_conflict");
    const Json first = mutate("settings", "save", std::nullopt, settingsBody(0, {{"enabled", "true"}}));
    EXPECT_EQ(first["version"], 1);
    EXPECT_EQ(first["enabled"], 0) << "only the boolean true turns a flag on";
    EXPECT_EQ(first["currency_code"], "EUR");
    EXPECT_EQ(first["notification_events_json"], Json::array({"ill_overdue"}));
    EXPECT_EQ(query("settings")["item"]["notification_events"], Json::array({"ill_overdue"}));

    EXPECT_EQ(codeOf([&] { mutate("settings", "save", std::nullopt, settingsBody(0)); }), "version_conflict");
    const Json second = mutate("settings", "save", std::nullopt, settingsBody(1, {{"default_carrier", "Post"}}));
    EXPECT_EQ(second["version"], 2);
    EXPECT_EQ(second["enabled"], 1);
    EXPECT_EQ(count("ill_settings"), 1);
}

TEST_F(IllSettingsPartnersTest, SettingsNumbersMustBeWholeAndInRange) {
    struct Case {
        const char* key;
        Json value;
        bool accepted;
    };
    const Case cases[] = {
        {"maximum_renewals", 0, true},          {"maximum_renewals", 20, true},
        {"maximum_renewals", 21, false},        {"maximum_renewals", -1, false},
        {"maximum_renewals", nullptr, false},   {"maximum_renewals", "3", true},
        {"maximum_renewals", 2.0, false},       {"request_validity_days", 0, false},
        {"request_validity_days", 366, false},  {"request_validity_days", 365, true},
        {"default_due_days", "x", false},       {"default_lending_fee_minor", 1000000001, false},
    };
    long long version = 0;
    for (const auto& c : cases) {
        const std::string outcome = codeOf([&] { mutate("settings", "save", std::nullopt, settingsBody(version, {{c.key, c.value}})); });
        EXPECT_EQ(outcome, c.accepted ? "(no error)" : "invalid_payload") << c.key << " = " << c.value.dump();
        if (outcome == "(no error)") ++version;
    }
}

TEST_F(IllSettingsPartnersTest, PartnerCodesAreTrimmedUpperCaseAndUniqueInTheLibrary) {
    const Json first = partner("  ab-1 ");
    EXPECT_EQ(first["code"], "AB-1");
    EXPECT_EQ(first["contact_person"], "") << "an absent optional text is stored empty";
    EXPECT_EQ(first["active"], 1);
    EXPECT_EQ(codeOf([&] { partner("Ab-1"); }), "partner_code_conflict");
    EXPECT_EQ(codeOf([&] { partner("   "); }), "invalid_payload");

    // Saving the partner again under its own code, and disabling it, is an edit.
    const Json disabled = mutate("partners", "save", first["id"].get<std::string>(),
                                 {{"version", 1}, {"code", "ab-1"}, {"name", "Renamed"}, {"active", false}});
    EXPECT_EQ(disabled["version"], 2);
    EXPECT_EQ(disabled["active"], 0);
    EXPECT_EQ(disabled["name"], "Renamed");

    // Another library of the organization may use the same code.
    Json other = payload({{"code", "AB-1"}, {"name", "Elsewhere"}, {"idempotency_key", "k-other"}});
    other["library_id"] = "L2";
    EXPECT_EQ(ill().mutateInterlibraryLoan("partners", "save", std::nullopt, other)["item"]["code"], "AB-1");
}

TEST_F(IllSettingsPartnersTest, TextLimitsCountCharacters) {
    EXPECT_EQ(codeOf([&] { partner("W1", {{"website", std::string(500, 'w')}}); }), "(no error)");
    EXPECT_EQ(codeOf([&] { partner("W2", {{"website", std::string(501, 'w')}}); }), "invalid_payload");
    // 200 Bengali letters are 600 bytes but 200 characters.
    std::string name;
    for (int i = 0; i < 200; ++i) name += "\xE0\xA6\x95";
    EXPECT_EQ(codeOf([&] { partner("W3", {{"name", name}}); }), "(no error)");
}

TEST_F(IllSettingsPartnersTest, TheCallerMustBeTheSignedInActorWithTheKeysOfTheChange) {
    EXPECT_EQ(codeOf([&] { ill().queryInterlibraryLoans("partners", payload({}, "someone-else")); }), "forbidden");
    EXPECT_EQ(count("ill_partners"), 0);

    // Keys the caller lists count for nothing: the session actor's own keys decide.
    signInStaff({"ill.view"}, {"L1"});
    Json listed = payload({{"code", "X"}, {"name", "X"}, {"idempotency_key", "k1"}}, "staff-uuid");
    listed["permissions"] = {"ill.view", "ill.partners.manage"};
    EXPECT_EQ(codeOf([&] { ill().mutateInterlibraryLoan("partners", "save", std::nullopt, listed); }), "forbidden");
    EXPECT_EQ(codeOf([&] { ill().queryInterlibraryLoans("partners", payload({}, "staff-uuid")); }), "(no error)");

    signInStaff({"ill.partners.manage"}, {"L1"});
    EXPECT_EQ(codeOf([&] { ill().queryInterlibraryLoans("partners", payload({}, "staff-uuid")); }), "forbidden");

    signInStaff({"ill.view", "ill.partners.manage"}, {"L2"});
    EXPECT_EQ(codeOf([&] { ill().queryInterlibraryLoans("partners", payload({}, "staff-uuid")); }),
              "The current staff account cannot access this library.");

    signInStaff({"ill.view", "ill.partners.manage"}, {"L1"});
    EXPECT_EQ(codeOf([&] { ill().mutateInterlibraryLoan("partners", "save", std::nullopt, listed); }), "(no error)");
}

TEST_F(IllSettingsPartnersTest, AnUnknownResourceIsRefusedByEveryOperation) {
    EXPECT_EQ(codeOf([&] { query("vendors"); }), "invalid_resource");
    EXPECT_EQ(codeOf([&] { detail("vendors", "x"); }), "invalid_resource");
    EXPECT_EQ(codeOf([&] { mutate("vendors", "save", std::nullopt); }), "invalid_resource");
    EXPECT_EQ(codeOf([&] { mutate("history", "save", std::nullopt); }), "invalid_action");
}

TEST_F(IllSettingsPartnersTest, CallsArrivingTogetherOnANewOpeningRunTheTableStepOnce) {
    std::vector<std::thread> callers;
    for (int i = 0; i < 4; ++i) callers.emplace_back([&] { query("partners"); });
    for (auto& caller : callers) caller.join();
    EXPECT_EQ(ill().tableStepRunsForTesting(), 1);
    query("partners");
    EXPECT_EQ(ill().tableStepRunsForTesting(), 1);
    store().close();
    store().init();
    signInAdministrator();
    query("partners");
    EXPECT_EQ(ill().tableStepRunsForTesting(), 2);
}

}  // namespace
}  // namespace shelvora::testing
