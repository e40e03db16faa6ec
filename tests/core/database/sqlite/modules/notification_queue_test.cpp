#include <algorithm>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "core/database/sqlite/modules/notification_management_module.h"
#include "core/errors/errors.h"
#include "notification_store_fixture.h"

namespace shelvora {
namespace SHELVORA_UNIT_ID {
namespace {

using testing::kTenant;
using Json = nlohmann::ordered_json;
using Module = NotificationManagementModule;

class NotificationQueueTest : public testing::NotificationStoreTest {
protected:
    NotificationQueueTest() { addMember({}); }

    std::vector<std::string> queue(const std::string& event, Json context,
                                   std::optional<std::vector<std::string>> channels = std::nullopt) {
        if (!context.contains("member_id")) context["member_id"] = "m-1";
        return notifications().queueLocalNotificationEvent(kTenant, event, context, channels);
    }
};

TEST_F(NotificationQueueTest, AFreshOrganizationQueuesNothingBecauseEveryRuleIsOff) {
    for (const auto event : Module::eventKeys()) {
        EXPECT_TRUE(queue(std::string(event), Json{{"id", "src-1"}}).empty()) << event;
    }
    EXPECT_TRUE(deliveries().empty());
}

TEST_F(NotificationQueueTest, DefaultsAreSeededOnceAndAgainWhenTheStoredOnesAreGone) {
    queue("item_issued", Json{{"id", "src-1"}});
    const auto templates = [&] {
        return value("SELECT COUNT(*) FROM local_notification_templates WHERE tenant_id = ?", {kTenant});
    };
    const Json seeded = templates();
    ASSERT_EQ(seeded, 92);
    // A staff edit is kept: the later calls do not seed over it.
    exec("UPDATE local_notification_templates SET body = 'Edited' WHERE id = ?", {std::string(kTenant) + ":item_issued:sms"});
    queue("item_issued", Json{{"id", "src-2"}});
    EXPECT_EQ(value("SELECT body FROM local_notification_templates WHERE id = ?", {std::string(kTenant) + ":item_issued:sms"}),
              "Edited");
    // A replaced database file without them is seeded again.
    exec("DELETE FROM local_notification_rules");
    exec("DELETE FROM local_notification_templates");
    queue("item_issued", Json{{"id", "src-3"}});
    EXPECT_EQ(templates(), seeded);
    EXPECT_EQ(value("SELECT COUNT(*) FROM local_notification_rules WHERE tenant_id = ?", {kTenant}), 92);
}

TEST_F(NotificationQueueTest, UnsupportedEventsAndUnknownMembersQueueNothing) {
    enableRules({{"item_issued", "email"}, {"item_issued", "sms"}});
    EXPECT_TRUE(queue("database_backup_failed", Json::object()).empty());
    EXPECT_TRUE(queue("item_issued", Json{{"member_id", "  "}}).empty());
    EXPECT_TRUE(queue("item_issued", Json{{"member_id", nullptr}}).empty());
    EXPECT_TRUE(queue("item_issued", Json{{"member_id", "m-404"}}).empty());
    // A member of another organization is unknown here.
    addMember({.id = "m-9", .tenant = "org-2"});
    EXPECT_TRUE(queue("item_issued", Json{{"member_id", "m-9"}}).empty());
    EXPECT_TRUE(deliveries().empty());
}

TEST_F(NotificationQueueTest, AMemberWithoutEmailGetsASkippedEmailRowAndAQueuedSms) {
    addMember({.id = "m-2", .email = std::nullopt, .phone = "+8801711000111"});
    enableRules({{"item_issued", "email"}, {"item_issued", "sms"}});

    const auto ids = queue("item_issued", Json{{"member_id", "m-2"}, {"id", "tx-1"}, {"due_at", "2026-08-28"}});

    const auto stored = deliveries();
    ASSERT_EQ(stored.size(), 2u);
    const auto& email = stored[0]["channel"] == "email" ? stored[0] : stored[1];
    const auto& sms = stored[0]["channel"] == "sms" ? stored[0] : stored[1];
    ASSERT_EQ(ids, std::vector<std::string>{sms["id"].get<std::string>()});
    EXPECT_EQ(email["status"], "skipped");
    EXPECT_EQ(email["failure_reason"], "The member does not have a email address.");
    EXPECT_TRUE(email["recipient_masked"].is_null());
    EXPECT_EQ(sms["status"], "queued");
    EXPECT_EQ(sms["recipient_masked"], "**********0111");
    EXPECT_TRUE(sms["failure_reason"].is_null());
    EXPECT_TRUE(sms["rendered_subject"].is_null());
    EXPECT_EQ(sms["dedupe_key"], "item_issued:tx-1");
    EXPECT_EQ(sms["attempts"], 0);
    EXPECT_EQ(sms["created_at"], "2026-08-20T10:00:00.000Z");
    EXPECT_EQ(sms["next_attempt_at"], sms["created_at"]);
    EXPECT_EQ(sms["template_id"], std::string(kTenant) + ":item_issued:sms");
    EXPECT_EQ(sms["member_name"], "Ada Reader");
    EXPECT_EQ(sms["member_number"], "C-100");
}

TEST_F(NotificationQueueTest, TheSameSourceEventQueuesOnceAndEventsWithoutSourceQueueEveryTime) {
    enableRules({{"item_issued", "email"}, {"item_issued", "sms"}});
    const Json context = Json{{"id", "tx-7"}};

    const auto first = queue("item_issued", context);
    const auto second = queue("item_issued", context);
    EXPECT_EQ(first.size(), 2u);
    EXPECT_TRUE(second.empty());
    // Another event of the same source is another notice.
    EXPECT_EQ(queue("item_renewed", context).size(), 0u);  // its rules are off
    EXPECT_EQ(deliveries().size(), 2u);

    EXPECT_EQ(queue("item_issued", Json::object()).size(), 2u);
    EXPECT_EQ(queue("item_issued", Json::object()).size(), 2u);
    EXPECT_EQ(deliveries().size(), 6u);
}

TEST_F(NotificationQueueTest, WhatsAppNeedsConsentAndRespectsTheMembersOptOut) {
    enableRules({{"item_issued", "email"}, {"item_issued", "sms"}, {"item_issued", "whatsapp"},
                 {"item_returned", "whatsapp"}});
    const std::vector<std::string> onlyWhatsApp = {"whatsapp"};

    EXPECT_TRUE(queue("item_issued", Json{{"id", "a"}}, onlyWhatsApp).empty());

    notifications().confirmLocalWhatsAppConsentData(kTenant, {"m-1"});
    exec("UPDATE local_notification_preferences SET event_preferences_json = ? WHERE member_id = 'm-1'",
         {R"({"item_returned": 0})"});
    EXPECT_EQ(queue("item_issued", Json{{"id", "b"}}, onlyWhatsApp).size(), 1u);
    EXPECT_TRUE(queue("item_returned", Json{{"id", "c"}}, onlyWhatsApp).empty());

    exec("UPDATE local_notification_preferences SET event_preferences_json = 'not json' WHERE member_id = 'm-1'");
    EXPECT_EQ(queue("item_returned", Json{{"id", "d"}}, onlyWhatsApp).size(), 1u);
    for (const auto& row : deliveries()) EXPECT_EQ(row["channel"], "whatsapp");
}

TEST_F(NotificationQueueTest, ALibrarysOwnRuleWinsOverTheOrganizationsRule) {
    addLibrary("lib-1", "North Branch", "1 North Road");
    addLibrary("lib-2", "South Branch", "2 South Road");
    enableRules({{"item_issued", "sms"}});
    enableRules({{"item_issued", "sms"}}, std::string("lib-1"), /*enabled=*/false);

    EXPECT_TRUE(queue("item_issued", Json{{"library_id", "lib-1"}}).empty());
    EXPECT_EQ(queue("item_issued", Json{{"library_id", "lib-2"}}).size(), 1u);
    EXPECT_EQ(queue("item_issued", Json::object()).size(), 1u);

    // And an enabled library rule sends even though the organization's rule is off.
    enableRules({{"item_returned", "sms"}}, std::string("lib-2"));
    EXPECT_EQ(queue("item_returned", Json{{"library_id", "lib-2"}}).size(), 1u);
    EXPECT_TRUE(queue("item_returned", Json{{"library_id", "lib-1"}}).empty());
}

TEST_F(NotificationQueueTest, InactiveOrMissingTemplatesSkipTheChannel) {
    seed();
    enableRules({{"item_issued", "email"}, {"item_issued", "sms"}});
    exec("UPDATE local_notification_templates SET status = 'inactive' WHERE id = ?",
         {std::string(kTenant) + ":item_issued:email"});
    const auto ids = queue("item_issued", Json::object());
    ASSERT_EQ(ids.size(), 1u);
    EXPECT_EQ(deliveries()[0]["channel"], "sms");
}

TEST_F(NotificationQueueTest, RendersEveryVariableFromTheMemberLibraryItemAndContext) {
    createCirculationTables();
    addLibrary("lib-1", "North Branch", "1 North Road");
    exec("INSERT INTO membership_plans (id, tenant_id, name, code) VALUES ('plan-1', ?, 'Student', 'STU')", {kTenant});
    exec("UPDATE members SET membership_expiry_date = '2026-12-31', phone_identity = '+15550100999' WHERE id = 'm-1'");
    exec("INSERT INTO catalogs (id, primary_title) VALUES ('cat-1', 'Clean Code')");
    exec("INSERT INTO library_catalogs (id, tenant_id, catalog_id, library_id) VALUES ('hold-1', ?, 'cat-1', 'lib-1')",
         {kTenant});
    exec("INSERT INTO copies (id, accession_number, barcode) VALUES ('copy-1', 'ACC-9', 'BC-9')");
    enableRules({{"item_issued", "sms"}});
    setTemplate("item_issued", "sms",
                "{member_name}|{member_id}|{member_email}|{member_phone}|{library_name}|{library_phone}|"
                "{library_email}|{library_address}|{item_title}|{item_status}|{accession_number}|{barcode}|"
                "{issue_date}|{due_date}|{return_date}|{renewal_date}|{reservation_date}|{reservation_position}|"
                "{reservation_expiry}|{fine_amount}|{fine_balance}|{membership_plan}|{membership_expiry}|"
                "{announcement}");

    queue("item_issued",
          Json{{"library_id", "lib-1"},
               {"library_catalog_id", "hold-1"},
               {"copy_id", "copy-1"},
               {"status", "issued"},
               {"opened_at", "2026-08-20T10:00:00Z"},
               {"due_at", "2026-08-28T10:00:00Z"},
               {"metadata_json", R"({"queue_position": 2, "amount": 150, "fine_balance": 300, "announcement": "Closed"})"}});

    ASSERT_EQ(deliveries().size(), 1u);
    EXPECT_EQ(deliveries()[0]["rendered_body"],
              "Ada Reader|C-100|ada@example.org|+15550100999|North Branch|||1 North Road|Clean Code|issued|ACC-9|BC-9|"
              "20/08/2026|28/08/2026||20/08/2026|20/08/2026|2|28/08/2026|150|300|Student|31/12/2026|Closed");
    EXPECT_EQ(deliveries()[0]["library_id"], "lib-1");
}

// A loan due Saturday 01:00 in Dhaka is stored as Friday 19:00 UTC; the member reads Saturday in
// the organization's format, and the balance is what they owe now, not what an event carried.
TEST_F(NotificationQueueTest, AReminderShowsTheOpenBalanceAndTheDueDateOfTheOrganization) {
    setOrganizationTimeZone("Asia/Dhaka");
    exec("UPDATE library_info SET date_format = 'd M Y', currency_code = 'BDT'");
    addMember({.id = "m-2", .phone = "+15550100201"});
    const auto invoice = [this](const std::string& id, const std::string& memberId, const std::string& currency,
                                const std::string& status, long long balance) {
        exec("INSERT INTO account_invoices (id, tenant_id, library_id, invoice_number, member_id, party_name, "
             "invoice_date, currency_code, subtotal_minor, total_minor, balance_minor, status, description, "
             "created_by, updated_by, created_at, updated_at) VALUES (?, ?, 'lib-1', ?, ?, 'Ada', '2026-08-01', ?, "
             "3000, 3000, ?, ?, 'fine', 'u', 'u', 't', 't')",
             {id, kTenant, id, memberId, currency, balance, status});
    };
    invoice("inv-open", "m-1", "BDT", "unpaid", 1500);
    invoice("inv-part", "m-1", "BDT", "partially_paid", 1000);
    invoice("inv-paid", "m-1", "BDT", "paid", 0);
    invoice("inv-cancelled", "m-1", "BDT", "cancelled", 3000);
    invoice("inv-other-currency", "m-1", "USD", "unpaid", 3000);
    invoice("inv-other-member", "m-2", "BDT", "unpaid", 3000);
    enableRules({{"overdue_reminder", "sms"}, {"payment_received", "sms"}});
    setTemplate("overdue_reminder", "sms", "Due {due_date}. Current balance: {fine_balance}.");
    setTemplate("payment_received", "sms", "Remaining balance: {fine_balance}.");

    queue("overdue_reminder", Json{{"id", "tx-1"}, {"due_at", "2026-12-18T19:00:00.000Z"}});
    // A payment names the balance of its own invoice, which stays.
    queue("payment_received", Json{{"id", "pay-1"}, {"metadata_json", Json{{"fine_balance", "5.00"}}}});
    queue("overdue_reminder", Json{{"id", "tx-2"}, {"member_id", "m-2"}, {"due_at", "2026-12-18T17:59:00.000Z"}});

    const auto stored = rows("SELECT rendered_body FROM local_notification_deliveries ORDER BY dedupe_key");
    ASSERT_EQ(stored.size(), 3u);
    EXPECT_EQ(stored[0]["rendered_body"], "Due 19 Dec 2026. Current balance: BDT 25.00.");
    EXPECT_EQ(stored[1]["rendered_body"], "Due 18 Dec 2026. Current balance: BDT 30.00.");
    EXPECT_EQ(stored[2]["rendered_body"], "Remaining balance: 5.00.");
}

TEST_F(NotificationQueueTest, OverridesReplaceTheCatalogueTitleAndStatus) {
    enableRules({{"circulation_exception_notice", "sms"}});
    setTemplate("circulation_exception_notice", "sms", "{item_title} is {item_status}; paid {fine_amount}");
    queue("circulation_exception_notice",
          Json{{"item_title_override", "Atlas"}, {"item_status_override", "lost"}, {"status", "issued"},
               {"metadata_json", Json{{"paid_amount", 40}, {"amount", 99}}}});
    EXPECT_EQ(deliveries()[0]["rendered_body"], "Atlas is lost; paid 40");
}

TEST_F(NotificationQueueTest, ValuesAreNeverExpandedAgainSoBracesInAMemberNameAreHarmless) {
    addMember({.id = "m-3", .name = "Bob {due_date} {nonexistent}"});
    enableRules({{"item_issued", "sms"}});
    setTemplate("item_issued", "sms", "Hi {member_name}, due {due_date}");

    const auto ids = queue("item_issued", Json{{"member_id", "m-3"}, {"due_at", "2026-09-01"}});
    ASSERT_EQ(ids.size(), 1u);
    EXPECT_EQ(deliveries()[0]["rendered_body"], "Hi Bob {due_date} {nonexistent}, due 01/09/2026");
}

TEST_F(NotificationQueueTest, AnUnknownPlaceholderInTheSubjectFailsTheWholeEventOnEveryChannel) {
    enableRules({{"item_issued", "email"}, {"item_issued", "sms"}, {"item_issued", "whatsapp"}});
    notifications().confirmLocalWhatsAppConsentData(kTenant, {"m-1"});
    // SMS templates never store a subject, yet it is rendered and checked.
    setTemplate("item_issued", "sms", "Plain body", std::string("Hello {no_such_variable}"));

    try {
        queue("item_issued", Json{{"id", "tx-1"}});
        FAIL() << "expected the rendering error";
    } catch (const StateError& error) {
        EXPECT_STREQ(error.what(), "A notification template contains unresolved variables.");
    }
    EXPECT_TRUE(deliveries().empty());
}

// A run of events shares one transaction; an event that fails stores none of its channels and is
// reported, and the events around it are queued as they would be one by one.
TEST_F(NotificationQueueTest, ARunOfEventsQueuesEachAsAloneAndReportsTheOneThatFails) {
    enableRules(
        {{"item_issued", "email"}, {"item_issued", "sms"}, {"item_returned", "email"}, {"item_returned", "sms"}});
    setTemplate("item_returned", "sms", "Plain body", std::string("Hello {no_such_variable}"));
    std::vector<std::string> failed;
    notifications().queueLocalNotificationEvents(
        kTenant,
        {{"item_issued", Json{{"id", "tx-1"}, {"member_id", "m-1"}}},
         {"item_returned", Json{{"id", "tx-2"}, {"member_id", "m-1"}}},
         {"no_such_event", Json{{"id", "tx-3"}, {"member_id", "m-1"}}},
         {"item_issued", Json{{"id", "tx-4"}, {"member_id", "ghost"}}},
         {"item_issued", Json{{"id", "tx-5"}, {"member_id", "m-1"}}}},
        [&](const std::string& eventKey, const std::exception& error) {
            failed.push_back(eventKey + ": " + error.what());
        });
    EXPECT_EQ(failed,
              std::vector<std::string>{"item_returned: A notification template contains unresolved variables."});
    std::vector<std::string> keys;
    for (const auto& row : deliveries()) {
        keys.push_back(row["dedupe_key"].get<std::string>() + " " + row["channel"].get<std::string>());
    }
    std::sort(keys.begin(), keys.end());
    EXPECT_EQ(keys, (std::vector<std::string>{"item_issued:tx-1 email", "item_issued:tx-1 sms",
                                              "item_issued:tx-5 email", "item_issued:tx-5 sms"}));
}

TEST(NotificationRendering, ReplacesKnownPlaceholdersAndLeavesOtherBraces) {
    const NotificationVariables variables = {{"member_name", "Ann"}, {"due_date", "{member_name}"}};
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"Dear {member_name}", "Dear Ann"},
        {"{member_name}{member_name}", "AnnAnn"},
        {"{{member_name}}", "{Ann}"},
        {"{ member_name }", "{ member_name }"},
        {"{a-b} and {}", "{a-b} and {}"},
        {"due {due_date}", "due {member_name}"},
        {"unclosed {member_name", "unclosed {member_name"},
        {"", ""},
    };
    for (const auto& [text, expected] : cases) {
        EXPECT_EQ(Module::renderLocalTemplate(text, variables), expected) << text;
    }
    EXPECT_THROW(Module::renderLocalTemplate("Hi {member_email}", variables), StateError);
}

TEST(NotificationMasking, HidesAllButAFewCharacters) {
    const std::vector<std::tuple<std::string, std::string, std::string>> cases = {
        {"email", "ada.reader@example.org", "ad***@example.org"},
        {"email", "a@x.org", "a***@x.org"},
        {"email", "abcdef", "ab***@"},
        {"email", "we@ird@host.org", "we***@host.org"},
        {"sms", "+8801711000111", "**********0111"},
        {"whatsapp", "1234", "1234"},
        {"sms", "", ""},
        {"sms", "+٩٩١٢٣٤٥", "****٢٣٤٥"},
    };
    for (const auto& [channel, recipient, expected] : cases) {
        EXPECT_EQ(Module::maskLocalRecipient(channel, recipient), expected) << channel << " " << recipient;
    }
}

TEST(NotificationSmsParts, CountsPlainAndOtherTextAgainstTheirLimits) {
    const std::string euro = "\xE2\x82\xAC";        // one UTF-16 unit
    const std::string emoji = "\xF0\x9F\x98\x80";   // two UTF-16 units
    const std::vector<std::pair<std::string, int>> cases = {
        {"", 1},
        {std::string(160, 'a'), 1},
        {std::string(161, 'a'), 2},
        {std::string(306, 'a'), 2},
        {std::string(307, 'a'), 3},
        {std::string(69, 'a') + euro, 1},
        {std::string(70, 'a') + euro, 2},
        {std::string(133, 'a') + euro, 2},
        {std::string(134, 'a') + euro, 3},
        {std::string(68, 'a') + emoji, 1},
        {std::string(69, 'a') + emoji, 2},
        // A line break makes a text non-plain.
        {std::string(69, 'a') + "\n", 1},
        {std::string(70, 'a') + "\n", 2},
    };
    for (const auto& [text, parts] : cases) {
        EXPECT_EQ(Module::localSmsParts(text), parts) << text.size() << " bytes";
    }
}

TEST_F(NotificationQueueTest, SmsRowsCountTheirPartsAndOtherChannelsOneUnit) {
    enableRules({{"profile_updated", "sms"}, {"profile_updated", "email"}});
    setTemplate("profile_updated", "sms", std::string(161, 'x'));
    setTemplate("profile_updated", "email", std::string(500, 'x'), std::string("Subject"));
    queue("profile_updated", Json::object());
    for (const auto& row : deliveries()) {
        EXPECT_EQ(row["billable_units"], row["channel"] == "sms" ? 2 : 1) << row["channel"];
        if (row["channel"] == "email") {
            EXPECT_EQ(row["rendered_subject"], "Subject");
        }
    }
}

}  // namespace
}  // namespace SHELVORA_UNIT_ID
}  // namespace shelvora
