#include "features/circulation_manager/domain/return_resolution_submitter.h"

#include <fstream>

#include <gtest/gtest.h>

#include "core/services/copy_resource_preparer.h"
#include "features/circulation_manager/domain/pending_return_submissions.h"
#include "features/circulation_manager/domain/return_resolution_rules.h"
#include "features/circulation_manager/domain/sequential_return_runner.h"
#include "features/circulation_manager/fake_circulation_service.h"
#include "support/fake_cloud_api.h"
#include "support/test_environment.h"

namespace shelvora {
namespace SHELVORA_UNIT_ID {
namespace {

using Json = nlohmann::ordered_json;
using Rows = std::vector<Json>;

ReturnResolutionServiceException noAnswer() {
    return ReturnResolutionServiceException("RETURN_RESOLUTION_FAILED", std::nullopt, {}, "timed out");
}
ReturnResolutionServiceException refused(int status, FieldErrors fields = {}) {
    return ReturnResolutionServiceException("HTTP_" + std::to_string(status), status, std::move(fields), "no");
}

ReturnResolutionRequest collectFine(const Json& row, const char* amount) {
    ReturnResolutionRequest request;
    request.transactionId = returnRowTransactionId(row);
    request.action = ReturnResolutionAction::collectFine;
    request.amount = Json::parse(amount);
    request.paymentMethod = "cash";
    request.idempotencyKey = returnResolutionIdempotencyKey(row);
    return request;
}

// A submitter over the fake service with a table of its own.
struct RunFixture {
    explicit RunFixture(bool cloud, Rows initial = {Json{{"id", "T1"}, {"copyId", "C1"}, {"returnCondition", "ok"}}})
        : rows(std::move(initial)) {
        services.circulation = &circulation;
        services.cloudMode = cloud;
        services.tenantId = "org-1";
        services.activeLibraryId = "L1";
        services.pending = &pending;
    }
    ReturnResolutionSubmitter submitter() { return ReturnResolutionSubmitter(services, rows); }

