#include "core/services/implementations/cloud/cloud_member_service.h"

#include <functional>
#include <fstream>

#include <gtest/gtest.h>

#include "support/fake_cloud_api.h"
#include "support/test_environment.h"

namespace shelvora {
namespace SHELVORA_UNIT_ID {
namespace {

using Json = nlohmann::ordered_json;
using testing::FakeCloudApi;
using testing::FakeHttpRequest;
using testing::FakeHttpResponse;
using Fields = std::vector<std::pair<std::string, std::string>>;

constexpr const char* kMemberAnswer = R"({"member":{"id":"m1","tenant_id":"org-1"},"accounts":{"documents":[1]}})";

// The (name, value) pairs of a multipart body in the order sent; file parts give their name and
// "<file>".
Fields formFields(const std::string& body) {
    Fields out;
    const auto boundary = body.substr(0, body.find("\r\n"));
    if (boundary.size() + 2 >= body.size()) return out;  // only the closing delimiter
    std::size_t at = 0;
    while ((at = body.find(boundary + "\r\n", at)) != std::string::npos) {
        at += boundary.size() + 2;
        const auto headEnd = body.find("\r\n\r\n", at);
        const auto head = body.substr(at, headEnd - at);
        const auto nameAt = head.find("name=\"") + 6;
        const auto name = head.substr(nameAt, head.find('"', nameAt) - nameAt);
        const auto valueEnd = body.find("\r\n" + boundary, headEnd + 4);
        const auto value = body.substr(headEnd + 4, valueEnd - headEnd - 4);
        out.emplace_back(name, head.find("filename=") != std::string::npos ? "<file>" : value);
        at = valueEnd;
    }
    return out;
}

class CloudMemberServiceTest : public ::testing::Test {
protected:
    template <typename Call>
    std::string failureOf(Call&& call) {
        try {
            call();
        } catch (const CloudMemberException& error) {
            return error.what();
        }
        return "";
    }

    // Answers each request to `method path` with the next body of `answers` (the last one repeats).
    void script(const std::string& method, const std::string& path, std::vector<std::string> answers) {
        auto next = std::make_shared<std::size_t>(0);
        cloud.server.on(method, path, [answers, next](const FakeHttpRequest&) {
            const auto index = std::min(*next, answers.size() - 1);
            ++*next;
            return FakeHttpResponse::json(200, answers[index]);
        });
    }

    std::vector<FakeHttpRequest> requestsTo(const std::string& path) const {
        std::vector<FakeHttpRequest> out;
        for (const auto& request : cloud.server.requests()) {
            if (request.path == path) out.push_back(request);
        }
        return out;
    }

