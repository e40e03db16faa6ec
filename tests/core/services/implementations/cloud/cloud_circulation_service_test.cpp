#include "core/services/implementations/cloud/cloud_circulation_service.h"

#include <functional>

#include <gtest/gtest.h>

#include "support/fake_cloud_api.h"

namespace shelvora {
namespace SHELVORA_UNIT_ID {
namespace {

using Json = nlohmann::ordered_json;
using testing::FakeCloudApi;
using testing::FakeHttpResponse;

const char* const kAnswer = R"({"message":"ok","items":[{"id":"x1"}],"extra":{"n":1}})";

ReturnResolutionRequest sampleReturn(std::string key = "return-T-17") {
    ReturnResolutionRequest request;
    request.transactionId = "T-17";
    request.condition = ReturnItemCondition::damaged;
    request.action = ReturnResolutionAction::collectRepairCost;
    request.amount = 12.5;
    request.paymentMethod = " cash ";
    request.damageOutcome = DamagedCopyOutcome::underRepair;
    request.idempotencyKey = std::move(key);
    request.metadata = Json{{"deskMode", "return"}};
    return request;
}

const std::string kReturnBody =
    R"({"tenant_id":"org-1","transactionId":"T-17","condition":"damaged","action":"collect_repair_cost",)"
    R"("amount":12.5,"paymentMethod":"cash","damageOutcome":"under_repair","idempotencyKey":"return-T-17",)"
    R"("metadata":{"deskMode":"return"}})";

class CloudCirculationServiceTest : public ::testing::Test {
protected:
    template <typename Error, typename Call>
    std::optional<Error> failureOf(Call&& call) {
        try {
            call();
        } catch (const Error& error) {
            return error;
        }
        ADD_FAILURE() << "the call did not throw the expected error";
        return std::nullopt;
    }

