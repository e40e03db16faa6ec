#include <QLabel>
#include <QPushButton>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QThreadPool>

#include <gtest/gtest.h>

#include <filesystem>
#include <mutex>

#include "core/utils/zip_memory_writer.h"
#include "features/members/presentation/member_import_controls.h"
#include "features/staff_accounts/presentation/staff_import_dialog.h"
#include "support/fake_import_files.h"
#include "support/fixture_files.h"
#include "support/select_field_choice.h"
#include "support/ui_test_support.h"

namespace shelvora::testing {
namespace SHELVORA_UNIT_ID {
namespace {

using namespace staff_import;

constexpr const char* kThreeStaff =
    "Full Name,Email,Password,Photo\n"
    "Nusrat Jahan,nusrat@example.com,secret1,nusrat.png\n"
    "Karim Ahmed,karim@example.com,secret2,\n"
    "Mina Roy,mina@example.com,secret3,\n";

CollectionImportPickedFile picked(const std::string& name, const std::string& bytes) {
    CollectionImportPickedFile file;
    file.name = name;
    file.bytes = bytes;
    return file;
}

class StaffImportDialogTest : public UiStateFixture {
protected:
    void SetUp() override {
        UiStateFixture::SetUp();
        files = std::make_shared<FakeImportFiles>();
        StaffRole role;
        role.id = "role-lib";
        role.name = "Librarian";
        Library main;
        main.id = "lib-main";
        main.name = "Main Library";
        main.isMain = true;
        inputs.roles = {role};
        inputs.libraries = {main};
        inputs.defaultCountry = CountryService::getByCode("BD");
        inputs.today = "2026-03-01";
    }
    void TearDown() override {
        dialog.reset();
        QThreadPool::globalInstance()->waitForDone();
        processEventsFor(10);
        UiStateFixture::TearDown();
    }

    StaffImportDialog* open() {
        StaffImportDialogHooks hooks;
        hooks.files = files;
        hooks.today = [] { return std::string("2026-03-02"); };
        dialog = std::make_unique<StaffImportDialog>(
            inputs,
            [this](const StaffImportPayload& payload) {
                std::lock_guard lock(mutex);
                payloads.push_back(payload);
                if (payload.email == failingEmail) return StaffImportRowResult{std::nullopt, failure};
                StaffAccount saved;
                saved.id = "acc-" + payload.email;
                saved.email = payload.email;
                saved.name = payload.name;
                return StaffImportRowResult{saved, std::nullopt};
            },
            hooks);
        dialog->resize(980, 820);
        dialog->show();
        return dialog.get();
    }
    void validate() {
        bool done = false;
        QObject::connect(dialog.get(), &StaffImportDialog::validationFinished, [&] { done = true; });
        dialog->validateButton()->click();
        ASSERT_TRUE(processEventsUntil([&] { return done; }));
    }
    void chooseSpreadsheet(const std::string& name, const std::string& bytes) {
        files->picks.push_back(picked(name, bytes));
        dialog->spreadsheetCard()->click();
    }
    void chooseZip(const std::string& bytes) {
        bool done = false;
        QObject::connect(dialog.get(), &StaffImportDialog::archiveRead, [&] { done = true; });
        files->picks.push_back(picked("photos.zip", bytes));
        dialog->zipCard()->click();
        ASSERT_TRUE(processEventsUntil([&] { return done; }));
    }
    void runImport() {
        bool done = false;
        QObject::connect(dialog.get(), &StaffImportDialog::importFinished, [&] { done = true; });
        dialog->importButton()->click();
        ASSERT_TRUE(processEventsUntil([&] { return done; }));
    }
    std::string saved(const std::string& name) {
        files->savePath = (folder / name).string();
        return (folder / name).string();
    }
    QString cell(int row, int column) const { return dialog->previewTable()->item(row, column)->text(); }

