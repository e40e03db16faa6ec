#include "core/services/implementations/cloud/cloud_reporting_service.h"

#include <functional>

#include <gtest/gtest.h>

#include "support/fake_cloud_api.h"

namespace shelvora {
namespace SHELVORA_UNIT_ID {
namespace {

using Json = nlohmann::ordered_json;
using testing::FakeCloudApi;
using testing::FakeHttpResponse;

const char* const kMapAnswer = R"({"summary":{"total":3},"rows":[{"a":1}]})";
const char* const kListAnswer = R"({"items":[{"report_key":"overdue"},{"report_key":"issued"}]})";

std::string keysOf(const std::vector<Json>& items) {
    std::string out;
    for (const auto& item : items) out += item.value("report_key", std::string("?")) + ";";
    return out;
}

const Json kRequest = Json::parse(R"({"report_key":"overdue","library_id":"lib-1","page":2,"actor_id":"u9"})");
const std::string kRequestSent =
    R"({"report_key":"overdue","library_id":"lib-1","page":2,"actor_id":"u9","tenant_id":"org-1"})";

class CloudReportingServiceTest : public ::testing::Test {
protected:
    template <typename Call>
    CloudReportingException failureOf(Call&& call) {
        try {
            call();
        } catch (const CloudReportingException& error) {
            return error;
        }
        ADD_FAILURE() << "the call did not throw";
        return CloudReportingException("", std::nullopt, std::nullopt);
    }

