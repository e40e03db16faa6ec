#include <QApplication>
#include <QFileDialog>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QStandardItemModel>
#include <QThreadPool>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "core/config/app_config.h"
#include "core/database/legacy_migration/legacy_canonical_transformer.h"
#include "core/database/legacy_migration/legacy_migration_service.h"
#include "core/database/sqlite/modules/collection_item_module.h"
#include "core/database/sqlite/modules/migration_remap_module.h"
#include "core/database/sqlite/sqlite_database.h"
#include "core/database/sqlite/store_test_support.h"
#include "core/services/user_preference_backend.h"
#include "core/widgets/app_routes.h"
#include "core/widgets/app_select_field.h"
#include "core/widgets/data_pagination.h"
#include "core/widgets/localization_scope.h"
#include "core/widgets/screen_stack.h"
#include "core/widgets/snack_bar.h"
#include "features/dashboard/presentation/dashboard_screen.h"
#include "features/dashboard/presentation/main_page_header.h"
#include "features/dashboard/presentation/migration_remap_availability_controller.h"
#include "features/dashboard/presentation/navigation_sidebar.h"
#include "features/dashboard/presentation/navigation_sidebar_row.h"
#include "features/migration_remap/presentation/migration_remap_page.h"
#include "features/migration_remap/presentation/migration_remap_preview_dialog.h"
#include "features/migration_remap/presentation/migration_remap_review_controls.h"
#include "features/migration_remap/presentation/migration_remap_values_table.h"
#include "support/dashboard_route.h"
#include "support/app_config_fakes.h"
#include "support/legacy_database_fixture.h"
#include "support/migrated_store_template.h"
#include "support/screen_samples.h"
#include "support/select_field_choice.h"
#include "support/stub_auth_service.h"
#include "support/stub_library_service.h"
#include "support/test_environment.h"
#include "support/ui_loop_gap_probe.h"
#include "support/ui_test_support.h"
#include "support/legacy_copy_tool_path.h"