    QTemporaryDir temporary;
    std::filesystem::path folder = temporary.path().toStdString();
    std::shared_ptr<FakeImportFiles> files;
    ImportInputs inputs;
    std::unique_ptr<StaffImportDialog> dialog;
    std::mutex mutex;
    std::vector<StaffImportPayload> payloads;
    std::string failingEmail;
    std::optional<std::string> failure;
};

TEST_F(StaffImportDialogTest, APhotoMissingFromTheArchiveKeepsTheImportClosedUntilAnArchiveFits) {
    open();
    EXPECT_FALSE(dialog->validateButton()->isEnabled());
    dialog->buildPreview();
    EXPECT_EQ(dialog->errorMessage(), "Choose a staff spreadsheet first.");

    chooseSpreadsheet("staff.csv", kThreeStaff);
    EXPECT_EQ(dialog->spreadsheetCard()->valueText(), "staff.csv");
    ASSERT_TRUE(dialog->validateButton()->isEnabled());
    validate();
    ASSERT_EQ(dialog->previewRows().size(), 3u);
    EXPECT_EQ(dialog->validateButton()->text(), "Retry Validate");
    EXPECT_EQ(dialog->previewRows()[0].warnings.size(), 1u);
    EXPECT_TRUE(cell(0, 6).startsWith("Warnings\n1. Image file was not found in the ZIP."));
    EXPECT_EQ(cell(1, 6), "OK");
    EXPECT_FALSE(dialog->importButton()->isEnabled());

    // An archive alone changes nothing until the rows are validated again (the file is not re-read).
    chooseZip(writeZipInMemory({{"Faces/NUSRAT.PNG", "png bytes"}}));
    EXPECT_EQ(dialog->zipCard()->valueText(), "photos.zip");
    EXPECT_FALSE(dialog->importButton()->isEnabled());
    validate();
    EXPECT_EQ(dialog->previewRows()[0].photoBytes, "png bytes");
    EXPECT_TRUE(dialog->importButton()->isEnabled());

    // An unreadable archive says so and keeps its name shown.
    chooseZip("not a zip");
    EXPECT_EQ(dialog->errorMessage(), "Unable to read the image ZIP.");
    EXPECT_EQ(dialog->zipCard()->valueText(), "photos.zip");
}

TEST_F(StaffImportDialogTest, ARunSavesRowByRowAndReportsEachOutcome) {
    failingEmail = "karim@example.com";
    failure = " E-mail already belongs to another account. ";
    open();
    chooseSpreadsheet("staff.csv", "Full Name,Email,Password,Mobile Number\n"
                                   "Nusrat Jahan,nusrat@example.com,secret1,=cmd|x\n"
                                   "\"Karim \"\"KA\"\" Ahmed\",karim@example.com,secret2,\n"
                                   "Mina Roy,mina@example.com,secret3,\n");
    validate();
    ASSERT_TRUE(dialog->importButton()->isEnabled());
    runImport();

    EXPECT_EQ(payloads.size(), 3u);
    EXPECT_EQ(payloads[0].password, "secret1");
    EXPECT_EQ(payloads[0].libraryIds, (std::vector<std::string>{"lib-main"}));
    const ImportProgress progress = *dialog->importProgress();
    EXPECT_EQ(progress.saved, 2);
    EXPECT_EQ(progress.failed, 1);
    EXPECT_EQ(dialog->progressLabel()->text(), "2 saved, 1 failed, 0 remaining");
    EXPECT_EQ(dialog->infoMessage(), "Staff import is complete.");
    EXPECT_EQ(cell(0, 6), "Imported");
    EXPECT_EQ(cell(1, 6), "Errors\n1. E-mail already belongs to another account.");
    EXPECT_FALSE(dialog->importButton()->isEnabled());
    EXPECT_TRUE(dialog->exportReportButton()->isVisible());

    const std::string report = saved("report.csv");
    dialog->exportReportButton()->click();
    EXPECT_EQ(files->proposedNames.back(), "staff-import-report-2026-03-02.csv");
    const std::string text = readFile(report);
    EXPECT_FALSE(text.starts_with("\xEF\xBB\xBF"));
    EXPECT_EQ(text.substr(0, text.find("\r\n")),
              "\"Row\",\"Result\",\"Name\",\"Email\",\"Contact Number\",\"Role\",\"Libraries\",\"Errors\"");
    EXPECT_NE(text.find("\"2\",\"Imported\",\"Nusrat Jahan\",\"nusrat@example.com\",\"'=cmd|x\""), std::string::npos);
    EXPECT_NE(text.find("\"3\",\"This row could not be imported.\",\"Karim \"\"KA\"\" Ahmed\""), std::string::npos);
    EXPECT_FALSE(text.ends_with("\r\n"));

    const std::string errors = saved("errors.csv");
    dialog->exportErrorsButton()->click();
    EXPECT_EQ(files->proposedNames.back(), "staff-import-errors.csv");
    EXPECT_EQ(readFile(errors), "\"Row\",\"Name\",\"Email\",\"Errors\",\"Suggested Fix\"\r\n"
                                "\"3\",\"Karim \"\"KA\"\" Ahmed\",\"karim@example.com\","
                                "\"E-mail already belongs to another account.\","
                                "\"Update the spreadsheet row and validate again.\"");

    // Cancel after a partial run hands back what was saved.
    dialog->cancelButton()->click();
    ASSERT_TRUE(dialog->result());
    EXPECT_EQ(dialog->result()->size(), 2u);
    EXPECT_EQ(dialog->result()->front().id, "acc-nusrat@example.com");
}

TEST_F(StaffImportDialogTest, AFailureWithoutTextShowsTheFixedSentenceAndCancelBeforeARunReturnsNothing) {
    failingEmail = "mina@example.com";
    open();
    chooseSpreadsheet("staff.csv", "Full Name,Email,Password\nMina Roy,mina@example.com,secret3\n");
    validate();
    runImport();
    EXPECT_EQ(cell(0, 6), "Errors\n1. This row could not be imported.");
    dialog->cancelButton()->click();
    EXPECT_FALSE(dialog->result());

    open();
    dialog->reject();
    EXPECT_FALSE(dialog->result());
    EXPECT_FALSE(dialog->isVisible());
}

TEST_F(StaffImportDialogTest, ReadingFailuresAndModeChanges) {
    open();
    chooseSpreadsheet("staff.xls", "whatever");
    validate();
    EXPECT_EQ(dialog->errorMessage(),
              "Legacy Excel (.xls) is not supported here. Please save the file as .xlsx, .ods, or UTF-8 CSV and try "
              "again.");
    EXPECT_TRUE(dialog->previewRows().empty());

    chooseSpreadsheet("staff.csv", "Email,EMAIL\na@x.org,b@x.org\n");
    EXPECT_TRUE(dialog->errorMessage().isEmpty());
    validate();
    EXPECT_EQ(dialog->errorMessage(), "Duplicate headers found. Please keep each header unique.");
    EXPECT_TRUE(dialog->headers().empty());

    chooseSpreadsheet("staff.ods", readFile(fixturePath("staff_import/repeats.ods")));
    validate();
    EXPECT_EQ(dialog->headers().size(), 4u);
    EXPECT_FALSE(dialog->previewRows().empty());
    EXPECT_NE(dialog->findChild<QLabel*>(QStringLiteral("staff-import-info"))->text().indexOf("4 columns detected"), -1);
    chooseSelectValue(dialog->modeField(), "update");
    EXPECT_TRUE(dialog->previewRows().empty());
    EXPECT_EQ(dialog->validateButton()->text(), "Validate");
    validate();
    EXPECT_EQ(dialog->previewRows().front().errors.back(), "No matching staff account was found to update.");
}

TEST_F(StaffImportDialogTest, TheTemplateCarriesTheOrganizationsDatePatternAndDialingCode) {
    open();
    EXPECT_NE(dialog->findChild<QLabel*>(QStringLiteral("staff-import-date-text"))->text().indexOf(QStringLiteral("Example: \u206625/12/2025")), -1);
    const std::string path = saved("template.csv");
    dialog->templateButton()->click();
    EXPECT_EQ(files->proposedNames.back(), "staff-import-template.csv");
    EXPECT_EQ(files->saveTitles.back(), "Save staff import template");
    const std::string text = readFile(path);
    EXPECT_NE(text.find("\"+880\",\"Librarian\",\"Main Library\",\"25/12/2025\""), std::string::npos);
    // A cancelled save writes nothing.
    files->savePath.reset();
    std::filesystem::remove(path);
    dialog->templateButton()->click();
    EXPECT_FALSE(std::filesystem::exists(path));

    EXPECT_FALSE(dialog->guidePanel()->isVisible());
    dialog->guideButton()->click();
    EXPECT_TRUE(dialog->guidePanel()->isVisible());
    const auto chips = dialog->guidePanel()->findChildren<QFrame*>(QStringLiteral("staff-import-keyword"));
    ASSERT_EQ(chips.size(), 14);
    EXPECT_EQ(chips[2]->toolTip(), "e-mail, email, mail, official email");
}

}  // namespace
}  // namespace SHELVORA_UNIT_ID
}  // namespace shelvora::testing
