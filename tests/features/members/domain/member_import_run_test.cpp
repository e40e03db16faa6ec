#include <gtest/gtest.h>

#include "features/members/domain/member_import_preview_summary.h"
#include "features/members/domain/member_import_run.h"
#include "support/member_import_samples.h"

namespace shelvora {
namespace SHELVORA_UNIT_ID {
namespace {

const MemberImportRunTexts kTexts{"No libraries are available for this import.", "Member import failed.",
                                  "The profile image could not be saved. The member record remains imported."};

std::vector<MemberPreviewRow> readyRows(int count) {
    std::vector<MemberPreviewRow> rows(static_cast<std::size_t>(count));
    for (int index = 0; index < count; ++index) {
        MemberPreviewRow& row = rows[static_cast<std::size_t>(index)];
        row.rowNumber = index + 2;
        row.payload.rowNumber = row.rowNumber;
        row.statusText = "OK";
    }
    return rows;
}

TEST(MemberImportRunProgress, CountsNeverGoBackAndStayWithinTheTotal) {
    MemberImportRunProgress progress{.total = 200, .processed = 50, .uploadedRows = 100};
    EXPECT_DOUBLE_EQ(progress.overallRatio(), 0.3);
    progress.processed = 200;
    EXPECT_DOUBLE_EQ(progress.overallRatio(), 1.0);
    EXPECT_DOUBLE_EQ(MemberImportRunProgress{}.overallRatio(), 0.0);

    MemberImportRunProgress run{.total = 10, .processed = 6, .success = 5, .failed = 1, .uploadedRows = 8};
    const auto late = run.advanced({.processed = 3, .success = 2, .failed = 0, .uploadedRows = 4});
    EXPECT_EQ(late.processed, 6);
    EXPECT_EQ(late.success, 5);
    EXPECT_EQ(late.failed, 1);
    EXPECT_EQ(late.uploadedRows, 8);
    const auto beyond = run.advanced({.processed = 99, .uploadedRows = 99, .phase = "saving"});
    EXPECT_EQ(beyond.processed, 10);
    EXPECT_EQ(beyond.uploadedRows, 10);
    EXPECT_EQ(beyond.remaining(), 0);
    EXPECT_EQ(beyond.phase, "saving");
}

TEST(MemberImportRunProgress, ElapsedTimeReadsInMinutesAndSeconds) {
    const std::pair<long long, const char*> cases[] = {
        {0, "0s"}, {42000, "42s"}, {59999, "59s"}, {60000, "1m 00s"}, {187000, "3m 07s"}, {3725000, "62m 05s"}};
    for (const auto& [milliseconds, text] : cases) EXPECT_EQ(formatMemberImportElapsed(milliseconds), text);
}

TEST(MemberImportRun, BatchedRunSendsThousandRowsACallAndFailsRowsWithoutAResult) {
    auto rows = readyRows(2500);
    rows[0].imagePath = "/private/m1.png";
    MemberImportRun run(rows, false, kTexts);
    EXPECT_EQ(run.progress().uploadedRows, 2500);
    EXPECT_EQ(run.progress().phase, "saving");
    std::vector<std::size_t> sizes;
    const MemberImportFieldCatalog fields;
    while (run.hasNextBatch()) {
        const auto batch = run.startNextBatch(rows);
        sizes.push_back(batch.size());
        auto result = testing::memberImportSampleSuccess(batch);
        if (sizes.size() == 3) result.results.pop_back();  // the store left the last row out
        int paints = 0;
        run.finishBatch(rows, result, fields, 10, [&] { ++paints; });
        EXPECT_EQ(paints, static_cast<int>(batch.size()) / 5 + 1);
    }
    EXPECT_EQ(sizes, (std::vector<std::size_t>{1000, 1000, 500}));
    EXPECT_EQ(run.progress().processed, 2500);
    EXPECT_EQ(run.progress().success, 2499);
    EXPECT_EQ(run.progress().failed, 1);
    EXPECT_EQ(rows.back().statusText, "Member import failed.");
    ASSERT_EQ(rows.back().issues.size(), 1u);
    EXPECT_EQ(rows.back().issues[0].code, "import_failed");
    EXPECT_TRUE(rows[0].imported);
    EXPECT_EQ(rows[0].statusText, "Imported");
    ASSERT_EQ(run.imageUpdates().size(), 1u);
    EXPECT_EQ(run.imageUpdates()[0].memberId, "id-2");
    EXPECT_EQ(run.importedMembers().size(), 2499u);
    EXPECT_EQ(run.firstFailure(), "Member import failed.");
}

TEST(MemberImportRun, CountsReportedWithinABatchAddToTheEarlierBatches) {
    auto rows = readyRows(1500);
    MemberImportRun run(rows, false, kTexts);
    run.finishBatch(rows, testing::memberImportSampleSuccess(run.startNextBatch(rows)), {}, 0);
    run.startNextBatch(rows);
    run.reportCounts(200, 190, 10, 5);
    EXPECT_EQ(run.progress().processed, 1200);
    EXPECT_EQ(run.progress().success, 1190);
    EXPECT_EQ(run.progress().failed, 10);
    run.reportCounts(100, 100, 0, 6);  // late and smaller: ignored
    EXPECT_EQ(run.progress().processed, 1200);
}

TEST(MemberImportRun, ServerManagedRunLeavesRowsWithoutAResultReady) {
    auto rows = readyRows(3);
    MemberImportRun run(rows, true, kTexts);
    EXPECT_EQ(run.progress().uploadedRows, 0);
    EXPECT_EQ(run.progress().phase, "preparing");
    const auto batch = run.startNextBatch(rows);
    EXPECT_EQ(batch.size(), 3u);
    run.reportPhase({.phase = "uploading", .uploadedRows = 3}, 4);
    EXPECT_EQ(run.progress().phase, "uploading");
    auto result = testing::memberImportSampleSuccess(batch);
    result.results.pop_back();
    result.success = 2;
    run.finishBatch(rows, result, {}, 9);
    EXPECT_FALSE(run.hasNextBatch());
    EXPECT_TRUE(rows[0].imported);
    EXPECT_TRUE(rows[2].readyToImport());
    EXPECT_EQ(run.progress().processed, 2);
}

TEST(MemberImportRun, FailureMessagesBecomeIssuesByTheirWords) {
    MemberPreviewRow row;
    row.sourceValues = {{"libraries", "Nowhere"}, {"email", " a@b.org "}, {"phone", "0171"},
                        {"member id", "M7"}, {"date of birth", "1/1/1900"}};
    const MemberImportFieldCatalog fields(testing::memberImportSampleTypes());
    struct Case {
        const char* message;
        const char* code;
        const char* text;
        const char* value;
    };
    const Case cases[] = {
        {"Selected library is unavailable", "library_unavailable", "No libraries are available for this import.",
         "Nowhere"},
        {"Email already used by another member", "email_import_failed", "Email already used by another member",
         "a@b.org"},
        {"Mobile number exists", "phone_import_failed", "Mobile number exists", "0171"},
        {"Member ID taken", "member_id_import_failed", "Member ID taken", "M7"},
        {"Birth date is in the future", "date_import_failed", "Birth date is in the future", "1/1/1900"},
        {"Something else", "import_failed", "Something else", ""},
    };
    for (const Case& c : cases) {
        const MemberImportIssue issue = memberImportFailureIssue(row, c.message, fields, kTexts);
        EXPECT_EQ(issue.code, c.code) << c.message;
        EXPECT_EQ(issue.message, c.text) << c.message;
        EXPECT_EQ(issue.value, c.value) << c.message;
        EXPECT_EQ(issue.severity, "error");
    }
}

// In Arabic a saved row reads its status in Arabic and a refused row the store's reason: by its
// code and values, else by its sentence, else as the store wrote it. The field is still found from
// the English sentence.
TEST(MemberImportRun, TheStoresReasonsAndTheSavedStatusReadInTheScreensLanguage) {
    auto rows = readyRows(4);
    MemberImportRunTexts texts = kTexts;
    texts.imported = "تم الاستيراد";
    texts.language = AppLanguage::Arabic;
    MemberImportRun run(rows, false, texts);
    const auto batch = run.startNextBatch(rows);
    ASSERT_EQ(batch.size(), 4u);
    MemberImportBatchResult result = testing::memberImportSampleSuccess(batch);
    MemberImportResult& coded = result.results[1];
    coded.success = false;
    coded.message = "Phone cannot exceed 255 characters.";
    coded.code = "text_too_long";
    coded.values = {{"label", "Phone"}, {"max", "255"}};
    MemberImportResult& bySentence = result.results[2];
    bySentence.success = false;
    bySentence.message = "An account with this email already exists.";
    MemberImportResult& unknown = result.results[3];
    unknown.success = false;
    unknown.message = "A sentence nobody translated yet.";
    run.finishBatch(rows, result, {}, 0);

    EXPECT_EQ(rows[0].statusText, "تم الاستيراد");
    EXPECT_EQ(rows[1].statusText, "لا يمكن أن يتجاوز Phone 255 من الأحرف.");
    EXPECT_EQ(rows[1].issues[0].code, "phone_import_failed");
    EXPECT_EQ(rows[2].statusText, "يوجد حساب بهذا البريد الإلكتروني بالفعل.");
    EXPECT_EQ(rows[2].issues[0].code, "email_import_failed");
    EXPECT_EQ(rows[3].statusText, "A sentence nobody translated yet.");
    // The error export takes the row's errors, so it reads as the screen does.
    EXPECT_EQ(rows[2].errors, std::vector<std::string>{rows[2].statusText});
}

TEST(MemberImportPreviewSummary, PagesOfTwentyFiveAndTheirErrorMarks) {
    std::vector<MemberPreviewRow> rows(26);
    for (std::size_t index = 0; index < rows.size(); ++index) rows[index].rowNumber = static_cast<long long>(index) + 2;
    rows[25].errors = {"Membership plan is not recognized."};
    std::vector<const MemberPreviewRow*> all;
    for (const auto& row : rows) all.push_back(&row);
    const auto first = memberImportPreviewPage({all.begin(), all.begin() + 25}, 0);
    EXPECT_EQ(first.pageCount, 1);
    EXPECT_EQ(first.rows.size(), 25u);
    const auto both = memberImportPreviewPage(all, 1);
    EXPECT_EQ(both.pageCount, 2);
    EXPECT_EQ(both.rows.size(), 1u);
    EXPECT_EQ(both.errorPages, std::set<int>{1});
    const auto beyond = memberImportPreviewPage(all, 7);
    EXPECT_EQ(beyond.shownPage, 1);
    const auto none = memberImportPreviewPage({}, 0);
    EXPECT_EQ(none.pageCount, 1);
    EXPECT_TRUE(none.rows.empty());
}

TEST(MemberImportPreviewSummary, TheSearchIndexFindsWhatTheRowFilterFinds) {
    std::vector<MemberPreviewRow> rows(4);
    rows[0].rowNumber = 12;
    rows[0].name = "Amina RAHMAN";
    rows[1].rowNumber = 13;
    rows[1].name = "\u00c9lodie \u00c7elik";
    rows[1].warnings = {"Profile image was not found in the selected ZIP."};
    rows[2].rowNumber = 14;
    rows[2].errors = {"Membership plan is not recognized."};
    rows[3].rowNumber = 15;
    rows[3].email = "x@example.org";
    rows[3].skipped = true;
    const MemberImportPreviewSearch index(rows);
    for (const char* filter : {"all", "errors", "warnings", "ready", "skipped"}) {
        for (const char* search : {"", "rahman", " 1", "\u00e9lodie", "plan is", "zip", "example.org", "nobody", "an\x1fr"}) {
            EXPECT_EQ(index.filter(rows, filter, search), filterMemberPreviewRows(rows, filter, search))
                << filter << " / " << search;
        }
    }
}

TEST(MemberImportPreviewSummary, CompleteOnlyAfterACleanFinishedRun) {
    std::vector<MemberPreviewRow> rows(2);
    markMemberImportRowImported(rows[0]);
    markMemberImportRowImported(rows[1]);
    const MemberImportRunProgress done{.total = 2, .processed = 2, .success = 2, .phase = "completed"};
    EXPECT_TRUE(memberImportCompletedCleanly(countMemberImportPreview(rows), done, std::nullopt));
    EXPECT_TRUE(memberImportCompletedCleanly(countMemberImportPreview(rows), done, std::string("  ")));
    EXPECT_FALSE(memberImportCompletedCleanly(countMemberImportPreview(rows), done, std::string("Import cancelled.")));
    auto saving = done;
    saving.phase = "saving";
    EXPECT_FALSE(memberImportCompletedCleanly(countMemberImportPreview(rows), saving, std::nullopt));
    auto failed = done;
    failed.failed = 1;
    EXPECT_FALSE(memberImportCompletedCleanly(countMemberImportPreview(rows), failed, std::nullopt));
    EXPECT_FALSE(memberImportCompletedCleanly(countMemberImportPreview(rows), std::nullopt, std::nullopt));
    auto withImageWarning = rows;
    markMemberImportImageFailure(withImageWarning[1], kTexts);
    EXPECT_TRUE(withImageWarning[1].imported);
    EXPECT_EQ(countMemberImportPreview(withImageWarning).attention, 1);
    EXPECT_FALSE(memberImportCompletedCleanly(countMemberImportPreview(withImageWarning), done, std::nullopt));
    auto withReady = rows;
    withReady.emplace_back();
    EXPECT_FALSE(memberImportCompletedCleanly(countMemberImportPreview(withReady), done, std::nullopt));
}

}  // namespace
}  // namespace SHELVORA_UNIT_ID
}  // namespace shelvora