    FakeCloudApi cloud;
    CloudMemberService service{cloud.client(), [] { return 1700000000123LL; }};
};

TEST_F(CloudMemberServiceTest, EachOperationSendsItsRequest) {
    const auto settingsAnswer = R"({"settings":{"mode":"auto"},"preview":"P-1"})";
    struct Case {
        const char* name;
        std::function<void(CloudMemberService&)> call;
        std::string method;
        std::string path;
        std::string query;
        std::string body;  // JSON text; "" for none
        std::string answer;
    };
    const std::vector<Case> cases = {
        {"getMembers", [](auto& s) { s.getMembers("org-1", {}); }, "GET", "/members",
         "tenant_id=org-1&page=1&per_page=20&sort_dir=desc&include_support=0", "", R"({"members":[]})"},
        {"getMember", [](auto& s) { s.getMember("org-1", "m1"); }, "GET", "/members/m1", "tenant_id=org-1", "",
         kMemberAnswer},
        {"getMember encoded", [](auto& s) { EXPECT_THROW(s.getMember("o&1", "a/../b"), CloudMemberException); },
         "GET", "/members/a%2F..%2Fb", "tenant_id=o%261", "", kMemberAnswer},
        {"renewMember", [](auto& s) { s.renewMember("m1", std::nullopt); }, "POST", "/members/m1/renew", "", "{}",
         kMemberAnswer},
        {"renewMember fee",
         [](auto& s) { s.renewMember("m1", Json::parse(R"({"library_id":"l1","method":null})")); }, "POST",
         "/members/m1/renew", "", R"({"financial_collection":{"library_id":"l1","method":null}})", kMemberAnswer},
        {"updateMemberStatus", [](auto& s) { s.updateMemberStatus("m 1", "blocked"); }, "POST",
         "/members/m%201/status", "", R"({"status":"blocked"})", kMemberAnswer},
        {"deleteMember", [](auto& s) { s.deleteMember("m1"); }, "DELETE", "/members/m1", "", "", ""},
        {"resetMemberPasswordToDefault", [](auto& s) { s.resetMemberPasswordToDefault("m1"); }, "POST",
         "/members/m1/password/default", "", "{}", kMemberAnswer},
        {"getMemberIdSettings", [](auto& s) { s.getMemberIdSettings("org-1", std::nullopt); }, "GET",
         "/members/member-id-settings", "tenant_id=org-1", "", settingsAnswer},
        {"getMemberIdSettings type", [](auto& s) { s.getMemberIdSettings("org-1", " t 1 "); }, "GET",
         "/members/member-id-settings", "tenant_id=org-1&member_type_id=t%201", "", settingsAnswer},
        {"saveMemberIdSettings", [](auto& s) { s.saveMemberIdSettings(" t1 ", MemberIdSettings{}, "org-1"); },
         "POST", "/members/member-id-settings", "",
         R"({"tenant_id":"org-1","member_type_id":"t1","settings":{"mode":"manual","prefix":"","use_member_type_code":false,"member_type_chars":3,"separator":"","starting_number":1,"current_number":0,"total_digits":5,"postfix":"","reset_rule":"never"}})",
         settingsAnswer},
        {"saveMemberEmailSettings", [](auto& s) { s.saveMemberEmailSettings("  ", MemberEmailSettings{}, "org-1"); },
         "POST", "/members/member-email-settings", "",
         R"({"tenant_id":"org-1","settings":{"mode":"manual","domain_base":"library","domain_suffix":"local","source":"name","separator":".","serial_digits":0}})",
         settingsAnswer},
        {"getMemberViewMode", [](auto& s) { EXPECT_EQ(s.getMemberViewMode("org 1", "u"), "grid"); }, "GET",
         "/auth/preferences", "key=members.view_mode.org%201", "", R"({"value":"grid"})"},
        {"saveMemberViewMode", [](auto& s) { EXPECT_EQ(s.saveMemberViewMode("org-1", "u", "list"), "table"); },
         "POST", "/auth/preferences", "", R"({"key":"members.view_mode.org-1","value":"table"})",
         R"({"value":"table"})"},
        {"getMemberTableColumnOrder", [](auto& s) { s.getMemberTableColumnOrder({"a"}, "org-1", "u"); }, "GET",
         "/auth/preferences", "key=members.table.column_order.org-1", "", R"({"value":["a"]})"},
        {"saveMemberTableColumnOrder", [](auto& s) { s.saveMemberTableColumnOrder({"b", "a"}, "org-1", "u"); },
         "POST", "/auth/preferences", "", R"({"key":"members.table.column_order.org-1","value":["b","a"]})",
         R"({"value":["b","a"]})"},
        {"previewPromotion class",
         [](auto& s) {
             s.previewPromotion({.programCourse = "BSc", .promotionType = "class", .sourceClass = "5",
                                 .sourceSection = "  ", .sourceSession = "2025", .targetClass = "6",
                                 .targetSession = "2026", .tenantId = "org-1"});
         },
         "POST", "/members/promotion/preview", "",
         R"({"tenant_id":"org-1","promotion_type":"class","source_session":"2025","target_session":"2026","source_class":"5","target_class":"6","filters":{}})",
         R"({"results":[]})"},
        {"previewPromotion semester",
         [](auto& s) {
             s.previewPromotion({.programCourse = " BSc ", .promotionType = "semester", .sourceClass = "1",
                                 .sourceSection = " A ", .sourceSession = "S1", .targetClass = "2",
                                 .targetSession = "S2", .tenantId = "org-1"});
         },
         "POST", "/members/promotion/preview", "",
         R"({"tenant_id":"org-1","promotion_type":"semester","source_session":"S1","target_session":"S2","source_class":"1","target_class":"2","source_section":"A","program_course":"BSc","filters":{}})",
         R"({"results":[]})"},
        {"applyPromotion",
         [](auto& s) {
             s.applyPromotion({.memberIds = {"m1", "m2"}, .promotionType = "class", .targetClass = "6",
                               .targetSection = " B ", .targetSession = "2026", .tenantId = "org-1"});
         },
         "POST", "/members/promotion/apply", "",
         R"({"tenant_id":"org-1","member_ids":["m1","m2"],"promotion_type":"class","target_session":"2026","target_class":"6","target_section":" B "})",
         R"({"summary":{"success":2}})"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        cloud.server.on(c.method, c.path, FakeHttpResponse::json(200, c.answer.empty() ? "{}" : c.answer));
        c.call(service);
        const auto request = cloud.lastRequest();
        EXPECT_EQ(request.method, c.method);
        EXPECT_EQ(request.path, c.path);
        EXPECT_EQ(request.query, c.query);
        if (c.body.empty()) {
            EXPECT_EQ(request.body, "");
        } else {
            EXPECT_EQ(request.body, Json::parse(c.body).dump());
        }
    }
}

TEST_F(CloudMemberServiceTest, FailuresCarryTheServersMessageOrTheFixedSentence) {
    struct Case {
        const char* name;
        std::string method;
        std::string path;
        std::function<void(CloudMemberService&)> call;
        std::string fixed;
    };
    const std::vector<Case> cases = {
        {"getMembers", "GET", "/members", [](auto& s) { s.getMembers("o", {}); }, "Unable to load members."},
        {"getMember", "GET", "/members/m1", [](auto& s) { s.getMember("o", "m1"); }, "Unable to load member."},
        {"createMember", "POST", "/members", [](auto& s) { s.createMember(Member{}, {}, {}); },
         "Unable to save member."},
        {"updateMember", "POST", "/members/m1", [](auto& s) { s.updateMember(Member{.id = "m1"}, {}); },
         "Unable to save member."},
        {"renewMember", "POST", "/members/m1/renew", [](auto& s) { s.renewMember("m1", {}); },
         "Unable to renew membership."},
        {"updateMemberStatus", "POST", "/members/m1/status", [](auto& s) { s.updateMemberStatus("m1", "x"); },
         "Unable to update member status."},
        {"resetMemberPasswordToDefault", "POST", "/members/m1/password/default",
         [](auto& s) { s.resetMemberPasswordToDefault("m1"); }, "Unable to reset member password."},
        {"updateMemberProfileImage", "POST", "/members/m1/profile-image",
         [](auto& s) { s.updateMemberProfileImage("m1", ""); }, "Unable to update member image."},
        {"getMemberIdSettings", "GET", "/members/member-id-settings",
         [](auto& s) { s.getMemberIdSettings("o", {}); }, "Unable to load Member ID settings."},
        {"saveMemberIdSettings", "POST", "/members/member-id-settings",
         [](auto& s) { s.saveMemberIdSettings("", {}, "o"); }, "Unable to save Member ID settings."},
        {"saveMemberEmailSettings", "POST", "/members/member-email-settings",
         [](auto& s) { s.saveMemberEmailSettings("", {}, "o"); }, "Unable to save member email settings."},
        {"saveMemberViewMode", "POST", "/auth/preferences", [](auto& s) { s.saveMemberViewMode("o", "u", "grid"); },
         "Unable to save member view."},
        {"saveMemberTableColumnOrder", "POST", "/auth/preferences",
         [](auto& s) { s.saveMemberTableColumnOrder({"a"}, "o", "u"); }, "Unable to save member table column order."},
        {"previewPromotion", "POST", "/members/promotion/preview", [](auto& s) { s.previewPromotion({}); },
         "Unable to process members."},
        {"applyPromotion", "POST", "/members/promotion/apply", [](auto& s) { s.applyPromotion({}); },
         "Unable to process members."},
        // A success without a job names nothing to process.
        {"applyMemberBatch", "POST", "/members/batch/jobs", [](auto& s) { s.applyMemberBatch({}); },
         "Unable to create batch job."},
        {"deleteMember", "DELETE", "/members/m1", [](auto& s) { s.deleteMember("m1"); }, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        cloud.server.on(c.method, c.path, FakeHttpResponse::json(422, R"({"message":"Server says no."})"));
        EXPECT_EQ(failureOf([&] { c.call(service); }), "Server says no.");
        // A success without a body names no reason: the operation's own sentence.
        if (!c.fixed.empty() && c.name != std::string("saveMemberViewMode") &&
            c.name != std::string("saveMemberTableColumnOrder")) {
            cloud.server.on(c.method, c.path, FakeHttpResponse::text(200, ""));
            EXPECT_EQ(failureOf([&] { c.call(service); }), c.fixed);
        }
    }
    // A success without a body is enough for a delete and stores the defaults for preferences.
    cloud.server.on("DELETE", "/members/m1", FakeHttpResponse::text(200, ""));
    EXPECT_NO_THROW(service.deleteMember("m1"));
    cloud.server.on("POST", "/auth/preferences", FakeHttpResponse::text(200, ""));
    EXPECT_EQ(service.saveMemberViewMode("o", "u", "grid"), "table");
    EXPECT_EQ(service.saveMemberTableColumnOrder({"b", "a"}, "o", "u"), (std::vector<std::string>{"b", "a"}));
}

TEST_F(CloudMemberServiceTest, MemberListQueryLeavesOutBlankAndAllFilters) {
    cloud.server.on("GET", "/members", FakeHttpResponse::json(200, R"({"members":[]})"));
    struct Case {
        MemberListQuery query;
        std::string expected;
    };
    const std::vector<Case> cases = {
        {{.search = "  ", .searchField = "email", .searchMatch = "exact"},
         "tenant_id=o&page=1&per_page=20&sort_dir=desc&include_support=0"},
        {{.search = " ada ", .searchField = "all", .searchMatch = "contains"},
         "tenant_id=o&page=1&per_page=20&search=ada&sort_dir=desc&include_support=0"},
        {{.includeSupport = true, .libraryId = "l1", .memberTypeId = "t1", .membershipPlanId = "p1", .page = 3,
          .perPage = 1000, .search = "a&b", .searchField = " email ", .searchMatch = " starts_with ",
          .smartList = "expired", .sortAsc = true, .sortKey = "full_name", .status = "active"},
         "tenant_id=o&page=3&per_page=1000&search=a%26b&search_field=email&search_match=starts_with&status=active&"
         "member_type_id=t1&membership_plan_id=p1&library_id=l1&smart_list=expired&sort_key=full_name&sort_dir=asc&"
         "include_support=1"},
        {{.sortKey = "  "}, "tenant_id=o&page=1&per_page=20&sort_dir=desc&include_support=0"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.expected);
        service.getMembers("o", c.query);
        EXPECT_EQ(cloud.lastRequest().query, c.expected);
    }
}

TEST_F(CloudMemberServiceTest, GetMemberRefusesAMemberOfAnotherOrganization) {
    struct Case {
        std::string answer;
        std::string failure;
    };
    const std::vector<Case> cases = {
        {R"({"member":{"id":"m1","tenant_id":"org-1","full_name":"Ada"}})", ""},
        {R"({"member":{"id":"m1","tenant_id":"org-2"}})", "Member is not available in this organization."},
        {R"({"member":{"id":"m2","tenant_id":"org-1"}})", "Member is not available in this organization."},
        {R"({"member":{"id":"m1"}})", "Member is not available in this organization."},
        {R"({"member":"m1"})", "Unable to load member."},
        {R"({"data":{}})", "Unable to load member."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.answer);
        cloud.server.on("GET", "/members/m1", FakeHttpResponse::json(200, c.answer));
        EXPECT_EQ(failureOf([&] { EXPECT_EQ(service.getMember("org-1", "m1").fullName, "Ada"); }), c.failure);
    }
}

TEST_F(CloudMemberServiceTest, MemberFormSendsFieldsInOrderWithTextValues) {
    cloud.server.on("POST", "/members", FakeHttpResponse::json(200, kMemberAnswer));
    Member member{.tenantId = "org-1", .memberTypeId = "t1", .membershipPlanId = "p1", .status = "active"};
    member.libraryIds = {"l1", "l2"};
    member.fieldValues = {MemberFieldValue{.fieldKey = "full_name", .value = "Ada"},
                          MemberFieldValue{.fieldKey = "agreed", .value = true},
                          MemberFieldValue{.fieldKey = "tags", .value = Json::array({"a", 1})},
                          MemberFieldValue{.fieldKey = "note", .value = nullptr},
                          MemberFieldValue{.fieldKey = "phone", .value = Json{{"dialing_code", "+1"}}},
                          MemberFieldValue{.fieldKey = "age", .value = 12}};
    const auto saved = service.createMember(
        member, Json::parse(R"({"library_id":"l1","payment_date":"2026-01-02","reference":null,"paid":false})"),
        "  ");
    EXPECT_EQ(saved.id, "m1");
    ASSERT_TRUE(saved.accounts.has_value());
    EXPECT_EQ(saved.accounts->dump(), R"({"documents":[1]})");
    const Fields expected = {{"tenant_id", "org-1"},
                             {"member_type_id", "t1"},
                             {"membership_plan_id", "p1"},
                             {"status", "active"},
                             {"library_ids[0]", "l1"},
                             {"library_ids[1]", "l2"},
                             {"field_values[0][field_key]", "full_name"},
                             {"field_values[0][value]", "Ada"},
                             {"field_values[1][field_key]", "agreed"},
                             {"field_values[1][value]", "1"},
                             {"field_values[2][field_key]", "tags"},
                             {"field_values[2][value]", R"(["a",1])"},
                             {"field_values[3][field_key]", "note"},
                             {"field_values[3][value]", ""},
                             {"field_values[4][field_key]", "phone"},
                             {"field_values[4][value]", R"({"dialing_code":"+1"})"},
                             {"field_values[5][field_key]", "age"},
                             {"field_values[5][value]", "12"},
                             {"financial_collection[library_id]", "l1"},
                             {"financial_collection[payment_date]", "2026-01-02"},
                             {"financial_collection[paid]", "0"}};
    EXPECT_EQ(formFields(cloud.lastRequest().body), expected);
}

TEST_F(CloudMemberServiceTest, UpdateAndImageUploadPostToTheMembersOwnPath) {
    testing::TemporaryDirectory folder;
    const auto image = (folder.path() / "photo.png").string();
    std::ofstream(image) << "PNGDATA";
    cloud.server.on("POST", "/members/m1", FakeHttpResponse::json(200, kMemberAnswer));
    cloud.server.on("POST", "/members/m1/profile-image", FakeHttpResponse::json(200, kMemberAnswer));

    service.updateMember(Member{.id = "m1", .tenantId = "org-1", .status = "blocked"}, " ");
    EXPECT_EQ(formFields(cloud.lastRequest().body),
              (Fields{{"tenant_id", "org-1"}, {"member_type_id", ""}, {"membership_plan_id", ""}, {"status", "blocked"},
                      {"_method", "PUT"}}));

    service.updateMember(Member{.id = "m1"}, image);
    EXPECT_EQ(formFields(cloud.lastRequest().body).back(), (std::pair<std::string, std::string>{"profile_image", "<file>"}));
    EXPECT_NE(cloud.lastRequest().body.find("PNGDATA"), std::string::npos);

    service.updateMemberProfileImage("m1", image);
    EXPECT_EQ(formFields(cloud.lastRequest().body), (Fields{{"profile_image", "<file>"}}));
    EXPECT_EQ(service.updateMemberProfileImage("m1", "").accounts->dump(), R"({"documents":[1]})");
    EXPECT_EQ(formFields(cloud.lastRequest().body), Fields{});
}

TEST_F(CloudMemberServiceTest, PreferenceReadsFallBackAndColumnOrderIsNormalized) {
    const std::vector<std::string> columns = {"full_name", "email", "phone"};
    cloud.server.on("GET", "/auth/preferences", FakeHttpResponse::json(200, R"({"value":["phone","nope","full_name"]})"));
    EXPECT_EQ(service.getMemberTableColumnOrder(columns, "o", "u"),
              (std::vector<std::string>{"phone", "full_name", "email"}));
    cloud.server.on("GET", "/auth/preferences", FakeHttpResponse::json(200, R"({"value":"phone"})"));
    EXPECT_EQ(service.getMemberTableColumnOrder(columns, "o", "u"), columns);
    EXPECT_EQ(service.getMemberViewMode("o", "u"), "table");
    cloud.server.on("GET", "/auth/preferences", FakeHttpResponse::json(500, R"({"message":"down"})"));
    EXPECT_EQ(service.getMemberTableColumnOrder(columns, "o", "u"), columns);
    EXPECT_EQ(service.getMemberViewMode("o", "u"), "table");

    cloud.server.on("POST", "/auth/preferences", FakeHttpResponse::json(200, R"({"value":["email","gone"]})"));
    EXPECT_EQ(service.saveMemberTableColumnOrder({"phone", "email"}, "o", "u"),
              (std::vector<std::string>{"email", "phone"}));
    EXPECT_EQ(normalizeMemberColumnOrder(Json::array({"b", 3, "b"}), {"a", "b", "3"}),
              (std::vector<std::string>{"b", "3", "b", "a"}));
}

TEST_F(CloudMemberServiceTest, BatchJobCreatesThenProcessesUntilTheJobIsDone) {
    script("POST", "/members/batch/jobs", {R"({"job":{"id":"j/1","status":"queued"}})"});
    script("POST", "/members/batch/jobs/j%2F1/process",
           {R"({"job":{"id":"j/1","status":"running","operation":"batch_update"},"summary":{"total":3,"success":1},
               "results":[{"member_id":"a","success":true}],"members":[{"id":"a"}]})",
            R"({"job":{"id":"j/1","status":"running"},"summary":{"total":3,"success":2,"skipped":"1"},
               "results":[{"member_id":"b","success":true},{"member_id":"c","status":"skipped"}]})",
            R"({"job":{"id":"j/1","status":"completed"},"summary":{"total":3,"success":2,"failed":0,"skipped":1},
               "message":"Batch finished.","results":[{"member_id":"c"}]})"});
    std::vector<std::vector<long long>> progress;
    const auto result = service.applyMemberBatch(
        {.changes = Json{{"status", "blocked"}}, .filters = Json{{"status", "active"}}, .memberIds = {"a", "b", "c"},
         .onProgress = [&](long long p, long long s, long long f, long long k) { progress.push_back({p, s, f, k}); },
         .operation = "status", .sourceMode = "selected", .tenantId = "org-1"});
    EXPECT_EQ(cloud.server.requests().front().body,
              R"({"tenant_id":"org-1","job_operation":"batch_update","source_mode":"selected",)"
              R"("member_ids":["a","b","c"],"exclude_member_ids":[],"filters":{"status":"active"},)"
              R"("operation":"status","changes":{"status":"blocked"}})");
    const auto steps = requestsTo("/members/batch/jobs/j%2F1/process");
    ASSERT_EQ(steps.size(), 3u);
    EXPECT_EQ(steps[0].body, R"({"limit":500})");
    EXPECT_EQ(progress, (std::vector<std::vector<long long>>{{1, 1, 0, 0}, {3, 2, 0, 1}, {3, 2, 0, 1}}));
    EXPECT_EQ(result.status, "completed");
    EXPECT_EQ(result.jobId, "j/1");
    EXPECT_EQ(result.message, "Batch finished.");
    EXPECT_EQ(result.success, 2);
    EXPECT_EQ(result.skipped, 1);
    EXPECT_EQ(result.results.size(), 4u);
    EXPECT_EQ(result.members.size(), 1u);
}

TEST_F(CloudMemberServiceTest, BatchJobStopsWithoutJobResultsOrProgress) {
    // A job without an id: nothing is processed.
    script("POST", "/members/batch/jobs", {R"({"job":{"status":"queued"}})"});
    EXPECT_EQ(failureOf([&] { service.deleteMemberBatch({.confirmText = "confirm", .tenantId = "o"}); }),
              "Unable to create batch job.");
    script("POST", "/members/batch/jobs", {"{}"});
    EXPECT_EQ(failureOf([&] { service.applyMemberBatch({}); }), "Unable to create batch job.");
    EXPECT_EQ(cloud.server.requestCount(), 2u);

    // A running job that returns no results ends the loop with that status.
    script("POST", "/members/batch/jobs", {R"({"job":{"id":"j2"}})"});
    script("POST", "/members/batch/jobs/j2/process", {R"({"job":{"id":"j2","status":"running"},"results":[]})"});
    const auto idle = service.deleteMemberBatch({.confirmText = "confirm", .excludeMemberIds = {"x"},
                                                 .limit = 50, .sourceMode = "filtered", .tenantId = "o"});
    EXPECT_EQ(idle.status, "running");
    EXPECT_EQ(requestsTo("/members/batch/jobs/j2/process").size(), 1u);
    EXPECT_EQ(requestsTo("/members/batch/jobs").back().body,
              R"({"tenant_id":"o","job_operation":"batch_delete","source_mode":"filtered","member_ids":[],)"
              R"("exclude_member_ids":["x"],"filters":{},"changes":{},"confirm_text":"confirm","limit":50})");

    // A job whose counts stop advancing is not asked forever.
    script("POST", "/members/batch/jobs", {R"({"job":{"id":"j3"}})"});
    script("POST", "/members/batch/jobs/j3/process",
           {R"({"job":{"status":"running"},"summary":{"success":1},"results":[{"member_id":"a"}]})"});
    EXPECT_EQ(service.applyMemberBatch({.operation = "status"}).results.size(), 2u);
    EXPECT_EQ(requestsTo("/members/batch/jobs/j3/process").size(), 2u);

    // A failed step drops what was gathered.
    script("POST", "/members/batch/jobs", {R"({"job":{"id":"j4"}})"});
    cloud.server.on("POST", "/members/batch/jobs/j4/process", FakeHttpResponse::text(200, ""));
    EXPECT_EQ(failureOf([&] { service.applyMemberBatch({}); }), "Unable to process members.");
}

// Rows whose JSON lines (with their line feed) are exactly `lineBytes` long.
std::vector<MemberImportPayload> rowsOfLineSize(std::size_t count, std::size_t lineBytes) {
    MemberImportPayload row{.status = "active", .reportValues = {""}};
    const auto base = row.toJson().dump().size() + 1;
    row.reportValues[0] = std::string(lineBytes - base, 'x');
    return std::vector<MemberImportPayload>(count, row);
}

TEST(MemberImportChunksTest, ChunksHoldAtMostTenThousandRowsAndStayUnderFourMebibytesOnceLarge) {
    struct Case {
        std::size_t rows;
        std::size_t lineBytes;
        std::vector<std::size_t> chunkRows;
    };
    const std::vector<Case> cases = {
        {25000, 200, {10000, 10000, 5000}},
        {10000, 200, {10000}},
        {10001, 200, {10000, 1}},
        {9000, 500, {8388, 612}},
        {6000, 1000, {5000, 1000}},
        {3000, 2000, {3000}},
        {0, 200, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.rows) + " x " + std::to_string(c.lineBytes));
        const auto chunks = buildMemberImportUploadChunks(rowsOfLineSize(c.rows, c.lineBytes));
        std::vector<std::size_t> sizes;
        for (const auto& chunk : chunks) {
            sizes.push_back(chunk.rows.size());
            EXPECT_EQ(chunk.byteCount, chunk.rows.size() * c.lineBytes);
            EXPECT_EQ(chunk.body.size(), chunk.byteCount);
        }
        EXPECT_EQ(sizes, c.chunkRows);
    }
    EXPECT_EQ(buildMemberImportUploadChunks(rowsOfLineSize(9000, 500))[0].byteCount, 4194000u);
    EXPECT_EQ(memberImportChecksum("abc"), "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");
}

