#include "core/services/implementations/cloud/cloud_print_label_service.h"

#include <functional>

#include <gtest/gtest.h>

#include "support/fake_cloud_api.h"

namespace shelvora {
namespace SHELVORA_UNIT_ID {
namespace {

using Json = nlohmann::ordered_json;
using testing::FakeCloudApi;
using testing::FakeHttpRequest;
using testing::FakeHttpResponse;

template <typename Call>
std::string failureOf(Call&& call) {
    try {
        call();
    } catch (const std::exception& error) {
        return error.what();
    }
    ADD_FAILURE() << "the call did not throw";
    return "";
}

struct Operation {
    const char* name;
    std::string method;
    std::string path;    // as routed on the server
    std::string target;  // path and query as sent
    std::string body;    // "" for none
    std::string answer;
    std::function<std::string(CloudPrintLabelService&)> call;
    std::string returned;
    std::string fallback;
    bool needsAnswer = true;  // a success without a body fails it
};

std::vector<Operation> operations() {
    const char* tpl = R"({"template":{"id":"t9"}})";
    const auto dump = [](const Json& value) { return value.dump(); };
    return {
        {"archive", "POST", "/print-labels/templates/t1/archive", "/print-labels/templates/t1/archive", "", tpl,
         [=](auto& s) { return dump(s.archiveTemplate("t1")); }, R"({"id":"t9"})", "Unable to archive label template."},
        {"createJob", "POST", "/print-labels/jobs", "/print-labels/jobs",
         R"({"tenant_id":"org","template_id":"t1","list_id":"l1","source_mode":"list","copy_ids":[],"filters":{},"output_type":"pdf"})",
         R"({"job":{"id":"j1","total":3,"status":"queued"}})",
         [=](auto& s) { return dump(s.createGenerationJob("org", "t1", "l1", "pdf", "list")); },
         R"({"id":"j1","total":3,"status":"queued"})", "Unable to create label generation job."},
        {"createList", "POST", "/print-labels/lists", "/print-labels/lists",
         R"({"tenant_id":"org","name":"Spine","description":"d","source_type":"collections","copy_ids":["c1","c2"]})",
         R"({"list":{"id":"l1"}})",
         [=](auto& s) { return dump(s.createLabelList("org", "Spine", "d", "collections", {"c1", "c2"})); },
         R"({"id":"l1"})", "Unable to create label list."},
        {"deleteList", "DELETE", "/print-labels/lists/l%201", "/print-labels/lists/l%201", "", "",
         [](auto& s) {
             s.deleteLabelList("l 1");
             return std::string("ok");
         },
         "ok", "Unable to delete label list.", false},
        {"bulkDelete", "POST", "/print-labels/lists/bulk-delete", "/print-labels/lists/bulk-delete",
         R"({"tenant_id":"org","list_ids":["a","b"]})", R"({"deleted_count":"3"})",
         [](auto& s) { return std::to_string(s.deleteLabelLists({" a", "a", "", "b"}, "org")); }, "3",
         "Unable to delete selected label lists."},
        {"deleteProfile", "DELETE", "/print-labels/printer-calibration-profiles/p1",
         "/print-labels/printer-calibration-profiles/p1", "", "",
         [](auto& s) {
             s.deletePrinterCalibrationProfile("p1");
             return std::string("ok");
         },
         "ok", "Unable to delete label printer profile.", false},
        {"duplicate", "POST", "/print-labels/templates/t1/duplicate", "/print-labels/templates/t1/duplicate", "", tpl,
         [=](auto& s) { return dump(s.duplicateTemplate("t1")); }, R"({"id":"t9"})",
         "Unable to duplicate label template."},
        {"generate", "POST", "/print-labels/lists/l1/generate", "/print-labels/lists/l1/generate",
         R"({"template_id":"t1","output_type":"print"})", R"({"file":"x.pdf","count":2})",
         [=](auto& s) { return dump(s.generateLabelList("l1", "t1", "print")); }, R"({"file":"x.pdf","count":2})",
         "Unable to generate labels."},
        {"detail", "GET", "/print-labels/lists/l1", "/print-labels/lists/l1?page=1&per_page=100", "",
         R"({"list":{"id":"l1"},"items":[{"id":"i1"}],"meta":{"total":1,"per_page":100}})",
         [=](auto& s) { return dump(s.getLabelListDetail("l1")); },
         R"({"list":{"id":"l1"},"items":[{"id":"i1"}],"meta":{"total":1,"per_page":100}})",
         "Unable to load label list."},
        {"profiles", "GET", "/print-labels/printer-calibration-profiles",
         "/print-labels/printer-calibration-profiles?tenant_id=org%201", "",
         R"({"profiles":[{"id":"p1"},"noise",{"id":"p2"}]})",
         [](auto& s) {
             std::string out;
             for (const auto& p : s.getPrinterCalibrationProfiles("org 1", "user-123456")) out += p.dump();
             return out;
         },
         R"({"id":"p1"}{"id":"p2"})", "Unable to load label printer profiles."},
        {"workspace", "GET", "/print-labels", "/print-labels?tenant_id=org", "", R"({"templates":[],"settings":{}})",
         [=](auto& s) { return dump(s.getWorkspace("org")); }, R"({"templates":[],"settings":{}})",
         "Unable to load Print Label."},
        {"process", "POST", "/print-labels/jobs/j1/process", "/print-labels/jobs/j1/process", R"({"limit":250})",
         R"({"job":{"id":"j1","status":"completed"}})", [=](auto& s) { return dump(s.processGenerationJob("j1", 250)); },
         R"({"id":"j1","status":"completed"})", "Unable to process label generation job."},
        {"refreshPreview", "POST", "/print-labels/preview-sample-data/refresh",
         "/print-labels/preview-sample-data/refresh", R"({"tenant_id":"org","fields":[]})", R"({"sample":{"a":1}})",
         [=](auto& s) { return dump(s.refreshPreviewSampleData("org")); }, R"({"sample":{"a":1}})",
         "Unable to refresh label preview data."},
        {"restore", "POST", "/print-labels/templates/t1/restore", "/print-labels/templates/t1/restore", "", tpl,
         [=](auto& s) { return dump(s.restoreTemplate("t1")); }, R"({"id":"t9"})", "Unable to restore label template."},
        {"saveProfile", "POST", "/print-labels/printer-calibration-profiles",
         "/print-labels/printer-calibration-profiles", R"({"id":"p1","offset_x":2,"tenant_id":"org"})",
         R"({"profile":{"id":"p1"}})",
         [=](auto& s) {
             return dump(s.savePrinterCalibrationProfile(Json{{"id", "p1"}, {"offset_x", 2}, {"tenant_id", "other"}},
                                                         "org", "u1"));
         },
         R"({"id":"p1"})", "Unable to save label printer profile."},
        {"saveSettings", "POST", "/print-labels/settings", "/print-labels/settings",
         R"({"tenant_id":"org","settings":{"unit":"mm"}})", R"({"settings":{"unit":"mm"}})",
         [=](auto& s) { return dump(s.saveSettings(Json{{"unit", "mm"}}, "org")); }, R"({"unit":"mm"})",
         "Unable to save label settings."},
        {"saveTemplate", "PUT", "/print-labels/templates/t1", "/print-labels/templates/t1",
         R"({"name":"Spine","tenant_id":"org"})", tpl,
         [=](auto& s) { return dump(s.saveTemplate(Json{{"name", "Spine"}}, "t1", "org")); }, R"({"id":"t9"})",
         "Unable to save label template."},
        {"setDefault", "POST", "/print-labels/templates/t1/default", "/print-labels/templates/t1/default",
         R"({"tenant_id":"org"})", tpl, [=](auto& s) { return dump(s.setDefaultTemplate("t1", "org")); },
         R"({"id":"t9"})", "Unable to set default label template."},
        {"updateList", "PUT", "/print-labels/lists/l1", "/print-labels/lists/l1",
         R"({"name":"Spine","description":"d"})", R"({"list":{"id":"l1"}})",
         [=](auto& s) { return dump(s.updateLabelList("l1", "Spine", "d")); }, R"({"id":"l1"})",
         "Unable to update label list."},
    };
}

class CloudPrintLabelServiceTest : public ::testing::Test {
protected:
    FakeCloudApi cloud;
    CloudPrintLabelService service{cloud.client()};
};

TEST_F(CloudPrintLabelServiceTest, EachOperationSendsItsRequestAndReadsTheAnswer) {
    for (const auto& op : operations()) {
        SCOPED_TRACE(op.name);
        cloud.server.on(op.method, op.path, FakeHttpResponse::json(200, op.answer));
        EXPECT_EQ(op.call(service), op.returned);
        const auto request = cloud.lastRequest();
        EXPECT_EQ(request.method, op.method);
        EXPECT_EQ(request.target, op.target);
        EXPECT_EQ(sentBody(cloud), op.body);
    }
}

TEST_F(CloudPrintLabelServiceTest, FailuresCarryTheServersMessageOrTheOperationsSentence) {
    for (const auto& op : operations()) {
        SCOPED_TRACE(op.name);
        cloud.server.on(op.method, op.path, FakeHttpResponse::json(422, R"({"message":"Template is locked."})"));
        EXPECT_EQ(failureOf([&] { op.call(service); }), "Template is locked.");
        if (!op.needsAnswer) continue;
        // A success without a body, or without the member the operation returns, is a failure.
        cloud.server.on(op.method, op.path, FakeHttpResponse::text(200, ""));
        EXPECT_EQ(failureOf([&] { op.call(service); }), op.fallback);
    }
    for (const char* name : {"archive", "createJob", "createList", "process", "saveProfile", "saveSettings",
                             "saveTemplate", "setDefault", "updateList"}) {
        for (const auto& op : operations()) {
            if (op.name != std::string(name)) continue;
            SCOPED_TRACE(op.name);
            cloud.server.on(op.method, op.path, FakeHttpResponse::json(200, R"({"other":{}})"));
            EXPECT_EQ(failureOf([&] { op.call(service); }), op.fallback);
        }
    }
}

TEST_F(CloudPrintLabelServiceTest, DeletesAcceptAnySuccessAndBulkDeleteCountsDefaultToZero) {
    cloud.server.on("DELETE", "/print-labels/lists/l1", FakeHttpResponse::text(204, ""));
    EXPECT_NO_THROW(service.deleteLabelList("l1"));
    cloud.server.on("POST", "/print-labels/lists/bulk-delete", FakeHttpResponse::json(200, R"({"ok":true})"));
    EXPECT_EQ(service.deleteLabelLists({}, "org"), 0);
    // The request goes out even with no id left.
    EXPECT_EQ(sentBody(cloud), R"({"tenant_id":"org","list_ids":[]})");
    cloud.server.on("POST", "/print-labels/lists/bulk-delete", FakeHttpResponse::json(200, R"({"deleted_count":"x"})"));
    EXPECT_EQ(service.deleteLabelLists({"a"}, "org"), 0);
}

TEST_F(CloudPrintLabelServiceTest, SaveTemplatePostsStarterAndNewTemplatesAndPutsOthers) {
    cloud.server.on("POST", "/print-labels/templates", FakeHttpResponse::json(200, R"({"template":{"id":"new"}})"));
    cloud.server.on("PUT", "/print-labels/templates/..%2Fjobs", FakeHttpResponse::json(200, R"({"template":{"id":"x"}})"));
    struct Case {
        std::optional<std::string> id;
        std::string method, target;
    };
    for (const Case& c : std::vector<Case>{{"starter-spine", "POST", "/print-labels/templates"},
                                           {std::nullopt, "POST", "/print-labels/templates"},
                                           {"", "POST", "/print-labels/templates"},
                                           {"../jobs", "PUT", "/print-labels/templates/..%2Fjobs"}}) {
        SCOPED_TRACE(c.id.value_or("<none>"));
        service.saveTemplate(Json{{"tenant_id", "stale"}, {"name", "A"}}, c.id, "org");
        EXPECT_EQ(cloud.lastRequest().method, c.method);
        EXPECT_EQ(cloud.lastRequest().target, c.target);
        // "tenant_id" is replaced in place, keeping the template's key order.
        EXPECT_EQ(sentBody(cloud), R"({"tenant_id":"org","name":"A"})");
    }
}

// A list detail server: `total` items in pages whose size the query asks for; page 1 reports
// `metaTotal` and `metaPerPage`. A server with `serverSize` serves at most that many a page.
struct PagedList {
    Json metaTotal;
    Json metaPerPage;
    int total;
    int serverSize = 0;

