#include "core/services/implementations/cloud/cloud_library_service.h"

#include <fstream>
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

constexpr const char* kSettingsAnswer =
    R"({"tenant":{"id":"t1","name":"City","subdomain":"city"},"capabilities":{"can_change_subdomain":true}})";
constexpr const char* kLibraryAnswer = R"({"library":{"id":"l9","tenant_id":"t1","name":"North"}})";

class CloudLibraryServiceTest : public ::testing::Test {
protected:
    // The message of the CloudLibraryException the call throws, or "" when it returns.
    std::string failureOf(const std::function<void()>& call) {
        try {
            call();
        } catch (const CloudLibraryException& error) {
            return error.what();
        }
        return "";
    }

    std::string imageFile() {
        const auto path = folder.path() / "branch.png";
        std::ofstream(path, std::ios::binary) << "PNGDATA";
        return path.string();
    }

    // Method and target of every request the server received, in order.
    std::vector<std::string> requestLines() const {
        std::vector<std::string> lines;
        for (const auto& request : cloud.server.requests()) lines.push_back(request.method + " " + request.target);
        return lines;
    }

    static std::string bodyOf(const FakeHttpRequest& request) {
        return request.body.empty() ? "" : Json::parse(request.body).dump();
    }

    testing::TemporaryDirectory folder;
    FakeCloudApi cloud;
    CloudLibraryService service{cloud.client()};
};

TEST_F(CloudLibraryServiceTest, EachOperationSendsItsRequest) {
    struct Case {
        const char* name;
        std::string method;
        std::string route;  // the path the server answers
        const char* answer;
        std::function<void(CloudLibraryService&)> call;
        std::string target;  // path and query as sent
        std::string body;    // "" for none
    };
    const Json profile = Json::parse(
        R"({"address":"1 Road","name":"Renamed","latitude":23.8,"weekly_hours":{"mon":"9-5"},"temporary_closures":[]})");
    const std::vector<Case> cases = {
        {"tenants", "GET", "/tenants", R"({"tenants":[]})", [](auto& s) { s.getTenants(); }, "/tenants", ""},
        {"libraries, tenant encoded, user not sent", "GET", "/libraries", R"({"libraries":[]})",
         [](auto& s) { s.getLibraries("org 1&x=2", "u1", "Main"); }, "/libraries?tenant_id=org%201%26x%3D2", ""},
        {"create: fixed keys first, then the profile in its order", "POST", "/libraries", kLibraryAnswer,
         [&](auto& s) { s.createLibrary("t1", "North", "Upstairs", profile, std::nullopt); }, "/libraries",
         R"({"tenant_id":"t1","name":"Renamed","description":"Upstairs","address":"1 Road","latitude":23.8,)"
         R"("weekly_hours":{"mon":"9-5"},"temporary_closures":[]})"},
        {"update: the id is one path segment", "PUT", "/libraries/l%2F9", kLibraryAnswer,
         [](auto& s) { s.updateLibrary("t1", "l/9", "North", "", Json::object(), std::nullopt, false); },
         "/libraries/l%2F9", R"({"tenant_id":"t1","name":"North","description":""})"},
        {"delete", "DELETE", "/libraries/l9", "{}", [](auto& s) { s.deleteLibrary("l9"); }, "/libraries/l9", ""},
        {"settings without a tenant", "GET", "/organization/settings", kSettingsAnswer,
         [](auto& s) { s.getOrganizationSettings(std::nullopt); }, "/organization/settings", ""},
        {"settings of a tenant", "GET", "/organization/settings", kSettingsAnswer,
         [](auto& s) { s.getOrganizationSettings("t/1"); }, "/organization/settings?tenant_id=t%2F1", ""},
        {"Library ID check with the asking tenant", "GET", "/organization/subdomain/check", R"({"available":true})",
         [](auto& s) { s.checkSubdomain("city lib&x", "t1"); },
         "/organization/subdomain/check?subdomain=city%20lib%26x&tenant_id=t1", ""},
        {"Library ID check alone", "GET", "/organization/subdomain/check", R"({"available":true})",
         [](auto& s) { s.checkSubdomain("city", std::nullopt); }, "/organization/subdomain/check?subdomain=city", ""},
        {"questionnaire load", "GET", "/organization/library-dna", R"({"library_dna":{"status":"in_progress"}})",
         [](auto& s) { s.getLibraryDna("t 1"); }, "/organization/library-dna?tenant_id=t%201", ""},
        {"questionnaire save", "PUT", "/organization/library-dna", R"({"library_dna":{"status":"in_progress"}})",
         [](auto& s) { s.saveLibraryDna("t1", Json::parse(R"({"size":"small","type":"school"})"), 3, "in_progress"); },
         "/organization/library-dna?tenant_id=t1",
         R"({"status":"in_progress","current_step":3,"answers":{"size":"small","type":"school"}})"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        cloud.server.on(c.method, c.route, FakeHttpResponse::json(200, c.answer));
        const auto before = cloud.server.requestCount();
        c.call(service);
        ASSERT_EQ(cloud.server.requestCount(), before + 1);
        const auto request = cloud.lastRequest();
        EXPECT_EQ(request.method, c.method);
        EXPECT_EQ(request.target, c.target);
        EXPECT_EQ(bodyOf(request), c.body);
    }
}

TEST_F(CloudLibraryServiceTest, AnswersAreDecoded) {
    cloud.server.on("GET", "/tenants",
                    FakeHttpResponse::json(200, R"({"tenants":[{"id":1,"name":"City","logo":"c.png"}]})"));
    const auto tenants = service.getTenants();
    ASSERT_EQ(tenants.size(), 1u);
    EXPECT_EQ(tenants[0].id, "1");
    EXPECT_EQ(tenants[0].logoUrl, "c.png");

    cloud.server.on("GET", "/libraries", FakeHttpResponse::json(200, R"({"libraries":[
        {"id":"l1","name":"Main Library","is_main":1},{"id":"l2","name":"East","total_member":0}]})"));
    const auto libraries = service.getLibraries("t1", std::nullopt);
    ASSERT_EQ(libraries.size(), 2u);
    EXPECT_TRUE(libraries[0].isMain);
    EXPECT_TRUE(libraries[1].canDelete);

    cloud.server.on("PUT", "/organization/library-dna", FakeHttpResponse::json(200, R"({"library_dna":
        {"status":"completed","current_step":6,"answers":{"a":1},"feature_preferences":{"opac":true}}})"));
    const auto saved = service.saveLibraryDna("t1", Json::parse(R"({"a":1})"), 6, "completed");
    EXPECT_FALSE(saved.requiresSetup());
    EXPECT_EQ(saved.featurePreferences["opac"], true);

    cloud.server.on("POST", "/libraries", FakeHttpResponse::json(201, kLibraryAnswer));
    EXPECT_EQ(service.createLibrary("t1", "North", "", Json::object(), "   ").name, "North");
    EXPECT_EQ(cloud.server.requestCount(), 4u);  // a blank image path uploads nothing
}