    FakeCloudApi cloud;
    CloudReportingService service{cloud.client()};
};

struct Operation {
    const char* name;
    std::string method;
    std::string path;    // as routed on the server
    std::string target;  // path and query as sent
    std::string body;    // "" for none
    std::string answer;
    // Calls the operation and describes what it returned.
    std::function<std::string(ReportingService&)> call;
    std::string returned;
    std::string fallback;
};

std::vector<Operation> operations() {
    return {
        {"definitions", "GET", "/reports/circulation/definitions",
         "/reports/circulation/definitions?tenant_id=org+1%26x", "", kListAnswer,
         [](auto& s) { return keysOf(s.getDefinitions("org 1&x", "circulation")); }, "overdue;issued;",
         "Unable to load report data."},
        {"saved views", "GET", "/reports/saved-views", "/reports/saved-views?tenant_id=org-1&module=reading_room",
         "", kListAnswer, [](auto& s) { return keysOf(s.getSavedViews("org-1", "reading_room")); },
         "overdue;issued;", "Unable to load report data."},
        {"run", "POST", "/reports/members/run", "/reports/members/run", kRequestSent, kMapAnswer,
         [](auto& s) { return s.runReport("org-1", "members", kRequest).dump(); }, Json::parse(kMapAnswer).dump(),
         "Unable to generate report."},
        {"export preview", "POST", "/reports/accounts/export-preview", "/reports/accounts/export-preview",
         kRequestSent, kMapAnswer, [](auto& s) { return s.previewExport("org-1", "accounts", kRequest).dump(); },
         Json::parse(kMapAnswer).dump(), "Unable to generate report."},
        {"save view", "POST", "/reports/saved-views", "/reports/saved-views",
         R"({"module":"visitors","name":"Weekly","configuration":{"date_preset":"last_7_days"},"tenant_id":"org-1"})",
         R"({"item":{"id":"v1"}})",
         [](auto& s) {
             const auto view =
                 Json::parse(R"({"module":"visitors","name":"Weekly","configuration":{"date_preset":"last_7_days"}})");
             return s.saveView("org-1", view)["item"].value("id", std::string());
         },
         "v1", "Unable to generate report."},
        {"delete view", "DELETE", "/reports/saved-views/v%2F1", "/reports/saved-views/v%2F1?tenant_id=org+1&module=members",
         "", "",
         [](auto& s) {
             s.deleteView("org 1", "members", "v/1");
             return std::string("ok");
         },
         "ok", "Unable to delete the saved view."},
        {"preference, favourite only", "PUT", "/reports/preferences/overdue", "/reports/preferences/overdue",
         R"({"tenant_id":"org-1","module":"circulation","is_favorite":true,"preferred_configuration":null})", "",
         [](auto& s) {
             s.updatePreference("org-1", "circulation", "overdue", true);
             return std::string("ok");
         },
         "ok", "Unable to update report preference."},
        {"preference, both", "PUT", "/reports/preferences/overdue", "/reports/preferences/overdue",
         R"({"tenant_id":"org-1","module":"circulation","is_favorite":false,"preferred_configuration":{"sort":"due"}})",
         "{}",
         [](auto& s) {
             s.updatePreference("org-1", "circulation", "overdue", false, Json::parse(R"({"sort":"due"})"));
             return std::string("ok");
         },
         "ok", "Unable to update report preference."},
    };
}

TEST_F(CloudReportingServiceTest, EachOperationSendsItsRequestAndReadsTheAnswer) {
    for (const auto& op : operations()) {
        SCOPED_TRACE(op.name);
        cloud.server.on(op.method, op.path, op.answer.empty() ? FakeHttpResponse::text(204, "")
                                                              : FakeHttpResponse::json(200, op.answer));
        EXPECT_EQ(op.call(service), op.returned);
        const auto request = cloud.lastRequest();
        EXPECT_EQ(request.method, op.method);
        EXPECT_EQ(request.target, op.target);
        EXPECT_EQ(sentBody(cloud), op.body);
    }
}

// A server's result names the formats of few columns: the run gives every shown column the format
// and the codes a local run declares, keeping the server's own entries.
TEST_F(CloudReportingServiceTest, ARunsColumnsCarryTheFormatsALocalRunDeclares) {
    cloud.server.on("POST", "/reports/accounts/run", FakeHttpResponse::json(200, R"({
        "applied": {"report_key": "accounts.outstanding_amounts",
                    "columns": ["invoice_number", "invoice_date", "paid", "balance", "status", "nonsense"]},
        "column_formats": {"balance": "currency_minor", "paid": "server_kind"},
        "rows": [{"invoice_number": "INV-1", "paid": 1250}]})"));
    const Json result =
        service.runReport("org-1", "accounts", Json::parse(R"({"report_key":"accounts.outstanding_amounts"})"));
    EXPECT_EQ(result["column_formats"],
              Json::parse(R"({"balance":"currency_minor","paid":"server_kind","invoice_date":"date","status":"code"})"));
    ASSERT_TRUE(result["column_codes"].contains("status"));
    EXPECT_FALSE(result["column_codes"]["status"].empty());
    EXPECT_EQ(result["rows"][0]["paid"], 1250);

    // Without shown columns the report's defaults are declared; an unknown report is left as answered.
    cloud.server.on("POST", "/reports/accounts/run", FakeHttpResponse::json(200, R"({"rows": []})"));
    const Json defaults =
        service.runReport("org-1", "accounts", Json::parse(R"({"report_key":"accounts.outstanding_amounts"})"));
    EXPECT_EQ(defaults["column_formats"]["total"], "currency_minor");
    EXPECT_EQ(defaults["column_formats"]["due_date"], "date");
    EXPECT_EQ(service.runReport("org-1", "accounts", kRequest), Json::parse(R"({"rows": []})"));
}

TEST_F(CloudReportingServiceTest, FailuresCarryTheServersMessageOrTheOperationsSentence) {
    for (const auto& op : operations()) {
        SCOPED_TRACE(op.name);
        cloud.server.on(op.method, op.path,
                        FakeHttpResponse::json(422, R"({"message":"Unknown report.","error_code":"NO_REPORT"})"));
        auto error = failureOf([&] { op.call(service); });
        EXPECT_STREQ(error.what(), "Unknown report.");
        EXPECT_EQ(error.errorCode(), "NO_REPORT");
        EXPECT_EQ(error.statusCode(), 422);

        // A success without an answer object fails every operation but the preference update and
        // the deletion of a view.
        cloud.server.on(op.method, op.path, FakeHttpResponse::text(200, ""));
        if (op.method == "PUT" || op.method == "DELETE") {
            EXPECT_EQ(op.call(service), "ok");
        } else {
            EXPECT_STREQ(failureOf([&] { op.call(service); }).what(), op.fallback.c_str());
        }
    }
}

TEST_F(CloudReportingServiceTest, ListAnswersNeedAListOfMaps) {
    struct Case {
        const char* answer;
        const char* returned;  // nullptr: the call fails
    };
    for (const auto& c : {Case{"{}", ""}, Case{R"({"items":[]})", ""}, Case{R"({"items":5})", nullptr},
                          Case{R"({"items":[{"report_key":"a"},"b"]})", nullptr},
                          Case{R"({"items":[{"report_key":"a"},[1]]})", nullptr}}) {
        SCOPED_TRACE(c.answer);
        cloud.server.on("GET", "/reports/collection/definitions", FakeHttpResponse::json(200, c.answer));
        if (c.returned) {
            EXPECT_EQ(keysOf(service.getDefinitions("org-1", "collection")), c.returned);
        } else {
            EXPECT_STREQ(failureOf([&] { service.getDefinitions("org-1", "collection"); }).what(),
                         "Unable to load report data.");
        }
    }
}

TEST_F(CloudReportingServiceTest, ExportReturnsTheBytesUnchanged) {
    const std::string bytes("PK\x03\x04\x00\xff\r\nname,total\r\n", 20);
    cloud.server.on("POST", "/reports/acquisitions/export", FakeHttpResponse::text(200, bytes));
    Json request = kRequest;
    request["format"] = "xlsx";
    EXPECT_EQ(service.exportReport("org-1", "acquisitions", request), bytes);
    const auto sent = cloud.lastRequest();
    EXPECT_EQ(sent.method, "POST");
    EXPECT_EQ(sent.target, "/reports/acquisitions/export");
    EXPECT_EQ(Json::parse(sent.body)["format"], "xlsx");
    EXPECT_EQ(Json::parse(sent.body)["tenant_id"], "org-1");

    // The server's message, else the operation's sentence; an empty file is no export.
    cloud.server.on("POST", "/reports/acquisitions/export",
                    FakeHttpResponse::json(400, R"({"message":"Too many rows to export."})"));
    EXPECT_STREQ(failureOf([&] { service.exportReport("org-1", "acquisitions", request); }).what(),
                 "Too many rows to export.");
    cloud.server.on("POST", "/reports/acquisitions/export", FakeHttpResponse::text(200, ""));
    EXPECT_STREQ(failureOf([&] { service.exportReport("org-1", "acquisitions", request); }).what(),
                 "Unable to export report.");
}

TEST_F(CloudReportingServiceTest, AModuleOrReportKeyStaysOnePathSegment) {
    cloud.server.on("POST", "/reports/..%2Fadmin/run", FakeHttpResponse::json(200, kMapAnswer));
    service.runReport("org-1", "../admin", kRequest);
    EXPECT_EQ(cloud.lastRequest().target, "/reports/..%2Fadmin/run");
    cloud.server.on("PUT", "/reports/preferences/a%2Fb%3Fx", FakeHttpResponse::json(200, "{}"));
    static_cast<ReportingService&>(service).updatePreference("org-1", "members", "a/b?x", true);
    EXPECT_EQ(cloud.lastRequest().target, "/reports/preferences/a%2Fb%3Fx");
}

}  // namespace
}  // namespace SHELVORA_UNIT_ID
}  // namespace shelvora
