#include <gtest/gtest.h>

#include <map>
#include <set>

#include "core/database/legacy_migration/legacy_target_probes.h"

namespace shelvora {
namespace SHELVORA_UNIT_ID {
namespace {

using namespace legacy_migration;
using Json = nlohmann::ordered_json;

// An organization whose answers a test changes between two conversions.
struct SettableLookup final : LegacyTargetLookup {
    Json types = Json::array({Json{{"id", "t1"}, {"name", "Student"}}});
    Json fields = Json::array();
    Json plans = Json::array();
    std::set<std::string> typeCodes{"STU"};
    std::set<std::string> planCodes;
    std::map<std::string, std::string> memberIds{{"M-1", "member-a"}};
    std::map<std::int64_t, std::string> users{{7, "uuid-7"}};
    std::map<std::string, std::string> invoices{{"INV-1", "invoice-a"}};
    mutable int asked = 0;

    Json memberTypes() const override { return ++asked, types; }
    Json memberTypeFields() const override { return ++asked, fields; }
    Json membershipPlans() const override { return ++asked, plans; }
    bool memberTypeCodeTaken(const std::string& code) const override { return ++asked, typeCodes.count(code) > 0; }
    bool membershipPlanCodeTaken(const std::string& code) const override { return ++asked, planCodes.count(code) > 0; }
    std::optional<std::string> memberIdHolder(const std::string& value) const override {
        ++asked;
        const auto found = memberIds.find(value);
        return found == memberIds.end() ? std::nullopt : std::optional(found->second);
    }
    std::optional<std::string> userIdHolder(std::int64_t id) const override {
        ++asked;
        const auto found = users.find(id);
        return found == users.end() ? std::nullopt : std::optional(found->second);
    }
    bool invoiceNumberTaken(const std::string& number) const override { return ++asked, invoices.count(number) > 0; }
    std::optional<std::string> invoiceNumberHolder(const std::string& number) const override {
        ++asked;
        const auto found = invoices.find(number);
        return found == invoices.end() ? std::nullopt : std::optional(found->second);
    }
};

// The questions one conversion asks, answered through the recording lookup.
void askEverything(const LegacyTargetLookup& lookup) {
    lookup.memberTypes();
    lookup.memberTypeFields();
    lookup.membershipPlans();
    lookup.memberTypeCodeTaken("STU");
    lookup.memberTypeCodeTaken("STU");
    lookup.membershipPlanCodeTaken("GEN");
    lookup.memberIdHolder("M-1");
    lookup.memberIdHolder("M-2");
    lookup.userIdHolder(7);
    lookup.userIdHolder(8);
    lookup.invoiceNumberTaken("INV-2");
    lookup.invoiceNumberHolder("INV-1");
}

TEST(LegacyTargetProbesTest, TheRecordingLookupAnswersAsTheStoreAndKeepsEachQuestionOnce) {
    SettableLookup store;
    LegacyTargetProbes probes;
    const LegacyRecordingTargetLookup recording(store, probes);
    EXPECT_EQ(recording.memberTypes(), store.types);
    EXPECT_TRUE(recording.memberTypeCodeTaken("STU"));
    EXPECT_FALSE(recording.membershipPlanCodeTaken("GEN"));
    EXPECT_EQ(recording.memberIdHolder("M-1"), std::optional<std::string>("member-a"));
    EXPECT_EQ(recording.userIdHolder(8), std::nullopt);
    EXPECT_EQ(recording.invoiceNumberHolder("INV-1"), std::optional<std::string>("invoice-a"));
    askEverything(recording);
    // Eleven distinct questions; "STU" was asked three times.
    EXPECT_EQ(probes.size(), 11u);
    EXPECT_TRUE(probes.answeredAlikeBy(store));
}

TEST(LegacyTargetProbesTest, AnyAnswerThatChangedSinceIsFound) {
    const std::vector<std::pair<const char*, std::function<void(SettableLookup&)>>> changes{
        {"a member type renamed", [](SettableLookup& s) { s.types[0]["name"] = "Pupil"; }},
        {"a member type field added", [](SettableLookup& s) { s.fields.push_back(Json{{"field_key", "x"}}); }},
        {"a plan added", [](SettableLookup& s) { s.plans.push_back(Json{{"id", "p1"}}); }},
        {"a type code freed", [](SettableLookup& s) { s.typeCodes.clear(); }},
        {"a plan code taken", [](SettableLookup& s) { s.planCodes.insert("GEN"); }},
        {"a Member ID taken", [](SettableLookup& s) { s.memberIds["M-2"] = "member-b"; }},
        {"a Member ID held by another member", [](SettableLookup& s) { s.memberIds["M-1"] = "member-c"; }},
        {"an account created", [](SettableLookup& s) { s.users[8] = "uuid-8"; }},
        {"an invoice number taken", [](SettableLookup& s) { s.invoices["INV-2"] = "invoice-b"; }},
        {"an invoice number's holder removed", [](SettableLookup& s) { s.invoices.erase("INV-1"); }},
    };
    for (const auto& [label, change] : changes) {
        SettableLookup store;
        LegacyTargetProbes probes;
        askEverything(LegacyRecordingTargetLookup(store, probes));
        change(store);
        EXPECT_FALSE(probes.answeredAlikeBy(store)) << label;
    }
    // A change to something never asked is no change.
    SettableLookup store;
    LegacyTargetProbes probes;
    askEverything(LegacyRecordingTargetLookup(store, probes));
    store.memberIds["M-9"] = "member-z";
    store.users[99] = "uuid-99";
    EXPECT_TRUE(probes.answeredAlikeBy(store));
}

}  // namespace
}  // namespace SHELVORA_UNIT_ID
}  // namespace shelvora