TEST_F(CloudLibraryServiceTest, LoadsNeverThrow) {
    struct Case {
        const char* name;
        FakeHttpResponse answer;
    };
    const std::vector<Case> cases = {
        {"server error", FakeHttpResponse::json(500, R"({"message":"Down."})")},
        {"missing member", FakeHttpResponse::json(200, R"({"total":0})")},
        {"member of the wrong kind", FakeHttpResponse::json(200, R"({"tenants":{},"libraries":"x","library_dna":[]})")},
        {"a list with a non-object", FakeHttpResponse::json(200, R"({"tenants":[1],"libraries":[1]})")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        for (const char* path : {"/tenants", "/libraries", "/organization/library-dna"})
            cloud.server.on("GET", path, c.answer);
        EXPECT_TRUE(service.getTenants().empty());
        EXPECT_TRUE(service.getLibraries("t1", std::nullopt).empty());
        EXPECT_EQ(service.getLibraryDna("t1"), LibraryDnaProfile::defaultProfile());
    }

    // Unreachable: the questionnaire is offered again.
    CloudLibraryService offline{cloud.client("en", "http://127.0.0.1:1")};
    const auto profile = offline.getLibraryDna("t1");
    EXPECT_EQ(profile.status, "not_started");
    EXPECT_TRUE(profile.requiresSetup());
    EXPECT_TRUE(offline.getLibraries("t1", std::nullopt).empty());
}

TEST_F(CloudLibraryServiceTest, WritesThrowTheServersMessageOrTheirOwnSentence) {
    struct Case {
        const char* name;
        std::string method;
        std::string route;
        FakeHttpResponse answer;
        std::function<void(CloudLibraryService&)> call;
        std::string message;
    };
    const auto create = [](auto& s) { s.createLibrary("t1", "North", "", Json::object(), std::nullopt); };
    const auto update = [](auto& s) { s.updateLibrary("t1", "l9", "North", "", Json::object(), std::nullopt, false); };
    const auto save = [](auto& s) { s.saveLibraryDna("t1", Json::object(), 1, "in_progress"); };
    const std::vector<Case> cases = {
        {"create refused", "POST", "/libraries", FakeHttpResponse::json(422, R"({"message":"Name taken."})"), create,
         "Name taken."},
        {"create without a library", "POST", "/libraries", FakeHttpResponse::json(200, "{}"), create,
         "Unable to create library."},
        {"update without a library", "PUT", "/libraries/l9", FakeHttpResponse::json(200, R"({"library":"l9"})"), update,
         "Unable to update library."},
        {"update refused", "PUT", "/libraries/l9", FakeHttpResponse::json(409, R"({"message":"Changed elsewhere."})"),
         update, "Changed elsewhere."},
        {"delete refused", "DELETE", "/libraries/l9", FakeHttpResponse::json(422, R"({"message":"Has items."})"),
         [](auto& s) { s.deleteLibrary("l9"); }, "Has items."},
        {"save without a profile", "PUT", "/organization/library-dna", FakeHttpResponse::json(200, "{}"), save,
         "Unable to save library setup."},
        {"save refused", "PUT", "/organization/library-dna",
         FakeHttpResponse::json(403, R"({"message":"Admins only."})"), save, "Admins only."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        cloud.server.on(c.method, c.route, c.answer);
        EXPECT_EQ(failureOf([&] { c.call(service); }), c.message);
    }
    cloud.server.on("DELETE", "/libraries/l8", FakeHttpResponse::text(204, ""));
    EXPECT_EQ(failureOf([&] { service.deleteLibrary("l8"); }), "");
}

TEST_F(CloudLibraryServiceTest, ImagesTravelAfterTheSave) {
    const std::string image = imageFile();
    cloud.server.on("POST", "/libraries", FakeHttpResponse::json(201, kLibraryAnswer));
    cloud.server.on("PUT", "/libraries/l9", FakeHttpResponse::json(200, kLibraryAnswer));
    cloud.server.on(
        "POST", "/libraries/l9/image",
        FakeHttpResponse::json(200, R"({"library":{"id":"l9","name":"North","image_url":"https://x/i.png"}})"));
    cloud.server.on("DELETE", "/libraries/l9/image",
                    FakeHttpResponse::json(200, R"({"library":{"id":"l9","name":"North","image_url":null}})"));

    // Create with an image: the upload's library is the answer.
    EXPECT_EQ(service.createLibrary("t1", "North", "", Json::object(), image).imageUrl, "https://x/i.png");
    EXPECT_EQ(requestLines(), (std::vector<std::string>{"POST /libraries", "POST /libraries/l9/image"}));
    const auto upload = cloud.lastRequest();
    EXPECT_NE(upload.body.find(R"(name="image")"), std::string::npos);
    EXPECT_NE(upload.body.find("PNGDATA"), std::string::npos);

    // A new image wins over removal; no DELETE is sent.
    EXPECT_EQ(service.updateLibrary("t1", "l9", "North", "", Json::object(), image, true).imageUrl, "https://x/i.png");
    // Removal alone.
    EXPECT_FALSE(service.updateLibrary("t1", "l9", "North", "", Json::object(), std::nullopt, true).imageUrl);
    EXPECT_EQ(requestLines(), (std::vector<std::string>{"POST /libraries", "POST /libraries/l9/image",
                                                        "PUT /libraries/l9", "POST /libraries/l9/image",
                                                        "PUT /libraries/l9", "DELETE /libraries/l9/image"}));

    // Failures of the second step.
    cloud.server.on("POST", "/libraries/l9/image", FakeHttpResponse::json(200, "{}"));
    EXPECT_EQ(failureOf([&] { service.createLibrary("t1", "North", "", Json::object(), image); }),
              "Unable to upload library image.");
    cloud.server.on("POST", "/libraries/l9/image", FakeHttpResponse::json(413, R"({"message":"Image too large."})"));
    EXPECT_EQ(failureOf([&] { service.updateLibrary("t1", "l9", "North", "", Json::object(), image, false); }),
              "Image too large.");
    cloud.server.on("DELETE", "/libraries/l9/image", FakeHttpResponse::json(200, R"({"ok":true})"));
    EXPECT_EQ(failureOf([&] { service.updateLibrary("t1", "l9", "North", "", Json::object(), std::nullopt, true); }),
              "Unable to remove library image.");
    // A failed save sends no image.
    cloud.server.on("PUT", "/libraries/l9", FakeHttpResponse::json(422, R"({"message":"Name required."})"));
    const auto sent = cloud.server.requestCount();
    EXPECT_EQ(failureOf([&] { service.updateLibrary("t1", "l9", "", "", Json::object(), image, true); }),
              "Name required.");
    EXPECT_EQ(cloud.server.requestCount(), sent + 1);
}

TEST_F(CloudLibraryServiceTest, OrganizationSettingsAndTheLibraryIdCheck) {
    cloud.server.on("GET", "/organization/settings", FakeHttpResponse::json(200, kSettingsAnswer));
    const auto settings = service.getOrganizationSettings("t1");
    ASSERT_TRUE(settings);
    EXPECT_EQ(settings->subdomain, "city");
    EXPECT_TRUE(settings->canChangeSubdomain);

    // Loads never throw: any failure is no settings.
    for (const auto& answer : {FakeHttpResponse::json(500, R"({"message":"Down."})"),
                               FakeHttpResponse::json(200, R"({"capabilities":{}})")}) {
        cloud.server.on("GET", "/organization/settings", answer);
        EXPECT_FALSE(service.getOrganizationSettings(std::nullopt));
    }

    // A save is the settings' form fields plus the logo file.
    cloud.server.on("POST", "/organization/settings", FakeHttpResponse::json(200, kSettingsAnswer));
    EXPECT_EQ(service.updateOrganizationSettings(*settings, imageFile()).name, "City");
    auto request = cloud.lastRequest();
    EXPECT_NE(request.body.find(R"(name="logo")"), std::string::npos);
    EXPECT_NE(request.body.find("PNGDATA"), std::string::npos);
    const auto tenantField = request.body.find("name=\"tenant_id\"\r\n\r\nt1\r\n");
    const auto timeField = request.body.find("name=\"time_format\"\r\n\r\nh:i A\r\n");
    ASSERT_NE(tenantField, std::string::npos);
    ASSERT_NE(timeField, std::string::npos);
    EXPECT_LT(timeField, tenantField);
    service.updateOrganizationSettings(*settings, std::nullopt);
    EXPECT_EQ(cloud.lastRequest().body.find(R"(name="logo")"), std::string::npos);

    cloud.server.on("POST", "/organization/settings", FakeHttpResponse::json(200, R"({"ok":true})"));
    EXPECT_EQ(failureOf([&] { service.updateOrganizationSettings(*settings, std::nullopt); }),
              "Unable to update organization.");
    cloud.server.on("POST", "/organization/settings",
                    FakeHttpResponse::json(422, R"({"message":"Library ID taken."})"));
    EXPECT_EQ(failureOf([&] { service.updateOrganizationSettings(*settings, std::nullopt); }), "Library ID taken.");

    // The check never throws: a failure is "not available" with the failure's message.
    struct Case {
        FakeHttpResponse answer;
        SubdomainCheckResult expected;
    };
    const std::vector<Case> cases = {
        {FakeHttpResponse::json(200, R"({"available":true,"message":"Free."})"), {true, "Free."}},
        {FakeHttpResponse::json(200, R"({"available":false,"message":"Taken."})"), {false, "Taken."}},
        {FakeHttpResponse::json(429, R"({"message":"Too many checks."})"), {false, "Too many checks."}},
        {FakeHttpResponse::text(200, ""), {false, "Unable to check Library ID."}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.expected.message);
        cloud.server.on("GET", "/organization/subdomain/check", c.answer);
        EXPECT_EQ(service.checkSubdomain("city", "t1"), c.expected);
    }
}

}  // namespace
}  // namespace SHELVORA_UNIT_ID
}  // namespace shelvora
