#include "features/settings/presentation/legacy_database_migration_page.h"

#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollArea>
#include <QThreadPool>

#include <gtest/gtest.h>

#include <set>

#include <filesystem>
#include <fstream>
#include <memory>

#include "core/config/app_config.h"
#include "core/database/legacy_migration/legacy_migration_service.h"
#include "core/database/sqlite/modules/collection_item_module.h"
#include "core/database/sqlite/store_test_support.h"
#include "core/widgets/localization_scope.h"
#include "core/widgets/snack_bar.h"
#include "core/widgets/typed_confirmation_dialog.h"
#include "core/localization/legacy_migration_texts.h"
#include "features/settings/presentation/legacy_database_migration_cards.h"
#include "features/settings/presentation/legacy_database_migration_dialog.h"
#include "features/settings/presentation/legacy_migration_choice_cards.h"
#include "support/app_config_fakes.h"
#include "support/legacy_database_fixture.h"
#include "support/migrated_store_template.h"
#include "support/screen_samples.h"
#include "support/test_environment.h"
#include "support/ui_test_support.h"
#include "support/legacy_copy_tool_path.h"

namespace shelvora {
namespace SHELVORA_UNIT_ID {
namespace {

namespace fs = std::filesystem;
using legacy_migration::LegacyMigrationProgress;
using legacy_migration::LegacyMigrationService;
using legacy_migration::LegacyMigrationServiceOptions;
using legacy_migration::WindowsLegacyDecryptGateway;
using testing::LegacyDatabaseFixture;
using testing::processEventsUntil;
using testing::processEventsFor;

class LegacyDatabaseMigrationPageTest : public testing::UiStateFixture {
protected:
    void SetUp() override {
        UiStateFixture::SetUp();
        config = std::make_unique<AppConfig>(fakes.dependencies());
        config->initialize();
        config->setMode(AppMode::Local);
        config->setSessionUser({.userId = "7", .name = "Admin", .role = "admin", .permissions = {}});
        config->setActiveLibraryId(std::string("L1"));
        config->setBackupLocation((folder.path() / "backups").string());
        // A copy of a store already migrated and through the catalogue step, which init() and
        // ensureTables() below then adopt.
        testing::seedMigratedStore(folder.path() / "store" / "s.sqlite", testing::kKeyA, nullptr,
                                   testing::StorePreparation::catalogue);
        store = std::make_unique<SqliteDatabase>(
            testing::storeOptions(folder.path() / "store" / "s.sqlite", std::make_shared<testing::FixedKeyProvider>(testing::kKeyA)));
        store->init();
        store->setCurrentActorContext(true, {}, std::string("local-admin"));
        store->collectionItems().schema().ensureTables();
        store->withConnection([](sqlite::Connection& db) {
            db.execute("INSERT OR IGNORE INTO libraries (id, tenant_id, name, is_main, created_at) "
                       "VALUES ('L1', 'local-organization', 'Main', 1, '2026-01-01T00:00:00Z')");
        });
    }
    void TearDown() override {
        delete page;
        QThreadPool::globalInstance()->waitForDone();
        config.reset();
        store.reset();
        UiStateFixture::TearDown();
    }
    LegacyDatabaseMigrationPage* open() {
        page = new LegacyDatabaseMigrationPage(*config, pageOptions());
        page->resize(1100, 800);
        page->show();
        return page;
    }
    LegacyDatabaseMigrationPageOptions pageOptions() {
        LegacyDatabaseMigrationPageOptions options;
        options.onClose = [this] { ++closed; };
        options.pickFile = [this](QWidget*, const QString&, const QString& extension) -> std::optional<fs::path> {
            asked.push_back(extension);
            if (answers.empty()) return std::nullopt;
            auto answer = answers.front();
            answers.erase(answers.begin());
            return answer;
        };
        options.makeService = [this] {
            LegacyMigrationServiceOptions service;
            service.workingRoot = [this] { return workingRoot(); };
            service.gateway = WindowsLegacyDecryptGateway(testing::legacyCopyToolPath());
            service.database = store.get();
            service.transform = legacy_migration::canonicalLegacyTransform(legacy_migration::LegacyCanonicalTransformer());
            service.mediaRoot = [this] { return folder.path() / "media"; };
            service.reportRoot = [this] { return folder.path() / "reports"; };
            return LegacyMigrationService(std::move(service));
        };
        options.pickSavePath = [this](QWidget*, const QString&, const QString& name) -> std::optional<fs::path> {
            savedName = name;
            return savePath;
        };
        options.confirm = [this](QWidget*, const QString& title, const QString&, const QString&, const QString& yes) {
            questions << title + QStringLiteral(" / ") + yes;
            return confirmAnswer;
        };
        options.confirmCode = [this](QWidget*, const TypedConfirmationTexts& texts) {
            codeQuestion = texts;
            return codeAnswer && TypedConfirmationDialog::matches(QStringLiteral("  ") + texts.confirmationText + QStringLiteral(" "),
                                                                  texts.confirmationText);
        };
        options.prepareMemberTypes = [this](const std::string& tenantId) { preparedFor = tenantId; };
        options.onComplete = [this] { ++completed; };
        return options;
    }
    fs::path workingRoot() const { return folder.path() / "work"; }
    // Chooses the previous program's database file and waits for the page to read it.
    void chooseDatabase(const fs::path& file) {
        answers.push_back(file);
        clickButton("legacyMigrationSelectDatabase");
        ASSERT_TRUE(page->isBusy());
        ASSERT_TRUE(processEventsUntil([this] { return !page->isBusy(); }, 20000));
    }
    QPushButton* button(const char* id) const { return page->findChild<QPushButton*>(QString::fromLatin1(id)); }
    void clickButton(const char* id) {
        auto* found = button(id);
        ASSERT_NE(found, nullptr) << id;
        found->click();
    }
    QString label(const char* id) const {
        auto* found = page->findChild<QLabel*>(QString::fromLatin1(id));
        return found ? found->text() : QString();
    }
    QStringList labels(const char* id) const {
        QStringList texts;
        for (auto* found : page->findChildren<QLabel*>(QString::fromLatin1(id))) texts << found->text();
        return texts;
    }
    QString notice(const char* id) const {
        auto* found = page->findChild<LegacyMigrationNotice*>(QString::fromLatin1(id));
        return found ? found->message() : QString();
    }