TEST_F(CloudMemberServiceTest, ImportUploadsChunksThenProcessesWithPhases) {
    script("POST", "/members/import-jobs", {R"({"job":{"id":"imp 1","status":"draft"}})"});
    cloud.server.on("POST", "/members/import-jobs/imp%201/chunks/0", FakeHttpResponse::json(200, R"({"ok":true})"));
    cloud.server.on("POST", "/members/import-jobs/imp%201/complete-upload", FakeHttpResponse::text(200, ""));
    cloud.server.on("POST", "/members/import-jobs/imp%201/start", FakeHttpResponse::json(200, "{}"));
    script("POST", "/members/import-jobs/imp%201/process",
           {R"({"job":{"status":"running"},"summary":{"success":1,"failed":0},"results":[{"row_number":2,"success":true,"member_id":"m1"}]})",
            R"({"job":{"status":"completed_with_errors","success":1,"failed":1},"results":[{"row_number":3,"message":"Bad"}]})"});
    const std::vector<MemberImportPayload> rows = {
        {.rowNumber = 2, .status = "active", .libraryIds = {"l1"}, .reportValues = {"Ada", "é"}},
        {.rowNumber = 3, .id = "m9", .status = "active", .reportValues = {"", ""}}};
    std::vector<std::string> phases;
    std::vector<std::vector<long long>> progress;
    const auto result = service.importMembers(
        {.errorReasonHeader = "Error Reason", .mode = "create",
         .onPhaseProgress =
             [&](const MemberImportProgressUpdate& u) {
                 phases.push_back(u.phase + ":" + std::to_string(u.uploadedRows) + "/" + std::to_string(u.processed) +
                                  "/" + std::to_string(u.success) + "/" + std::to_string(u.failed));
             },
         .onProgress = [&](long long p, long long s, long long f) { progress.push_back({p, s, f}); },
         .reportHeaders = {"Name", "Note"}, .rows = rows, .tenantId = "org-1"});

    const auto requests = cloud.server.requests();
    std::vector<std::string> paths;
    for (const auto& r : requests) paths.push_back(r.path);
    EXPECT_EQ(paths, (std::vector<std::string>{"/members/import-jobs", "/members/import-jobs/imp%201/chunks/0",
                                               "/members/import-jobs/imp%201/complete-upload",
                                               "/members/import-jobs/imp%201/start",
                                               "/members/import-jobs/imp%201/process",
                                               "/members/import-jobs/imp%201/process"}));
    const auto body = rows[0].toJson().dump() + "\n" + rows[1].toJson().dump() + "\n";
    EXPECT_EQ(requests[0].body,
              Json({{"tenant_id", "org-1"}, {"mode", "create"}, {"expected_total", 2},
                    {"idempotency_key", "client-member-import-1700000000123-2"},
                    {"report_headers", {"Name", "Note"}}, {"error_reason_header", "Error Reason"},
                    {"upload_total_bytes", body.size()}, {"expected_chunks", 1}})
                  .dump());
    const auto& chunk = requests[1];
    EXPECT_EQ(chunk.body, body);
    EXPECT_EQ(chunk.header("X-Import-Chunk-Checksum"), memberImportChecksum(body));
    EXPECT_EQ(chunk.header("X-Import-Chunk-Index"), "0");
    EXPECT_EQ(chunk.header("X-Import-Total-Chunks"), "1");
    EXPECT_EQ(chunk.header("X-Import-Row-Count"), "2");
    EXPECT_NE(chunk.header("Content-Type").value_or("").find("application/x-ndjson"), std::string::npos);
    EXPECT_EQ(requests[2].body, "{}");
    EXPECT_EQ(requests[3].body, "{}");
    EXPECT_EQ(requests[4].body, R"({"limit":500})");

    EXPECT_EQ(phases, (std::vector<std::string>{"preparing:0/0/0/0", "uploading:0/0/0/0", "staged:2/0/0/0",
                                                "saving:2/0/0/0", "saving:2/0/0/0", "saving:2/1/1/0",
                                                "saving:2/1/1/0", "saving:2/2/1/1"}));
    EXPECT_EQ(progress, (std::vector<std::vector<long long>>{{1, 1, 0}, {2, 1, 1}}));
    EXPECT_EQ(result.success, 1);
    EXPECT_EQ(result.failed, 1);
    ASSERT_EQ(result.results.size(), 2u);
    EXPECT_EQ(result.results[0].memberId, "m1");
    EXPECT_EQ(result.results[1].message, "Bad");
}

