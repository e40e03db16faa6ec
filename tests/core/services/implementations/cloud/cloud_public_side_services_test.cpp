#include <functional>

#include <gtest/gtest.h>

#include "core/errors/errors.h"
#include "core/services/implementations/cloud/cloud_member_service_request_service.h"
#include "core/services/implementations/cloud/cloud_pending_registration_service.h"
#include "core/services/implementations/cloud/cloud_public_page_service.h"
#include "support/fake_cloud_api.h"

namespace shelvora {
namespace SHELVORA_UNIT_ID {
namespace {

using Json = nlohmann::ordered_json;
using testing::FakeCloudApi;
using testing::FakeHttpResponse;

// The message of what the call throws, and whether it was of type E; fails the test when it returns.
template <typename E, typename Call>
std::string failureOf(Call&& call) {
    try {
        call();
    } catch (const E& error) {
        return error.what();
    } catch (const std::exception& error) {
        ADD_FAILURE() << "unexpected error type: " << error.what();
        return "";
    }
    ADD_FAILURE() << "the call did not throw";
    return "";
}

struct Services {
    explicit Services(FakeCloudApi& cloud)
        : registrations(cloud.client()), requests(cloud.client()), publicPage(cloud.client()) {}
    CloudPendingRegistrationService registrations;
    CloudMemberServiceRequestService requests;
    CloudPublicPageService publicPage;
};

struct Operation {
    const char* name;
    std::string method;
    std::string path;
    std::string target;
    std::string body;
    std::string answer;
    std::function<std::string(Services&)> call;
    std::string returned;
    std::string fallback;
    // Checks that the thrown error has the operation's type.
    std::function<std::string(const std::function<void()>&)> failure;
};

template <typename E>
std::function<std::string(const std::function<void()>&)> expecting() {
    return [](const std::function<void()>& call) { return failureOf<E>(call); };
}

Json deletable() {
    return Json::parse(
        R"({"id":"r 1","libraryId":" lib-2 ","source":"enquiry","revision":4,"actions":{"canDelete":true}})");
}

std::vector<Operation> operations() {
    const auto registrationError = expecting<CloudPendingRegistrationException>();
    const auto requestError = expecting<cloud::CloudServiceError>();
    const auto stateError = expecting<StateError>();
    return {
        {"pending list", "GET", "/pending-registrations", "/pending-registrations?tenant_id=org+1&search=", "",
         R"({"pending_registrations":[{"id":"p1"},"x"],"member_types":[{"id":"mt"}],"membership_plans":[{"id":"mp"}],
             "libraries":[{"id":"lib"}],"settings":{"allow_public_registration":true}})",
         [](Services& s) {
             const auto r = s.registrations.getPendingRegistrations("", "org 1");
             return std::to_string(r.registrations.size()) + r.memberTypes.at(0).id + r.membershipPlans.at(0).id +
                    r.libraries.at(0).id + r.settings.dump();
         },
         R"(1mtmplib{"allow_public_registration":true,"custom_settings":{},"section_visibility":{}})",
         "Unable to load pending registration requests.", registrationError},
        {"approve", "POST", "/pending-registrations/p%2F1/approve", "/pending-registrations/p%2F1/approve",
         R"({"name":"Ana","library_ids":["lib"]})", "{}",
         [](Services& s) {
             s.registrations.approve("p/1", Json{{"name", "Ana"}, {"library_ids", {"lib"}}});
             return std::string("ok");
         },
         "ok", "Unable to approve pending registration request.", registrationError},
        {"reject", "POST", "/pending-registrations/p1/reject", "/pending-registrations/p1/reject",
         R"({"reason":"Duplicate"})", "",
         [](Services& s) {
             s.registrations.reject("p1", "Duplicate");
             return std::string("ok");
         },
         "ok", "Unable to reject pending registration request.", registrationError},
        {"get settings", "GET", "/opac/settings", "/opac/settings?tenant_id=org", "",
         R"({"settings":{"custom_settings":"x","public_message":"Hi"}})",
         [](Services& s) { return s.registrations.getSettings("org").dump(); },
         R"({"custom_settings":{},"public_message":"Hi","section_visibility":{}})", "Unable to load OPAC settings.",
         registrationError},
        {"save settings", "POST", "/opac/settings", "/opac/settings",
         R"({"tenant_id":"org","settings":{"allow_public_registration":false}})", R"({"settings":null})",
         [](Services& s) { return s.registrations.saveSettings(Json{{"allow_public_registration", false}}, "org").dump(); },
         R"({"custom_settings":{},"section_visibility":{}})", "Unable to save pending registration settings.",
         registrationError},
        {"requests list", "GET", "/opac-service-requests",
         "/opac-service-requests?tenant_id=org&library_id=lib+1&page=2&per_page=20&type=enquiry&status=open", "",
         R"({"items":[{"id":"r1"},3],"pagination":{"total":21,"page":2,"lastPage":2}})",
         [](Services& s) {
             const auto page = s.requests.list("lib 1", 2, "open", "org", "enquiry");
             return std::to_string(page.items.size()) + "/" + std::to_string(page.total) + "/" +
                    std::to_string(page.page) + "/" + std::to_string(page.lastPage);
         },
         "1/21/2/2", "Unable to load member service requests.", requestError},
        {"review", "PATCH", "/opac-service-requests/r%201", "/opac-service-requests/r%201",
         R"({"tenant_id":"org","library_id":" lib-2 ","source":"enquiry","revision":4,"status":"closed","reply":"Done"})",
         R"({"item":{"id":"r 1","status":"closed"}})",
         [](Services& s) { return s.requests.review(deletable(), "lib-9", "  Done ", "closed", "org").dump(); },
         R"({"id":"r 1","status":"closed"})", "Unable to update member service request.", requestError},
        {"delete", "DELETE", "/opac-service-requests/r%201", "/opac-service-requests/r%201",
         R"({"tenant_id":"org","library_id":"lib-2","source":"enquiry","revision":4,"reason":"Spam"})",
         R"({"deleted":true})",
         [](Services& s) {
             s.requests.remove(deletable(), "lib-9", " Spam ", "org");
             return std::string("ok");
         },
         "ok", "Unable to delete member service request.", requestError},
        {"load page", "GET", "/public-page", "/public-page?tenant_id=org+1", "",
         R"({"public_page":{"draft":{"title":"T"}}})",
         [](Services& s) { return s.publicPage.load("org 1").dump(); }, R"({"public_page":{"draft":{"title":"T"}}})",
         "Public page request failed.", stateError},
        {"save draft", "PUT", "/public-page/draft", "/public-page/draft", R"({"tenant_id":"org","content":{"title":"T"}})",
         R"({"public_page":{}})", [](Services& s) { return s.publicPage.saveDraft("org", Json{{"title", "T"}}).dump(); },
         R"({"public_page":{}})", "Unable to save the public page draft.", stateError},
        {"publish", "POST", "/public-page/publish", "/public-page/publish",
         R"({"tenant_id":"org","content":{"title":"T"}})", R"({"published":true})",
         [](Services& s) { return s.publicPage.publish("org", Json{{"title", "T"}}).dump(); }, R"({"published":true})",
         "Public page request failed.", stateError},
    };
}

class CloudPublicSideServicesTest : public ::testing::Test {
protected:
    FakeCloudApi cloud;
    Services services{cloud};
};

TEST_F(CloudPublicSideServicesTest, EachOperationSendsItsRequestAndReadsTheAnswer) {
    for (const auto& op : operations()) {
        SCOPED_TRACE(op.name);
        cloud.server.on(op.method, op.path, FakeHttpResponse::json(200, op.answer));
        EXPECT_EQ(op.call(services), op.returned);
        const auto request = cloud.lastRequest();
        EXPECT_EQ(request.method, op.method);
        EXPECT_EQ(request.target, op.target);
        EXPECT_EQ(sentBody(cloud), op.body);
    }
}

TEST_F(CloudPublicSideServicesTest, FailuresCarryTheServersMessageOrTheOperationsSentence) {
    for (const auto& op : operations()) {
        SCOPED_TRACE(op.name);
        cloud.server.on(op.method, op.path, FakeHttpResponse::json(409, R"({"message":"Already handled."})"));
        EXPECT_EQ(op.failure([&] { op.call(services); }), "Already handled.");
    }
    // A success without an answer fails the operations that read one.
    for (const auto& op : operations()) {
        if (op.name == std::string("approve") || op.name == std::string("reject")) continue;
        SCOPED_TRACE(op.name);
        cloud.server.on(op.method, op.path, FakeHttpResponse::text(200, ""));
        const std::string message = op.failure([&] { op.call(services); });
        // The review's missing "item" is an undecodable answer: the client's own sentence.
        if (op.name != std::string("review")) EXPECT_EQ(message, op.fallback);
        else EXPECT_FALSE(message.empty());
    }
}

TEST_F(CloudPublicSideServicesTest, UndecodableAnswersFail) {
    struct Case {
        const char* name;
        std::string method, path, answer;
        std::function<void(Services&)> call;
    };
    const std::vector<Case> cases{
        {"registrations not a list", "GET", "/pending-registrations", R"({"pending_registrations":{"id":"p1"}})",
         [](Services& s) { s.registrations.getPendingRegistrations("", "org"); }},
        {"pagination total as text", "GET", "/opac-service-requests", R"({"items":[],"pagination":{"total":"5"}})",
         [](Services& s) { s.requests.list("", 1, "", "org", ""); }},
        {"review item not a map", "PATCH", "/opac-service-requests/r%201", R"({"item":"done"})",
         [](Services& s) { s.requests.review(deletable(), "", "", "closed", "org"); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        cloud.server.on(c.method, c.path, FakeHttpResponse::json(200, c.answer));
        EXPECT_THROW(c.call(services), std::exception);
    }
}

TEST_F(CloudPublicSideServicesTest, RequestListDefaultsAndOptionalFilters) {
    cloud.server.on("GET", "/opac-service-requests", FakeHttpResponse::json(200, R"({"items":[]})"));
    const auto page = services.requests.list("", 1, "", "org", "");
    EXPECT_EQ(cloud.lastRequest().target, "/opac-service-requests?tenant_id=org&library_id=&page=1&per_page=20");
    EXPECT_EQ(page.total, 0);
    EXPECT_EQ(page.page, 1);
    EXPECT_EQ(page.lastPage, 1);
}

TEST_F(CloudPublicSideServicesTest, AnInvalidDeletionSendsNothing) {
    struct Case {
        const char* name;
        std::function<void(Json&)> change;
        std::string reason = "abc";
        std::string tenant = "org";
        std::string library = "";
    };
    const std::vector<Case> cases{
        {"reason of two characters", [](Json&) {}, "  ab  "},
        {"unknown source", [](Json& r) { r["source"] = "complaint"; }},
        {"revision as text", [](Json& r) { r["revision"] = "4"; }},
        {"fractional revision", [](Json& r) { r["revision"] = 4.5; }},
        {"cannot delete", [](Json& r) { r["actions"]["canDelete"] = false; }},
        {"no actions", [](Json& r) { r.erase("actions"); }},
        {"no id", [](Json& r) { r.erase("id"); }},
        {"no library anywhere", [](Json& r) { r["libraryId"] = " "; }},
        {"no organization", [](Json&) {}, "abc", ""},
    };
    cloud.server.on("DELETE", "/opac-service-requests/r%201", FakeHttpResponse::json(200, R"({"deleted":true})"));
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Json request = deletable();
        c.change(request);
        EXPECT_EQ(failureOf<std::invalid_argument>(
                      [&] { services.requests.remove(request, c.library, c.reason, c.tenant); }),
                  "Invalid member service request deletion.");
    }
    EXPECT_TRUE(cloud.server.requests().empty());

    // Three characters after trimming are enough; the given library stands in for a missing one.
    Json request = deletable();
    request.erase("libraryId");
    services.requests.remove(request, " lib-9 ", " abc ", "org");
    EXPECT_EQ(sentBody(cloud),
              R"({"tenant_id":"org","library_id":"lib-9","source":"enquiry","revision":4,"reason":"abc"})");
}

TEST_F(CloudPublicSideServicesTest, DeletionFailsUnlessTheServerSaysDeleted) {
    for (const char* answer : {R"({})", R"({"deleted":false})", R"({"deleted":"true"})", ""}) {
        SCOPED_TRACE(answer);
        cloud.server.on("DELETE", "/opac-service-requests/r%201", FakeHttpResponse::json(200, answer));
        EXPECT_EQ(failureOf<cloud::CloudServiceError>(
                      [&] { services.requests.remove(deletable(), "", "abc", "org"); }),
                  "Unable to delete member service request.");
    }
}

}  // namespace
}  // namespace SHELVORA_UNIT_ID
}  // namespace shelvora
