#include <functional>

#include <gtest/gtest.h>

#include "core/services/implementations/cloud/cloud_notification_management_service.h"
#include "core/services/implementations/cloud/cloud_organization_calendar_service.h"
#include "support/fake_cloud_api.h"

namespace shelvora {
namespace SHELVORA_UNIT_ID {
namespace {

using Json = nlohmann::ordered_json;
using testing::FakeCloudApi;
using testing::FakeHttpResponse;

template <typename Call>
cloud::CloudServiceError failureOf(Call&& call) {
    try {
        call();
    } catch (const cloud::CloudServiceError& error) {
        return error;
    }
    ADD_FAILURE() << "the call did not throw";
    return cloud::CloudServiceError("", std::nullopt, std::nullopt);
}

struct Operation {
    const char* name;
    std::string method;
    std::string path;    // as routed on the server
    std::string target;  // path and query as sent
    std::string body;    // "" for none
    std::function<Json()> call;
    std::string fallback;
};

const char* const kAnswer = R"({"ok":true,"holidays":[{"id":"h1"}],"message":"Saved."})";

class CloudCalendarNotificationTest : public ::testing::Test {
protected:
    std::vector<Operation> calendarOperations() {
        const std::vector<Json> rows = {Json::parse(R"({"row":2,"date":"2026-03-01","reason":"Spring"})"),
                                        Json::parse(R"({"row":3,"date":"01/04/2026","reason":""})")};
        const std::string rowsBody =
            R"({"tenant_id":"org 1","rows":[{"row":2,"date":"2026-03-01","reason":"Spring"},)"
            R"({"row":3,"date":"01/04/2026","reason":""}]})";
        return {
            {"load", "GET", "/organization/calendar", "/organization/calendar?tenant_id=org+1&year=2026&month=3", "",
             [this] { return calendar.getCalendar("org 1", 3, 2026); }, "Unable to load calendar."},
            {"settings", "PUT", "/organization/calendar/settings", "/organization/calendar/settings",
             R"({"tenant_id":"org 1","weeklyHolidays":[5,6],"extendDueDate":true})",
             [this] {
                 // Only the two kept settings go out, whatever else the screen holds.
                 return calendar.saveSettings("org 1", Json::parse(R"({"updatedAt":"2026-01-01","extendDueDate":true,
                                                                       "weeklyHolidays":[5,6],"tenant_id":"x"})"));
             },
             "Unable to save calendar."},
            {"holiday", "POST", "/organization/calendar/holidays", "/organization/calendar/holidays",
             R"({"tenant_id":"org 1","date":"2026-03-01","reason":"Spring"})",
             [this] {
                 return calendar.saveHoliday("org 1",
                                             Json::parse(R"({"reason":"Spring","id":"h9","date":"2026-03-01"})"));
             },
             "Unable to save calendar."},
            {"remove", "DELETE", "/organization/calendar/holidays/h%2F1", "/organization/calendar/holidays/h%2F1?tenant_id=org+1",
             "", [this] { return calendar.deleteHoliday("org 1", "h/1"); }, "Unable to remove holiday."},
            {"preview import", "POST", "/organization/calendar/import/preview", "/organization/calendar/import/preview",
             rowsBody, [this, rows] { return calendar.previewHolidayImport("org 1", rows); },
             "Unable to save calendar."},
            {"apply import", "POST", "/organization/calendar/import/apply", "/organization/calendar/import/apply",
             rowsBody, [this, rows] { return calendar.applyHolidayImport("org 1", rows); },
             "Unable to save calendar."},
        };
    }