TEST_F(CloudMemberServiceTest, ImportSendsEachChunkWithItsIndexAndRowCount) {
    script("POST", "/members/import-jobs", {R"({"job":{"id":"j"}})"});
    for (const char* tail : {"/chunks/0", "/chunks/1", "/complete-upload", "/start"}) {
        cloud.server.on("POST", std::string("/members/import-jobs/j") + tail, FakeHttpResponse::json(200, "{}"));
    }
    script("POST", "/members/import-jobs/j/process", {R"({"job":{"status":"completed"}})"});
    const auto rows = rowsOfLineSize(10001, 200);
    std::vector<long long> staged;
    service.importMembers({.mode = "create",
                           .onPhaseProgress =
                               [&](const MemberImportProgressUpdate& u) {
                                   if (u.phase == "staged") staged.push_back(u.uploadedRows);
                               },
                           .rows = rows,
                           .tenantId = "o"});
    const auto create = Json::parse(cloud.server.requests().front().body);
    EXPECT_EQ(create["expected_chunks"], 2);
    EXPECT_EQ(create["upload_total_bytes"], 10001 * 200);
    struct Expected {
        const char* path;
        const char* index;
        const char* rows;
        std::size_t bytes;
    };
    for (const auto& e : std::vector<Expected>{{"/members/import-jobs/j/chunks/0", "0", "10000", 2000000},
                                               {"/members/import-jobs/j/chunks/1", "1", "1", 200}}) {
        SCOPED_TRACE(e.path);
        const auto sent = requestsTo(e.path);
        ASSERT_EQ(sent.size(), 1u);
        EXPECT_EQ(sent[0].header("X-Import-Chunk-Index"), e.index);
        EXPECT_EQ(sent[0].header("X-Import-Total-Chunks"), "2");
        EXPECT_EQ(sent[0].header("X-Import-Row-Count"), e.rows);
        EXPECT_EQ(sent[0].body.size(), e.bytes);
        EXPECT_EQ(sent[0].header("X-Import-Chunk-Checksum"), memberImportChecksum(sent[0].body));
    }
    EXPECT_EQ(staged, (std::vector<long long>{10000, 10001}));
}

