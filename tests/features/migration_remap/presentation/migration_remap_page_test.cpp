#include "features/migration_remap/presentation/migration_remap_page.h"

#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QStandardItemModel>
#include <QTest>
#include <QThreadPool>

#include <gtest/gtest.h>

#include <atomic>
#include <fstream>
#include <map>
#include <memory>
#include <mutex>

#include "core/config/app_config.h"
#include "core/database/sqlite/modules/migration_remap/remap_error.h"
#include "core/localization/migration_remap_texts.h"
#include "core/utils/xlsx_reader.h"
#include "core/widgets/app_select_field.h"
#include "core/widgets/localization_scope.h"
#include "core/widgets/snack_bar.h"
#include "core/widgets/workspace_section_tabs.h"
#include "features/dashboard/presentation/main_page_header.h"
#include "features/migration_remap/application/migration_remap_coordinator.h"
#include "features/migration_remap/application/migration_remap_source_service.h"
#include "features/migration_remap/application/scripted_remap_repository.h"
#include "features/migration_remap/presentation/migration_remap_preview_dialog.h"
#include "features/migration_remap/presentation/migration_remap_review_controls.h"
#include "features/migration_remap/presentation/migration_remap_values_table.h"
#include "support/app_config_fakes.h"
#include "support/select_field_choice.h"
#include "support/stub_library_service.h"
#include "support/test_environment.h"
#include "support/ui_test_support.h"
#include "support/worker_gate.h"

namespace shelvora {
namespace SHELVORA_UNIT_ID {
namespace {

using Json = nlohmann::ordered_json;
using testing::processEventsUntil;

// What the scripted store answers per action, and a gate that holds one chosen action on its
// worker: its call number `holdFrom` waits at `gate`, the calls after it at `later`.
struct RemapScript {
    std::mutex mutex;
    std::map<std::string, Json> answers;
    std::map<std::string, std::string> failures;
    std::string holdAction;
    int holdFrom = 1;
    int heldCalls = 0;
    testing::Gate gate;
    testing::Gate later;