    // Waits for the preview or migration the page started to come back.
    void settle() { ASSERT_TRUE(processEventsUntil([this] { return !page->isBusy(); }, 30000)); }
    std::int64_t rows(const char* table) {
        return store->withConnection([&](sqlite::Connection& db) {
            return (*db.queryOne(std::string("SELECT COUNT(*) AS n FROM ") + table))["n"].get<std::int64_t>();
        });
    }
    fs::path sample(const char* name) {
        const auto source = folder.path() / name;
        LegacyDatabaseFixture::writeSample(source);
        return source;
    }

    testing::TemporaryDirectory folder;
    std::unique_ptr<SqliteDatabase> store;
    testing::AppConfigFakes fakes;
    std::unique_ptr<AppConfig> config;
    QPointer<LegacyDatabaseMigrationPage> page;
    std::vector<fs::path> answers;
    QStringList asked;
    int closed = 0;
    int completed = 0;
    QStringList questions;
    bool confirmAnswer = false;
    std::optional<TypedConfirmationTexts> codeQuestion;
    bool codeAnswer = false;
    std::optional<fs::path> savePath;
    QString savedName;
    std::string preparedFor;
};

TEST_F(LegacyDatabaseMigrationPageTest, OnlyAnAdministratorInLocalModeReachesTheMigration) {
    struct Case {
        const char* role;
        AppMode mode;
        const char* expected;
    };
    const Case cases[] = {
        {"librarian", AppMode::Local, "You do not have permission to migrate a previous database."},
        {"librarian", AppMode::Cloud, "You do not have permission to migrate a previous database."},
        {"admin", AppMode::Cloud, "Database migration is available in Local setup only."},
    };
    for (const auto& test : cases) {
        config->setMode(test.mode);
        config->setSessionUser({.userId = "7", .name = "Staff", .role = test.role, .permissions = {}});
        open();
        EXPECT_EQ(label("legacyMigrationRefusal"), QString::fromUtf8(test.expected)) << test.role;
        EXPECT_EQ(button("legacyMigrationSelectDatabase"), nullptr);
        EXPECT_EQ(page->findChild<LegacyMigrationArchiveCard*>(), nullptr);
        delete page;
    }
}

TEST_F(LegacyDatabaseMigrationPageTest, AnalysingTheSampleShowsTheModelCountsAndFindingsAndClosingRemovesTheCopy) {
    const auto source = folder.path() / "library.sl3";
    {
        LegacyDatabaseFixture db(source);
        db.coreTables().itemTable().historyTables();
        db.borrower("B1", "Amina Rahman").borrower("B2", "Rafiq Islam");
        db.item("ACC-1", "Gitanjali").item("ACC-2", "Pather Panchali").item("ACC-3", "Aparajito");
        db.issue("B1", "ACC-1").issue("B9", "ACC-2");  // B9 was never a borrower
    }
    open();
    EXPECT_EQ(notice("legacyMigrationInformation"), QStringLiteral("Your selected database is never modified. Images are "
                                                                  "exported into managed Shelvora files."));
    answers.push_back(source);
    clickButton("legacyMigrationSelectDatabase");
    // While the copy is made the page cannot be left.
    EXPECT_TRUE(page->isBusy());
    EXPECT_FALSE(button("legacyMigrationClose")->isEnabled());
    button("legacyMigrationClose")->click();
    EXPECT_EQ(closed, 0);
    ASSERT_TRUE(processEventsUntil([this] { return !page->isBusy(); }, 20000));
    EXPECT_EQ(asked, QStringList{QStringLiteral(".sl3 .sqlite .db")});

    ASSERT_TRUE(page->session().has_value());
    const fs::path working = page->session()->workingDirectory;
    EXPECT_TRUE(fs::is_directory(working));
    EXPECT_EQ(label("legacyMigrationSessionTitle"), QStringLiteral("Ready to migrate"));
    EXPECT_EQ(label("legacyMigrationModel"),
              QStringLiteral("Detected database model: %1")
                  .arg(QString::fromStdString(legacy_migration::familyKey(page->session()->family))));
    // The preview follows the analysis: source and migrated counts side by side. B9 is recovered
    // from the loan history.
    ASSERT_TRUE(page->preview().has_value());
    EXPECT_EQ(preparedFor, config->tenantId().value_or("local-organization"));
    // Kept left to right in an isolate, so that a right-to-left row does not swap the numbers.
    EXPECT_EQ(label("legacyMigrationPreviewCount_members"), QStringLiteral("\u20663  \u2192  3\u2069"));
    EXPECT_EQ(label("legacyMigrationMembersTotal"), QStringLiteral("Total: 3 (Active: 2, Expired/Inactive: 1)"));
    EXPECT_EQ(label("legacyMigrationPreviewCount_copies"), QStringLiteral("\u20663  \u2192  3\u2069"));
    // Both loans of the file are undated.
    EXPECT_TRUE(label("legacyMigrationPreviewCount_circulation").startsWith(QStringLiteral("\u20662  \u2192  ")));
    EXPECT_EQ(label("legacyMigrationPreviewCount_payments"), QStringLiteral("\u20660  \u2192  0\u2069"));
    EXPECT_EQ(label("legacyMigrationNotFresh"), QString());
    EXPECT_TRUE(button("legacyMigrationMigrate")->isEnabled());
    EXPECT_EQ(button("legacyMigrationMerge"), nullptr);
    EXPECT_EQ(notice("legacyMigrationFailure"), QString());
    const auto messages = page->session()->messages.size();
    ASSERT_GE(messages, 1u);
    // One count of what needs attention: the preview's, which holds the analysis's findings.
    EXPECT_EQ(label("legacyMigrationAttention"), QString());
    EXPECT_GE(page->preview()->warningCount, static_cast<std::int64_t>(messages));
    EXPECT_EQ(label("legacyMigrationPreviewWarnings"),
              QStringLiteral("%1 items need attention. Details will be included in the migration report.")
                  .arg(page->preview()->warningCount));
    EXPECT_EQ(labels("legacyMigrationFindingSeverity").size(), static_cast<qsizetype>(messages));
    EXPECT_TRUE(labels("legacyMigrationFindingSeverity").contains(QStringLiteral("Warning")));
    // The analysed page offers another file in place of the first button.
    EXPECT_EQ(button("legacyMigrationSelectDatabase"), nullptr);
    EXPECT_NE(button("legacyMigrationChooseAnother"), nullptr);

    clickButton("legacyMigrationClose");
    EXPECT_EQ(closed, 1);
    delete page;
    QThreadPool::globalInstance()->waitForDone();
    EXPECT_FALSE(fs::exists(working));
    EXPECT_TRUE(fs::exists(source));
}

TEST_F(LegacyDatabaseMigrationPageTest, AnUnrecognisedDatabaseNeedsReviewAndItsFatalFindingComesFirst) {
    const auto source = folder.path() / "other.db";
    {
        LegacyDatabaseFixture db(source);
        db.table("notes", {"id", "text"});
        db.row("notes", {{"id", "1"}, {"text", "x"}});
    }
    open();
    chooseDatabase(source);
    EXPECT_EQ(label("legacyMigrationSessionTitle"), QStringLiteral("Review required"));
    EXPECT_EQ(label("legacyMigrationModel"), QStringLiteral("Detected database model: legacy-unknown"));
    EXPECT_EQ(label("legacyMigrationSourceRecords"), QStringLiteral("Source records: 1"));
    ASSERT_FALSE(labels("legacyMigrationFindingSeverity").isEmpty());
    EXPECT_EQ(labels("legacyMigrationFindingSeverity").front(), QStringLiteral("Blocks migration"));
}

TEST_F(LegacyDatabaseMigrationPageTest, AFailedAnalysisShowsTheFixedSentenceWithItsStageAndRetries) {
    const auto source = folder.path() / "broken.db";
    std::ofstream(source) << "this is not a database";
    open();
    chooseDatabase(source);
    EXPECT_FALSE(page->session().has_value());
    EXPECT_EQ(notice("legacyMigrationFailure").toStdString(),
              "Migration could not be completed. Your existing data was not changed. Check diagnostic logs and try "
              "again.\nPreparing safe working files");
    EXPECT_TRUE(fs::is_empty(workingRoot()));

    // The file is mended; Retry analyses the same path again.
    fs::remove(source);
    LegacyDatabaseFixture::writeSample(source);
    clickButton("legacyMigrationRetry");
    ASSERT_TRUE(processEventsUntil([this] { return !page->isBusy(); }, 20000));
    EXPECT_TRUE(page->session().has_value());
    EXPECT_EQ(notice("legacyMigrationFailure"), QString());
    EXPECT_EQ(button("legacyMigrationRetry"), nullptr);

    // "Choose another file" removes the analysis and returns to the start.
    const fs::path working = page->session()->workingDirectory;
    clickButton("legacyMigrationChooseAnother");
    ASSERT_TRUE(processEventsUntil([this] { return !page->isBusy(); }, 20000));
    EXPECT_FALSE(page->session().has_value());
    EXPECT_FALSE(fs::exists(working));
    EXPECT_NE(button("legacyMigrationSelectDatabase"), nullptr);
}

TEST_F(LegacyDatabaseMigrationPageTest, ArchiveFieldsShowTheFileNameAndRemoveForgetsOnlyThatArchive) {
    open();
    const auto names = [this] { return labels("legacyMigrationArchiveName"); };
    EXPECT_EQ(names(), (QStringList{QStringLiteral("Select ZIP file"), QStringLiteral("Select ZIP file")}));
    // A cancelled dialog changes nothing; a blank answer counts as no archive.
    clickButton("legacyMigrationCoverImagesZip");
    answers.push_back(fs::path("   "));
    clickButton("legacyMigrationProfileImagesZip");
    EXPECT_EQ(names(), (QStringList{QStringLiteral("Select ZIP file"), QStringLiteral("Select ZIP file")}));
    EXPECT_EQ(page->findChildren<QPushButton*>(QStringLiteral("legacyMigrationRemoveZip")).size(), 0);

    answers.push_back(folder.path() / "images" / "covers.zip");
    clickButton("legacyMigrationCoverImagesZip");
    answers.push_back(folder.path() / "people.zip");
    clickButton("legacyMigrationProfileImagesZip");
    EXPECT_EQ(names(), (QStringList{QStringLiteral("covers.zip"), QStringLiteral("people.zip")}));
    EXPECT_EQ(asked.back(), QStringLiteral(".zip"));
    auto removes = page->findChildren<QPushButton*>(QStringLiteral("legacyMigrationRemoveZip"));
    ASSERT_EQ(removes.size(), 2);
    EXPECT_EQ(removes.front()->toolTip(), QStringLiteral("Remove selected ZIP"));
    removes.front()->click();
    EXPECT_EQ(names(), (QStringList{QStringLiteral("Select ZIP file"), QStringLiteral("people.zip")}));
}

TEST(LegacyMigrationProgressView, PercentagesAndStageLabels) {
    const auto& texts = legacyMigrationTexts(AppLanguage::English);
    LegacyMigrationProgressSection counted(texts, LegacyMigrationProgress{"backup", 3, 4, "ignored"});
    EXPECT_EQ(counted.findChild<QLabel*>(QStringLiteral("legacyMigrationProgressValue"))->text(), QStringLiteral("75% (3 / 4)"));
    EXPECT_EQ(counted.findChild<QLabel*>(QStringLiteral("legacyMigrationProgressStage"))->text(),
              QStringLiteral("Creating a recovery backup"));
    EXPECT_EQ(counted.accessibleDescription(), QStringLiteral("75%"));

    LegacyMigrationProgressSection open(texts, LegacyMigrationProgress{"helper_copy", 0, 0, ""});
    EXPECT_EQ(open.findChild<QLabel*>(QStringLiteral("legacyMigrationProgressValue")), nullptr);
    auto* bar = open.findChild<QProgressBar*>();
    EXPECT_EQ(bar->minimum(), 0);
    EXPECT_EQ(bar->maximum(), 0);

    const std::pair<const char*, const char*> stages[] = {
        {"helper_decrypt", "Preparing safe working files"}, {"integrity", "Verifying source database integrity"},
        {"analyze", "Analyzing the previous database"},     {"cleaning_copies", "Cleaning existing library data"},
        {"cleaning", "Migration progress"},                 {"something_new", "Migration progress"},
    };
    for (const auto& [stage, expected] : stages) EXPECT_EQ(legacyMigrationStageLabel(texts, stage), expected) << stage;
    EXPECT_EQ(legacyProgressPercent({"x", 5, 3, ""}), 100);
}

TEST(LegacyMigrationProgressView, LaterReportsChangeTheSameSectionInPlace) {
    const auto& texts = legacyMigrationTexts(AppLanguage::English);
    LegacyMigrationProgressSection section(texts, LegacyMigrationProgress{"helper_copy", 0, 0, ""});
    auto* bar = section.findChild<QProgressBar*>();
    const auto value = [&] { return section.findChild<QLabel*>(QStringLiteral("legacyMigrationProgressValue")); };

    // Counted, counted again, back to no total: the bar and the stage are the same widgets throughout.
    section.setProgress(texts, LegacyMigrationProgress{"backup", 1, 4, ""});
    ASSERT_NE(value(), nullptr);
    EXPECT_EQ(value()->text(), QStringLiteral("25% (1 / 4)"));
    EXPECT_EQ(bar->maximum(), 1000);
    EXPECT_EQ(bar->value(), 250);
    section.setProgress(texts, LegacyMigrationProgress{"integrity", 3, 4, ""});
    EXPECT_EQ(value()->text(), QStringLiteral("75% (3 / 4)"));
    EXPECT_EQ(section.findChildren<QLabel*>(QStringLiteral("legacyMigrationProgressValue")).size(), 1);
    EXPECT_EQ(section.findChild<QLabel*>(QStringLiteral("legacyMigrationProgressStage"))->text(),
              QStringLiteral("Verifying source database integrity"));
    EXPECT_EQ(section.accessibleDescription(), QStringLiteral("75%"));
    section.setProgress(texts, LegacyMigrationProgress{"helper_copy", 0, 0, ""});
    EXPECT_EQ(value(), nullptr);
    EXPECT_EQ(bar->maximum(), 0);
    EXPECT_EQ(section.findChild<QProgressBar*>(), bar);
}


using legacy_migration::LegacyMigrationArea;

TEST(LegacyMigrationAreas, ChoosingAnAreaAddsWhatItNeedsAndDroppingOneDropsWhatNeedsIt) {
    using A = LegacyMigrationArea;
    const std::set<A> all{A::members, A::collection, A::circulation, A::payments, A::coverImages, A::profileImages};
    struct Case {
        std::set<A> before;
        A area;
        bool selected;
        std::set<A> after;
    };
    const Case cases[] = {
        {all, A::members, false, {A::collection, A::coverImages}},
        {all, A::collection, false, {A::members, A::payments, A::profileImages}},
        {all, A::coverImages, false, {A::members, A::collection, A::circulation, A::payments, A::profileImages}},
        {{}, A::circulation, true, {A::members, A::collection, A::circulation}},
        {{}, A::payments, true, {A::members, A::payments}},
        {{}, A::coverImages, true, {A::collection, A::coverImages}},
        {{}, A::profileImages, true, {A::members, A::profileImages}},
    };
    for (const auto& test : cases) {
        EXPECT_EQ(legacyAreasAfterChange(test.before, test.area, test.selected), test.after)
            << legacy_migration::areaKey(test.area) << " " << test.selected;
    }
    EXPECT_EQ(legacySumReportCounts(legacy_migration::Json{{"a", "2"}, {"b", "x"}, {"c", 3}}), 5);
    EXPECT_EQ(legacySumReportCounts(legacy_migration::Json::array({1, 2})), 0);
}

TEST_F(LegacyDatabaseMigrationPageTest, DroppingMembersForgetsTheProfileArchiveAndAnEmptyChoiceAsksForNoPreview) {
    open();
    chooseDatabase(sample("library.db"));
    settle();
    ASSERT_TRUE(page->preview().has_value());
    // The archive is not a ZIP: the preview of the choice fails, and dropping Members forgets it.
    answers.push_back(folder.path() / "faces.zip");
    std::ofstream(folder.path() / "faces.zip") << "not a zip";
    page->findChild<QPushButton*>(QStringLiteral("legacyMigrationProfileImagesZip"))->click();
    settle();
    EXPECT_FALSE(notice("legacyMigrationFailure").isEmpty());

    clickButton("legacyMigrationArea_members");
    ASSERT_TRUE(processEventsUntil([this] { return page->preview().has_value() && !page->isBusy(); }, 30000));
    using A = LegacyMigrationArea;
    EXPECT_EQ(page->areas(), (std::set<A>{A::collection, A::coverImages}));
    EXPECT_EQ(notice("legacyMigrationFailure"), QString());
    EXPECT_EQ(page->findChild<QPushButton*>(QStringLiteral("legacyMigrationProfileImagesZip"))
                  ->findChild<QLabel*>(QStringLiteral("legacyMigrationArchiveName"))
                  ->text(),
              QStringLiteral("Select ZIP file"));
    EXPECT_EQ(legacy_migration::Json(page->preview()->tableCounts).value("members", 0), 0);
    EXPECT_GT(page->preview()->tableCounts.at("copies"), 0);

    clickButton("legacyMigrationArea_collection");
    processEventsFor(50);
    EXPECT_TRUE(page->areas().empty());
    EXPECT_FALSE(page->isBusy());
    EXPECT_FALSE(page->preview().has_value());
    EXPECT_EQ(label("legacyMigrationSelectionWarning"), QStringLiteral("Select at least one data area."));
    EXPECT_FALSE(button("legacyMigrationMigrate")->isEnabled());
}

TEST_F(LegacyDatabaseMigrationPageTest, AConfirmedMigrationShowsItsResultExportsTheReportAndCompletes) {
    open();
    chooseDatabase(sample("library.db"));
    settle();
    clickButton("legacyMigrationMigrate");
    EXPECT_EQ(questions, QStringList{QStringLiteral("Start database migration? / Start Migration")});
    EXPECT_FALSE(page->isBusy());
    EXPECT_EQ(rows("copies"), 0);

    confirmAnswer = true;
    clickButton("legacyMigrationMigrate");
    EXPECT_TRUE(page->isBusy());
    settle();
    ASSERT_TRUE(page->result().has_value()) << notice("legacyMigrationFailure").toStdString();
    EXPECT_EQ(rows("copies"), page->preview()->tableCounts.at("copies"));
    EXPECT_EQ(label("legacyMigrationResultTitle"), QStringLiteral("\u2714  Migration completed"));
    EXPECT_TRUE(label("legacyMigrationResultBackup").startsWith(QStringLiteral("Recovery backup saved to: ")));
    EXPECT_TRUE(label("legacyMigrationResultReport").startsWith(QStringLiteral("Report saved to: ")));
    EXPECT_EQ(label("legacyMigrationResultMerge"), QString());
    for (const char* gone : {"legacyMigrationMigrate", "legacyMigrationMerge", "legacyMigrationReplace", "legacyMigrationReconcile"})
        EXPECT_EQ(button(gone), nullptr) << gone;
    EXPECT_FALSE(page->findChild<QPushButton*>(QStringLiteral("legacyMigrationArea_members"))->isEnabled());

    // Cancelled, the export writes nothing; answered, it writes the result's report.
    clickButton("legacyMigrationExport");
    EXPECT_EQ(savedName, QStringLiteral("shelvora-migration-%1.json").arg(QString::fromStdString(page->session()->runId)));
    savePath = folder.path() / "report.json";
    clickButton("legacyMigrationExport");
    ASSERT_TRUE(processEventsUntil([this] { return SnackBar::current(page) != nullptr; }, 10000));
    EXPECT_EQ(SnackBar::current(page)->text(), QStringLiteral("Migration report exported."));
    std::ifstream exported(*savePath);
    EXPECT_EQ(legacy_migration::Json::parse(exported)["status"], "completed");

    clickButton("legacyMigrationComplete");
    EXPECT_EQ(completed, 1);
}

// The actions stand in one row at the end side on a wide page and wrap, still at the end side,
// on a narrow one.
TEST_F(LegacyDatabaseMigrationPageTest, TheActionBarIsOneRowWhenWideAndWrapsWhenNarrow) {
    open();
    chooseDatabase(sample("library.db"));
    settle();
    const std::vector<const char*> ids = {"legacyMigrationChooseAnother", "legacyMigrationMigrate",
                                          "legacyMigrationExport"};
    const auto topsAndEnd = [&](const char* barName) {
        std::set<int> tops;
        int end = 0;
        auto* bar = page->findChild<QWidget*>(QString::fromLatin1(barName));
        EXPECT_NE(bar, nullptr) << barName;
        for (const char* id : ids) {
            EXPECT_NE(button(id), nullptr) << id;
            if (!button(id) || !bar) continue;
            const QRect box(button(id)->mapTo(bar, QPoint(0, 0)), button(id)->size());
            tops.insert(box.top());
            end = std::max(end, box.right());
        }
        return std::make_pair(tops.size(), bar ? bar->width() - 1 - end : -1);
    };
    page->resize(1440, 900);
    QCoreApplication::processEvents();
    const auto wide = topsAndEnd("legacyMigrationActionsSingleRow");
    EXPECT_EQ(wide.first, 1u);
    EXPECT_EQ(wide.second, 0);

    page->resize(380, 900);
    QCoreApplication::processEvents();
    const auto narrow = topsAndEnd("legacyMigrationActionsWrapped");
    EXPECT_GT(narrow.first, 1u);
    EXPECT_GE(narrow.second, 0);
}

TEST_F(LegacyDatabaseMigrationPageTest, ALibraryWithDataOffersReconciliationForTheSameSourceAndMergeOrReplaceForAnother) {
    open();
    chooseDatabase(sample("library.db"));
    settle();
    confirmAnswer = true;
    clickButton("legacyMigrationMigrate");
    settle();
    ASSERT_TRUE(page->result().has_value());
    clickButton("legacyMigrationChooseAnother");
    settle();

    // The same file again: only a reconciliation of the earlier run.
    chooseDatabase(folder.path() / "library.db");
    settle();
    ASSERT_TRUE(page->preview().has_value());
    EXPECT_FALSE(page->preview()->targetIsFresh);
    EXPECT_EQ(label("legacyMigrationSessionTitle"), QStringLiteral("Review required"));
    EXPECT_FALSE(label("legacyMigrationNotFresh").isEmpty());
    EXPECT_FALSE(button("legacyMigrationMigrate")->isEnabled());
    EXPECT_EQ(button("legacyMigrationMerge"), nullptr);
    ASSERT_NE(button("legacyMigrationReconcile"), nullptr);
    questions.clear();
    clickButton("legacyMigrationReconcile");
    settle();
    EXPECT_EQ(questions, QStringList{QStringLiteral("Reconcile migrated data? / Reconcile previous migration")});
    ASSERT_TRUE(page->result().has_value()) << notice("legacyMigrationFailure").toStdString();
    clickButton("legacyMigrationChooseAnother");
    settle();

    // Another file: merge or replace. The replacement asks for the six-digit code first.
    const auto other = folder.path() / "branch.db";
    LegacyDatabaseFixture::writeSample(other);
    LegacyDatabaseFixture(other).borrower("B7", "Nusrat Jahan");
    chooseDatabase(other);
    settle();
    EXPECT_EQ(button("legacyMigrationReconcile"), nullptr);
    ASSERT_NE(button("legacyMigrationMerge"), nullptr);
    clickButton("legacyMigrationReplace");
    ASSERT_TRUE(codeQuestion.has_value());
    EXPECT_EQ(codeQuestion->title, QStringLiteral("Replace existing library data?"));
    EXPECT_TRUE(codeQuestion->confirmationText.size() == 6 && codeQuestion->confirmationText.toInt() >= 100000);
    EXPECT_TRUE(codeQuestion->message.endsWith(QStringLiteral("Type %1 to confirm.").arg(codeQuestion->confirmationText)));
    EXPECT_EQ(codeQuestion->inputLabel, QStringLiteral("Confirmation code"));
    EXPECT_FALSE(TypedConfirmationDialog::matches(codeQuestion->confirmationText.chopped(1), codeQuestion->confirmationText));
    EXPECT_FALSE(page->isBusy());  // not answered
    EXPECT_FALSE(page->result().has_value());

    // A merge starts at once, without a question.
    questions.clear();
    clickButton("legacyMigrationMerge");
    EXPECT_TRUE(page->isBusy());
    settle();
    EXPECT_TRUE(questions.isEmpty());
    ASSERT_TRUE(page->result().has_value()) << notice("legacyMigrationFailure").toStdString();
    EXPECT_TRUE(label("legacyMigrationResultMerge").startsWith(QStringLiteral("Imported: ")));
}

}  // namespace
TEST_F(LegacyDatabaseMigrationPageTest, TheDialogOfTheDatabasePageStaysOpenWhileThePageWorks) {
    QWidget window;
    window.resize(1280, 900);
    window.show();
    LegacyDatabaseMigrationDialog dialog(*config, pageOptions(), &window);
    dialog.open();
    EXPECT_EQ(dialog.size(), QSize(960, 900 - 64));
    answers.push_back(sample("library.db"));
    dialog.page()->findChild<QPushButton*>(QStringLiteral("legacyMigrationSelectDatabase"))->click();
    ASSERT_TRUE(dialog.page()->isBusy());
    dialog.reject();  // Esc
    dialog.close();   // the window's close button
    EXPECT_TRUE(dialog.isVisible());
    ASSERT_TRUE(processEventsUntil([&] { return !dialog.page()->isBusy(); }, 30000));
    ASSERT_TRUE(dialog.page()->preview().has_value());
    dialog.page()->findChild<QPushButton*>(QStringLiteral("legacyMigrationClose"))->click();
    EXPECT_FALSE(dialog.isVisible());
    EXPECT_EQ(dialog.result(), QDialog::Rejected);
    EXPECT_EQ(closed, 0);  // the page's close is the dialog's
}

// Pictures of the dialog after reading a hostile file, for a look at them (see
// support/screen_samples.h): its counts, and its findings scrolled into view.
TEST_F(LegacyDatabaseMigrationPageTest, ScreenSamplesOfTheDialogWithAHostileFilesFindings) {
    if (testing::screenSamplesFolder().isEmpty()) GTEST_SKIP() << "set SHELVORA_SCREEN_SAMPLES to write samples";
    struct LooksEnd {
        ~LooksEnd() { testing::endScreenLooks(); }
    } looksEnd;
    const auto source = folder.path() / "hostile.db";
    LegacyDatabaseFixture::writeHostile(source, 64 * 1024);
    for (const auto& look : testing::kScreenLooks) {
        testing::applyScreenLook(look);
        QWidget window;
        window.resize(1280, 900);
        window.show();
        LegacyDatabaseMigrationDialog dialog(*config, pageOptions(), &window);
        dialog.open();
        answers.push_back(source);
        dialog.page()->findChild<QPushButton*>(QStringLiteral("legacyMigrationSelectDatabase"))->click();
        ASSERT_TRUE(processEventsUntil([&] { return !dialog.page()->isBusy(); }, 30000));
        ASSERT_TRUE(dialog.page()->session().has_value());
        testing::saveScreenSample(&dialog, QStringLiteral("legacy-migration-hostile"), look);
        auto* scroll = dialog.page()->findChild<QScrollArea*>(QStringLiteral("legacyMigrationScroll"));
        auto* finding = dialog.page()->findChild<QLabel*>(QStringLiteral("legacyMigrationFindingSeverity"));
        ASSERT_NE(finding, nullptr);
        scroll->ensureWidgetVisible(finding, 0, 40);
        testing::saveScreenSample(&dialog, QStringLiteral("legacy-migration-hostile-findings"), look);
        dialog.page()->findChild<QPushButton*>(QStringLiteral("legacyMigrationClose"))->click();
        QThreadPool::globalInstance()->waitForDone();
    }
}

}  // namespace SHELVORA_UNIT_ID
}  // namespace shelvora
