#include "core/services/implementations/cloud/cloud_library_card_service.h"

#include <gtest/gtest.h>

#include <functional>

#include "support/fake_cloud_api.h"
#include "support/test_environment.h"

namespace shelvora {
namespace SHELVORA_UNIT_ID {
namespace {

using Json = nlohmann::ordered_json;
using testing::FakeCloudApi;
using testing::FakeHttpResponse;

std::string dumpAll(const std::vector<Json>& values) {
    std::string out;
    for (const auto& value : values) out += value.dump() + ";";
    return out;
}

class CloudLibraryCardServiceTest : public ::testing::Test {
protected:
    template <typename Call>
    CloudLibraryCardException failureOf(Call&& call) {
        try {
            call();
        } catch (const CloudLibraryCardException& error) {
            return error;
        }
        ADD_FAILURE() << "the call did not throw CloudLibraryCardException";
        return CloudLibraryCardException("", std::nullopt, std::nullopt);
    }

    // A list detail page holding `count` members numbered from `first`.
    static std::string page(int first, int count, const std::string& meta) {
        Json members = Json::array();
        for (int i = 0; i < count; ++i) members.push_back(Json{{"id", "m" + std::to_string(first + i)}});
        Json answer = {{"list", {{"id", "L1"}, {"name", "Class 5"}}}, {"members", members}};
        if (!meta.empty()) answer["meta"] = Json::parse(meta);
        return answer.dump();
    }