    FakeHttpResponse operator()(const FakeHttpRequest& request) const {
        const int page = std::stoi(request.queryValue("page").value_or("1"));
        int size = std::stoi(request.queryValue("per_page").value_or("100"));
        if (serverSize > 0) size = std::min(size, serverSize);
        Json items = Json::array();
        for (int i = (page - 1) * size; i < std::min(total, page * size); ++i) items.push_back(Json{{"n", i}});
        Json answer{{"list", Json{{"id", "l1"}}}, {"items", items}, {"meta", Json{{"total", metaTotal}, {"per_page", metaPerPage}}}};
        return FakeHttpResponse::json(200, answer.dump());
    }
};

TEST_F(CloudPrintLabelServiceTest, ListDetailFetchesEveryPageInTurn) {
    struct Case {
        const char* name;
        PagedList list;
        std::vector<std::string> queries;
        size_t items;
    };
    const std::vector<Case> cases{
        {"three pages", {250, 100, 250}, {"page=1&per_page=100", "page=2&per_page=100", "page=3&per_page=100"}, 250},
        {"one full page", {100, 100, 100}, {"page=1&per_page=100"}, 100},
        {"server page size", {120, 50, 120, 50}, {"page=1&per_page=100", "page=2&per_page=50", "page=3&per_page=50"}, 120},
        {"total not a number", {"many", 100, 100}, {"page=1&per_page=100"}, 100},
        {"page size zero", {500, 0, 100}, {"page=1&per_page=100"}, 100},
        {"numbers as text", {"150", "100", 150}, {"page=1&per_page=100", "page=2&per_page=100"}, 150},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        FakeCloudApi fresh;
        CloudPrintLabelService paged{fresh.client()};
        fresh.server.on("GET", "/print-labels/lists/l1", c.list);
        const Json detail = paged.getLabelListDetail("l1");
        std::vector<std::string> queries;
        for (const auto& request : fresh.server.requests()) queries.push_back(request.query);
        EXPECT_EQ(queries, c.queries);
        ASSERT_EQ(detail["items"].size(), c.items);
        EXPECT_EQ(detail["items"].back()["n"], c.items - 1);
        EXPECT_EQ(detail["list"]["id"], "l1");
    }
}

TEST_F(CloudPrintLabelServiceTest, ListDetailFailsWholeWhenAPageFailsAndStopsOnAnEmptyPage) {
    int calls = 0;
    cloud.server.on("GET", "/print-labels/lists/l1", [&](const FakeHttpRequest& request) {
        ++calls;
        if (request.queryValue("page") == "2") return FakeHttpResponse::json(500, R"({"message":"Page broke."})");
        return PagedList{300, 100, 300}(request);
    });
    EXPECT_EQ(failureOf([&] { service.getLabelListDetail("l1"); }), "Page broke.");
    EXPECT_EQ(calls, 2);

    // A server that claims more than it delivers does not keep the loop going.
    FakeCloudApi fresh;
    CloudPrintLabelService paged{fresh.client()};
    fresh.server.on("GET", "/print-labels/lists/l1", PagedList{1000000, 100, 150});
    EXPECT_EQ(paged.getLabelListDetail("l1")["items"].size(), 150u);
    EXPECT_EQ(fresh.server.requests().size(), 3u);
}

TEST(CloudPrintLabelHelpersTest, ItemsAndMetaAreFoundWhereTheServerPutsThem) {
    struct Case {
        const char* answer;
        const char* items;
        const char* meta;
    };
    for (const Case& c : std::vector<Case>{
             {R"({"items":[{"a":1},"x"],"meta":{"total":1}})", R"([{"a":1}])", R"({"total":1})"},
             {R"({"items":[],"copies":["x"],"data":{"copies":[{"b":2}],"meta":{"total":2}}})", R"([{"b":2}])",
              R"({"total":2})"},
             {R"({"data":[],"list":{"items":[{"c":3}],"meta":{"total":3}}})", R"([{"c":3}])", R"({"total":3})"},
             {R"({"meta":"x","data":{"meta":{"total":4}},"list":{"meta":{"total":5}}})", "[]", R"({"total":4})"},
             {R"([])", "[]", "{}"},
         }) {
        SCOPED_TRACE(c.answer);
        const Json answer = Json::parse(c.answer);
        EXPECT_EQ(Json(CloudPrintLabelService::labelListItemsFromDetail(answer)).dump(), c.items);
        EXPECT_EQ(CloudPrintLabelService::labelListMetaFromDetail(answer).dump(), c.meta);
    }
}

TEST(CloudPrintLabelHelpersTest, DiagnosticIds) {
    EXPECT_EQ(CloudPrintLabelService::diagnosticId(" 1234567 "), "123...567(len=7)");
    EXPECT_EQ(CloudPrintLabelService::diagnosticId("abcdefghij"), "abc...hij(len=10)");
    EXPECT_EQ(CloudPrintLabelService::diagnosticId("abc"), "abc(len=3)");
    EXPECT_EQ(CloudPrintLabelService::diagnosticId("abcdef"), "abcdef(len=6)");
    EXPECT_EQ(CloudPrintLabelService::diagnosticId(Json()), "missing");
    EXPECT_EQ(CloudPrintLabelService::diagnosticId("  "), "missing");
}

}  // namespace
}  // namespace SHELVORA_UNIT_ID
}  // namespace shelvora