TEST_F(CloudMemberServiceTest, ImportOfNothingStillClosesStartsAndProcesses) {
    script("POST", "/members/import-jobs", {R"({"job":{"id":"j"}})"});
    cloud.server.on("POST", "/members/import-jobs/j/complete-upload", FakeHttpResponse::json(200, "{}"));
    cloud.server.on("POST", "/members/import-jobs/j/start", FakeHttpResponse::json(200, "{}"));
    script("POST", "/members/import-jobs/j/process", {R"({"job":{"status":"queued"}})"});
    const auto result = service.importMembers({.mode = "update", .tenantId = "o"});
    const auto create = Json::parse(cloud.server.requests().front().body);
    EXPECT_EQ(create["expected_total"], 0);
    EXPECT_EQ(create["expected_chunks"], 0);
    EXPECT_EQ(create["upload_total_bytes"], 0);
    EXPECT_EQ(cloud.server.requestCount(), 4u);
    EXPECT_TRUE(result.results.empty());

    // A job that keeps answering with results but never moves on is not asked forever.
    script("POST", "/members/import-jobs/j/process",
           {R"({"job":{"status":"running"},"summary":{"success":3,"failed":1},"results":[{"row_number":1}]})"});
    const auto stalled = service.importMembers({.mode = "create", .tenantId = "o"});
    EXPECT_EQ(requestsTo("/members/import-jobs/j/process").size(), 3u);  // one before, two now
    EXPECT_EQ(stalled.results.size(), 2u);
    EXPECT_EQ(stalled.success, 3);
    EXPECT_EQ(stalled.failed, 1);
}

