#include <QApplication>
#include <QPushButton>
#include <QTest>
#include <QThreadPool>

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "core/config/app_config.h"
#include "core/database/sqlite/modules/members/member_store_fixture.h"
#include "core/services/backend/unavailable_dashboard_calendar_notification_services.h"
#include "core/services/implementations/sqlite/sqlite_library_service.h"
#include "core/services/implementations/sqlite/sqlite_member_service.h"
#include "core/utils/background_executor.h"
#include "core/utils/zip_memory_writer.h"
#include "features/members/presentation/member_import_dialog.h"
#include "features/members/presentation/member_import_fix_dialog.h"
#include "features/members/presentation/members_page.h"
#include "support/app_config_fakes.h"
#include "support/member_import_samples.h"
#include "support/ui_test_support.h"

namespace shelvora {
namespace SHELVORA_UNIT_ID {
namespace {

using testing::processEventsUntil;

std::string readText(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// A librarian's road over the real local store: the members page's "Import Members", the
// downloaded template filled with three members and a ZIP of their photos, a validation that
// finds a wrong plan code on two rows, one "Fix similar rows" for both, the import, and the
// members page listing the three new members with their photos.
class MemberImportRoad : public testing::MemberStoreTest {
protected:
    void SetUp() override {
        config = std::make_unique<AppConfig>(fakes.dependencies());
        config->initialize();
        config->setTenantId(std::string(kOrg));
        config->setActiveLibraryId(std::string("lib-1"));
        SessionUserUpdate user;
        user.userId = "admin-uuid";
        user.role = "admin";
        user.email = "admin@example.org";
        config->setSessionUser(user);
        useAutoMemberIds();
    }
    void TearDown() override {
        membersPage.reset();
        QThreadPool::globalInstance()->waitForDone();
        testing::processEventsFor(20);
        config.reset();
    }

    testing::AppConfigFakes fakes;
    std::unique_ptr<AppConfig> config;
    testing::TemporaryDirectory files;
    std::shared_ptr<SqliteLibraryService> library = std::make_shared<SqliteLibraryService>(store());
    testing::TemporaryDirectory pictures;
    // The member photos the store keeps, written into a folder of the test's own.
    std::shared_ptr<SqliteMemberService> members = std::make_shared<SqliteMemberService>(
        store(), std::make_shared<UnavailableNotificationManagementService>(),
        std::make_shared<ManualBackgroundExecutor>(),
        MemberProfileImageFiles{[this](std::string_view bytes, std::string_view stem) {
                                    const auto path = pictures.path() / (std::string(stem) + ".png");
                                    std::ofstream(path, std::ios::binary) << bytes;
                                    return std::optional<std::filesystem::path>(path);
                                },
                                [](const std::filesystem::path& path) { return std::filesystem::remove(path); }});
    std::unique_ptr<MembersPage> membersPage;
};

}  // namespace

TEST_F(MemberImportRoad, ATemplateFilledWithThreeMembersAndTheirPhotosIsImported) {
    std::string step = "start";
    MembersPageServices services;
    services.members = [this] { return members; };
    services.library = [this] { return library; };
    // The real dialog over the page's inputs; only the platform's pickers are stand-ins.
    services.importDialog = [&](QWidget* parent, const MemberImportDialogInputs& inputs) {
        MemberImportDialogPlatform platform;
        platform.imageRoot = files.path();
        std::optional<std::string> savePath;
        platform.chooseSavePath = [&](QWidget*, const QString&, const std::string& name) {
            savePath = (files.path() / name).string();
            return savePath;
        };
        platform.pickSpreadsheet = [&](QWidget*) { return std::optional<std::string>((files.path() / "term.csv").string()); };
        platform.pickZip = [&](QWidget*) { return std::optional<std::string>((files.path() / "photos.zip").string()); };
        platform.execDialog = [&](QDialog& shown) {
            // The fix dialog of the first wrong plan code: choose "Standard", fix similar rows.
            auto* fix = dynamic_cast<MemberImportFixDialog*>(&shown);
            if (!fix) return int(QDialog::Rejected);
            step = "fix";
            const MemberImportIssue issue = fix->row().issues.front();
            EXPECT_EQ(issue.code, "plan_invalid");
            fix->setPending(issue, "STD");
            auto* similar = fix->findChild<QPushButton*>("member-import-fix-similar");
            EXPECT_TRUE(similar && similar->isEnabled());
            if (similar) QTest::mouseClick(similar, Qt::LeftButton);
            EXPECT_TRUE(processEventsUntil([&] { return !fix->isApplying(); }, 20000));
            EXPECT_TRUE(fix->row().issues.empty());
            return int(QDialog::Rejected);
        };
        MemberImportDialog dialog(inputs, platform, parent);
        dialog.resize(1120, 820);
        dialog.show();

        // The template, filled in by hand: three members, two with a plan code the library
        // does not use, and a photo column naming the archive's files.
        QTest::mouseClick(dialog.templateButton(), Qt::LeftButton);
        EXPECT_TRUE(savePath);
        if (!savePath) return std::optional<std::vector<Member>>();
        std::string csv = readText(*savePath);
        EXPECT_EQ(csv.rfind("\"Member Type Code\",\"Membership Plan Code\",\"Libraries\",\"Status\",\"Full Name\","
                            "\"Email\",\"Phone\",\"Birth Date\"",
                            0),
                  0u)
            << csv;
        const std::string header = csv.substr(0, csv.find("\r\n"));
        const std::string guidance = csv.substr(header.size() + 2, csv.find("\r\n", header.size() + 2) - header.size() - 2);
        std::ofstream(files.path() / "term.csv", std::ios::binary)
            << header << ",\"Photo\"\r\n"
            << guidance << ",\"Optional\"\r\n"
            << "STU,STD,Main,active,Nadia Islam,nadia@example.org,,2010-01-05,nadia.png\r\n"
            << "STU,STND,Main,active,Rafiq Hasan,rafiq@example.org,,2011-03-09,rafiq.png\r\n"
            << "STU,STND,Main,active,Tania Akter,tania@example.org,,2012-07-21,tania.png\r\n";
        std::ofstream(files.path() / "photos.zip", std::ios::binary)
            << writeZipInMemory({{"nadia.png", testing::memberImportSamplePng()},
                                 {"rafiq.png", testing::memberImportSamplePng()},
                                 {"tania.png", testing::memberImportSamplePng()}});
        QTest::mouseClick(dialog.findChild<QPushButton*>("member-import-images-zip"), Qt::LeftButton);
        EXPECT_TRUE(processEventsUntil([&] { return !dialog.isBusy(); }, 20000));
        QTest::mouseClick(dialog.findChild<QPushButton*>("member-import-spreadsheet"), Qt::LeftButton);
        QTest::mouseClick(dialog.validateButton(), Qt::LeftButton);
        EXPECT_TRUE(processEventsUntil([&] { return !dialog.isBusy() && !dialog.previewRows().empty(); }, 20000));
        EXPECT_EQ(dialog.previewRows().size(), 3u);
        EXPECT_TRUE(dialog.summaryLabel()->text().contains("1 valid")) << dialog.summaryLabel()->text().toStdString();
        for (const MemberPreviewRow& row : dialog.previewRows()) EXPECT_TRUE(row.imageBytes) << row.rowNumber;

        // The status pill of the first wrong row opens the fix dialog.
        int pillRow = -1;
        for (int row = 0; row < dialog.table()->rowCount() && pillRow < 0; ++row) {
            if (dialog.table()->item(row, 1)->text() == "1 error") pillRow = row;
        }
        EXPECT_GE(pillRow, 0);
        if (pillRow < 0) return std::optional<std::vector<Member>>();
        const QRect cell = dialog.table()->visualItemRect(dialog.table()->item(pillRow, 1));
        QTest::mouseClick(dialog.table()->viewport(), Qt::LeftButton, {}, QPoint(cell.left() + 20, cell.center().y()));
        EXPECT_TRUE(processEventsUntil([&] { return step == "fix" && !dialog.isBusy(); }, 20000));
        for (const MemberPreviewRow& row : dialog.previewRows()) EXPECT_TRUE(row.readyToImport()) << row.rowNumber;

        step = "import";
        QTest::mouseClick(dialog.primaryButton(), Qt::LeftButton);
        EXPECT_TRUE(processEventsUntil([&] { return !dialog.isBusy(); }, 30000));
        EXPECT_EQ(dialog.notice(), "Member import completed successfully.") << dialog.error().value_or("");
        for (const MemberPreviewRow& row : dialog.previewRows()) EXPECT_TRUE(row.imported) << row.statusText;
        EXPECT_EQ(dialog.primaryButton()->text(), "Complete");
        QTest::mouseClick(dialog.primaryButton(), Qt::LeftButton);
        step = "closed";
        return dialog.answer();
    };
    membersPage = std::make_unique<MembersPage>(*config, [] {}, services);
    membersPage->resize(1280, 820);
    membersPage->show();
    ASSERT_TRUE(processEventsUntil([&] { return !membersPage->isReloading(); }));
    QThreadPool::globalInstance()->waitForDone();
    testing::processEventsFor(20);
    ASSERT_TRUE(membersPage->importButton()->isVisible());
    EXPECT_EQ(membersPage->importButton()->text(), "Import Members");
    QTest::mouseClick(membersPage->importButton(), Qt::LeftButton);
    EXPECT_EQ(step, "closed");
    EXPECT_EQ(membersPage->bannerText(), "Members imported successfully.");
    ASSERT_TRUE(processEventsUntil([&] { return !membersPage->isReloading() && membersPage->members().size() == 3; }, 20000));
    std::set<std::string> names;
    for (const Member& member : membersPage->members()) {
        names.insert(member.fullName);
        EXPECT_TRUE(member.profileImage && !member.profileImage->empty()) << member.fullName;
    }
    EXPECT_EQ(names, (std::set<std::string>{"Nadia Islam", "Rafiq Hasan", "Tania Akter"}));
    EXPECT_EQ(countOf("SELECT COUNT(*) FROM members WHERE tenant_id = 'org-1' AND membership_plan_id = 'plan-1'"), 3);
}

}  // namespace SHELVORA_UNIT_ID
}  // namespace shelvora
