#include <functional>
#include <set>
#include <stdexcept>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "core/errors/errors.h"
#include "core/localization/refusal_catalogue.h"
#include "core/services/implementations/sqlite/circulation_batch_runner.h"
#include "core/services/implementations/sqlite/circulation_permissions.h"
#include "core/services/implementations/sqlite/sqlite_circulation_service.h"
#include "core/utils/background_executor.h"
#include "sqlite_notification_service_fixture.h"
#include "support/error_text.h"

namespace shelvora {
namespace SHELVORA_UNIT_ID {
namespace {

using testing::kTenant;
using testing::messageOf;
using Json = nlohmann::ordered_json;
namespace permissions = circulation_permissions;

std::vector<std::string> numberedIds(int count) {
    std::vector<std::string> ids;
    for (int i = 0; i < count; ++i) ids.push_back("id-" + std::to_string(i));
    return ids;
}

TEST(CirculationBatchRunnerTest, TakesTheFirstHundredIdsAndCountsEveryFailureWithoutStopping) {
    std::vector<std::string> seen;
    const Json answer = circulation_batch::run(numberedIds(150), "copyId", "issued", [&](const std::string& id) -> Json {
        seen.push_back(id);
        if (id == "id-3") throw StateError("The copy is not available.");
        if (id == "id-4") throw std::invalid_argument("Copy id is required.");
        if (id == "id-5") throw std::runtime_error("disk I/O error");
        if (id == "id-6") throw refusalError(RefusalCode::renewal_fine_unresolved);
        if (id == "id-7") throw refusalError(RefusalCode::membership_plan_in_use, {{"count", "3"}});
        return Json{{"id", "loan-" + id}};
    });
    EXPECT_EQ(answer["message"], "Batch completed.");
    EXPECT_EQ(answer["success"], 95);
    EXPECT_EQ(answer["failed"], 5);
    ASSERT_EQ(answer["items"].size(), 100u);
    EXPECT_EQ(seen.size(), 100u);
    EXPECT_EQ(seen.back(), "id-99");
    EXPECT_EQ(answer["items"][0], (Json{{"copyId", "id-0"}, {"status", "issued"}, {"item", Json{{"id", "loan-id-0"}}}}));
    EXPECT_EQ(answer["items"][3], (Json{{"copyId", "id-3"}, {"status", "failed"},
                                        {"message", "Bad state: The copy is not available."}}));
    EXPECT_EQ(answer["items"][4]["message"], "Invalid argument(s): Copy id is required.");
    EXPECT_EQ(answer["items"][5]["message"], "disk I/O error");
    // A coded refusal keeps its sentence and carries its code and named values beside it.
    EXPECT_EQ(answer["items"][6], (Json{{"copyId", "id-6"}, {"status", "failed"},
                                        {"message", "Bad state: Resolve the outstanding overdue fine before renewing this item."},
                                        {"code", "renewal_fine_unresolved"}}));
    EXPECT_EQ(answer["items"][7]["code"], "membership_plan_in_use");
    EXPECT_EQ(answer["items"][7]["values"], (Json{{"count", "3"}}));
    EXPECT_FALSE(answer["items"][3].contains("code"));
}

// Which refusal each role meets for each operation: every key the operation names is needed.
TEST(CirculationPermissionsTest, EachOperationIsRefusedWithoutEachOfItsKeys) {
    struct Case {
        std::string name;
        std::vector<std::string> keys;
        std::string refusal;
        std::function<void(const permissions::Holds&)> check;
    };
    const auto renewal = [](const char* action) {
        return [action](const permissions::Holds& holds) {
            permissions::requireRenewal(holds, Json{{"transactionId", "t-1"}, {"action", action}});
        };
    };
    const auto returning = [](ReturnResolutionAction action) {
        return [action](const permissions::Holds& holds) { permissions::requireReturnResolution(holds, action); };
    };
    const std::vector<Case> cases = {
        {"renew", {"circulation.renew"}, "The current staff role cannot renew items.",
         [](const permissions::Holds& holds) { permissions::requireRenewal(holds, std::nullopt); }},
        {"renew collect_fine", {"circulation.renew", "accounts.invoice.create", "accounts.payment.record"},
         "The current staff role cannot record this payment.", renewal("collect_fine")},
        {"renew collect_at_return", {"circulation.renew", "accounts.invoice.create"},
         "The current staff role cannot create this receivable.", renewal("collect_at_return")},
        {"renew waive", {"circulation.renew", "circulation.override"},
         "The current staff role cannot override this fine.", renewal("waive")},
        {"renew settled_externally", {"circulation.renew", "circulation.override"},
         "The current staff role cannot override this fine.", renewal("settled_externally")},
        {"return", {"circulation.return"}, "The current staff role cannot return items.",
         returning(ReturnResolutionAction::returnItem)},
        {"return collect_item_cost", {"circulation.return", "accounts.invoice.create", "accounts.payment.record"},
         "The current staff role cannot record this payment.", returning(ReturnResolutionAction::collectItemCost)},
        {"return waive", {"circulation.return", "circulation.override"},
         "The current staff role cannot override this return.", returning(ReturnResolutionAction::waive)},
        {"return adjust_repair_cost_deposit", {"circulation.return", "circulation.override"},
         "The current staff role cannot override this return.",
         returning(ReturnResolutionAction::adjustRepairCostDeposit)},
        {"return accept_replacement", {"circulation.return", "collections.update"},
         "The current staff role cannot add a replacement copy.",
         returning(ReturnResolutionAction::acceptReplacement)},
    };
    for (const auto& test : cases) {
        SCOPED_TRACE(test.name);
        const std::set<std::string> all(test.keys.begin(), test.keys.end());
        EXPECT_EQ(messageOf<StateError>([&] { test.check([&](std::string_view key) { return all.count(std::string(key)) > 0; }); }),
                  "<no error>");
        for (const auto& missing : test.keys) {
            SCOPED_TRACE(missing);
            std::set<std::string> held = all;
            held.erase(missing);
            // Without the operation's own key its own refusal comes first.
            const std::string expected = missing == "circulation.renew"    ? "The current staff role cannot renew items."
                                         : missing == "circulation.return" ? "The current staff role cannot return items."
                                                                           : test.refusal;
            EXPECT_EQ(messageOf<StateError>(
                          [&] { test.check([&](std::string_view key) { return held.count(std::string(key)) > 0; }); }),
                      expected);
        }
    }
}

TEST(CirculationPermissionsTest, ARetryKeyHasOneToOneHundredTwentyCharactersAfterTrimming) {
    const std::vector<std::pair<std::string, bool>> cases = {
        {"   ", false}, {"", false}, {std::string(120, 'k'), true}, {" " + std::string(120, 'k') + " ", true},
        {std::string(121, 'k'), false}, {std::string(120, 'k') + "\xC3\xA9", false},
        {std::string(119, 'k') + "\xC3\xA9", true}};
    for (const auto& [key, valid] : cases) {
        EXPECT_EQ(messageOf<StateError>([&, key = key] { permissions::requireRetryKey(key); }),
                  valid ? "<no error>" : "A valid retry key is required.")
            << key.size();
    }
}

class SqliteCirculationServiceTest : public testing::SqliteNotificationServiceTest {
protected:
    SqliteCirculationServiceTest() {
        circulation = std::make_unique<SqliteCirculationService>(*_store, service, executor, _clock);
    }
    std::shared_ptr<SqliteNotificationManagementService> service =
        std::make_shared<SqliteNotificationManagementService>(*_store, NotificationSenderSettings{});
    std::shared_ptr<ManualBackgroundExecutor> executor = std::make_shared<ManualBackgroundExecutor>();
    std::unique_ptr<SqliteCirculationService> circulation;
};

TEST_F(SqliteCirculationServiceTest, ARenewalBatchWithoutTheRenewKeyFailsEveryItemAndStillStartsTheSender) {
    signInStaff({"circulation.view"});
    const Json answer = circulation->batchRenew(kTenant, numberedIds(3));
    EXPECT_EQ(answer["success"], 0);
    EXPECT_EQ(answer["failed"], 3);
    EXPECT_EQ(answer["items"][2], (Json{{"transactionId", "id-2"}, {"status", "failed"},
                                        {"message", "Bad state: The current staff role cannot renew items."}}));
    EXPECT_EQ(executor->pending(), 1u);
    EXPECT_EQ(executor->drain(), 1);
}

TEST_F(SqliteCirculationServiceTest, IssueReserveAndReturnNeedTheirKeysBeforeAnythingElse) {
    signInStaff({"circulation.view"});
    const std::string refusal = "The current staff role cannot perform this action.";
    EXPECT_EQ(messageOf<StateError>([&] { circulation->batchIssue(kTenant, {"c-1"}, "lib-1", "m-1", Json::object()); }),
              refusal);
    EXPECT_EQ(messageOf<StateError>([&] { circulation->batchReserve(kTenant, {"c-1"}, "lib-1", "m-1", Json::object()); }),
              refusal);
    ReturnResolutionRequest request;
    request.transactionId = "t-1";
    request.action = ReturnResolutionAction::waive;
    request.idempotencyKey = "   ";
    EXPECT_EQ(messageOf<StateError>([&] { circulation->resolveReturn(kTenant, request); }),
              "A valid retry key is required.");
    request.idempotencyKey = "retry-1";
    signInStaff({"circulation.return"});
    EXPECT_EQ(messageOf<StateError>([&] { circulation->validateReturn(kTenant, request); }),
              "The current staff role cannot override this return.");
    EXPECT_EQ(executor->pending(), 0u);
}

TEST_F(SqliteCirculationServiceTest, DeskPreferencesAreTheUsersOwnObject) {
    exec("INSERT INTO users (email, name) VALUES ('desk@example.org', 'Desk')");
    EXPECT_FALSE(circulation->getDeskPreferences(kTenant, "desk@example.org"));
    const Json preferences = {{"channel", "email"}, {"columns", Json::array({"member", "due"})}};
    circulation->saveDeskPreferences(preferences, kTenant, "desk@example.org");
    EXPECT_EQ(circulation->getDeskPreferences(kTenant, "desk@example.org"), preferences);
    EXPECT_FALSE(circulation->getDeskPreferences("org-2", "desk@example.org"));

    circulation->saveDeskPreferences(Json("not an object"), kTenant, "desk@example.org");
    EXPECT_FALSE(circulation->getDeskPreferences(kTenant, "desk@example.org"));
}

}  // namespace
}  // namespace SHELVORA_UNIT_ID
}  // namespace shelvora