TEST_F(CloudMemberServiceTest, ImportFailuresStopAtTheFailedStep) {
    const std::vector<MemberImportPayload> rows(2, MemberImportPayload{.status = "active"});
    // No job id: no chunk leaves.
    script("POST", "/members/import-jobs", {R"({"job":{"id":""}})"});
    EXPECT_EQ(failureOf([&] { service.importMembers({.rows = rows}); }), "Unable to create import job.");
    EXPECT_EQ(cloud.server.requestCount(), 1u);

    struct Case {
        std::string failingPath;
        FakeHttpResponse answer;
        std::string message;
        std::size_t requests;
    };
    const std::vector<Case> cases = {
        {"/members/import-jobs", FakeHttpResponse::json(500, R"({"message":"Quota reached."})"), "Quota reached.", 1},
        {"/members/import-jobs/j/chunks/0", FakeHttpResponse::json(400, "{}"), "", 2},
        {"/members/import-jobs/j/chunks/0", FakeHttpResponse::json(409, R"({"message":"Checksum mismatch."})"),
         "Checksum mismatch.", 2},
        {"/members/import-jobs/j/start", FakeHttpResponse::json(409, R"({"message":"Not ready."})"), "Not ready.", 4},
        {"/members/import-jobs/j/process", FakeHttpResponse::text(200, ""), "Unable to process members.", 5},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.failingPath);
        testing::FakeCloudApi fresh;
        CloudMemberService importer{fresh.client()};
        fresh.server.on("POST", "/members/import-jobs", FakeHttpResponse::json(200, R"({"job":{"id":"j"}})"));
        for (const char* tail : {"/chunks/0", "/complete-upload", "/start", "/process"}) {
            fresh.server.on("POST", std::string("/members/import-jobs/j") + tail,
                            FakeHttpResponse::json(200, R"({"job":{"status":"completed"},"results":[]})"));
        }
        fresh.server.on("POST", c.failingPath, c.answer);
        std::string message;
        try {
            importer.importMembers({.rows = rows});
        } catch (const CloudMemberException& error) {
            message = error.what();
        }
        EXPECT_FALSE(message.empty());
        if (!c.message.empty()) EXPECT_EQ(message, c.message);
        EXPECT_EQ(fresh.server.requestCount(), c.requests);
    }
}

}  // namespace
}  // namespace SHELVORA_UNIT_ID
}  // namespace shelvora