    Json answer(const std::string& action, const Json& payload) {
        if (action == holdAction) {
            int call = 0;
            {
                std::lock_guard lock(mutex);
                call = ++heldCalls;
            }
            if (call == holdFrom) gate.pass();
            if (call > holdFrom) later.pass();
        }
        std::lock_guard lock(mutex);
        if (const auto failure = failures.find(action); failure != failures.end()) {
            throw MigrationRemapException(failure->second);
        }
        if (action != "findings") {
            const auto it = answers.find(action);
            return it == answers.end() ? Json::object() : it->second;
        }
        const std::string entity = payload.value("entity", "collection");
        Json found = answers.count("findings:" + entity) ? answers["findings:" + entity] : answers["findings"];
        if (found.is_null()) found = Json{{"items", Json::array()}, {"total", 0}, {"selectable_total", 0}};
        found["page"] = payload.value("page", 1);
        found["per_page"] = payload.value("per_page", 25);
        return found;
    }
};

Json remapFinding(const std::string& id, const std::string& status, bool selectable = true) {
    return Json{{"id", id},
                {"label", "Copy " + id},
                {"source_key", "itemDetails:" + id},
                {"field", "shelf_location"},
                {"source_value", Json{{"present", true}, {"value", "Rack 4"}}},
                {"current", Json{{"present", true}, {"value", "Rack 9"}}},
                {"proposed", Json{{"present", true}, {"value", "Rack 4"}}},
                {"status", status},
                {"selectable", selectable}};
}

Json remapRun(const std::string& id, const std::string& status) {
    return Json{{"id", id}, {"status", status}, {"processed", 3}, {"total", 3}, {"source_file_name", "library.sl3"}};
}

class MigrationRemapReviewPageTest : public testing::UiStateFixture {
protected:
    void SetUp() override {
        UiStateFixture::SetUp();
        config = std::make_unique<AppConfig>(fakes.dependencies());
        config->initialize();
        config->setMode(AppMode::Local);
        config->setActiveLibraryId(std::string("lib-1"));
        config->setSessionUser({.userId = std::string("7"), .name = "Nasrin", .role = std::string("admin")});
        script->answers["eligibility"] =
            Json{{"eligible", true}, {"collection_field_recovery", true},
                 {"runs", Json::array({remapRun("run-1", "ready")})}};
        script->answers["findings"] =
            Json{{"items", Json::array({remapFinding("p1", "baseline_unknown"), remapFinding("p2", "safe_change"),
                                        remapFinding("p3", "safe_change"), remapFinding("p4", "post_migration_edit"),
                                        remapFinding("p5", "equal", false)})},
                 {"total", 60},
                 {"selectable_total", 40}};
    }
    void TearDown() override {
        script->gate.open();
        script->later.open();
        delete page;
        QThreadPool::globalInstance()->waitForDone();
        config.reset();
        UiStateFixture::TearDown();
    }
    MigrationRemapPage* open() {
        MigrationRemapPageOptions options;
        options.onBack = [this] { ++backs; };
        options.library = [this] { return library; };
        options.pickFile = [this](QWidget*, const QString&, const QString&) { return pickedFile; };
        options.pickSavePath = [this](QWidget*, const QString&, const QString& name) {
            savedName = name;
            return savePath;
        };
        options.runDialog = [this](QDialog& dialog) {
            ++dialogs;
            if (answerDialog) answerDialog(dialog);
        };
        options.makeCoordinator = [this](const MigrationRemapScope&) {
            auto source = std::make_shared<MigrationRemapSourceService>(nullptr);
            return std::make_shared<MigrationRemapCoordinator>(repository, source);
        };
        page = new MigrationRemapPage(*config, std::move(options));
        page->resize(1280, 900);
        page->show();
        return page;
    }
    void settle() {
        // The header stores the organization it loads, a new context: wait for it first.
        auto* header = page->findChild<MainPageHeader*>();
        ASSERT_TRUE(processEventsUntil([&] { return header->isContextLoaded(); }));
        testing::processEventsFor(5);
        ASSERT_TRUE(processEventsUntil([&] { return !page->isBusy() && count("eligibility") > 0; }));
        testing::processEventsFor(5);
        ASSERT_TRUE(processEventsUntil([&] { return !page->isBusy(); }));
    }
    void openOnRun() {
        open();
        settle();
        ASSERT_FALSE(page->state().run.is_null());
    }
    // A report after an apply: one finding applied by it, one found applied already.
    void openOnRunWithTwoAppliedCorrections() {
        Json applied = remapFinding("p1", "applied");
        applied["outcome"] = "applied";
        Json again = remapFinding("p2", "safe_change");
        again["outcome"] = "already_applied";
        script->answers["report"] = Json{{"total", 2}, {"items", Json::array({applied, again})}};
        openOnRun();
    }
    QString labelText(const char* name) const {
        auto* label = page->findChild<QLabel*>(QString::fromLatin1(name));
        return label ? label->text() : QString();
    }
    QPushButton* button(const char* name) const { return page->findChild<QPushButton*>(QString::fromLatin1(name)); }
    void tick(int row) {
        auto* item = page->valuesTable()->model()->item(row, 0);
        ASSERT_NE(item, nullptr);
        item->setCheckState(item->checkState() == Qt::Checked ? Qt::Unchecked : Qt::Checked);
        ASSERT_TRUE(processEventsUntil([&] { return !page->isBusy(); }));
        testing::processEventsFor(5);
    }
    int count(const std::string& action) const { return static_cast<int>(repository->callsOf(action).size()); }
    Json last(const std::string& action) const {
        const auto calls = repository->callsOf(action);
        return calls.empty() ? Json() : calls.back();
    }
    QString notice() const {
        SnackBar* bar = SnackBar::current(page);
        return bar ? bar->text() : QString();
    }

