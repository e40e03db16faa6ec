#include "core/services/implementations/cloud/cloud_accounts_service.h"

#include <functional>

#include <gtest/gtest.h>

#include "support/fake_cloud_api.h"

namespace shelvora {
namespace SHELVORA_UNIT_ID {
namespace {

using Json = nlohmann::ordered_json;
using testing::FakeCloudApi;
using testing::FakeHttpResponse;
using Kind = AccountRecordKind;
using Text = std::optional<std::string>;

const char* const kAnswer = R"({"item":{"id":"r1","amount_minor":1250},"meta":[1,2]})";

class CloudAccountsServiceTest : public ::testing::Test {
protected:
    template <typename Call>
    CloudAccountsException failureOf(Call&& call) {
        try {
            call();
        } catch (const CloudAccountsException& error) {
            return error;
        }
        ADD_FAILURE() << "the call did not throw";
        return CloudAccountsException("", std::nullopt, std::nullopt);
    }

    FakeCloudApi cloud;
    CloudAccountsService service{cloud.client()};
};

struct Operation {
    const char* name;
    std::string method;
    std::string path;    // as routed on the server
    std::string target;  // path and query as sent
    std::string body;    // "" for none
    std::function<Json(AccountsService&)> call;
    std::string fallback;
};

const Json kPayload = Json::parse(
    R"({"amount_minor":1250,"currency_code":"INR","idempotency_key":"k-1","actor_id":"u9","tenant_id":"stale"})");

std::vector<Operation> operations() {
    const std::string load = "Unable to load account data.";
    const std::string save = "Unable to save account data.";
    return {
        {"records, every filter", "GET", "/accounts/invoices",
         "/accounts/invoices?tenant_id=org+1&library_id=lib%2F2&search=late+fee%26x&status=open"
         "&date_from=2026-01-01&date_to=2026-01-31&limit=25&offset=50",
         "",
         [](auto& s) {
             return s.getRecords("org 1", Kind::Invoice, Text("lib/2"), 25, 50, Text("late fee&x"), Text("open"),
                                 Text("2026-01-01"), Text("2026-01-31"));
         },
         load},
        {"records, expenses with status only", "GET", "/accounts/expenses",
         "/accounts/expenses?tenant_id=org-1&status=recorded&limit=10&offset=0", "",
         [](auto& s) {
             return s.getRecords("org-1", Kind::Expense, std::nullopt, 10, 0, Text(""), Text("recorded"));
         },
         load},
        {"record", "GET", "/accounts/donations/d%2F1%20x", "/accounts/donations/d%2F1%20x?tenant_id=org-1", "",
         [](auto& s) { return s.getRecord("org-1", Kind::Donation, "d/1 x"); }, load},
        {"create", "POST", "/accounts/donations", "/accounts/donations",
         R"({"amount_minor":1250,"currency_code":"INR","idempotency_key":"k-1","actor_id":"u9","tenant_id":"org-1"})",
         [](auto& s) { return s.createRecord("org-1", Kind::Donation, kPayload); }, save},
        {"update invoice", "PUT", "/accounts/invoices/i1", "/accounts/invoices/i1",
         R"({"due_date":"2026-02-01","tenant_id":"org-1"})",
         [](auto& s) { return s.updateInvoice("org-1", "i1", Json::parse(R"({"due_date":"2026-02-01"})")); },
         "Unable to update invoice."},
        {"payment", "POST", "/accounts/invoices/i1/payments", "/accounts/invoices/i1/payments",
         R"({"amount_minor":1250,"currency_code":"INR","idempotency_key":"k-1","actor_id":"u9","tenant_id":"org-1"})",
         [](auto& s) { return s.recordPayment("org-1", "i1", kPayload); }, save},
        {"reverse payment", "POST", "/accounts/payments/p1/reverse", "/accounts/payments/p1/reverse",
         R"({"tenant_id":"org-1","reason":"Duplicate"})",
         [](auto& s) { return s.reversePayment("org-1", "p1", "Duplicate", "u9"); }, save},
        {"cancel donation", "POST", "/accounts/donations/d1/cancel", "/accounts/donations/d1/cancel",
         R"({"tenant_id":"org-1","reason":"Entered twice"})",
         [](auto& s) { return s.cancelRecord("org-1", Kind::Donation, "d1", "Entered twice", "u9"); }, save},
        {"regenerate", "POST", "/accounts/documents/doc1/regenerate", "/accounts/documents/doc1/regenerate",
         R"({"tenant_id":"org-1"})", [](auto& s) { return s.regenerateDocument("org-1", "doc1", "u9"); }, save},
        {"transactions", "GET", "/accounts/transactions",
         "/accounts/transactions?tenant_id=org-1&search=cash&date_to=2026-03-01&limit=20&offset=40", "",
         [](auto& s) {
             return s.getTransactions("org-1", Text(""), std::nullopt, Text("2026-03-01"), 20, 40, Text("cash"));
         },
         load},
        {"summary", "GET", "/accounts/summary",
         "/accounts/summary?tenant_id=org-1&library_id=lib-1&date_from=2026-01-01", "", [](auto& s) { return s.getSummary("org-1", Text("lib-1"), Text("2026-01-01"), std::nullopt); }, load},
        {"document settings", "GET", "/accounts/document-settings", "/accounts/document-settings?tenant_id=org-1", "",
         [](auto& s) { return s.getDocumentSettings("org-1"); }, load},
        {"save document settings", "PUT", "/accounts/document-settings", "/accounts/document-settings",
         R"({"invoice_prefix":"INV","tenant_id":"org-1"})",
         [](auto& s) { return s.saveDocumentSettings("org-1", Json::parse(R"({"invoice_prefix":"INV"})")); },
         "Unable to save document settings."},
    };
}

TEST_F(CloudAccountsServiceTest, EachOperationSendsItsRequestAndReturnsTheWholeAnswer) {
    for (const auto& op : operations()) {
        SCOPED_TRACE(op.name);
        cloud.server.on(op.method, op.path, FakeHttpResponse::json(200, kAnswer));
        EXPECT_EQ(op.call(service).dump(), Json::parse(kAnswer).dump());
        const auto request = cloud.lastRequest();
        EXPECT_EQ(request.method, op.method);
        EXPECT_EQ(request.target, op.target);
        EXPECT_EQ(sentBody(cloud), op.body);
    }
}

TEST_F(CloudAccountsServiceTest, FailuresCarryTheServersMessageOrTheOperationsSentence) {
    for (const auto& op : operations()) {
        SCOPED_TRACE(op.name);
        cloud.server.on(op.method, op.path,
                        FakeHttpResponse::json(409, R"({"message":"Invoice is already paid.","error_code":"PAID"})"));
        auto error = failureOf([&] { op.call(service); });
        EXPECT_STREQ(error.what(), "Invoice is already paid.");
        EXPECT_EQ(error.errorCode(), "PAID");
        EXPECT_EQ(error.statusCode(), 409);

        // A success without an answer object is a failure in the operation's own words.
        cloud.server.on(op.method, op.path, FakeHttpResponse::text(200, ""));
        EXPECT_STREQ(failureOf([&] { op.call(service); }).what(), op.fallback.c_str());
    }
}

TEST_F(CloudAccountsServiceTest, APayloadThatIsNotAMapBecomesATenantOnlyBody) {
    cloud.server.on("POST", "/accounts/invoices", FakeHttpResponse::json(200, kAnswer));
    service.createRecord("org-1", Kind::Invoice, Json::array({1, 2}));
    EXPECT_EQ(sentBody(cloud), R"({"tenant_id":"org-1"})");
}

TEST_F(CloudAccountsServiceTest, AnIdStaysOnePathSegment) {
    const std::string encoded = "/accounts/payments/..%2Finvoices%2Fi1%3Fx%3D1/reverse";
    cloud.server.on("POST", encoded, FakeHttpResponse::json(200, kAnswer));
    service.reversePayment("org-1", "../invoices/i1?x=1", "r", "u9");
    EXPECT_EQ(cloud.lastRequest().target, encoded);
}

}  // namespace
}  // namespace SHELVORA_UNIT_ID
}  // namespace shelvora
