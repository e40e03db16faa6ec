#include "features/settings/presentation/legacy_database_migration_page.h"

#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QThreadPool>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>

#include "core/config/app_config.h"
#include "core/database/legacy_migration/legacy_migration_service.h"
#include "core/localization/legacy_migration_texts.h"
#include "features/settings/presentation/legacy_database_migration_cards.h"
#include "support/app_config_fakes.h"
#include "support/legacy_database_fixture.h"
#include "support/test_environment.h"
#include "support/ui_test_support.h"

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

class LegacyDatabaseMigrationPageTest : public testing::UiStateFixture {
protected:
    void SetUp() override {
        UiStateFixture::SetUp();
        config = std::make_unique<AppConfig>(fakes.dependencies());
        config->initialize();
        config->setMode(AppMode::Local);
        config->setSessionUser({.userId = "7", .name = "Admin", .role = "admin", .permissions = {}});
    }
    void TearDown() override {
        delete page;
        QThreadPool::globalInstance()->waitForDone();
        config.reset();
        UiStateFixture::TearDown();
    }
    LegacyDatabaseMigrationPage* open() {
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
            service.gateway = WindowsLegacyDecryptGateway(SHELVORA_LEGACY_COPY_TOOL);
            return LegacyMigrationService(std::move(service));
        };
        page = new LegacyDatabaseMigrationPage(*config, std::move(options));
        page->resize(1100, 800);
        page->show();
        return page;
    }
    fs::path workingRoot() const { return folder.path() / "work"; }
    void analyze(const fs::path& file) {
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

    testing::AppConfigFakes fakes;
    std::unique_ptr<AppConfig> config;
    testing::TemporaryDirectory folder;
    QPointer<LegacyDatabaseMigrationPage> page;
    std::vector<fs::path> answers;
    QStringList asked;
    int closed = 0;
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
    EXPECT_EQ(label("legacyMigrationCount_borrowerDetails"), QStringLiteral("2"));
    EXPECT_EQ(label("legacyMigrationCount_itemDetails"), QStringLiteral("3"));
    EXPECT_EQ(label("legacyMigrationCount_issuedItem"), QStringLiteral("2"));
    EXPECT_EQ(label("legacyMigrationCount_paymentDetails"), QStringLiteral("0"));
    EXPECT_EQ(notice("legacyMigrationFailure"), QString());
    const auto messages = page->session()->messages.size();
    ASSERT_GE(messages, 1u);
    EXPECT_EQ(label("legacyMigrationAttention"),
              QStringLiteral("%1 items need attention. Details will be included in the migration report.").arg(messages));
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
    analyze(source);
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
    analyze(source);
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

}  // namespace
}  // namespace SHELVORA_UNIT_ID
}  // namespace shelvora
