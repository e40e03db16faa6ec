#include "features/members/presentation/member_import_dialog.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QTest>

#include <gtest/gtest.h>

#include <atomic>
#include <fstream>
#include <future>
#include <mutex>

#include "core/widgets/app_notification_message.h"
#include "core/widgets/localization_scope.h"
#include "core/widgets/ui_timer.h"
#include "features/members/presentation/member_import_cancel_dialog.h"
#include "features/members/presentation/member_import_controls.h"
#include "features/members/presentation/member_import_fix_dialog.h"
#include "features/members/presentation/member_import_page_strip.h"
#include "support/member_import_samples.h"
#include "support/test_environment.h"
#include "support/ui_test_support.h"

namespace shelvora {
namespace SHELVORA_UNIT_ID {
namespace {

using testing::processEventsUntil;

// The store's side of an import: records every call and answers each row saved, unless a test
// changes the answer; a call can be held until the test lets it go.
struct FakeStore {
    std::mutex mutex;
    std::vector<std::size_t> calls;
    std::vector<std::string> modes;
    std::atomic<int> started{0};
    int holdCall = 0;  // 1-based call to hold; 0: none
    std::promise<void> release;
    std::function<MemberImportBatchResult(const MemberImport&)> answer;
    std::vector<std::string> imagesSaved;
    std::set<std::string> failingImages;

    MemberImportBatchResult import(MemberImport import) {
        const int call = ++started;
        {
            std::lock_guard lock(mutex);
            calls.push_back(import.rows.size());
            modes.push_back(import.mode);
        }
        if (call == holdCall) release.get_future().wait();
        return answer ? answer(import) : testing::memberImportSampleSuccess(import.rows);
    }
    void saveImage(const std::string& memberId, const std::string&) {
        std::lock_guard lock(mutex);
        if (failingImages.count(memberId)) throw std::runtime_error("Unable to save member profile image.");
        imagesSaved.push_back(memberId);
    }
};

class MemberImportDialogTest : public ::testing::Test {
protected:
    void SetUp() override { LocalizationScope::setLanguage("en"); }

    MemberImportDialogInputs inputs() {
        MemberImportDialogInputs made;
        made.memberTypes = testing::memberImportSampleTypes();
        made.membershipPlans = testing::memberImportSamplePlans();
        made.libraries = testing::memberImportSampleLibraries(1);
        made.country = Country{"Bangladesh", "BD", "+880"};
        made.dateFormat = "d/m/Y";
        made.onImport = [this](MemberImport import) { return store.import(std::move(import)); };
        made.onImageUpdate = [this](const std::string& id, const std::string& path) { store.saveImage(id, path); };
        return made;
    }
    MemberImportDialogPlatform platform() {
        MemberImportDialogPlatform made;
        made.execDialog = [this](QDialog& dialog) { return onDialog ? onDialog(dialog) : int(QDialog::Rejected); };
        made.chooseSavePath = [this](QWidget*, const QString& title, const std::string& name) {
            ++saveDialogs;
            saveTitle = title;
            suggestedName = name;
            if (onSave) onSave();
            return savePath ? std::optional<std::string>((folder.root() / *savePath).string()) : std::nullopt;
        };
        made.openUrl = [this](const std::string& url) { openedUrl = url; };
        made.askDateFormat = [](QWidget*, const MemberImportDateDecision&, const std::string&) {
            return std::optional<std::string>("d/m/Y");
        };
        made.nowMilliseconds = [this] { return clock; };
        made.imageRoot = folder.root();
        return made;
    }
    MemberImportDialog& open(MemberImportDialogInputs given) {
        dialog = std::make_unique<MemberImportDialog>(std::move(given), platform());
        dialog->resize(1120, 800);
        dialog->show();
        return *dialog;
    }
    MemberImportDialog& open() { return open(inputs()); }
    std::string file(const std::string& name, const std::string& content) {
        const auto path = folder.root() / name;
        std::ofstream(path, std::ios::binary) << content;
        return path.string();
    }
    void idle() { ASSERT_TRUE(processEventsUntil([this] { return !dialog->isBusy(); }, 20000)); }
    void validated(int rows, int badPlanEvery = 0, int photos = 0) {
        if (photos > 0) {
            dialog->chooseZip(file("photos.zip", testing::memberImportSamplePhotoZip(1, photos)));
            idle();
        }
        dialog->chooseSpreadsheet(file("members.csv", testing::memberImportSampleCsv(rows, badPlanEvery)));
        dialog->validate();
        idle();
        ASSERT_EQ(dialog->previewRows().size(), static_cast<std::size_t>(rows));
    }
    void imported() {
        dialog->importValidRows();
        idle();
    }
    long long importedCount() const {
        long long count = 0;
        for (const MemberPreviewRow& row : dialog->previewRows()) count += row.imported ? 1 : 0;
        return count;
    }
    // Applies a fix and waits for its rebuild.
    std::optional<MemberPreviewRow> fix(long long row, MemberImportFixValues values, MemberImportFixScope scope = {}) {
        bool finished = false;
        std::optional<MemberPreviewRow> refreshed;
        dialog->applyRowOverride(row, values, scope, {}, [&](std::optional<MemberPreviewRow> answer) {
            refreshed = std::move(answer);
            finished = true;
        });
        EXPECT_TRUE(processEventsUntil([&] { return finished; }, 20000));
        return refreshed;
    }