    testing::IsolatedDataFolder _folder;
    testing::AppConfigFakes fakes;
    std::unique_ptr<AppConfig> config;
    std::shared_ptr<testing::StubLibraryService> library = std::make_shared<testing::StubLibraryService>();
    std::shared_ptr<RemapScript> script = std::make_shared<RemapScript>();
    std::shared_ptr<testing::ScriptedRemapRepository> repository = std::make_shared<testing::ScriptedRemapRepository>(
        [script = script](const std::string& action, const Json& payload) { return script->answer(action, payload); });
    MigrationRemapPage* page = nullptr;
    std::optional<std::filesystem::path> pickedFile;
    std::optional<std::filesystem::path> savePath;
    QString savedName;
    std::function<void(QDialog&)> answerDialog;
    int dialogs = 0;
    int backs = 0;
};

TEST_F(MigrationRemapReviewPageTest, OnlyAnAdministratorInLocalModeWithAStaffIdSeesTheRemap) {
    struct Case {
        const char* role;
        AppMode mode;
        std::optional<std::string> id;
    };
    const Case refused[] = {
        {"librarian", AppMode::Local, std::string("7")},
        {"admin", AppMode::Cloud, std::string("7")},
        {"owner", AppMode::Local, std::nullopt},
    };
    for (const auto& c : refused) {
        SCOPED_TRACE(c.role);
        config->setMode(c.mode);
        config->setSessionUser({.userId = c.id, .name = "Nasrin", .email = "nasrin@city-lib.org", .role = std::string(c.role)});
        open();
        testing::processEventsFor(20);
        EXPECT_EQ(labelText("migration-remap-admin-only"),
                  "Only the organization administrator can review migration corrections.");
        EXPECT_EQ(page->findChild<QWidget*>(QStringLiteral("migration-remap-main-card")), nullptr);
        EXPECT_FALSE(page->actionBar()->isVisible());
        delete page;
        page = nullptr;
    }
    EXPECT_TRUE(repository->calls().empty());
}

TEST_F(MigrationRemapReviewPageTest, WithoutALibraryNothingLoads) {
    config->setActiveLibraryId(std::nullopt);
    open();
    testing::processEventsFor(20);
    EXPECT_EQ(labelText("migration-remap-select-library"), "Select the migrated library first.");
    EXPECT_TRUE(repository->calls().empty());
}

TEST_F(MigrationRemapReviewPageTest, WithoutACompletedMigrationNoSourceIsOffered) {
    script->answers["eligibility"] = Json{{"eligible", false}, {"runs", Json::array()}, {"transfer_jobs", Json::array()}};
    open();
    settle();
    EXPECT_EQ(labelText("migration-remap-not-eligible"),
              "No completed previous-database migration is available for this library. A verified migration history "
              "is required.");
    EXPECT_EQ(button("migration-remap-select-original"), nullptr);
    EXPECT_EQ(button("migration-remap-select-prepared"), nullptr);
}

TEST_F(MigrationRemapReviewPageTest, ThreeEarlierReviewsAreNumberedNewestFirst) {
    script->answers["eligibility"] =
        Json{{"eligible", true},
             {"runs", Json::array({remapRun("r3", "ready"), Json{{"id", "r2"}, {"source_file_name", "library-2023.sl3"}},
                                   Json{{"id", "r1"}}})}};
    open();
    settle();
    auto* runs = page->findChild<AppSelectField<std::string>*>(QStringLiteral("migration-remap-previous-reviews"));
    ASSERT_NE(runs, nullptr);
    ASSERT_EQ(runs->items().size(), 3u);
    EXPECT_EQ(runs->items()[0].label, "3. library.sl3");
    EXPECT_EQ(runs->items()[1].label, "2. library-2023.sl3");
    EXPECT_EQ(runs->items()[2].label, "1. ");
    EXPECT_EQ(runs->value(), std::optional<std::string>("r3"));
    EXPECT_NE(button("migration-remap-select-original"), nullptr);
}

TEST_F(MigrationRemapReviewPageTest, AFailedHistoryCheckAsksForRefreshAndANewLibraryStartsOver) {
    script->failures["eligibility"] = "forbidden";
    open();
    settle();
    EXPECT_EQ(labelText("migration-remap-history-state"), "Unable to check migration history. Select Refresh to retry.");
    ASSERT_TRUE(processEventsUntil([&] { return !notice().isEmpty(); }));
    EXPECT_EQ(SnackBar::current(page)->type(), AppNotificationType::error);
    {
        std::lock_guard lock(script->mutex);
        script->failures.clear();
    }
    config->setActiveLibraryId(std::string("lib-2"));
    ASSERT_TRUE(processEventsUntil([&] { return count("eligibility") == 2 && !page->isBusy(); }));
    ASSERT_TRUE(processEventsUntil([&] { return !page->state().run.is_null(); }));
}

TEST_F(MigrationRemapReviewPageTest, TheHeadingBoxFollowsThePageAndTicksSurvivePaging) {
    openOnRun();
    MigrationRemapValuesTable* table = page->valuesTable();
    ASSERT_EQ(table->rows().size(), 5u);
    EXPECT_EQ(table->headingState(), Qt::Unchecked);
    EXPECT_TRUE(table->headingEnabled());
    // The edited-after-migration row shows a box that cannot be ticked.
    EXPECT_FALSE(table->model()->item(3, 0)->flags().testFlag(Qt::ItemIsEnabled));
    EXPECT_EQ(table->model()->item(0, 3)->text(), "Rack 4");

    tick(0);
    tick(1);
    EXPECT_EQ(table->headingState(), Qt::PartiallyChecked);
    EXPECT_EQ(page->state().selected, (std::set<std::string>{"p1", "p2"}));
    table->pressHeading();
    ASSERT_TRUE(processEventsUntil([&] { return table->headingState() == Qt::Checked; }));
    EXPECT_EQ(page->state().selectedCount(), 3);
    EXPECT_TRUE(page->actionBar()->saveButton()->isEnabled());
    EXPECT_EQ(page->actionBar()->statusLine()->text().left(22), "Preview selected (3) ·");

    // To the member findings and back: the collection's ticks stay.
    auto* entities = page->findChild<WorkspaceSectionTabs*>(QStringLiteral("migration-remap-entity-tabs"));
    ASSERT_NE(entities, nullptr);
    entities->tab(QStringLiteral("member"))->click();
    ASSERT_TRUE(processEventsUntil([&] { return page->state().entity == "member" && !page->isBusy(); }));
    EXPECT_TRUE(page->state().selected.empty());
    page->findChild<WorkspaceSectionTabs*>(QStringLiteral("migration-remap-entity-tabs"))
        ->tab(QStringLiteral("collection"))
        ->click();
    ASSERT_TRUE(processEventsUntil([&] { return page->state().entity == "collection" && !page->isBusy(); }));
    EXPECT_EQ(page->state().selectedCount(), 3);

    table->pressHeading();
    ASSERT_TRUE(processEventsUntil([&] { return table->headingState() == Qt::Unchecked; }));
    EXPECT_FALSE(page->actionBar()->saveButton()->isEnabled());
}

TEST_F(MigrationRemapReviewPageTest, AllMatchingTicksEveryRowAndCountsExclusions) {
    openOnRun();
    button("migration-remap-select-all-matching")->click();
    ASSERT_TRUE(processEventsUntil([&] { return page->state().allMatching && !page->isBusy(); }));
    testing::processEventsFor(5);
    MigrationRemapValuesTable* table = page->valuesTable();
    EXPECT_EQ(table->headingState(), Qt::Checked);
    EXPECT_EQ(table->model()->item(0, 0)->checkState(), Qt::Checked);
    tick(2);
    EXPECT_EQ(page->state().excluded, (std::set<std::string>{"p3"}));
    EXPECT_EQ(page->state().selectedCount(), 39);
    EXPECT_EQ(button("migration-remap-select-all-matching")->text(), "Select all matching (40)");
}

TEST_F(MigrationRemapReviewPageTest, ApprovingThePreviewAppliesAndReportsTheCounts) {
    script->answers["preview"] = Json{{"preview_id", "pv-1"},
                                          {"confirmation_code", 48213},
                                          {"total", 2},
                                          {"items", Json::array({remapFinding("p1", "baseline_unknown")})}};
    script->answers["apply"] = Json{{"run", remapRun("run-1", "completed")}, {"applied", 5}, {"already_applied", 2}};
    openOnRun();
    tick(0);
    answerDialog = [](QDialog& dialog) {
        auto* preview = qobject_cast<MigrationRemapPreviewDialog*>(&dialog);
        ASSERT_NE(preview, nullptr);
        EXPECT_FALSE(preview->applyButton()->isEnabled());
        preview->codeField()->setText(QStringLiteral("48214"));
        EXPECT_FALSE(preview->applyButton()->isEnabled());
        preview->codeField()->setText(QStringLiteral("  48213 "));
        EXPECT_TRUE(preview->applyButton()->isEnabled());
        preview->applyButton()->click();
    };
    // The Enter key previews while a correction is ticked.
    QTest::keyClick(page, Qt::Key_Return);
    ASSERT_TRUE(processEventsUntil([&] { return count("apply") == 1 && !page->isBusy(); }));
    EXPECT_EQ(dialogs, 1);
    EXPECT_EQ(last("apply")["confirmation"], "48213");
    EXPECT_EQ(last("apply")["preview_id"], "pv-1");
    ASSERT_TRUE(processEventsUntil([&] { return !notice().isEmpty(); }));
    EXPECT_EQ(notice(), "5 corrections applied; 2 were already applied.");
    EXPECT_EQ(page->actionBar()->statusLine()->text(), "5 corrections applied; 2 were already applied.");
}

TEST_F(MigrationRemapReviewPageTest, ALibrarySwitchedUnderThePreviewLeavesOnlyCancel) {
    script->answers["preview"] =
        Json{{"preview_id", "pv-1"}, {"confirmation_code", "111222"}, {"total", 1}, {"items", Json::array()}};
    openOnRun();
    tick(0);
    answerDialog = [this](QDialog& dialog) {
        auto* preview = qobject_cast<MigrationRemapPreviewDialog*>(&dialog);
        preview->codeField()->setText(QStringLiteral("111222"));
        EXPECT_TRUE(preview->applyButton()->isEnabled());
        config->setActiveLibraryId(std::string("lib-2"));
        ASSERT_TRUE(processEventsUntil([&] { return !preview->applyButton()->isEnabled(); }));
        preview->submit();
        EXPECT_FALSE(preview->answer().has_value());
        preview->reject();
    };
    button("migration-remap-save-remap")->click();
    ASSERT_TRUE(processEventsUntil([&] { return dialogs == 1; }));
    testing::processEventsFor(20);
    EXPECT_EQ(count("apply"), 0);
}

TEST_F(MigrationRemapReviewPageTest, AStalePreviewIsReportedOnceAndStaysOnTheBar) {
    script->answers["preview"] = Json{{"preview_id", "pv-1"}, {"confirmation_code", "1"}, {"total", 1}};
    script->failures["apply"] = "stale_preview";
    openOnRun();
    tick(0);
    answerDialog = [](QDialog& dialog) {
        auto* preview = qobject_cast<MigrationRemapPreviewDialog*>(&dialog);
        preview->codeField()->setText(QStringLiteral("1"));
        preview->submit();
    };
    button("migration-remap-save-remap")->click();
    ASSERT_TRUE(processEventsUntil([&] { return count("apply") == 1 && !page->isBusy(); }));
    const QString stale =
        "Records changed after the preview. Refresh the findings and approve a new preview before applying changes.";
    ASSERT_TRUE(processEventsUntil([&] { return notice() == stale; }));
    EXPECT_EQ(SnackBar::current(page)->type(), AppNotificationType::error);
    EXPECT_EQ(page->actionBar()->statusLine()->text(), stale);
}

TEST_F(MigrationRemapReviewPageTest, ExportAsksTheFormatThenThePathAndCancellingEitherExportsNothing) {
    script->answers["report"] =
        Json{{"total", 1}, {"items", Json::array({remapFinding("p1", "baseline_unknown")})}};
    openOnRun();
    testing::TemporaryDirectory folder;
    answerDialog = [](QDialog& dialog) { dialog.reject(); };
    button("migration-remap-export")->click();
    EXPECT_EQ(dialogs, 1);
    EXPECT_TRUE(savedName.isEmpty());

    answerDialog = [](QDialog& dialog) { dialog.accept(); };
    button("migration-remap-export")->click();
    EXPECT_EQ(savedName, "shelvora-remap-report.csv");
    testing::processEventsFor(10);
    EXPECT_EQ(count("report"), 0);

    savePath = folder.path() / "review.csv";
    button("migration-remap-export")->click();
    ASSERT_TRUE(processEventsUntil([&] { return count("report") == 1 && !page->isBusy(); }));
    ASSERT_TRUE(processEventsUntil([&] { return !notice().isEmpty(); }));
    EXPECT_EQ(notice(), "The file was saved. Keep it private because it may contain library information.");
    std::ifstream in(*savePath);
    std::string header;
    std::string row;
    std::getline(in, header);
    std::getline(in, row);
    EXPECT_EQ(header, "\xEF\xBB\xBF\"Record\",\"Field\",\"Source value\",\"Current value\",\"Proposed value\",\"Review status\"");
    EXPECT_EQ(row, "\"Copy p1\",\"Shelf location\",\"Rack 4\",\"Rack 9\",\"Rack 4\",\"Earlier value unknown\"");
}

// After an apply the report gives each finding its outcome: the row reads "Applied" in the page's
// language, with the finding's own values.
TEST_F(MigrationRemapReviewPageTest, TheReportOfAppliedCorrectionsReadsAppliedInEachLanguage) {
    openOnRunWithTwoAppliedCorrections();
    testing::TemporaryDirectory folder;
    answerDialog = [](QDialog& dialog) { dialog.accept(); };
    const std::vector<std::pair<const char*, std::string>> languages{
        {"en", "Applied"},
        {"bn", std::string(remapStatusText(AppLanguage::Bengali, "applied"))},
        {"ar", std::string(remapStatusText(AppLanguage::Arabic, "applied"))}};
    EXPECT_NE(languages[2].second, std::string(remapStatusText(AppLanguage::Arabic, "blocked")));
    int exports = 0;
    for (const auto& [language, status] : languages) {
        LocalizationScope::setLanguage(language);
        savePath = folder.path() / (std::string("review-") + language + ".csv");
        button("migration-remap-export")->click();
        ++exports;
        ASSERT_TRUE(processEventsUntil([&] { return count("report") == exports && !page->isBusy(); })) << language;
        ASSERT_TRUE(processEventsUntil([&] { return std::filesystem::exists(*savePath); })) << language;
        std::ifstream in(*savePath);
        std::string header;
        std::vector<std::string> rows(2);
        std::getline(in, header);
        for (auto& row : rows) std::getline(in, row);
        for (const auto& row : rows) {
            EXPECT_NE(row.find("\"Rack 4\",\"Rack 9\",\"Rack 4\",\"" + status + "\""), std::string::npos)
                << language << ": " << row;
        }
    }
    LocalizationScope::setLanguage("en");
}

// The workbook of the same report, read back: each applied row keeps its values and reads
// "Applied" in the page's language.
TEST_F(MigrationRemapReviewPageTest, TheWorkbookOfAppliedCorrectionsReadsBackWithItsValuesInEachLanguage) {
    openOnRunWithTwoAppliedCorrections();
    testing::TemporaryDirectory folder;
    answerDialog = [](QDialog& dialog) {
        // The format menu opens only on a shown dialog.
        dialog.show();
        QCoreApplication::processEvents();
        if (auto* format = dialog.findChild<AppSelectField<std::string>*>(QStringLiteral("migration-remap-format")))
            testing::chooseSelectValue(format, "xlsx");
        dialog.accept();
    };
    const std::vector<std::pair<const char*, AppLanguage>> languages{
        {"en", AppLanguage::English}, {"bn", AppLanguage::Bengali}, {"ar", AppLanguage::Arabic}};
    int exports = 0;
    for (const auto& [language, appLanguage] : languages) {
        const std::string status(remapStatusText(appLanguage, "applied"));
        LocalizationScope::setLanguage(language);
        savePath = folder.path() / (std::string("review-") + language + ".xlsx");
        button("migration-remap-export")->click();
        ++exports;
        ASSERT_TRUE(processEventsUntil([&] { return count("report") == exports && !page->isBusy(); })) << language;
        ASSERT_TRUE(processEventsUntil([&] { return std::filesystem::exists(*savePath); })) << language;
        EXPECT_TRUE(savedName.endsWith(QStringLiteral(".xlsx"))) << savedName.toStdString();
        std::ifstream in(*savePath, std::ios::binary);
        const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        XlsxReader reader(bytes);
        // The findings' sheet follows the summary sheet.
        std::vector<std::vector<std::string>> values;
        for (const auto& entry : reader.fileEntryNames()) {
            if (!entry.starts_with("xl/worksheets/sheet")) continue;
            for (const auto& row : reader.sheetRows(entry)) {
                if (row.size() >= 6 && row[2] == "Rack 4") values.push_back(row);
            }
        }
        ASSERT_EQ(values.size(), 2u) << language;
        for (const auto& row : values) {
            EXPECT_EQ(row[3], "Rack 9") << language;
            EXPECT_EQ(row[4], "Rack 4") << language;
            EXPECT_EQ(row[5], status) << language;
        }
    }
    LocalizationScope::setLanguage("en");
}

TEST_F(MigrationRemapReviewPageTest, StopAnalysisEndsWithTheInformationNoticeAndBackWaitsMeanwhile) {
    script->answers["eligibility"] = Json{{"eligible", true}, {"runs", Json::array()}};
    script->answers["start"] = Json{{"run", remapRun("run-9", "staged")}};
    script->holdAction = "stage";
    testing::TemporaryDirectory folder;
    const auto package = folder.path() / "remap.ndjson";
    {
        const std::string fingerprint(64, 'a');
        std::ofstream out(package);
        out << Json{{"format", "shelvora-remap-v1"},
                    {"source_fingerprint", fingerprint},
                    {"source_file_name", "library.sl3"},
                    {"legacy_run", Json{{"id", "lr-1"}, {"status", "completed"}, {"source_fingerprint", fingerprint}}},
                    {"field_mappings", Json::array()},
                    {"record_count", 1}}
                   .dump()
            << "\n"
            << Json{{"source_table", "itemDetails"}, {"source_key", "1"}, {"target_table", "copies"}}.dump() << "\n";
    }
    pickedFile = package;
    open();
    settle();
    button("migration-remap-select-prepared")->click();
    ASSERT_TRUE(processEventsUntil([&] { return page->state().sourceHeader.is_object() && !page->isBusy(); }));
    EXPECT_EQ(labelText("migration-remap-source-file"), "library.sl3");
    script->gate.close();
    button("migration-remap-analyze")->click();
    ASSERT_TRUE(processEventsUntil([&] { return script->gate.waiting() == 1; }));
    ASSERT_TRUE(processEventsUntil([&] { return button("migration-remap-stop") != nullptr; }));
    EXPECT_EQ(labelText("migration-remap-phase"), "Preparing source analysis…");
    page->back();
    EXPECT_EQ(backs, 0);
    button("migration-remap-stop")->click();
    script->gate.open();
    ASSERT_TRUE(processEventsUntil([&] { return !page->isBusy() && count("cancel") == 1; }));
    ASSERT_TRUE(processEventsUntil([&] { return !notice().isEmpty(); }));
    EXPECT_EQ(notice(), "Analysis stopped. No corrections were applied.");
    EXPECT_EQ(SnackBar::current(page)->type(), AppNotificationType::info);
    page->back();
    EXPECT_EQ(backs, 1);
}

TEST_F(MigrationRemapReviewPageTest, StagedCountsMoveTheBarWithoutRedrawingThePage) {
    script->answers["eligibility"] = Json{{"eligible", true}, {"runs", Json::array()}};
    script->answers["start"] = Json{{"run", remapRun("run-9", "staged")}};
    testing::TemporaryDirectory folder;
    const auto package = folder.path() / "remap.ndjson";
    {
        const std::string fingerprint(64, 'a');
        std::ofstream out(package);
        out << Json{{"format", "shelvora-remap-v1"},
                    {"source_fingerprint", fingerprint},
                    {"source_file_name", "library.sl3"},
                    {"legacy_run", Json{{"id", "lr-1"}, {"status", "completed"}, {"source_fingerprint", fingerprint}}},
                    {"field_mappings", Json::array()},
                    {"record_count", 300}}
                   .dump()
            << "\n";
        for (int n = 1; n <= 300; ++n) {
            out << Json{{"source_table", "itemDetails"}, {"source_key", std::to_string(n)}, {"target_table", "copies"}}.dump()
                << "\n";
        }
    }
    pickedFile = package;
    open();
    settle();
    button("migration-remap-select-prepared")->click();
    ASSERT_TRUE(processEventsUntil([&] { return page->state().sourceHeader.is_object() && !page->isBusy(); }));

    // The second batch waits: the first 250 records are staged.
    script->holdAction = "stage";
    script->holdFrom = 2;
    script->gate.close();
    script->later.close();
    button("migration-remap-analyze")->click();
    ASSERT_TRUE(processEventsUntil([&] { return script->gate.waiting() == 1; }));
    ASSERT_TRUE(processEventsUntil([&] { return labelText("migration-remap-progress-line") == "250 of 300 records checked"; }));
    QPointer<QWidget> body = page->findChild<QWidget*>(QStringLiteral("migration-remap-body"));
    QPointer<QLabel> line = page->findChild<QLabel*>(QStringLiteral("migration-remap-progress-line"));
    auto* bar = page->findChild<QProgressBar*>(QStringLiteral("migration-remap-progress-bar"));
    EXPECT_EQ(bar->value(), 833);

    // The last batch goes through and the final one waits: the same page shows the new count.
    script->gate.open();
    ASSERT_TRUE(processEventsUntil([&] { return script->later.waiting() == 1; }));
    ASSERT_TRUE(processEventsUntil([&] { return line && line->text() == "300 of 300 records checked"; }));
    EXPECT_EQ(page->findChild<QWidget*>(QStringLiteral("migration-remap-body")), body.data());
    EXPECT_EQ(bar->value(), 1000);
    EXPECT_EQ(labelText("migration-remap-phase"), "Preparing source analysis…");
    script->later.open();
    ASSERT_TRUE(processEventsUntil([&] { return !page->isBusy(); }));
}

TEST_F(MigrationRemapReviewPageTest, TheMappingReviewOffersSafeColumnsUntilARunExists) {
    script->answers["eligibility"] = Json{{"eligible", true}, {"runs", Json::array()}};
    testing::TemporaryDirectory folder;
    const auto package = folder.path() / "remap.ndjson";
    {
        const std::string fingerprint(64, 'c');
        const Json title{{"source_table", "itemDetails"},
                         {"target_table", "library_catalogs"},
                         {"target_field", "local_metadata_json.dataFields.basic.title"},
                         {"value_type", "text"},
                         {"suggested_source_field", "itemTitle"},
                         {"source_fields", Json::array({"itemTitle", "itemSubTitle", "adminPassword"})},
                         {"source_field_labels", Json{{"itemTitle", " Item title "}, {"itemSubTitle", ""}}}};
        const Json plan{{"source_table", "borrowerDetails"}, {"target_table", "membership_plans"}, {"target_field", "name"},
                        {"value_type", "text"}, {"suggested_source_field", "memPlan"},
                        {"source_fields", Json::array({"memPlan"})}, {"source_field_labels", Json::object()}};
        const Json subject{{"source_table", "itemDetails"}, {"target_table", "library_catalogs"},
                           {"target_field", "local_metadata_json.dataFields.basic.subject"}, {"value_type", "date"},
                           {"suggested_source_field", nullptr}, {"source_fields", Json::array()},
                           {"source_field_labels", Json::object()}};
        std::ofstream out(package);
        out << Json{{"format", "shelvora-remap-v1"},
                    {"source_fingerprint", fingerprint},
                    {"source_file_name", "library.sl3"},
                    {"legacy_run", Json{{"id", "lr-1"}, {"status", "completed"}, {"source_fingerprint", fingerprint}}},
                    {"field_mappings", Json::array({title, subject, plan})},
                    {"record_count", 1}}
                   .dump()
            << "\n"
            << Json{{"source_table", "itemDetails"}, {"source_key", "1"}, {"target_table", "copies"}}.dump() << "\n";
    }
    pickedFile = package;
    open();
    settle();
    button("migration-remap-select-prepared")->click();
    ASSERT_TRUE(processEventsUntil([&] { return page->state().sourceHeader.is_object() && !page->isBusy(); }));
    // A redrawn body shows its controls on the next turn of the event loop.
    AppSelectField<std::string>* select = nullptr;
    ASSERT_TRUE(processEventsUntil([&] {
        select = page->findChild<AppSelectField<std::string>*>(QStringLiteral("migration-remap-mapping-select"));
        return select && select->isVisible();
    }));
    ASSERT_EQ(select->items().size(), 3u);  // the suggestion, then the safe columns: no password column
    EXPECT_EQ(select->items()[0].label, "Suggested mapping: Item title");
    EXPECT_EQ(select->items()[1].label, "Item title");
    EXPECT_EQ(select->items()[2].label, "itemSubTitle");
    EXPECT_TRUE(select->isEnabled());
    auto* plain = page->findChild<QLabel*>(QStringLiteral("migration-remap-mapping-text"));
    ASSERT_NE(plain, nullptr);
    EXPECT_EQ(plain->text(), "Suggested mapping");
    testing::chooseSelectValue(select, "itemSubTitle");
    ASSERT_TRUE(processEventsUntil([&] { return page->state().mappingChoices.dump().find("itemSubTitle") != std::string::npos; }));

    // The member tab: member types and plans read by their table.
    page->findChild<WorkspaceSectionTabs*>(QStringLiteral("migration-remap-mapping-tabs"))->tab(QStringLiteral("member"))->click();
    ASSERT_TRUE(processEventsUntil([&] {
        auto* label = page->findChild<QLabel*>(QStringLiteral("migration-remap-mapping-label"));
        return label && label->text() == "Membership Plans";
    }));
}

TEST(MigrationRemapCanApply, NeedsAnIdleAnalysedRunAndASelection) {
    MigrationRemapState state;
    state.run = Json{{"status", "ready"}};
    state.selected = {"a", "b", "c"};
    EXPECT_TRUE(migrationRemapCanApply(state));
    state.run["status"] = "analyzing";
    EXPECT_FALSE(migrationRemapCanApply(state));
    state.run["status"] = "completed";
    state.phase = "loading";
    EXPECT_FALSE(migrationRemapCanApply(state));
    state.phase.clear();
    state.selected.clear();
    state.allMatching = true;
    state.selectableTotal = 120;
    for (int i = 0; i < 5; ++i) state.excluded.insert(std::to_string(i));
    EXPECT_TRUE(migrationRemapCanApply(state));
    for (int i = 5; i < 120; ++i) state.excluded.insert(std::to_string(i));
    EXPECT_FALSE(migrationRemapCanApply(state));
    state.run = nullptr;
    state.excluded.clear();
    EXPECT_FALSE(migrationRemapCanApply(state));
}

TEST(MigrationRemapValuesDisplay, ShowsEveryValueShape) {
    const auto& texts = migrationRemapTexts(AppLanguage::English);
    const std::pair<Json, QString> cases[] = {
        {Json(), "—"},
        {Json{{"present", false}, {"value", "x"}}, "—"},
        {Json{{"present", true}, {"value", nullptr}}, "—"},
        {Json{{"present", true}, {"display", "Rack 4 (shown)"}, {"value", "r4"}}, "Rack 4 (shown)"},
        {Json{{"present", true}, {"value", Json{{"present", true}, {"value", 7}}}}, "7"},
        {Json{{"legacy_ref", Json{{"value", 42}}}}, "Source record reference: 42"},
        {Json{{"legacy_ref", Json{{"value", "B-7"}}}}, "Source record reference: B-7"},
        {Json{{"legacy_ref", "42"}}, "Source record reference"},
        {Json::array({1, 2}), "Source record reference"},
        {Json("plain"), "plain"},
        {Json(12), "12"},
    };
    for (const auto& [value, shown] : cases) EXPECT_EQ(MigrationRemapValuesTable::display(value, texts), shown) << value.dump();
}

}  // namespace
}  // namespace SHELVORA_UNIT_ID
}  // namespace shelvora