    testing::FakeCirculationService circulation;
    PendingReturnSubmissions pending;
    ReturnRunServices services;
    Rows rows;
};

}  // namespace

TEST(SequentialReturnRunnerTest, ResolvesInOrderAndStopsAtFailureOrCancel) {
    Rows rows{Json{{"id", "A"}}, Json{{"id", "B"}}, Json{{"id", "C"}}};
    std::vector<std::string> submitted;
    SequentialReturnSteps steps;
    steps.buildRequest = [](Json& row, std::size_t) { return plainReturnRequest(row, Json::object()); };
    steps.submit = [&](const ReturnResolutionRequest& request) {
        submitted.push_back(request.transactionId);
        return Json{{"item", request.transactionId}};
    };
    int failures = 0;
    steps.onFailure = [&](const Json&, std::size_t, std::exception_ptr) { ++failures; };

    const Json all = runSequentialReturnResolutions(rows, steps).toJson();
    EXPECT_EQ(all["success"], 3);
    EXPECT_EQ(all["failed"], 0);
    EXPECT_EQ(all["cancelled"], false);
    EXPECT_EQ(submitted, (std::vector<std::string>{"A", "B", "C"}));
    EXPECT_EQ(all["items"][1], Json::parse(R"({"status": "success", "item": "B", "result": {"item": "B"}})"));

    steps.buildRequest = [](Json& row, std::size_t index) -> std::optional<ReturnResolutionRequest> {
        if (index == 1) return std::nullopt;
        return plainReturnRequest(row, Json::object());
    };
    const auto cancelled = runSequentialReturnResolutions(rows, steps);
    EXPECT_TRUE(cancelled.cancelled);
    EXPECT_EQ(cancelled.failed, 0);
    EXPECT_EQ(cancelled.completedTransactionIds, (std::vector<std::string>{"A"}));

    steps.buildRequest = [](Json& row, std::size_t) { return plainReturnRequest(row, Json::object()); };
    steps.submit = [](const ReturnResolutionRequest& request) -> Json {
        if (request.transactionId == "B") throw refused(409);
        return Json{{"item", request.transactionId}};
    };
    const Json failed = runSequentialReturnResolutions(rows, steps).toJson();
    EXPECT_EQ(failed["success"], 1);
    EXPECT_EQ(failed["failed"], 1);
    EXPECT_EQ(failed["items"].size(), 2u);
    EXPECT_EQ(failed["items"][1]["error"], "ReturnResolutionServiceException(HTTP_409, status=409, fields=)");
    EXPECT_EQ(failures, 1);

    Rows withoutId{Json{{"id", "A"}}, Json{{"title", "no id"}}, Json{{"id", "C"}}};
    const Json stopped = runSequentialReturnResolutions(withoutId, steps).toJson();
    EXPECT_EQ(stopped["items"][1], Json::parse(R"({"status": "failed"})"));
    EXPECT_EQ(stopped["failed"], 1);
    EXPECT_EQ(failures, 1);  // no failure callback for a row without id
}

TEST(ReturnResolutionSubmitterTest, LocalFailuresNeverLeaveAPendingEntry) {
    RunFixture run(false);
    run.circulation.onResolve = [](const Json&) -> Json { throw noAnswer(); };
    auto submitter = run.submitter();
    auto request = collectFine(run.rows[0], "5.0");
    EXPECT_THROW(submitter.submitFromDialog(run.rows[0], request), ReturnResolutionServiceException);
    EXPECT_THROW(submitter.submit(plainReturnRequest(run.rows[0], Json::object())), ReturnResolutionServiceException);
    run.circulation.onResolve = [](const Json&) -> Json { throw std::runtime_error("A waiver reason is required."); };
    EXPECT_THROW(submitter.submit(plainReturnRequest(run.rows[0], Json::object())), std::runtime_error);
    EXPECT_EQ(run.pending.size(), 0u);
}

TEST(ReturnResolutionSubmitterTest, CloudTimeOutInTheDialogIsRetriedWithTheIdenticalRequest) {
    RunFixture run(true);
    int resolves = 0;
    run.circulation.onResolve = [&](const Json&) -> Json {
        if (++resolves == 1) throw noAnswer();
        return Json{{"item", {{"id", "T1"}}}};
    };
    auto submitter = run.submitter();
    auto first = collectFine(run.rows[0], "5.0");
    try {
        submitter.submitFromDialog(run.rows[0], first);
        FAIL() << "the time-out must reach the dialog";
    } catch (const ReturnResolutionServiceException& error) {
        EXPECT_TRUE(error.requiresExactRetry());
    }
    EXPECT_EQ(run.pending.size(), 1u);
    ASSERT_TRUE(submitter.pendingRequestFor(run.rows[0]));

    // Whatever the form holds now, the retry sends what was sent, without validating again.
    auto edited = collectFine(run.rows[0], "9.0");
    submitter.submitFromDialog(run.rows[0], edited);
    const auto resolved = run.circulation.bodiesOf("resolve");
    ASSERT_EQ(resolved.size(), 2u);
    EXPECT_EQ(resolved[1], resolved[0]);
    EXPECT_EQ(resolved[1]["idempotencyKey"], "return-T1");
    EXPECT_EQ(resolved[1]["amount"], 5.0);
    EXPECT_EQ(run.circulation.bodiesOf("validate").size(), 1u);
    EXPECT_EQ(run.pending.size(), 0u);

    // The run picks up the dialog's answer instead of resolving a third time.
    EXPECT_EQ(submitter.submit(edited)["item"]["id"], "T1");
    EXPECT_EQ(run.circulation.bodiesOf("resolve").size(), 2u);
}

TEST(ReturnResolutionSubmitterTest, CloudTimeOutOfAPlainReturnIsSentUnchangedByALaterRun) {
    RunFixture run(true);
    run.circulation.onResolve = [](const Json&) -> Json { throw noAnswer(); };
    Json metadata{{"deskMode", "return"}};
    {
        auto submitter = run.submitter();
        EXPECT_THROW(submitter.submit(plainReturnRequest(run.rows[0], metadata)), ReturnResolutionServiceException);
        // A further failure without an answer keeps the entry.
        EXPECT_THROW(submitter.submit(plainReturnRequest(run.rows[0], metadata)), ReturnResolutionServiceException);
    }
    EXPECT_EQ(run.pending.size(), 1u);
    EXPECT_EQ(run.circulation.bodiesOf("validate").size(), 1u);

    run.circulation.onResolve = nullptr;
    auto later = run.submitter();
    const auto held = later.pendingRequestFor(run.rows[0]);
    ASSERT_TRUE(held);
    later.submit(plainReturnRequest(run.rows[0], Json{{"deskMode", "changed"}}));
    const auto resolved = run.circulation.bodiesOf("resolve");
    EXPECT_EQ(resolved.back(), resolved.front());
    EXPECT_EQ(resolved.back()["metadata"]["deskMode"], "return");
    EXPECT_EQ(run.pending.size(), 0u);
}

TEST(ReturnResolutionSubmitterTest, RefusalsRefreshOnlyWhenTheyNameTheLoan) {
    RunFixture run(true, {Json{{"id", "T1"}, {"copyId", "C1"}, {"returnCondition", "damaged"},
                               {"returnResolutionIdempotencyKey", "k-1"}, {"fineAmountDue", 2}}});
    run.circulation.onLookupCopies = [](const std::string&) {
        return std::vector<Json>{Json{{"activeLoanTransactionId", "T0"}},
                                 Json{{"activeLoanTransactionId", "T1"}, {"fineAmountDue", 7},
                                      {"returnCondition", "ok"}}};
    };
    run.circulation.onResolve = [](const Json&) -> Json { throw refused(409); };
    auto submitter = run.submitter();
    EXPECT_THROW(submitter.submit(plainReturnRequest(run.rows[0], Json::object())), ReturnResolutionServiceException);
    EXPECT_EQ(run.rows[0]["fineAmountDue"], 7);
    EXPECT_EQ(run.rows[0]["returnCondition"], "damaged");
    EXPECT_EQ(run.rows[0]["returnResolutionIdempotencyKey"], "k-1");
    EXPECT_EQ(run.circulation.bodiesOf("lookupCopies")[0]["action"], "return");
    EXPECT_EQ(run.pending.size(), 0u);

    run.circulation.onResolve = [](const Json&) -> Json { throw refused(422, {{"reason", {"required"}}}); };
    auto reasonOnly = collectFine(run.rows[0], "7.0");
    try {
        submitter.submitFromDialog(run.rows[0], reasonOnly);
        FAIL();
    } catch (const ReturnResolutionServiceException& error) {
        EXPECT_FALSE(error.refreshedContext());
        EXPECT_FALSE(error.requiresExactRetry());
    }
    EXPECT_EQ(run.circulation.bodiesOf("lookupCopies").size(), 1u);

    run.circulation.onResolve = [](const Json&) -> Json { throw refused(422, {{"payment.amount", {"changed"}}}); };
    auto amount = collectFine(run.rows[0], "7.0");
    try {
        submitter.submitFromDialog(run.rows[0], amount);
        FAIL();
    } catch (const ReturnResolutionServiceException& error) {
        ASSERT_TRUE(error.refreshedContext());
        EXPECT_EQ((*error.refreshedContext())["fineAmountDue"], 7);
    }
    EXPECT_EQ(run.pending.size(), 0u);
}

TEST(ReturnResolutionSubmitterTest, AnExactRetryReusesTheUploadedReplacementResource) {
    testing::FakeCloudApi cloud;
    cloud.signIn();
    int uploads = 0;
    int cleanups = 0;
    cloud.server.on("POST", "/collection/items/digital-resources", [&](const testing::FakeHttpRequest& request) {
        ++uploads;
        const auto header = request.body.find("name=\"storage_path\"");
        const auto start = request.body.find("\r\n\r\n", header) + 4;
        const std::string path = request.body.substr(start, request.body.find("\r\n", start) - start);
        return testing::FakeHttpResponse::json(
            200, Json{{"data", {{"storage_path", "/" + path}, {"cleanup_token", "tok"}}}}.dump());
    });
    cloud.server.on("POST", "/collection/items/digital-resources/cleanup", [&](const testing::FakeHttpRequest&) {
        ++cleanups;
        return testing::FakeHttpResponse::json(200, "{}");
    });
    testing::TemporaryDirectory folder;
    const auto source = folder.path() / "novel.pdf";
    std::ofstream(source) << "a replacement e-book";

    RunFixture run(true, {Json{{"id", "T1"}, {"copyId", "C1"}, {"materialType", "ebook"}, {"libraryId", "L1"}}});
    const Json definitions = Json::parse(R"({"standard": [{"key": "chooseFile", "type": "File",
        "acceptedExtensions": [".pdf"]}], "custom": []})");
    ReplacementResourceContext context{
        .cloudMode = true, .cloudApi = cloud.client(), .localDataDirectory = {}, .stagingDirectory = folder.path()};
    run.services.prepareReplacementCopy = [&](const Json& row, const ReturnResolutionRequest& request) {
        return std::shared_ptr<PreparedReplacementCopy>(CopyResourcePreparer::prepareReplacementCopy(
            context, definitions, row["materialType"], request.idempotencyKey, "org-1", *request.replacementCopy));
    };
    run.services.rotateReplacementSources = CopyResourcePreparer::rotateReplacementSourceAttempts;
    int resolves = 0;
    run.circulation.onResolve = [&](const Json&) -> Json {
        if (++resolves == 1) throw noAnswer();
        return Json{{"item", {{"id", "T1"}}}};
    };

    auto request = collectFine(run.rows[0], "1.0");
    request.action = ReturnResolutionAction::acceptReplacement;
    request.amount.reset();
    request.replacementCopy = Json{{"libraryId", "L1"},
                                   {"chooseFile", {{"name", "novel.pdf"}, {"sourcePath", source.string()},
                                                   {"resourceKey", "replacement-1"}}}};
    auto submitter = run.submitter();
    EXPECT_THROW(submitter.submitFromDialog(run.rows[0], request), ReturnResolutionServiceException);
    EXPECT_EQ(uploads, 1);
    EXPECT_EQ(cleanups, 0);  // kept for the exact retry
    submitter.submitFromDialog(run.rows[0], request);
    EXPECT_EQ(uploads, 1);
    EXPECT_EQ(cleanups, 0);  // committed: the resolved copy names the upload
    const auto resolved = run.circulation.bodiesOf("resolve");
    EXPECT_EQ(resolved[1], resolved[0]);
    EXPECT_FALSE(resolved[0]["replacementCopy"]["chooseFile"].is_object());

    // A refusal with an answer removes the upload and gives the next attempt a new resource key.
    run.circulation.onResolve = [](const Json&) -> Json { throw refused(422, {{"reason", {"x"}}}); };
    EXPECT_THROW(submitter.submitFromDialog(run.rows[0], request), ReturnResolutionServiceException);
    EXPECT_EQ(uploads, 2);
    EXPECT_EQ(cleanups, 1);
    EXPECT_NE((*request.replacementCopy)["chooseFile"]["resourceKey"], "replacement-1");
}

}  // namespace SHELVORA_UNIT_ID
}  // namespace shelvora
