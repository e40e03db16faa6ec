#include <gtest/gtest.h>

#include "core/database/sqlite/modules/accounts_module.h"
#include "core/database/sqlite/modules/members/member_store_fixture.h"
#include "core/services/backend/unavailable_dashboard_calendar_notification_services.h"
#include "core/services/implementations/sqlite/sqlite_accounts_service.h"
#include "core/services/implementations/sqlite/sqlite_organization_calendar_service.h"
#include "core/services/implementations/sqlite/sqlite_registration_public_page_services.h"
#include "core/utils/background_executor.h"

namespace shelvora {
namespace SHELVORA_UNIT_ID {
namespace {

using Json = nlohmann::ordered_json;

class SqliteAccountsServiceTest : public testing::MemberStoreTest {
protected:
    SqliteAccountsServiceTest() {
        const Json member = create(memberPayload("Ada", "ada@example.org", "MB-1"));
        _memberId = member["id"].get<std::string>();
    }

    std::string memberInvoice(long long amount) {
        const Json created = store().accounts().createAccountRecord(
            kOrg, "invoice",
            Json{{"library_id", "lib-1"},
                 {"currency_code", "inr"},
                 {"member_id", _memberId},
                 {"party_name", "Ada"},
                 {"description", "Overdue fine"},
                 {"invoice_date", "2026-01-05"},
                 {"items", Json::array({{{"description", "Fine"}, {"unit_amount_minor", amount}}})}});
        const Json& item = created.contains("item") ? created["item"] : created;
        return item["id"].get<std::string>();
    }
    static Json cash(long long amount) {
        return Json{{"amount_minor", amount}, {"payment_date", "2026-01-06"}, {"method", "cash"}};
    }

    std::shared_ptr<ManualBackgroundExecutor> executor = std::make_shared<ManualBackgroundExecutor>();
    SqliteAccountsService service{store(), std::make_shared<UnavailableNotificationManagementService>(), executor};
    std::string _memberId;
};

TEST_F(SqliteAccountsServiceTest, APaymentIsReportedOnceAsStoredWhenItsNotificationCannotBeQueued) {
    testing::SupportLogRecording log;
    const std::string invoice = memberInvoice(1750);
    service.recordPayment(kOrg, invoice, cash(250));
    // From here on the notification queue cannot be written at all.
    exec("DROP TABLE local_notification_deliveries");
    exec("CREATE VIEW local_notification_deliveries AS SELECT 1 AS id");

    const Json paid = service.recordPayment(kOrg, invoice, cash(1000));
    EXPECT_EQ(paid["item"]["amount_minor"], 1000);
    EXPECT_EQ(countOf("SELECT COUNT(*) FROM account_payments"), 2);
}

TEST_F(SqliteAccountsServiceTest, ChangesAreMadeByTheSessionStaffMemberNeverTheRequestsActor) {
    const std::string invoice = memberInvoice(500);
    const std::string payments = "SELECT COUNT(*) FROM account_payments";
    Json payment = cash(100);
    payment["actor_id"] = "someone-else";
    // Nobody signed in: a request naming an actor is still refused.
    store().setCurrentActorContext(true, {}, std::nullopt, std::nullopt, kOrg);
    EXPECT_EQ(refusal([&] { service.recordPayment(kOrg, invoice, payment); }), SqliteAccountsService::kActorRequired);
    EXPECT_EQ(refusal([&] { service.cancelRecord(kOrg, AccountRecordKind::Invoice, invoice, "x", "someone-else"); }),
              SqliteAccountsService::kActorRequired);
    EXPECT_EQ(countOf(payments), 0);

    signInRestricted({"accounts.view"}, {"lib-1"});
    EXPECT_EQ(refusal([&] { service.recordPayment(kOrg, invoice, cash(100)); }),
              "The current staff role cannot perform this action.");
    signInRestricted({"accounts.view", "accounts.payment.record"}, {"lib-1"});
    service.recordPayment(kOrg, invoice, payment);
    EXPECT_EQ(textOf("SELECT received_by FROM account_payments"), "staff-uuid");
}

TEST_F(SqliteAccountsServiceTest, ACalendarChangeNeedsItsKeyBeforeAnythingIsLogged) {
    SqliteOrganizationCalendarService calendar(store());
    signInRestricted({"members.view"}, {"lib-1"});
    testing::SupportLogRecording log;
    EXPECT_EQ(refusal([&] { calendar.saveHoliday(kOrg, Json{{"date", "2026-02-01"}, {"reason", "Feast"}}); }),
              SqliteOrganizationCalendarService::kNoPermission);
    EXPECT_EQ(log.text().find("save holiday"), std::string::npos);
    // Reading the calendar needs its own key (or the key to change it).
    EXPECT_EQ(refusal([&] { calendar.getCalendar(kOrg, 2, 2026); }), SqliteOrganizationCalendarService::kNoViewPermission);
    signInRestricted({"calendar.view"}, {"lib-1"});
    EXPECT_TRUE(calendar.getCalendar(kOrg, 2, 2026).contains("holidays"));

    signInRestricted({"calendar.update"}, {"lib-1"});
    calendar.saveHoliday(kOrg, Json{{"date", "2026-02-01"}, {"reason", "Feast"}});
    EXPECT_NE(log.text().find("save holiday"), std::string::npos);
    EXPECT_EQ(calendar.getCalendar(kOrg, 2, 2026)["holidays"].size(), 1u);
}

TEST_F(SqliteAccountsServiceTest, RegistrationAndThePublicPageAnswerForLocalMode) {
    SqlitePendingRegistrationService registrations(store());
    const Json saved = registrations.saveSettings(Json{{"allow_public_registration", true}}, kOrg);
    EXPECT_EQ(saved["allow_public_registration"], false);
    EXPECT_EQ(registrations.getSettings(kOrg), saved);
    const auto list = registrations.getPendingRegistrations("", kOrg);
    EXPECT_TRUE(list.registrations.empty());
    EXPECT_EQ(list.memberTypes.size(), 1u);
    EXPECT_EQ(list.libraries.size(), 2u);

    SqlitePublicPageService page;
    EXPECT_EQ(refusal([&] { page.load(kOrg); }), SqlitePublicPageService::kMessage);
    EXPECT_EQ(refusal([&] { page.publish(kOrg, Json::object()); }), SqlitePublicPageService::kMessage);
}

}  // namespace
}  // namespace SHELVORA_UNIT_ID
}  // namespace shelvora