    testing::IsolatedDataFolder folder;
    FakeStore store;
    std::function<int(QDialog&)> onDialog;
    std::function<void()> onSave;
    std::optional<std::string> savePath = "saved.csv";
    int saveDialogs = 0;
    QString saveTitle;
    std::string suggestedName;
    std::string openedUrl;
    long long clock = 1000;
    std::unique_ptr<MemberImportDialog> dialog;
};

TEST_F(MemberImportDialogTest, ACancelDuringTheSecondCallLetsItFinishAndSavesNoImages) {
    open();
    validated(2500, 0, 3);
    store.holdCall = 2;
    dialog->importValidRows();
    ASSERT_TRUE(processEventsUntil([&] { return store.started.load() == 2; }, 20000));
    EXPECT_EQ(dialog->leftButton()->text(), "Cancel import");
    EXPECT_EQ(dialog->primaryButton()->text(), "Working...");
    int asked = 0;
    onDialog = [&](QDialog&) {
        ++asked;
        return int(QDialog::Rejected);
    };
    QTest::keyClick(dialog.get(), Qt::Key_Escape);  // no shortcut during a run
    EXPECT_EQ(asked, 0);
    dialog->reject();  // a dismiss request asks whether to cancel
    EXPECT_EQ(asked, 1);
    EXPECT_FALSE(dialog->cancelRequested());
    EXPECT_FALSE(dialog->primaryButton()->isEnabled());
    onDialog = [](QDialog& shown) {
        auto& cancel = dynamic_cast<MemberImportCancelDialog&>(shown);
        const QString challenge = cancel.challenge();
        EXPECT_GE(challenge.toInt(), 1000);
        EXPECT_LE(challenge.toInt(), 1999);
        cancel.field()->setText("12");
        EXPECT_FALSE(cancel.confirmButton()->isEnabled());
        cancel.confirm();
        EXPECT_NE(cancel.result(), QDialog::Accepted);
        cancel.field()->setText("  " + challenge + " ");
        EXPECT_TRUE(cancel.confirmButton()->isEnabled());
        cancel.confirm();
        return cancel.result();
    };
    dialog->leftButton()->click();
    EXPECT_TRUE(dialog->cancelRequested());
    EXPECT_EQ(dialog->error(), "Cancelling import after the current batch finishes...");
    store.release.set_value();
    idle();
    EXPECT_EQ(store.calls, (std::vector<std::size_t>{1000, 1000}));
    EXPECT_EQ(dialog->error(), "Import cancelled. 2000 saved, 0 failed, 500 not imported.");
    EXPECT_TRUE(store.imagesSaved.empty());
    EXPECT_EQ(importedCount(), 2000);
    EXPECT_FALSE(dialog->cancelRequested());
    EXPECT_EQ(dialog->leftButton()->text(), "Close");
    EXPECT_EQ(dialog->primaryButton()->text(), "Import valid rows");
    EXPECT_TRUE(dialog->primaryButton()->isEnabled());
}

TEST_F(MemberImportDialogTest, TheCancelQuestionIgnoresEnterUntilTheNumberIsTyped) {
    MemberImportCancelDialog cancel(nullptr, [] { return 417; });
    EXPECT_EQ(cancel.challenge(), "1417");
    EXPECT_EQ(cancel.windowTitle(), "Cancel import?");
    cancel.show();
    cancel.field()->setText("1418");
    QTest::keyClick(cancel.field(), Qt::Key_Return);
    EXPECT_TRUE(cancel.isVisible());
    cancel.field()->setText(" 1417");
    QTest::keyClick(cancel.field(), Qt::Key_Return);
    EXPECT_EQ(cancel.result(), QDialog::Accepted);
}

TEST_F(MemberImportDialogTest, FailedPhotosLeaveTheirMembersImportedWithAWarning) {
    open();
    validated(4, 0, 3);
    store.failingImages = {"id-2", "id-4"};
    imported();
    EXPECT_EQ(importedCount(), 4);
    EXPECT_EQ(store.imagesSaved, (std::vector<std::string>{"id-3"}));
    EXPECT_EQ(dialog->error(), "Member import finished, but 2 profile image(s) could not be saved. Review the warning "
                               "rows and retry those images.");
    const MemberPreviewRow* first = dialog->previewRow(2);
    ASSERT_TRUE(first);
    EXPECT_TRUE(first->imported);
    EXPECT_EQ(first->statusText, "The profile image could not be saved. The member record remains imported.");
    EXPECT_EQ(first->issues.back().code, "image_save_failed");
    EXPECT_EQ(dialog->primaryButton()->text(), "Import valid rows");
    EXPECT_FALSE(dialog->completedCleanly());
    EXPECT_EQ(dialog->progress()->phase, "completed");
}

TEST_F(MemberImportDialogTest, ClosingWhileWorkRunsDoesNothing) {
    open();
    dialog->chooseSpreadsheet(file("members.csv", testing::memberImportSampleCsv(30)));
    dialog->validate();
    EXPECT_TRUE(dialog->isBusy());
    dialog->requestClose();
    dialog->reject();
    EXPECT_TRUE(dialog->isVisible());
    idle();
    // Images being stored: the left button is inert and closing is refused.
    std::promise<void> letGo;
    auto held = letGo.get_future().share();
    std::atomic<bool> saving{false};
    dialog.reset();
    MemberImportDialogInputs slow = inputs();
    slow.onImageUpdate = [&, held](const std::string&, const std::string&) {
        saving = true;
        held.wait();
    };
    open(slow);
    dialog->chooseZip(file("photos.zip", testing::memberImportSamplePhotoZip(1, 2)));
    idle();
    dialog->chooseSpreadsheet(file("members.csv", testing::memberImportSampleCsv(2)));
    dialog->validate();
    idle();
    dialog->importValidRows();
    ASSERT_TRUE(processEventsUntil([&] { return saving.load() && dialog->isSavingImages(); }, 20000));
    EXPECT_FALSE(dialog->leftButton()->isEnabled());
    dialog->requestClose();
    EXPECT_TRUE(dialog->isVisible());
    EXPECT_FALSE(dialog->answer());
    letGo.set_value();
    idle();
    EXPECT_TRUE(dialog->completedCleanly());
    EXPECT_EQ(dialog->primaryButton()->text(), "Complete");
    dialog->primaryButton()->click();
    ASSERT_TRUE(dialog->answer());
    EXPECT_EQ(dialog->answer()->size(), 2u);
}

TEST_F(MemberImportDialogTest, AFixAfterARunKeepsImportedRowsAndClosingReturnsEveryMember) {
    open();
    validated(3, 3);
    EXPECT_EQ(dialog->summaryLabel()->text().contains("2 valid"), true);
    imported();
    EXPECT_EQ(importedCount(), 2);
    EXPECT_TRUE(dialog->summaryLabel()->text().contains("2 imported"));
    // The fix rebuilds every row; the two imported stay imported and are not sent again.
    const auto refreshed = fix(4, {.values = {{"membership_plan", "GLD"}}});
    ASSERT_TRUE(refreshed);
    EXPECT_TRUE(refreshed->readyToImport());
    EXPECT_EQ(importedCount(), 2);
    EXPECT_EQ(dialog->previewRow(2)->statusText, "Imported");
    imported();
    EXPECT_EQ(store.calls, (std::vector<std::size_t>{2, 1}));
    EXPECT_EQ(importedCount(), 3);
    dialog->requestClose();
    ASSERT_TRUE(dialog->answer());
    EXPECT_EQ(dialog->answer()->size(), 3u);
}

TEST_F(MemberImportDialogTest, TwoOverlappingFixesAreBothKept) {
    open();
    validated(6, 2);
    int finished = 0;
    const auto done = [&](std::optional<MemberPreviewRow>) { ++finished; };
    dialog->applyRowOverride(3, {.values = {{"membership_plan", "BASIC"}}}, {}, {}, done);
    dialog->applyRowOverride(5, {.values = {{"membership_plan", "GLD"}}}, {}, {}, done);
    ASSERT_TRUE(processEventsUntil([&] { return finished == 2 && !dialog->isBusy(); }, 20000));
    EXPECT_TRUE(dialog->previewRow(3)->readyToImport());
    EXPECT_TRUE(dialog->previewRow(5)->readyToImport());
    EXPECT_FALSE(dialog->previewRow(7)->readyToImport());
    EXPECT_EQ(dialog->previewRow(5)->planName, "Gold");
}

TEST_F(MemberImportDialogTest, RowsMissingFromAResultFailAndLibraryMessagesAreMapped) {
    open();
    validated(3);
    store.answer = [](const MemberImport& import) {
        MemberImportBatchResult result;
        result.results.push_back({import.rows[0].rowNumber, false, "", "Selected library is unavailable", std::nullopt});
        result.failed = 1;
        return result;
    };
    imported();
    EXPECT_EQ(dialog->previewRow(2)->statusText, "No libraries are available for this import.");
    EXPECT_EQ(dialog->previewRow(3)->issues.front().code, "import_failed");
    EXPECT_EQ(dialog->previewRow(3)->statusText, "Member import failed.");
    EXPECT_EQ(dialog->error(), "No libraries are available for this import.");
    EXPECT_EQ(dialog->primaryButton()->text(), "Import valid rows");
    EXPECT_FALSE(dialog->primaryButton()->isEnabled());  // failed rows are not sent again
    dialog->importValidRows();
    EXPECT_EQ(dialog->error(), "No valid rows are ready to import.");
}

TEST_F(MemberImportDialogTest, TheServerManagedRunSendsEveryRowInOneCall) {
    MemberImportDialogInputs cloud = inputs();
    cloud.isCloud = true;
    open(cloud);
    validated(1200);
    store.answer = [](const MemberImport& import) {
        import.onPhaseProgress({.phase = "uploading", .uploadedRows = 600});
        auto sent = import.rows;
        sent.pop_back();
        return testing::memberImportSampleSuccess(sent);
    };
    imported();
    EXPECT_EQ(store.calls, (std::vector<std::size_t>{1200}));
    EXPECT_EQ(importedCount(), 1199);
    EXPECT_TRUE(dialog->previewRows().back().readyToImport());
}

TEST_F(MemberImportDialogTest, ThePreviewPagesSearchesAndMarksErrorPages) {
    open();
    EXPECT_EQ(dialog->summaryLabel()->text(), "<b>0 rows checked, 0 valid, <span style=\"color:#dc2626\">0 need "
                                              "attention</span></b>");
    EXPECT_FALSE(dialog->validateButton()->isEnabled());
    EXPECT_FALSE(dialog->exportErrorsButton()->isEnabled());
    EXPECT_EQ(dialog->table()->item(0, 2)->text(), "No preview rows match the current filter.");
    EXPECT_TRUE(dialog->pageTextLabel()->text().startsWith("0 rows  |  "));
    EXPECT_TRUE(dialog->pageTextLabel()->text().contains("0 pages with errors"));
    EXPECT_EQ(dialog->pageStrip()->pageCount(), 1);
    validated(26, 26);
    EXPECT_EQ(dialog->pageStrip()->pageCount(), 2);
    EXPECT_EQ(dialog->table()->rowCount(), 25);
    EXPECT_TRUE(dialog->pageTextLabel()->text().contains("1 page with errors"));
    EXPECT_EQ(dialog->pageStrip()->errorPages(), std::set<int>{1});
    // Pressing the second button shows the second page.
    QTest::mouseClick(dialog->pageStrip(), Qt::LeftButton, {}, dialog->pageStrip()->buttonRect(1).center());
    EXPECT_EQ(dialog->page(), 1);
    EXPECT_EQ(dialog->pageStrip()->currentPage(), 1);
    EXPECT_EQ(dialog->table()->rowCount(), 1);
    EXPECT_EQ(dialog->table()->item(0, 0)->text(), "27");
    EXPECT_EQ(dialog->table()->item(0, 1)->text(), "1 error");
    dialog->searchField()->setText("nobody here");
    EXPECT_EQ(dialog->page(), 0);
    EXPECT_EQ(dialog->table()->item(0, 2)->text(), "No preview rows match the current filter.");
    dialog->searchField()->setText("student 1");
    EXPECT_EQ(dialog->table()->rowCount(), 11);  // 1, 10-19
    dialog->setFilter("errors");
    EXPECT_TRUE(dialog->pageTextLabel()->text().startsWith("0 rows"));
}

TEST_F(MemberImportDialogTest, ErrorDotsPulseOnTheirOwnTimings) {
    EXPECT_EQ(memberImportPulseRunMilliseconds(0), 950);
    EXPECT_EQ(memberImportPulseRunMilliseconds(1), 1090);
    EXPECT_EQ(memberImportPulseRunMilliseconds(5), 950);
    // Page 0 starts at once; page 1 after 120 ms; page 5 after 600 ms.
    EXPECT_TRUE(memberImportPulseAt(0, 0).started);
    EXPECT_DOUBLE_EQ(memberImportPulseAt(0, 0).scale, 0.72);
    EXPECT_NEAR(memberImportPulseAt(950, 0).scale, 1.18, 1e-9);
    EXPECT_NEAR(memberImportPulseAt(950, 0).opacity, 1.0, 1e-9);
    EXPECT_NEAR(memberImportPulseAt(1900, 0).scale, 0.72, 1e-9);  // forward, then back
    EXPECT_FALSE(memberImportPulseAt(119, 1).started);
    EXPECT_DOUBLE_EQ(memberImportPulseAt(119, 1).opacity, 0.58);
    EXPECT_TRUE(memberImportPulseAt(120, 1).started);
    EXPECT_NEAR(memberImportPulseAt(120 + 1090, 1).scale, 1.18, 1e-9);
    EXPECT_FALSE(memberImportPulseAt(599, 5).started);
    EXPECT_NEAR(memberImportPulseAt(600 + 950, 5).scale, 1.18, 1e-9);
}

TEST_F(MemberImportDialogTest, TheFixDialogShowsControlsByIssueAndWalksBetweenRows) {
    open();
    validated(6, 2, 6);
    std::vector<long long> shownRows;
    std::vector<QString> counts;
    onDialog = [&](QDialog& shown) {
        auto& fixDialog = dynamic_cast<MemberImportFixDialog&>(shown);
        shownRows.push_back(fixDialog.row().rowNumber);
        counts.push_back(fixDialog.findChild<QLabel*>("member-import-fix-count")->text());
        // A plan issue offers a choice and no skip buttons.
        EXPECT_TRUE(fixDialog.findChild<QPushButton*>("member-import-fix-similar"));
        EXPECT_FALSE(fixDialog.findChild<QPushButton*>("member-import-fix-skip-column"));
        if (shownRows.size() < 4) {
            fixDialog.navigate("next");
            return fixDialog.result();
        }
        return int(QDialog::Rejected);
    };
    dialog->showRowIssues(3);
    EXPECT_EQ(shownRows, (std::vector<long long>{3, 5, 7, 3}));  // wraps round
    EXPECT_EQ(counts.front(), "1 issue found. Fixes stay inside this import.");

    // "Fix similar rows" on one row clears the same plan on every row.
    onDialog = [&](QDialog& shown) {
        auto& fixDialog = dynamic_cast<MemberImportFixDialog&>(shown);
        const MemberImportIssue issue = fixDialog.row().issues.front();
        fixDialog.setPending(issue, "GLD");
        fixDialog.saveChoice(issue, true);
        EXPECT_TRUE(fixDialog.isApplying());
        EXPECT_TRUE(processEventsUntil([&] { return !fixDialog.isApplying(); }, 20000));
        EXPECT_TRUE(fixDialog.row().issues.empty());
        EXPECT_EQ(fixDialog.progressDone(), 3);
        EXPECT_EQ(fixDialog.progressTotal(), 3);
        EXPECT_TRUE(fixDialog.findChild<QLabel*>("member-import-fix-count")->text().startsWith("0 issues"));
        return int(QDialog::Rejected);
    };
    dialog->showRowIssues(3);
    for (long long row : {3, 5, 7}) EXPECT_TRUE(dialog->previewRow(row)->readyToImport()) << row;
    EXPECT_EQ(dialog->rowOverrides().size(), 3u);
}

TEST_F(MemberImportDialogTest, SkipIgnoreImageAndStripCode) {
    MemberImportDialogInputs uk = inputs();
    uk.country = Country{"United Kingdom", "GB", "+44"};
    open(uk);
    std::string csv = testing::memberImportSampleCsv(2);
    csv.replace(csv.find("01711000001"), 11, "+44 20 0000 0000");
    dialog->chooseZip(file("photos.zip", testing::memberImportSamplePhotoZip(2, 2)));
    idle();
    dialog->chooseSpreadsheet(file("members.csv", csv));
    dialog->validate();
    idle();
    const MemberPreviewRow* first = dialog->previewRow(2);
    ASSERT_TRUE(first);
    std::set<std::string> codes;
    for (const auto& issue : first->issues) codes.insert(issue.code);
    EXPECT_EQ(codes, (std::set<std::string>{"phone_country_code", "image_missing"}));
    onDialog = [&](QDialog& shown) {
        auto& fixDialog = dynamic_cast<MemberImportFixDialog&>(shown);
        const auto waitApplied = [&] { EXPECT_TRUE(processEventsUntil([&] { return !fixDialog.isApplying(); }, 20000)); };
        for (const MemberImportIssue& issue : fixDialog.row().issues) {
            if (issue.code == "phone_country_code") {
                EXPECT_TRUE(fixDialog.findChild<QPushButton*>("member-import-fix-strip-code"));
                fixDialog.stripCode(issue);
                break;
            }
        }
        waitApplied();
        EXPECT_EQ(fixDialog.row().issues.size(), 1u);
        if (fixDialog.row().issues.size() != 1) return int(QDialog::Rejected);
        EXPECT_EQ(fixDialog.row().issues.front().code, "image_missing");
        EXPECT_TRUE(fixDialog.findChild<QPushButton*>("member-import-fix-ignore-image"));
        fixDialog.ignoreImage(fixDialog.row().issues.front());
        waitApplied();
        EXPECT_TRUE(fixDialog.row().issues.empty());
        EXPECT_TRUE(fixDialog.findChildren<MemberImportNotice*>().size() >= 1);
        fixDialog.toggleSkip();
        waitApplied();
        EXPECT_TRUE(fixDialog.row().skipped);
        bool skippedNotice = false;
        for (auto* notice : fixDialog.findChildren<MemberImportNotice*>()) {
            skippedNotice |= notice->isVisibleTo(&fixDialog) && notice->text() == "This row is marked as skipped.";
        }
        EXPECT_TRUE(skippedNotice);
        EXPECT_EQ(fixDialog.findChild<QPushButton*>("member-import-fix-skip-row")->text(), "Unskip row");
        return int(QDialog::Rejected);
    };
    dialog->showRowIssues(2);
    const MemberImportRowFix& fixes = dialog->rowOverrides().at(2);
    EXPECT_EQ(*fixes.value("phone"), "2000000000");
    EXPECT_TRUE(fixes.ignoreProfileImage);
    EXPECT_TRUE(dialog->previewRow(2)->skipped);
    EXPECT_FALSE(dialog->previewRow(2)->imageBytes);
    // "Skip this column" empties the field on every row.
    fix(3, {.values = {{"phone", ""}}}, {.applyColumn = true, .key = "phone"});
    for (const auto& [row, rowFix] : dialog->rowOverrides()) EXPECT_EQ(*rowFix.value("phone"), "") << row;
    EXPECT_EQ(dialog->rowOverrides().size(), 2u);
}

TEST_F(MemberImportDialogTest, DocumentsAreSavedOnceAtATime) {
    open();
    dialog->downloadTemplate();
    EXPECT_EQ(suggestedName, "member-import-template.csv");
    EXPECT_EQ(saveTitle, "Save member import template");
    std::ifstream saved(folder.root() / "saved.csv", std::ios::binary);
    std::string text((std::istreambuf_iterator<char>(saved)), {});
    EXPECT_EQ(text.rfind("\"Member Type Code\",\"Membership Plan Code\"", 0), 0u);
    dialog->openGuide();
    EXPECT_NE(openedUrl.find("/member/import"), std::string::npos);

    validated(3, 3);
    savePath = "errors.csv";
    dialog->exportErrors();
    EXPECT_EQ(suggestedName.rfind("member-import-errors-", 0), 0u);
    std::ifstream errors(folder.root() / "errors.csv", std::ios::binary);
    std::string errorText((std::istreambuf_iterator<char>(errors)), {});
    EXPECT_NE(errorText.find("\"Membership plan is not recognized.\""), std::string::npos);
    EXPECT_NE(errorText.find("\"Error Reason\""), std::string::npos);

    imported();
    ASSERT_TRUE(dialog->saveReportButton()->isVisibleTo(dialog.get()));
    const int before = saveDialogs;
    onSave = [&] {
        EXPECT_TRUE(dialog->isSavingReport());
        EXPECT_EQ(dialog->saveReportButton()->text(), "Saving...");
        dialog->saveImportReport();  // a second press while saving: ignored
    };
    savePath = "report.csv";
    dialog->saveImportReport();
    EXPECT_EQ(saveDialogs, before + 1);
    EXPECT_FALSE(dialog->isSavingReport());
    EXPECT_EQ(suggestedName.rfind("member-import-report-", 0), 0u);
}

TEST_F(MemberImportDialogTest, WithoutPlansTheSetupWarningShowsAndNothingStarts) {
    MemberImportDialogInputs empty = inputs();
    empty.membershipPlans.clear();
    open(empty);
    EXPECT_TRUE(dialog->findChild<QFrame*>("member-import-setup-warning")->isVisibleTo(dialog.get()));
    EXPECT_FALSE(dialog->templateButton()->isEnabled());
    EXPECT_FALSE(dialog->findChild<QPushButton*>("member-import-spreadsheet")->isEnabled());
    EXPECT_FALSE(dialog->validateButton()->isEnabled());
    dialog->validate();
    EXPECT_EQ(dialog->error(), "Create a member type, membership plan, and library before importing members.");
    EXPECT_EQ(dialog->leftButton()->text(), "Cancel");
    dialog->leftButton()->click();
    EXPECT_FALSE(dialog->answer());
}

TEST_F(MemberImportDialogTest, ProgressPanelTextsFollowTheRun) {
    open();
    validated(120);
    store.holdCall = 1;
    store.answer = [](const MemberImport& import) {
        import.onProgress(40, 40, 0);
        import.onProgress(20, 20, 0);  // late and smaller: ignored
        return testing::memberImportSampleSuccess(import.rows);
    };
    dialog->importValidRows();
    ASSERT_TRUE(processEventsUntil([&] { return store.started.load() == 1; }, 20000));
    clock += 60000;
    QTest::qWait(1100);
    // Batched: every row counts as delivered from the start.
    EXPECT_EQ(dialog->progressCountLabel()->text(), "20% overall");
    EXPECT_TRUE(dialog->elapsedLabel()->text().startsWith("Elapsed 1m 0"));
    EXPECT_EQ(dialog->progressStatusLabel()->text(), "120 uploaded, 0 saved, 0 failed, 120 waiting");
    store.release.set_value();
    ASSERT_TRUE(processEventsUntil([&] { return dialog->progress()->processed >= 40; }, 20000));
    idle();
    EXPECT_EQ(dialog->progressCountLabel()->text(), "120/120");
    EXPECT_FALSE(dialog->elapsedLabel()->isVisibleTo(dialog.get()));
    EXPECT_EQ(dialog->progressStatusLabel()->text(), "Member import completed successfully.");
    EXPECT_EQ(dialog->banner()->options().message, "Member import completed successfully.");
}

}  // namespace
}  // namespace SHELVORA_UNIT_ID
}  // namespace shelvora
