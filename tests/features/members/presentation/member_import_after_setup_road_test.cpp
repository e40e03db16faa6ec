#include <QPushButton>
#include <QTest>
#include <QThreadPool>

#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <sstream>

#include "core/config/app_config.h"
#include "core/database/sqlite/local_business_profile_store.h"
#include "core/database/sqlite/password_hash_salt.h"
#include "core/database/sqlite/sqlite_database.h"
#include "core/database/sqlite/store_test_support.h"
#include "core/services/backend/unavailable_dashboard_calendar_notification_services.h"
#include "core/services/implementations/sqlite/sqlite_library_service.h"
#include "core/services/implementations/sqlite/sqlite_member_service.h"
#include "core/services/security_service.h"
#include "core/utils/background_executor.h"
#include "features/members/presentation/member_import_dialog.h"
#include "features/members/presentation/members_page.h"
#include "support/app_config_fakes.h"
#include "support/test_environment.h"
#include "support/ui_test_support.h"

namespace shelvora {
namespace SHELVORA_UNIT_ID {
namespace {

using namespace shelvora::testing;

std::string readWhole(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// A new installation: the organization set up as the wizard stores it, the administrator signed
// in, and straight to Members -> Import Members, no member type or plan page ever opened.
class MemberImportAfterSetupRoad : public UiStateFixture {
protected:
    void SetUp() override {
        UiStateFixture::SetUp();
        store = std::make_unique<SqliteDatabase>(
            storeOptions(folder.root() / "local" / "shelvora.sqlite", std::make_shared<FixedKeyProvider>(kKeyA)));
        SqliteDatabase* db = store.get();
        SecurityService::configureKeys({[db] { return getOrCreatePasswordHashSalt(*db); },
                                        [] { return std::string("0123456789abcdef0123456789ABCDEF"); }});
        AppConfigDependencies d = fakes.dependencies();
        d.businessProfile = std::make_shared<LocalBusinessProfileStore>([db]() -> SqliteDatabase& { return *db; });
        d.initLocalDatabase = [db] { db->init(); };
        d.setLocalActor = [db](const SessionActor& actor) {
            std::optional<std::vector<std::string>> permissions;
            if (!actor.hasFullAccess) permissions = actor.permissions;
            db->setCurrentActorContext(actor.hasFullAccess, actor.libraryIds, actor.userId, std::move(permissions));
        };
        config = std::make_unique<AppConfig>(std::move(d));
        config->initialize();
        store->init();
    }
    void TearDown() override {
        page.reset();
        QThreadPool::globalInstance()->waitForDone();
        processEventsFor(20);
        config.reset();
        store.reset();
        SecurityService::configureKeys({});
        UiStateFixture::TearDown();
    }

    IsolatedDataFolder folder;
    AppConfigFakes fakes;
    std::unique_ptr<SqliteDatabase> store;
    std::unique_ptr<AppConfig> config;
    TemporaryDirectory files;
    std::unique_ptr<MembersPage> page;
};

}  // namespace

TEST_F(MemberImportAfterSetupRoad, TheFirstMemberImportOfANewOrganizationUsesItsBuiltInTypesAndPlans) {
    // The organization step of the wizard, then the end of setup.
    config->updateRegistration({.name = "Rahim Uddin", .designation = "Head Librarian", .email = "rahim@city-lib.org",
                                .phone = "1712345678", .dialingCode = "+880", .countryName = "Bangladesh",
                                .countryIso = "bd"});
    config->setEstablishmentDetails({.name = "City Library"});
    config->setSetupComplete(true);

    const auto text = [&](const std::string& sql) {
        return store->withConnection([&](sqlite::Connection& db) { return db.queryOne(sql)->at("v").get<std::string>(); });
    };
    const std::string organization = text("SELECT CAST(id AS TEXT) AS v FROM tenants LIMIT 1");
    const std::string library = text("SELECT CAST(id AS TEXT) AS v FROM libraries WHERE is_main = 1 LIMIT 1");
    const std::string libraryName = text("SELECT name AS v FROM libraries WHERE is_main = 1 LIMIT 1");
    config->setTenantId(organization);
    config->setActiveLibraryId(library);
    SessionUserUpdate user;
    user.userId = text("SELECT CAST(id AS TEXT) AS v FROM users LIMIT 1");
    user.role = "admin";
    user.email = "rahim@city-lib.org";
    config->setSessionUser(user);

    auto members = std::make_shared<SqliteMemberService>(*store, std::make_shared<UnavailableNotificationManagementService>(),
                                                         std::make_shared<ManualBackgroundExecutor>());
    auto libraries = std::make_shared<SqliteLibraryService>(*store);
    std::string step = "start";
    MembersPageServices services;
    services.members = [members] { return members; };
    services.library = [libraries] { return libraries; };
    services.importDialog = [&](QWidget* parent, const MemberImportDialogInputs& inputs) {
        MemberImportDialogPlatform platform;
        platform.imageRoot = files.path();
        std::optional<std::string> savePath;
        platform.chooseSavePath = [&](QWidget*, const QString&, const std::string& name) {
            savePath = (files.path() / name).string();
            return savePath;
        };
        platform.pickSpreadsheet = [&](QWidget*) { return std::optional<std::string>((files.path() / "new.csv").string()); };
        MemberImportDialog dialog(inputs, platform, parent);
        dialog.resize(1120, 820);
        dialog.show();
        EXPECT_TRUE(dialog.error().value_or("").empty()) << *dialog.error();

        QTest::mouseClick(dialog.templateButton(), Qt::LeftButton);
        EXPECT_TRUE(savePath);
        if (!savePath) return std::optional<std::vector<Member>>();
        const std::string csv = readWhole(*savePath);
        const std::string header = csv.substr(0, csv.find("\r\n"));
        const std::string guidance = csv.substr(header.size() + 2, csv.find("\r\n", header.size() + 2) - header.size() - 2);
        // Two members filled in under the template's own columns; the others stay empty.
        const auto member = [&](std::map<std::string, std::string> values) {
            std::string line;
            std::size_t at = 0;
            while (at < header.size()) {
                const std::size_t open = header.find('"', at);
                const std::size_t close = open == std::string::npos ? open : header.find('"', open + 1);
                if (close == std::string::npos) break;
                if (!line.empty() || at > 0) line += ',';
                line += '"' + values[header.substr(open + 1, close - open - 1)] + '"';
                at = close + 1;
            }
            return line + "\r\n";
        };
        std::ofstream(files.path() / "new.csv", std::ios::binary)
            << header << "\r\n"
            << guidance << "\r\n"
            << member({{"Member Type Code", "STUDENT"}, {"Membership Plan Code", "STUDENT"}, {"Libraries", libraryName},
                       {"Status", "active"}, {"Name", "Nadia Islam"}, {"Email", "nadia@example.org"},
                       {"Member ID", "NEW-1"}})
            << member({{"Member Type Code", "TEACHER_FACULTY"}, {"Membership Plan Code", "FACULTY"},
                       {"Libraries", libraryName}, {"Status", "active"}, {"Name", "Rafiq Hasan"},
                       {"Email", "rafiq@example.org"}, {"Member ID", "NEW-2"}});
        QTest::mouseClick(dialog.findChild<QPushButton*>("member-import-spreadsheet"), Qt::LeftButton);
        QTest::mouseClick(dialog.validateButton(), Qt::LeftButton);
        EXPECT_TRUE(processEventsUntil([&] { return !dialog.isBusy() && !dialog.previewRows().empty(); }, 20000));
        EXPECT_EQ(dialog.previewRows().size(), 2u);
        for (const MemberPreviewRow& row : dialog.previewRows()) {
            EXPECT_TRUE(row.readyToImport()) << row.rowNumber << " " << row.statusText << "\n" << header;
        }
        step = "import";
        QTest::mouseClick(dialog.primaryButton(), Qt::LeftButton);
        EXPECT_TRUE(processEventsUntil([&] { return !dialog.isBusy(); }, 30000));
        EXPECT_EQ(dialog.notice(), "Member import completed successfully.") << dialog.error().value_or("");
        QTest::mouseClick(dialog.primaryButton(), Qt::LeftButton);
        step = "closed";
        return dialog.answer();
    };
    page = std::make_unique<MembersPage>(*config, [] {}, services);
    page->resize(1280, 820);
    page->show();
    ASSERT_TRUE(processEventsUntil([&] { return !page->isReloading(); }));
    QThreadPool::globalInstance()->waitForDone();
    processEventsFor(20);
    ASSERT_TRUE(page->importButton()->isVisible());
    QTest::mouseClick(page->importButton(), Qt::LeftButton);
    EXPECT_EQ(step, "closed");
    EXPECT_EQ(page->bannerText(), "Members imported successfully.");
    ASSERT_TRUE(processEventsUntil([&] { return !page->isReloading() && page->members().size() == 2; }, 20000));
    EXPECT_EQ(text("SELECT CAST(COUNT(*) AS TEXT) AS v FROM members m JOIN member_types t ON t.id = m.member_type_id "
                   "WHERE t.code IN ('STUDENT', 'TEACHER_FACULTY')"),
              "2");
}

}  // namespace SHELVORA_UNIT_ID
}  // namespace shelvora