    FakeCloudApi cloud;
    CloudLibraryCardService service{cloud.client()};
};

struct Operation {
    const char* name;
    std::string method;
    std::string path;
    std::string target;
    std::string body;
    std::string answer;
    std::function<std::string(CloudLibraryCardService&)> call;
    std::string returned;
    std::string fallback;
};

std::vector<Operation> operations() {
    const std::string tmpl = R"({"template":{"id":"tp1","name":"Blue"}})";
    return {
        {"archiveTemplate", "POST", "/library-cards/templates/tp1/archive", "/library-cards/templates/tp1/archive", "",
         tmpl, [](auto& s) { return s.archiveTemplate("tp1").dump(); }, R"({"id":"tp1","name":"Blue"})",
         "Unable to delete card template."},
        {"createCardList", "POST", "/library-cards/lists", "/library-cards/lists",
         R"({"tenant_id":"org-1","name":"Class 5","description":"Term 1","member_ids":["m1","m2"]})",
         R"({"list":{"id":"L1"}})",
         [](auto& s) {
             return s.createCardList("org-1", "Class 5", "Term 1", {"m1", "m2"}, "user-9").dump();
         },
         R"({"id":"L1"})", "Unable to create card list."},
        {"deleteCardList", "DELETE", "/library-cards/lists/L1", "/library-cards/lists/L1", "", "",
         [](auto& s) {
             s.deleteCardList("L1", true, "user-9");
             return std::string("deleted");
         },
         "deleted", "Unable to delete card list."},
        {"deletePrinterCalibrationProfile", "DELETE", "/library-cards/printer-calibration-profiles/p1",
         "/library-cards/printer-calibration-profiles/p1", "", "",
         [](auto& s) {
             s.deletePrinterCalibrationProfile("p1");
             return std::string("deleted");
         },
         "deleted", "Unable to delete printer calibration profile."},
        {"getCardListDetail", "GET", "/library-cards/lists/L1", "/library-cards/lists/L1?page=1&per_page=100", "",
         R"({"list":{"id":"L1"},"members":[{"id":"m1"}],"meta":{"total":1}})",
         [](auto& s) { return s.getCardListDetail("L1", false, "user-9").dump(); },
         R"({"list":{"id":"L1"},"members":[{"id":"m1"}],"meta":{"total":1}})", "Unable to load card list."},
        {"getCardLists", "GET", "/library-cards/lists", "/library-cards/lists?tenant_id=org+1%26x", "",
         R"({"lists":[{"id":"L1"},{"id":"L2"}]})",
         [](auto& s) { return dumpAll(s.getCardLists("org 1&x", true, "u")); }, R"({"id":"L1"};{"id":"L2"};)",
         "Unable to load card lists."},
        {"getPrinterCalibrationProfiles", "GET", "/library-cards/printer-calibration-profiles",
         "/library-cards/printer-calibration-profiles?tenant_id=org-1", "", R"({"profiles":[{"id":"p1"}]})",
         [](auto& s) { return dumpAll(s.getPrinterCalibrationProfiles("org-1", "u")); }, R"({"id":"p1"};)",
         "Unable to load printer calibration profiles."},
        {"getSettings", "GET", "/library-cards/settings", "/library-cards/settings?tenant_id=org-1", "",
         R"({"settings":{"generate_cards_mode":"single"}})", [](auto& s) { return s.getSettings("org-1").dump(); },
         R"({"generate_cards_mode":"single"})", "Unable to load card settings."},
        {"getTemplates", "GET", "/library-cards", "/library-cards?tenant_id=org-1", "",
         R"({"templates":[{"id":"tp1"},"noise",{"id":"tp2"}]})",
         [](auto& s) { return dumpAll(s.getTemplates("org-1")); }, R"({"id":"tp1"};{"id":"tp2"};)",
         "Unable to load card templates."},
        {"refreshPreviewSampleData", "POST", "/library-cards/preview-sample-data/refresh",
         "/library-cards/preview-sample-data/refresh", R"({"tenant_id":"org-1","fields":["name","photo"]})",
         R"({"preview_sample_data":{"name":"Ana"}})",
         [](auto& s) {
             return s.refreshPreviewSampleData({"name", "photo"}, "org-1").dump();
         },
         R"({"name":"Ana"})", "Unable to refresh preview sample data."},
        {"savePrinterCalibrationProfile", "POST", "/library-cards/printer-calibration-profiles",
         "/library-cards/printer-calibration-profiles", R"({"name":"Desk","offset_x":1.5,"tenant_id":"org-1"})",
         R"({"profile":{"id":"p1"}})",
         [](auto& s) {
             return s.savePrinterCalibrationProfile(Json{{"name", "Desk"}, {"offset_x", 1.5}}, "org-1", "u").dump();
         },
         R"({"id":"p1"})", "Unable to save printer calibration profile."},
        {"saveSettings", "POST", "/library-cards/settings", "/library-cards/settings",
         R"({"tenant_id":"org-1","settings":{"generate_cards_output_type":"pdf","generate_cards_mode":"sheet"}})",
         R"({"settings":{"generate_cards_mode":"sheet"}})",
         [](auto& s) {
             return s
                 .saveSettings(Json{{"generate_cards_output_type", "pdf"}, {"generate_cards_mode", "sheet"}}, "org-1")
                 .dump();
         },
         R"({"generate_cards_mode":"sheet"})", "Unable to save card settings."},
        {"saveTemplate (update)", "PUT", "/library-cards/templates/starter-blue",
         "/library-cards/templates/starter-blue", R"({"name":"Blue","tenant_id":"org-1"})", tmpl,
         // A "starter-" id is still an id here: the page passes ids only for the organization's own.
         [](auto& s) {
             return s.saveTemplate(Json{{"name", "Blue"}}, std::string("starter-blue"), "org-1").dump();
         },
         R"({"id":"tp1","name":"Blue"})", "Unable to save card template."},
        {"saveTemplate (new)", "POST", "/library-cards/templates", "/library-cards/templates",
         R"({"name":"Blue","tenant_id":"org-1"})", tmpl,
         [](auto& s) {
             return s.saveTemplate(Json{{"name", "Blue"}}, std::string(""), "org-1").dump();
         },
         R"({"id":"tp1","name":"Blue"})", "Unable to save card template."},
        {"setDefaultTemplate", "POST", "/library-cards/templates/tp1/default", "/library-cards/templates/tp1/default",
         R"({"tenant_id":"org-1"})", tmpl, [](auto& s) { return s.setDefaultTemplate("tp1", "org-1").dump(); },
         R"({"id":"tp1","name":"Blue"})", "Unable to set default template."},
    };
}

TEST_F(CloudLibraryCardServiceTest, EachOperationSendsItsRequestAndReadsTheAnswer) {
    for (const auto& op : operations()) {
        SCOPED_TRACE(op.name);
        cloud.server.on(op.method, op.path,
                        op.answer.empty() ? FakeHttpResponse::text(204, "") : FakeHttpResponse::json(200, op.answer));
        EXPECT_EQ(op.call(service), op.returned);
        const auto request = cloud.lastRequest();
        EXPECT_EQ(request.method, op.method);
        EXPECT_EQ(request.target, op.target);
        EXPECT_EQ(sentBody(cloud), op.body);
    }
}

TEST_F(CloudLibraryCardServiceTest, FailuresCarryTheServersMessage) {
    for (const auto& op : operations()) {
        SCOPED_TRACE(op.name);
        cloud.server.on(op.method, op.path,
                        FakeHttpResponse::json(403, R"({"message":"Not your list.","error_code":"FORBIDDEN"})"));
        const auto error = failureOf([&] { op.call(service); });
        EXPECT_STREQ(error.what(), "Not your list.");
        EXPECT_EQ(error.errorCode(), "FORBIDDEN");
        EXPECT_EQ(error.statusCode(), 403);
    }
}

TEST_F(CloudLibraryCardServiceTest, ASuccessWithoutABodyFailsEveryOperationButTheDeletes) {
    for (const auto& op : operations()) {
        SCOPED_TRACE(op.name);
        cloud.server.on(op.method, op.path, FakeHttpResponse::text(200, ""));
        if (op.method == "DELETE") {
            EXPECT_EQ(op.call(service), "deleted");
            continue;
        }
        EXPECT_STREQ(failureOf([&] { op.call(service); }).what(), op.fallback.c_str());
    }
}

TEST_F(CloudLibraryCardServiceTest, MissingAnswerMembers) {
    // The single-object answers fail without their object; settings and preview data read as
    // empty; lists read as empty.
    cloud.server.on("POST", "/library-cards/templates/tp1/archive", FakeHttpResponse::json(200, R"({"template":"x"})"));
    EXPECT_STREQ(failureOf([&] { service.archiveTemplate("tp1"); }).what(), "Unable to delete card template.");
    cloud.server.on("POST", "/library-cards/lists", FakeHttpResponse::json(200, "{}"));
    EXPECT_STREQ(failureOf([&] { service.createCardList("o", "n", "d", {}, "u"); }).what(),
                 "Unable to create card list.");
    cloud.server.on("POST", "/library-cards/printer-calibration-profiles", FakeHttpResponse::json(200, "{}"));
    EXPECT_STREQ(failureOf([&] { service.savePrinterCalibrationProfile(Json::object(), "o", "u"); }).what(),
                 "Unable to save printer calibration profile.");

    cloud.server.on("GET", "/library-cards/settings", FakeHttpResponse::json(200, R"({"ok":true})"));
    EXPECT_EQ(service.getSettings("o"), Json::object());
    cloud.server.on("POST", "/library-cards/settings", FakeHttpResponse::json(200, R"({"ok":true})"));
    EXPECT_EQ(service.saveSettings(Json{{"user_defined_media_templates", Json::array()}}, "o"), Json::object());
    cloud.server.on("POST", "/library-cards/preview-sample-data/refresh", FakeHttpResponse::json(200, "{}"));
    EXPECT_EQ(service.refreshPreviewSampleData({}, "o"), Json::object());

    cloud.server.on("GET", "/library-cards/lists", FakeHttpResponse::json(200, "{}"));
    EXPECT_TRUE(service.getCardLists("o", false, "u").empty());
    cloud.server.on("GET", "/library-cards", FakeHttpResponse::json(200, "{}"));
    EXPECT_TRUE(service.getTemplates("o").empty());
    cloud.server.on("GET", "/library-cards/printer-calibration-profiles", FakeHttpResponse::json(200, "{}"));
    EXPECT_TRUE(service.getPrinterCalibrationProfiles("o", "u").empty());
}

TEST_F(CloudLibraryCardServiceTest, ANonObjectMemberFailsListsAndProfilesButIsSkippedInTemplates) {
    cloud.server.on("GET", "/library-cards/lists", FakeHttpResponse::json(200, R"({"lists":[{"id":"L1"},"L2"]})"));
    EXPECT_STREQ(failureOf([&] { service.getCardLists("o", true, "u"); }).what(), "Unable to load card lists.");
    cloud.server.on("GET", "/library-cards/printer-calibration-profiles",
                    FakeHttpResponse::json(200, R"({"profiles":[7]})"));
    EXPECT_STREQ(failureOf([&] { service.getPrinterCalibrationProfiles("o", "u"); }).what(),
                 "Unable to load printer calibration profiles.");
    cloud.server.on("GET", "/library-cards", FakeHttpResponse::json(200, R"({"templates":["tp0",{"id":"tp1"}]})"));
    EXPECT_EQ(service.getTemplates("o").size(), 1u);
}

TEST_F(CloudLibraryCardServiceTest, ALongListIsFetchedPageByPageAndJoined) {
    const std::string meta = R"({"total":230,"per_page":100})";
    cloud.server.on("GET", "/library-cards/lists/L1", [&](const testing::FakeHttpRequest& request) {
        if (request.target.find("page=2&") != std::string::npos)
            return FakeHttpResponse::json(200, page(101, 100, meta));
        if (request.target.find("page=3&") != std::string::npos)
            return FakeHttpResponse::json(200, page(201, 30, meta));
        return FakeHttpResponse::json(200, page(1, 100, meta));
    });
    const auto detail = service.getCardListDetail("L1", true, "user-9");
    ASSERT_EQ(detail["members"].size(), 230u);
    EXPECT_EQ(detail["members"][0]["id"], "m1");
    EXPECT_EQ(detail["members"][229]["id"], "m230");
    EXPECT_EQ(detail["list"]["name"], "Class 5");
    const auto requests = cloud.server.requests();
    ASSERT_EQ(requests.size(), 3u);
    EXPECT_EQ(requests[0].target, "/library-cards/lists/L1?page=1&per_page=100");
    EXPECT_EQ(requests[1].target, "/library-cards/lists/L1?page=2&per_page=100");
    EXPECT_EQ(requests[2].target, "/library-cards/lists/L1?page=3&per_page=100");
}

TEST_F(CloudLibraryCardServiceTest, PagingFollowsTheMeta) {
    struct Case {
        const char* name;
        std::string answer;
        size_t requests;
        size_t members;
    };
    const Case cases[] = {
        // One page: the answer comes back unchanged.
        {"total 40", page(1, 40, R"({"total":40,"per_page":100})"), 1, 40},
        {"unreadable total", page(1, 5, R"({"total":"many","per_page":2})"), 1, 5},
        {"zero page size", page(1, 5, R"({"total":9,"per_page":0})"), 1, 5},
        // Meta inside "list", members only under "list"."items", page size as given by the server.
        {"meta in list", R"({"list":{"id":"L1","meta":{"total":"3","per_page":"2"},"items":[{"id":"a"},{"id":"b"}]}})",
         2, 4},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto before = cloud.server.requestCount();
        cloud.server.on("GET", "/library-cards/lists/L1", FakeHttpResponse::json(200, c.answer));
        const auto detail = service.getCardListDetail("L1", false, "u");
        EXPECT_EQ(cloud.server.requestCount() - before, c.requests);
        if (c.requests == 1) {
            EXPECT_EQ(detail.dump(), Json::parse(c.answer).dump());
        } else {
            EXPECT_EQ(detail["members"].size(), c.members);
            EXPECT_EQ(cloud.server.requests().back().target, "/library-cards/lists/L1?page=2&per_page=2");
        }
    }
}

TEST_F(CloudLibraryCardServiceTest, PagingStopsWhenPagesRunDryOrAPageFails) {
    // A total far beyond what the server gives stops at the first empty page.
    cloud.server.on("GET", "/library-cards/lists/L1", [&](const testing::FakeHttpRequest& request) {
        if (request.target.find("page=1&") != std::string::npos) {
            return FakeHttpResponse::json(200, page(1, 10, R"({"total":100000000,"per_page":10})"));
        }
        return FakeHttpResponse::json(200, page(1, 0, ""));
    });
    EXPECT_EQ(service.getCardListDetail("L1", false, "u")["members"].size(), 10u);
    EXPECT_EQ(cloud.server.requestCount(), 2u);

    cloud.server.on("GET", "/library-cards/lists/L1", [&](const testing::FakeHttpRequest& request) {
        if (request.target.find("page=1&") != std::string::npos) {
            return FakeHttpResponse::json(200, page(1, 10, R"({"total":30,"per_page":10})"));
        }
        return FakeHttpResponse::json(500, R"({"message":""})");
    });
    const auto error = failureOf([&] { service.getCardListDetail("L1", false, "u"); });
    EXPECT_EQ(error.statusCode(), 500);
}

TEST_F(CloudLibraryCardServiceTest, SupportLogLinesShortenTheUserKey) {
    const std::string meta = R"({"total":3,"per_page":2})";
    cloud.server.on("GET", "/library-cards/lists/L1", FakeHttpResponse::json(200, page(1, 2, meta)));
    cloud.server.on("GET", "/library-cards/lists", FakeHttpResponse::json(200, R"({"lists":[{"id":"L1"}]})"));
    const shelvora::testing::SupportLogRecording recording;
    service.getCardListDetail("L1", true, "user-123456");
    service.getCardLists("org-1", false, "user-123456");
    const std::string log = recording.text();
    for (const char* line : {
             "CloudLibraryCardService: ACTION getCardListDetail | list=L1 user=use...456(len=11) canManageAll=true",
             "CloudLibraryCardService: getCardListDetail SUCCESS | list=L1 members=4 pages=2",
             "CloudLibraryCardService: ACTION getCardLists | tenant=org-1 user=use...456(len=11) canManageAll=false "
             "path=/library-cards/lists?tenant_id=org-1",
             "CloudLibraryCardService: getCardLists SUCCESS | count=1",
         }) {
        EXPECT_NE(log.find(line), std::string::npos) << line << "\n" << log;
    }
}

TEST_F(CloudLibraryCardServiceTest, DiagnosticIds) {
    EXPECT_EQ(CloudLibraryCardService::diagnosticId("  1234567 "), "123...567(len=7)");
    EXPECT_EQ(CloudLibraryCardService::diagnosticId("abc"), "abc(len=3)");
    EXPECT_EQ(CloudLibraryCardService::diagnosticId("   "), "missing");
}

}  // namespace
}  // namespace SHELVORA_UNIT_ID
}  // namespace shelvora