    std::vector<Operation> notificationOperations() {
        const Json fresh = Json::parse(R"({"name":"Due soon","eventKey":"loan.due","channel":"email",
                                           "subject":"Due","body":"Hi {{name}}"})");
        const Json existing = Json::parse(R"({"id":"t 1","name":"Due","tenant_id":"org-2"})");
        const Json numbered = Json::parse(R"({"id":7,"name":"Due"})");
        const Json gateway = Json::parse(R"({"channel":"sms","type":"api","provider":"acme",
                                             "config":{"url":"https://sms.example"},"secrets":{"apiKey":"k"}})");
        const Json filters = Json::parse(R"({"search":"","library_id":"lib 1","channel":"email","status":null,
                                             "limit":25,"offset":0,"tenant_id":"org-9"})");
        const std::string failed = "Notification request failed.";
        return {
            {"overview", "GET", "/notifications/management", "/notifications/management?tenant_id=org+1", "",
             [this] { return notifications.overview("org 1"); }, failed},
            {"rules", "PUT", "/notifications/rules", "/notifications/rules",
             R"({"tenant_id":"org-1","library_id":"lib-1","rules":[{"event":"loan.due","app":true}]})",
             [this] {
                 return notifications.saveRules("org-1", {Json::parse(R"({"event":"loan.due","app":true})")},
                                                std::string("lib-1"));
             },
             failed},
            {"rules without library", "PUT", "/notifications/rules", "/notifications/rules",
             R"({"tenant_id":"org-1","library_id":null,"rules":[]})",
             [this] { return notifications.saveRules("org-1", {}, std::nullopt); }, failed},
            {"new template", "POST", "/notifications/templates", "/notifications/templates",
             R"({"tenant_id":"org-1","name":"Due soon","eventKey":"loan.due","channel":"email","subject":"Due","body":"Hi {{name}}"})",
             [this, fresh] { return notifications.saveTemplate("org-1", fresh); }, failed},
            {"template with id", "PUT", "/notifications/templates/t%201", "/notifications/templates/t%201",
             R"({"tenant_id":"org-2","id":"t 1","name":"Due"})",
             [this, existing] { return notifications.saveTemplate("org-1", existing); }, failed},
            {"template with a number id", "PUT", "/notifications/templates/7", "/notifications/templates/7",
             R"({"tenant_id":"org-1","id":7,"name":"Due"})",
             [this, numbered] { return notifications.saveTemplate("org-1", numbered); }, failed},
            {"preview", "POST", "/notifications/templates/preview", "/notifications/templates/preview",
             R"({"tenant_id":"org-1","name":"Due soon","eventKey":"loan.due","channel":"email","subject":"Due","body":"Hi {{name}}"})",
             [this, fresh] { return notifications.previewTemplate("org-1", fresh); }, failed},
            {"restore", "POST", "/notifications/templates/t%2F1/restore", "/notifications/templates/t%2F1/restore",
             R"({"tenant_id":"org-1"})", [this] { return notifications.restoreTemplate("org-1", "t/1"); }, failed},
            {"gateway", "PUT", "/notifications/gateway", "/notifications/gateway",
             R"({"tenant_id":"org-1","channel":"sms","type":"api","provider":"acme","config":{"url":"https://sms.example"},"secrets":{"apiKey":"k"}})",
             [this, gateway] { return notifications.saveGateway("org-1", gateway); }, failed},
            {"test gateway", "POST", "/notifications/gateway/test", "/notifications/gateway/test",
             R"({"tenant_id":"org-1","channel":"email"})",
             [this] { return notifications.testGateway("org-1", "email"); }, failed},
            {"send test", "POST", "/notifications/gateway/send-test", "/notifications/gateway/send-test",
             R"({"tenant_id":"org-1","channel":"sms","recipient":"+8801700000000"})",
             [this] { return notifications.sendGatewayTest("org-1", "sms", "+8801700000000"); }, failed},
            {"send test with template", "POST", "/notifications/gateway/send-test", "/notifications/gateway/send-test",
             R"({"tenant_id":"org-1","channel":"email","recipient":"a@b.c","template":{"id":"t1","subject":"S"}})",
             [this] {
                 return notifications.sendGatewayTest("org-1", "email", "a@b.c",
                                                      Json::parse(R"({"id":"t1","subject":"S"})"));
             },
             failed},
            {"history", "GET", "/notifications/history",
             "/notifications/history?tenant_id=org-9&library_id=lib+1&channel=email&limit=25&offset=0", "",
             [this, filters] { return notifications.history("org-1", filters); }, failed},
            {"history unfiltered", "GET", "/notifications/history", "/notifications/history?tenant_id=org-1", "",
             [this] { return notifications.history("org-1"); }, failed},
        };
    }

    std::vector<Operation> allOperations() {
        auto all = calendarOperations();
        for (auto& op : notificationOperations()) all.push_back(std::move(op));
        return all;
    }

    FakeCloudApi cloud;
    CloudOrganizationCalendarService calendar{cloud.client()};
    CloudNotificationManagementService notifications{cloud.client()};
};

TEST_F(CloudCalendarNotificationTest, EachOperationSendsItsRequestAndPassesTheAnswerThrough) {
    for (const auto& op : allOperations()) {
        SCOPED_TRACE(op.name);
        cloud.server.on(op.method, op.path, FakeHttpResponse::json(200, kAnswer));
        EXPECT_EQ(op.call().dump(), Json::parse(kAnswer).dump());
        const auto request = cloud.lastRequest();
        EXPECT_EQ(request.method, op.method);
        EXPECT_EQ(request.target, op.target);
        EXPECT_EQ(sentBody(cloud), op.body);
    }
}

TEST_F(CloudCalendarNotificationTest, FailuresCarryTheServersMessageOrTheOperationsSentence) {
    for (const auto& op : allOperations()) {
        SCOPED_TRACE(op.name);
        cloud.server.on(op.method, op.path,
                        FakeHttpResponse::json(422, R"({"message":"Date is invalid.","error_code":"INVALID"})"));
        const auto error = failureOf(op.call);
        EXPECT_STREQ(error.what(), "Date is invalid.");
        EXPECT_EQ(error.errorCode(), "INVALID");
        EXPECT_EQ(error.statusCode(), 422);

        // A success without an answer is a failure with the operation's sentence; an answer that
        // is no object is refused by the client with its own wording, and never passes as done.
        cloud.server.on(op.method, op.path, FakeHttpResponse::json(200, ""));
        EXPECT_STREQ(failureOf(op.call).what(), op.fallback.c_str());
        for (const char* answer : {"[]", "\"done\""}) {
            SCOPED_TRACE(answer);
            cloud.server.on(op.method, op.path, FakeHttpResponse::json(200, answer));
            EXPECT_FALSE(std::string(failureOf(op.call).what()).empty());
        }
    }
}

TEST_F(CloudCalendarNotificationTest, FailuresAreOfTheirServicesKind) {
    cloud.server.on("GET", "/organization/calendar", FakeHttpResponse::json(500, "{}"));
    EXPECT_THROW(calendar.getCalendar("org-1", 1, 2026), CloudCalendarException);
    cloud.server.on("GET", "/notifications/management", FakeHttpResponse::json(500, "{}"));
    EXPECT_THROW(notifications.overview("org-1"), CloudNotificationException);
}

TEST_F(CloudCalendarNotificationTest, ProcessPendingMakesNoRequest) {
    EXPECT_NO_THROW(notifications.processPending("org-1"));
    EXPECT_EQ(cloud.server.requestCount(), 0u);
}

}  // namespace
}  // namespace SHELVORA_UNIT_ID
}  // namespace shelvora