    FakeCloudApi cloud;
    CloudCirculationService service{cloud.client()};
    // The defaults of the optional arguments belong to the contract.
    CirculationService& circulation = service;
};

struct Operation {
    const char* name;
    std::string method;
    std::string path;    // as routed on the server
    std::string target;  // path and query as sent
    std::string body;    // "" for none
    // Calls the operation and describes what it returned.
    std::function<std::string(CirculationService&)> call;
    std::string returned;
    std::string fallback;  // "" for the return resolution, which fails with its own exception
    bool needsAnswer = true;
};

std::string itemIds(const std::vector<Json>& items) {
    std::string out;
    for (const auto& item : items) out += item.value("id", "?") + ";";
    return out;
}

const std::string kWhole = Json::parse(kAnswer).dump();
const char* const kSave = "Unable to save circulation data.";
const char* const kLoad = "Unable to load circulation data.";

std::vector<Operation> operations() {
    const Json metadata = {{"deskMode", "issue"}, {"scanSettings", {{"keepFocus", true}}}};
    return {
        {"batchIssue", "POST", "/circulation/batch-issue", "/circulation/batch-issue",
         R"({"tenant_id":"org-1","memberId":"m1","copyIds":["c1","c2"],"library_id":"","dueAt":null,)"
         R"("metadata":{"deskMode":"issue","scanSettings":{"keepFocus":true}}})",
         [=](CirculationService& s) { return s.batchIssue("org-1", {"c1", "c2"}, "", "m1", metadata).dump(); },
         kWhole, kSave},
        {"batchRenew", "POST", "/circulation/batch-renew", "/circulation/batch-renew",
         R"({"tenant_id":"org-1","transactionIds":["t1"],"dueAt":null,)"
         R"("fineResolutions":[{"transactionId":"t1","action":"waive"}],"metadata":{}})",
         [](CirculationService& s) {
             return s.batchRenew("org-1", {"t1"}, {Json{{"transactionId", "t1"}, {"action", "waive"}}}).dump();
         },
         kWhole, kSave},
        {"batchReserve", "POST", "/circulation/batch-reserve", "/circulation/batch-reserve",
         R"({"tenant_id":"org-1","memberId":"m1","copyIds":["c1"],"library_id":null,"expiresAt":null,"metadata":{}})",
         [](CirculationService& s) {
             return s.batchReserve("org-1", {"c1"}, std::nullopt, "m1", Json::object()).dump();
         },
         kWhole, kSave},
        {"cancelReservation", "POST", "/collection/circulation/t%2F9/cancel", "/collection/circulation/t%2F9/cancel",
         R"({"tenant_id":"org-1","metadata":{"cancellation_reason":null,"cancellation_source":"circulation_manager"}})",
         [](CirculationService& s) { return s.cancelReservation("org-1", "t/9").dump(); }, kWhole, kSave},
        {"deleteBorrowingRule", "DELETE", "/circulation/borrowing-rules/r1",
         "/circulation/borrowing-rules/r1?tenant_id=org+1", "",
         [](CirculationService& s) {
             s.deleteBorrowingRule("org 1", "r1");
             return std::string("deleted");
         },
         "deleted", "Unable to delete borrowing rule.", false},
        {"getBorrowingRules", "GET", "/circulation/borrowing-rules",
         "/circulation/borrowing-rules?tenant_id=org-1&library_id=lib-1", "",
         [](CirculationService& s) { return s.getBorrowingRules("org-1", "lib-1").dump(); }, kWhole, kLoad},
        {"getDeskPreferences", "GET", "/auth/preferences", "/auth/preferences?key=circulation.desk.preferences.org-1",
         "",
         [](CirculationService& s) {
             const auto value = s.getDeskPreferences("org-1", "user-7");
             return value ? value->dump() : std::string("none");
         },
         "none", kLoad},
        {"getEvents", "GET", "/circulation/events",
         "/circulation/events?tenant_id=org-1&library_id=lib-1&event_type=issue&search=old+man&limit=50&offset=100",
         "",
         [](CirculationService& s) { return s.getEvents("org-1", "issue", "lib-1", 50, 100, "old man").dump(); },
         kWhole, kLoad},
        {"getSummary", "GET", "/circulation/summary", "/circulation/summary?tenant_id=org-1&library_id=lib-1", "",
         [](CirculationService& s) { return s.getSummary("org-1", "lib-1").dump(); }, kWhole, kLoad},
        {"getTransactions", "GET", "/circulation/transactions",
         "/circulation/transactions?tenant_id=org-1&library_id=lib-1&view=reservations&search=a%26b&"
         "search_field=title&search_match=contains&smart_list=due_today&status=reserved&material_type=book&"
         "limit=25&offset=0",
         "",
         [](CirculationService& s) {
             return s.getTransactions("org-1", "lib-1", "reservations", "a&b", "title", "contains", "due_today",
                                      "reserved", "book", 25, 0)
                 .dump();
         },
         kWhole, kLoad},
        {"lookupCopies", "GET", "/circulation/copies/lookup",
         "/circulation/copies/lookup?tenant_id=org-1&library_id=lib-1&query=harry&limit=10&action=issue", "",
         [](CirculationService& s) { return itemIds(s.lookupCopies("org-1", "harry", "lib-1")); }, "x1;", kLoad},
        {"lookupMembers", "GET", "/circulation/members/lookup",
         "/circulation/members/lookup?tenant_id=org-1&library_id=lib-1&query=ann&limit=10", "",
         [](CirculationService& s) { return itemIds(s.lookupMembers("org-1", "ann", "lib-1")); }, "x1;", kLoad},
        {"previewPolicy", "POST", "/circulation/policy-preview", "/circulation/policy-preview",
         R"({"tenant_id":"org-1","memberId":"m1","copyIds":["c1"],"library_id":"","action":"issue"})",
         [](CirculationService& s) { return s.previewPolicy("org-1", {"c1"}, "", "m1").dump(); }, kWhole, kSave},
        {"recoverLostItem", "POST", "/circulation/recover-lost", "/circulation/recover-lost",
         R"({"tenant_id":"org-1","transactionId":"t1"})",
         [](CirculationService& s) { return s.recoverLostItem("org-1", "t1").dump(); }, kWhole, kSave},
        {"reportLibraryCondition", "POST", "/circulation/report-condition", "/circulation/report-condition",
         R"({"tenant_id":"org-1","copyId":"c1","condition":"lost","reason":null})",
         [](CirculationService& s) { return s.reportLibraryCondition("org-1", "lost", "c1").dump(); }, kWhole,
         kSave},
        {"resolveLostItem", "POST", "/circulation/resolve-lost", "/circulation/resolve-lost",
         R"({"tenant_id":"org-1","transactionId":"t1","resolution":"collect","replacementCost":12.5,)"
         R"("overdueFine":0.75,"currency":"INR","reference":"R-1","resolvedAt":"2026-01-02T03:04:05Z",)"
         R"("idempotencyKey":"lost-t1-99"})",
         [](CirculationService& s) {
             // A payment method of spaces and no reason leave both keys out.
             return s.resolveLostItem("org-1", "t1", "collect", 12.5, 0.75, " INR ", "   ", " R-1 ", std::nullopt,
                                      "2026-01-02T03:04:05Z", " lost-t1-99 ")
                 .dump();
         },
         kWhole, kSave},
        {"resolveReturn", "POST", "/circulation/resolve-return", "/circulation/resolve-return", kReturnBody,
         [](CirculationService& s) { return s.resolveReturn("org-1", sampleReturn()).dump(); }, kWhole, ""},
        {"createBorrowingRule", "POST", "/circulation/borrowing-rules", "/circulation/borrowing-rules",
         R"({"id":"","name":"Students","tenant_id":"org-1"})",
         [](CirculationService& s) {
             return s.saveBorrowingRule("org-1", Json{{"id", ""}, {"name", "Students"}, {"tenant_id", "other"}})
                 .dump();
         },
         kWhole, kSave},
        {"updateBorrowingRule", "PUT", "/circulation/borrowing-rules/42", "/circulation/borrowing-rules/42",
         R"({"id":42,"name":"Staff","tenant_id":"org-1"})",
         [](CirculationService& s) { return s.saveBorrowingRule("org-1", Json{{"id", 42}, {"name", "Staff"}}).dump(); },
         kWhole, "Unable to save borrowing rule."},
        {"saveDeskPreferences", "POST", "/auth/preferences", "/auth/preferences",
         R"({"key":"circulation.desk.preferences.org-1","value":{"deskMode":"return","keepFocus":false}})",
         [](CirculationService& s) {
             s.saveDeskPreferences(Json{{"deskMode", "return"}, {"keepFocus", false}}, "org-1", "user-7");
             return std::string("saved");
         },
         "saved", kSave, false},
        {"sendOverdueReminders", "POST", "/circulation/overdue-reminders", "/circulation/overdue-reminders",
         R"({"tenant_id":"org-1","transactionIds":["t1","t2"],"channels":["email","whatsapp"]})",
         [](CirculationService& s) {
             return s.sendOverdueReminders("org-1", {"email", "whatsapp"}, {"t1", "t2"}, true).dump();
         },
         kWhole, kSave},
        {"updateChargeDecision", "POST", "/circulation/transactions/t1/charge-decision",
         "/circulation/transactions/t1/charge-decision",
         R"({"tenant_id":"org-1","chargeType":"fine","decision":"waived","amount":12.5,"reason":null})",
         [](CirculationService& s) { return s.updateChargeDecision("org-1", "t1", 12.5, "fine", "waived").dump(); },
         kWhole, kSave},
        {"validateReturn", "POST", "/circulation/resolve-return/validate", "/circulation/resolve-return/validate",
         kReturnBody,
         [](CirculationService& s) {
             s.validateReturn("org-1", sampleReturn());
             return std::string("valid");
         },
         "valid", "", false},
    };
}

TEST_F(CloudCirculationServiceTest, EachOperationSendsItsRequestAndPassesTheAnswerThrough) {
    for (const auto& op : operations()) {
        SCOPED_TRACE(op.name);
        cloud.server.on(op.method, op.path, FakeHttpResponse::json(200, kAnswer));
        EXPECT_EQ(op.call(service), op.returned);
        const auto request = cloud.lastRequest();
        EXPECT_EQ(request.method, op.method);
        EXPECT_EQ(request.target, op.target);
        EXPECT_EQ(sentBody(cloud), op.body);
    }
}

TEST_F(CloudCirculationServiceTest, FailuresCarryTheServersMessageOrTheOperationsSentence) {
    for (const auto& op : operations()) {
        if (op.fallback.empty()) continue;
        SCOPED_TRACE(op.name);
        cloud.server.on(op.method, op.path,
                        FakeHttpResponse::json(409, R"({"message":"Copy already issued.","error_code":"ISSUED"})"));
        const auto error = failureOf<CloudCirculationException>([&] { op.call(service); });
        ASSERT_TRUE(error);
        EXPECT_STREQ(error->what(), "Copy already issued.");
        EXPECT_EQ(error->errorCode(), "ISSUED");
        EXPECT_EQ(error->statusCode(), 409);

        if (!op.needsAnswer) continue;
        // A success without an answer object is a failure with the operation's own sentence.
        cloud.server.on(op.method, op.path, FakeHttpResponse::text(200, ""));
        const auto empty = failureOf<CloudCirculationException>([&] { op.call(service); });
        ASSERT_TRUE(empty);
        EXPECT_EQ(std::string(empty->what()), op.fallback);
    }
}

TEST_F(CloudCirculationServiceTest, AnswersWithoutBodyAreEnoughWhereNoAnswerIsRead) {
    cloud.server.on("DELETE", "/circulation/borrowing-rules/r1", FakeHttpResponse::text(204, ""));
    EXPECT_NO_THROW(service.deleteBorrowingRule("org-1", "r1"));
    cloud.server.on("POST", "/circulation/resolve-return/validate", FakeHttpResponse::text(204, ""));
    EXPECT_NO_THROW(service.validateReturn("org-1", sampleReturn()));
}

TEST_F(CloudCirculationServiceTest, EmptyOrAbsentQueryValuesAreLeftOut) {
    cloud.server.on("GET", "/circulation/transactions", FakeHttpResponse::json(200, "{}"));
    service.getTransactions("org-1", "", "active_loans", "", "", "", "", std::nullopt, std::nullopt, 25, 0);
    EXPECT_EQ(cloud.lastRequest().target, "/circulation/transactions?tenant_id=org-1&view=active_loans&limit=25&offset=0");

    cloud.server.on("GET", "/circulation/events", FakeHttpResponse::json(200, "{}"));
    service.getEvents("org-1", std::nullopt, "", 20, 0, "");
    EXPECT_EQ(cloud.lastRequest().target, "/circulation/events?tenant_id=org-1&limit=20&offset=0");

    cloud.server.on("GET", "/circulation/copies/lookup", FakeHttpResponse::json(200, "{}"));
    service.lookupCopies("org-1", "x", "", "return");
    EXPECT_EQ(cloud.lastRequest().target, "/circulation/copies/lookup?tenant_id=org-1&query=x&limit=10&action=return");

    cloud.server.on("GET", "/circulation/members/lookup", FakeHttpResponse::json(200, "{}"));
    service.lookupMembers("org-1", "ann", "", 3);
    EXPECT_EQ(cloud.lastRequest().target, "/circulation/members/lookup?tenant_id=org-1&query=ann&limit=3");
}

TEST_F(CloudCirculationServiceTest, LookupsReadOnlyTheMapsOfTheirItems) {
    struct Case {
        const char* answer;
        std::optional<std::string> ids;  // none: the lookup fails
    };
    const std::vector<Case> cases = {
        {"{}", ""},
        {R"({"items":[]})", ""},
        {R"({"items":["c0",{"id":"c1"},7,{"id":"c2"},null]})", "c1;c2;"},
        {R"({"items":{"id":"c1"}})", std::nullopt},
        {R"({"items":"c1"})", std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.answer);
        cloud.server.on("GET", "/circulation/copies/lookup", FakeHttpResponse::json(200, c.answer));
        cloud.server.on("GET", "/circulation/members/lookup", FakeHttpResponse::json(200, c.answer));
        if (c.ids) {
            EXPECT_EQ(itemIds(circulation.lookupCopies("org-1", "q", "lib-1")), *c.ids);
            EXPECT_EQ(itemIds(circulation.lookupMembers("org-1", "q", "lib-1")), *c.ids);
        } else {
            const auto copies = failureOf<CloudCirculationException>([&] { circulation.lookupCopies("org-1", "q", "l"); });
            ASSERT_TRUE(copies);
            EXPECT_STREQ(copies->what(), "Unable to load circulation data.");
            EXPECT_TRUE(failureOf<CloudCirculationException>([&] { circulation.lookupMembers("org-1", "q", "l"); }));
        }
    }
}

TEST_F(CloudCirculationServiceTest, DeskPreferencesAreReadOnlyWhenTheValueIsAMap) {
    const std::vector<std::pair<const char*, const char*>> cases = {
        {"{}", "none"},
        {R"({"value":null})", "none"},
        {R"({"value":"dark"})", "none"},
        {R"({"value":[1]})", "none"},
        {R"({"value":{"deskMode":"issue","showCharges":true}})", R"({"deskMode":"issue","showCharges":true})"},
    };
    for (const auto& [answer, expected] : cases) {
        SCOPED_TRACE(answer);
        cloud.server.on("GET", "/auth/preferences", FakeHttpResponse::json(200, answer));
        const auto value = service.getDeskPreferences("org 1", "user-7");
        EXPECT_EQ(value ? value->dump() : "none", expected);
        EXPECT_EQ(cloud.lastRequest().target, "/auth/preferences?key=circulation.desk.preferences.org+1");
    }
}

TEST_F(CloudCirculationServiceTest, ABorrowingRuleIdDecidesBetweenCreateAndUpdate) {
    cloud.server.on("POST", "/circulation/borrowing-rules", FakeHttpResponse::json(200, "{}"));
    cloud.server.on("PUT", "/circulation/borrowing-rules/..%2Fx", FakeHttpResponse::json(200, "{}"));
    for (const Json& rule : {Json{{"name", "A"}}, Json{{"id", nullptr}, {"name", "A"}}}) {
        service.saveBorrowingRule("org-1", rule);
        EXPECT_EQ(cloud.lastRequest().method, "POST");
    }
    // The id stays one path segment.
    service.saveBorrowingRule("org-1", Json{{"id", "../x"}});
    EXPECT_EQ(cloud.lastRequest().target, "/circulation/borrowing-rules/..%2Fx");
    cloud.server.on("PUT", "/circulation/borrowing-rules/..%2Fx", FakeHttpResponse::json(500, "{}"));
    const auto error = failureOf<CloudCirculationException>([&] { service.saveBorrowingRule("org-1", Json{{"id", "../x"}}); });
    ASSERT_TRUE(error);
    EXPECT_FALSE(std::string(error->what()).empty());
}

TEST_F(CloudCirculationServiceTest, AnInvalidIdempotencyKeyFailsBeforeAnyRequest) {
    for (const std::string& key : {std::string(""), std::string("   "), std::string(121, 'k'),
                                  " " + std::string(121, 'k') + " "}) {
        SCOPED_TRACE(key.size());
        const auto error =
            failureOf<ReturnResolutionServiceException>([&] { service.resolveReturn("org-1", sampleReturn(key)); });
        ASSERT_TRUE(error);
        EXPECT_EQ(error->code(), "INVALID_IDEMPOTENCY_KEY");
        EXPECT_EQ(error->status(), std::nullopt);
        EXPECT_EQ(error->message(), std::nullopt);
        EXPECT_EQ(error->fieldErrors(), (FieldErrors{{"idempotencyKey", {"invalid"}}}));
    }
    EXPECT_TRUE(cloud.server.requests().empty());

    // 120 characters after trimming are sent, trimmed.
    cloud.server.on("POST", "/circulation/resolve-return", FakeHttpResponse::json(200, R"({"item":{"id":"T-17"}})"));
    const std::string longest(120, 'k');
    EXPECT_EQ(service.resolveReturn("org-1", sampleReturn("  " + longest + " "))["item"]["id"], "T-17");
    EXPECT_EQ(Json::parse(cloud.lastRequest().body)["idempotencyKey"], longest);
}

TEST_F(CloudCirculationServiceTest, ReturnFailuresBecomeTheResolutionException) {
    struct Case {
        const char* name;
        FakeHttpResponse response;
        std::string code;
        std::optional<int> status;
        std::string fields;
        std::optional<std::string> message;
    };
    const std::vector<Case> cases = {
        {"coded", FakeHttpResponse::json(409, R"({"message":"Loan changed.","error_code":"LOAN_CHANGED"})"),
         "LOAN_CHANGED", 409, "", "Loan changed."},
        {"status only",
         FakeHttpResponse::json(422, R"({"message":"Check the amount.","errors":{"amount":["too large"]}})"),
         // The client words a refusal with field errors by its first field message.
         "HTTP_422", 422, "amount", "too large"},
        {"no answer object", FakeHttpResponse::text(200, ""), "RETURN_RESOLUTION_FAILED", std::nullopt, "",
         std::nullopt},
    };
    for (const auto& c : cases) {
        for (const bool validate : {false, true}) {
            SCOPED_TRACE(std::string(c.name) + (validate ? " validate" : " resolve"));
            if (validate && std::string(c.name) == "no answer object") continue;  // validation reads no answer
            cloud.server.on("POST", "/circulation/resolve-return", c.response);
            cloud.server.on("POST", "/circulation/resolve-return/validate", c.response);
            const auto error = failureOf<ReturnResolutionServiceException>([&] {
                if (validate) {
                    service.validateReturn("org-1", sampleReturn());
                } else {
                    service.resolveReturn("org-1", sampleReturn());
                }
            });
            ASSERT_TRUE(error);
            EXPECT_EQ(error->code(), c.code);
            EXPECT_EQ(error->status(), c.status);
            std::string fields;
            for (const auto& [key, messages] : error->fieldErrors()) fields += key;
            EXPECT_EQ(fields, c.fields);
            if (c.message) {
                EXPECT_EQ(error->message(), c.message);
            }
            EXPECT_FALSE(error->requiresExactRetry());
            EXPECT_FALSE(error->refreshedContext());
        }
    }
}

TEST_F(CloudCirculationServiceTest, AReturnThatGetsNoAnswerHasNoStatus) {
    // No HTTP answer: the desk must keep the request for an exact retry, so no status is invented.
    CloudCirculationService offline{cloud.client("en", std::string("http://127.0.0.1:1"))};
    const auto error =
        failureOf<ReturnResolutionServiceException>([&] { offline.resolveReturn("org-1", sampleReturn()); });
    ASSERT_TRUE(error);
    EXPECT_EQ(error->status(), std::nullopt);
    EXPECT_NE(error->code().rfind("HTTP_", 0), 0u);
}

}  // namespace
}  // namespace SHELVORA_UNIT_ID
}  // namespace shelvora