namespace shelvora::testing {
namespace SHELVORA_UNIT_ID {
namespace {

using Json = nlohmann::ordered_json;

constexpr const char* kRemapRoadActor = "admin-uuid";
constexpr const char* kRemapRoadTenant = "local-organization";

class RemapRoadPreferences final : public UserPreferenceBackend {
public:
    UserPreferenceResult get(std::string_view, std::string_view) override { return {}; }
    UserPreferenceResult save(std::string_view, std::string_view, const nlohmann::ordered_json&) override { return {}; }
};

// The files of the road: the previous program's database and the folders the migration and the
// remap's working copies use.
const TemporaryDirectory& remapRoadFolder() {
    static TemporaryDirectory folder;
    return folder;
}
std::filesystem::path remapRoadLegacyFile() { return remapRoadFolder().path() / "library.sl3"; }

// The migration service over the real copy tool (the installed one sits beside the application,
// not beside the tests).
std::shared_ptr<legacy_migration::LegacyMigrationService> remapRoadLegacyService(SqliteDatabase* database) {
    legacy_migration::LegacyMigrationServiceOptions options;
    const auto root = remapRoadFolder().path();
    options.workingRoot = [root] { return root / "work"; };
    options.gateway = legacy_migration::WindowsLegacyDecryptGateway(testing::legacyCopyToolPath());
    options.database = database;
    options.transform = legacy_migration::canonicalLegacyTransform(legacy_migration::LegacyCanonicalTransformer());
    options.mediaRoot = [root] { return root / "media"; };
    options.reportRoot = [root] { return root / "reports"; };
    return std::make_shared<legacy_migration::LegacyMigrationService>(std::move(options));
}

// The dashboard's pages reach the process-wide local store: one store for the life of the process,
// into which the previous database was migrated by the migration service. A librarian then moved
// all thirty copies from "Rack 4" to "Rack 9".
SqliteDatabase& remapRoadStore() {
    static SqliteDatabase* store = [] {
        // A copy of a store already migrated and through the catalogue step, which init() and
        // ensureTables() below then adopt.
        seedMigratedStore(remapRoadFolder().path() / "road.sqlite", kKeyA, nullptr, StorePreparation::catalogue);
        SqliteDatabase::configure(
            storeOptions(remapRoadFolder().path() / "road.sqlite", std::make_shared<FixedKeyProvider>(kKeyA)));
        SqliteDatabase& opened = SqliteDatabase::instance();
        opened.init();
        opened.setCurrentActorContext(true, {}, std::string(kRemapRoadActor), std::nullopt, std::string(kRemapRoadTenant));
        opened.collectionItems().schema().ensureTables();
        // The remap's own tables, made on its first action.
        try {
            opened.migrationRemap().migrationRemap("eligibility", Json{{"tenant_id", kRemapRoadTenant},
                                                                       {"library_id", "L1"},
                                                                       {"actor_id", kRemapRoadActor}});
        } catch (const std::exception&) {
        }
        opened.withConnection([](sqlite::Connection& db) {
            db.execute("INSERT OR IGNORE INTO libraries (id, tenant_id, name, is_main, created_at) "
                       "VALUES ('L1', ?, 'Main', 1, '2026-01-01T00:00:00Z')",
                       {kRemapRoadTenant});
            db.execute("INSERT OR IGNORE INTO users (uuid, name, role, is_system_admin) VALUES (?, 'Admin', 'admin', 1)",
                       {kRemapRoadActor});
        });

        LegacyDatabaseFixture::writeSample(remapRoadLegacyFile());
        {
            LegacyDatabaseFixture legacy(remapRoadLegacyFile());
            legacy.execute("ALTER TABLE itemDetails ADD COLUMN itemLocation TEXT");
            legacy.execute("ALTER TABLE itemDetails ADD COLUMN itemLanguage TEXT");
            legacy.execute("ALTER TABLE itemDetails ADD COLUMN itemClassification TEXT");
            for (int n = 3; n <= 30; ++n) legacy.item("ACC-" + std::to_string(n), "Volume " + std::to_string(n));
            // Language and classification are compared where the migration wrote them: no finding.
            legacy.execute("UPDATE itemDetails SET itemLocation = 'Rack 4', itemLanguage = 'Bengali', "
                           "itemClassification = '891.44'");
        }
        const auto service = remapRoadLegacyService(&opened);
        legacy_migration::LegacyMigrationRequest request;
        request.actorId = kRemapRoadActor;
        request.backupDirectory = (remapRoadFolder().path() / "backups").string();
        request.libraryId = "L1";
        request.tenantId = kRemapRoadTenant;
        request.selection.areas = {legacy_migration::LegacyMigrationArea::members,
                                   legacy_migration::LegacyMigrationArea::collection,
                                   legacy_migration::LegacyMigrationArea::circulation};
        request.session = service->analyze(remapRoadLegacyFile().string());
        const auto result = service->migrate(request);
        if (result.report.value("status", "") != "completed") throw std::runtime_error(result.report.dump());

        opened.withConnection([](sqlite::Connection& db) {
            db.execute("UPDATE copies SET shelf_location = 'Rack 9'");
        });
        return &opened;
    }();
    return *store;
}

NavigationSidebarRow* remapRoadRow(NavigationSidebar* sidebar, const QString& label) {
    for (auto* row : sidebar->findChildren<NavigationSidebarRow*>()) {
        if (row->look().label == label) return row;
    }
    return nullptr;
}

// An administrator in local mode finds "Migration Remap" in the sidebar after a completed
// migration, chooses the very previous database that was migrated, reviews the suggested mapping,
// analyses, filters the corrections whose earlier value is unknown, ticks one moved copy on each
// page, approves the preview with its code and applies it: those two copies are back on their
// shelf of the previous database, the others stay where the librarian put them. Then a CSV report.
class MigrationRemapRoad : public ::testing::Test {
protected:
    void SetUp() override {
        store = &remapRoadStore();
        config = std::make_unique<AppConfig>(fakes.dependencies());
        config->initialize();
        config->setSessionUser({.userId = std::string(kRemapRoadActor), .name = "Nasrin", .role = "admin"});
        config->setActiveLibraryId(std::string("L1"));
        Library main;
        main.id = "L1";
        main.name = "Main";
        main.createdAt = "2026-01-01";
        library->libraries = {main};
        library->dna.status = "completed";
        options.library = [this] { return library; };
        options.auth = [this] { return auth; };
        options.session = [] { return std::shared_ptr<CloudSessionService>(); };
        options.preferences = [this]() -> UserPreferenceBackend& { return preferences; };
        options.seams.createRemap = migrationRemapAvailabilityFactory(*config);
        options.migrationRemapLegacyService = [] { return remapRoadLegacyService(nullptr); };
        dashboard = showDashboardRoute(stack, *config, options, QSize(1280, 900));
        ASSERT_NE(dashboard, nullptr);
    }
    void TearDown() override {
        stack.reset();
        QThreadPool::globalInstance()->waitForDone();
        config.reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    std::string shelfOf(const std::string& copyId) {
        return store->withConnection([&](sqlite::Connection& db) {
            const auto row = db.queryOne("SELECT shelf_location AS s FROM copies WHERE id = ?", {copyId});
            return row && (*row)["s"].is_string() ? (*row)["s"].get<std::string>() : std::string("(none)");
        });
    }
    long long copiesOn(const std::string& shelf) {
        return store->withConnection([&](sqlite::Connection& db) {
            return (*db.queryOne("SELECT COUNT(*) AS n FROM copies WHERE shelf_location = ?", {shelf}))["n"].get<long long>();
        });
    }
    // Types a path into the open file dialog and accepts it.
    static DialogAnswers::Step fileDialogAnswer(const std::filesystem::path& path) {
        return [path](QWidget* widget) {
            auto* dialog = qobject_cast<QFileDialog*>(widget);
            if (!dialog) return false;
            if (auto* name = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"))) {
                name->setText(QString::fromStdString(path.string()));
            }
            QMetaObject::invokeMethod(dialog, "accept");
            return !dialog->isVisible();
        };
    }

    IsolatedDataFolder folder;
    SqliteDatabase* store = nullptr;
    AppConfigFakes fakes;
    std::unique_ptr<AppConfig> config;
    std::shared_ptr<StubLibraryService> library = std::make_shared<StubLibraryService>();
    std::shared_ptr<StubAuthService> auth = std::make_shared<StubAuthService>();
    RemapRoadPreferences preferences;
    DashboardScreenOptions options;
    std::unique_ptr<ScreenStack> stack;
    DashboardScreen* dashboard = nullptr;
};

TEST_F(MigrationRemapRoad, MovedCopiesGoBackToTheirShelfInTheMigratedDatabaseAfterAnApprovedPreview) {
    TemporaryDirectory files;
    ASSERT_EQ(copiesOn("Rack 9"), 30);

    NavigationSidebar* sidebar = dashboard->navigation();
    remapRoadRow(sidebar, QStringLiteral("Advanced Manager"))->click();
    ASSERT_TRUE(processEventsUntil([&] { return remapRoadRow(sidebar, QStringLiteral("Migration Remap")) != nullptr; }, 10000));
    remapRoadRow(sidebar, QStringLiteral("Migration Remap"))->click();
    auto* page = qobject_cast<MigrationRemapPage*>(dashboard->currentPage());
    ASSERT_NE(page, nullptr);
    // The page's header stores the organization it loads: a new context, checked again.
    auto* pageHeader = page->findChild<MainPageHeader*>();
    ASSERT_TRUE(processEventsUntil([&] { return pageHeader->isContextLoaded(); }));
    processEventsFor(20);
    ASSERT_TRUE(processEventsUntil([&] { return page->state().eligibility.is_object() && !page->isBusy(); }));

    DialogAnswers answers;
    answers.then(fileDialogAnswer(remapRoadLegacyFile()));
    page->findChild<QPushButton*>(QStringLiteral("migration-remap-select-original"))->click();
    ASSERT_TRUE(processEventsUntil([&] { return page->state().sourceHeader.is_object() && !page->isBusy(); }, 20000))
        << page->state().error.value_or("");
    EXPECT_TRUE(page->state().legacySourcePrepared);

    // The mapping review offers the previous database's own columns; the shelf keeps its
    // suggested column.
    AppSelectField<std::string>* shelfMapping = nullptr;
    ASSERT_TRUE(processEventsUntil([&] {
        for (auto* select : page->findChildren<AppSelectField<std::string>*>(QStringLiteral("migration-remap-mapping-select"))) {
            for (const auto& item : select->items()) {
                if (item.value == "itemLocation" && select->isVisible()) shelfMapping = select;
            }
        }
        return shelfMapping != nullptr;
    }));
    EXPECT_TRUE(shelfMapping->isEnabled());
    EXPECT_EQ(shelfMapping->value().value_or("(none)"), "");
    EXPECT_TRUE(shelfMapping->items()[0].label.startsWith(QStringLiteral("Suggested mapping: "))) << shelfMapping->items()[0].label.toStdString();

    // How long the UI thread is held while the analysis and the apply run (a figure for the
    // report, not a check: speed goals live in the benchmarks).
    UiLoopGapProbe probe;
    probe.start();
    page->findChild<QPushButton*>(QStringLiteral("migration-remap-analyze"))->click();
    ASSERT_TRUE(processEventsUntil(
        [&] { return !page->isBusy() && page->state().run.is_object() && page->state().run.value("status", "") == "ready"; },
        20000))
        << page->state().error.value_or("") << " " << page->state().run.dump();
    probe.stop();
    RecordProperty("longest_ui_gap_analysis_ms", std::to_string(probe.longestMs()));
    RecordProperty("longest_ui_work_analysis_ms", std::to_string(probe.longestBusyMs()));

    // A redrawn body shows its controls on the next turn of the event loop.
    AppSelectField<std::string>* categories = nullptr;
    ASSERT_TRUE(processEventsUntil([&] {
        categories = page->findChild<AppSelectField<std::string>*>(QStringLiteral("migration-remap-categories"));
        return readyToClick(categories);
    }));
    // Of everything the migration wrote, only the thirty moved copies are offered.
    EXPECT_EQ(page->state().selectableTotal, 30);
    // Pictures of the findings of a migration that only the librarian's moves changed, for a
    // person to look at.
    if (!screenSamplesFolder().isEmpty()) {
        for (const auto& look : kScreenLooks) {
            applyScreenLook(look);
            processEventsFor(300);
            // The findings' filters at the top of the view, the table of findings under them.
            auto* shown = page->findChild<AppSelectField<std::string>*>(QStringLiteral("migration-remap-categories"));
            ASSERT_NE(shown, nullptr);
            for (QWidget* outer = shown->parentWidget(); outer; outer = outer->parentWidget()) {
                if (auto* area = qobject_cast<QScrollArea*>(outer); area && area->widget()) {
                    area->verticalScrollBar()->setValue(shown->mapTo(area->widget(), QPoint(0, 0)).y() - 24);
                    break;
                }
            }
            processEventsFor(100);
            saveScreenSample(dashboard, QStringLiteral("migration-remap-after-migration"), look);
        }
        endScreenLooks();
        // A new language draws the page's controls anew.
        ASSERT_TRUE(processEventsUntil([&] {
            categories = page->findChild<AppSelectField<std::string>*>(QStringLiteral("migration-remap-categories"));
            return readyToClick(categories);
        }));
    }
    chooseSelectValue(categories, "baseline_unknown");
    ASSERT_TRUE(processEventsUntil([&] { return page->state().status == "baseline_unknown" && !page->isBusy(); }));
    EXPECT_EQ(page->state().total, 30);
    MigrationRemapValuesTable* table = page->valuesTable();
    ASSERT_EQ(table->rows().size(), 25u);
    EXPECT_EQ(table->model()->item(0, 2)->text(), "Shelf location");
    EXPECT_EQ(table->model()->item(0, 4)->text(), "Rack 9");

    // One correction on each page: the selection outlives the page change.
    std::vector<std::string> ticked{table->rows()[0].value("target_id", "")};
    table->model()->item(0, 0)->setCheckState(Qt::Checked);
    ASSERT_TRUE(processEventsUntil([&] { return page->state().selected.size() == 1u && !page->isBusy(); }));
    DataPagination* pager = page->findChild<DataPagination*>();
    ASSERT_NE(pager, nullptr);
    pager->nextButton()->click();
    ASSERT_TRUE(processEventsUntil([&] { return page->state().page == 2 && !page->isBusy() && table->rows().size() == 5u; }))
        << page->state().page;
    ticked.push_back(table->rows()[4].value("target_id", ""));
    table->model()->item(4, 0)->setCheckState(Qt::Checked);
    ASSERT_TRUE(processEventsUntil([&] { return page->state().selected.size() == 2u && !page->isBusy(); }));
    ASSERT_NE(ticked[0], ticked[1]);
    ASSERT_TRUE(processEventsUntil([&] { return page->actionBar()->saveButton()->isEnabled(); }));

    std::size_t previewed = 0;
    answers.then([&](QWidget* widget) {
        auto* preview = qobject_cast<MigrationRemapPreviewDialog*>(widget);
        if (!preview) return false;
        previewed = page->state().preview.is_object() ? page->state().preview.value("items", Json::array()).size() : 0;
        preview->codeField()->setText(QStringLiteral(" ") + preview->code() + QStringLiteral(" "));
        QMetaObject::invokeMethod(preview->applyButton(), "click", Qt::QueuedConnection);
        return true;
    });
    probe.start();
    page->actionBar()->saveButton()->click();
    ASSERT_TRUE(processEventsUntil([&] { return page->state().applyCompleted && !page->isBusy(); }, 20000))
        << page->state().error.value_or("");
    probe.stop();
    RecordProperty("longest_ui_gap_preview_and_apply_ms", std::to_string(probe.longestMs()));
    RecordProperty("longest_ui_work_preview_and_apply_ms", std::to_string(probe.longestBusyMs()));
    EXPECT_EQ(previewed, 2u);
    EXPECT_EQ(shelfOf(ticked[0]), "Rack 4");
    EXPECT_EQ(shelfOf(ticked[1]), "Rack 4");
    EXPECT_EQ(copiesOn("Rack 9"), 28);
    ASSERT_TRUE(processEventsUntil([&] { return SnackBar::current(page) != nullptr; }));
    EXPECT_EQ(SnackBar::current(page)->text(), "2 corrections applied; 0 were already applied.");

    const auto report = files.path() / "shelvora-remap-report.csv";
    answers.then([](QWidget* widget) {
        if (widget->objectName() != QStringLiteral("migration-remap-format-dialog")) return false;
        auto* save = widget->findChild<QPushButton*>(QStringLiteral("migration-remap-format-save"));
        QMetaObject::invokeMethod(save, "click", Qt::QueuedConnection);
        return true;
    });
    answers.then(fileDialogAnswer(report));
    page->findChild<QPushButton*>(QStringLiteral("migration-remap-export"))->click();
    ASSERT_TRUE(processEventsUntil([&] { return std::filesystem::exists(report) && !page->isBusy(); }, 20000))
        << page->state().error.value_or("");
    std::ifstream in(report);
    std::string header;
    std::getline(in, header);
    EXPECT_EQ(header, "\xEF\xBB\xBF\"Record\",\"Field\",\"Source value\",\"Current value\",\"Proposed value\",\"Review status\"");
    // Every finding of the run is a row; the two applied corrections read "Applied" with their values.
    std::vector<std::string> applied;
    for (std::string row; std::getline(in, row);) {
        if (row.find("\"Applied\"") != std::string::npos) applied.push_back(row);
    }
    ASSERT_EQ(applied.size(), 2u);
    for (const auto& row : applied) {
        EXPECT_NE(row.find("\"Shelf location\",\"Rack 4\",\"Rack 9\",\"Rack 4\",\"Applied\""), std::string::npos) << row;
    }
}

}  // namespace
}  // namespace SHELVORA_UNIT_ID
}  // namespace shelvora::testing
