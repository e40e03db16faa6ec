#include <QApplication>
#include <QFileDialog>
#include <QLineEdit>
#include <QPushButton>
#include <QStandardItemModel>
#include <QThreadPool>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "core/config/app_config.h"
#include "core/database/sqlite/modules/migration_remap_module.h"
#include "core/database/sqlite/sqlite_database.h"
#include "core/database/sqlite/store_test_support.h"
#include "core/services/user_preference_backend.h"
#include "core/widgets/app_routes.h"
#include "core/widgets/app_select_field.h"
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
#include "support/app_config_fakes.h"
#include "support/select_field_choice.h"
#include "support/stub_auth_service.h"
#include "support/stub_library_service.h"
#include "support/test_environment.h"
#include "support/ui_test_support.h"

namespace shelvora::testing {
namespace SHELVORA_UNIT_ID {
namespace {

using Json = nlohmann::ordered_json;

constexpr const char* kRemapRoadActor = "admin-uuid";
constexpr const char* kRemapRoadRun = "lm_road_run";
const std::string kRemapRoadFingerprint(64, 'b');

class RemapRoadPreferences final : public UserPreferenceBackend {
public:
    UserPreferenceResult get(std::string_view, std::string_view) override { return {}; }
    UserPreferenceResult save(std::string_view, std::string_view, const nlohmann::ordered_json&) override { return {}; }
};

// The dashboard's pages reach the process-wide local store: one store for the life of the process,
// holding what a completed migration of the previous database left: a copy, its run and mapping.
SqliteDatabase& remapRoadStore() {
    static TemporaryDirectory folder;
    static SqliteDatabase* store = [] {
        SqliteDatabase::configure(storeOptions(folder.path() / "road.sqlite", std::make_shared<FixedKeyProvider>(kKeyA)));
        SqliteDatabase& opened = SqliteDatabase::instance();
        opened.init();
        opened.setCurrentActorContext(true, {}, std::string(kRemapRoadActor), std::nullopt, std::string("local-organization"));
        opened.collectionItems().schema().ensureTables();
        // The remap's own tables, made on its first action.
        try {
            opened.migrationRemap().migrationRemap("eligibility", Json{{"tenant_id", "local-organization"},
                                                                       {"library_id", "L1"},
                                                                       {"actor_id", kRemapRoadActor}});
        } catch (const std::exception&) {
        }
        opened.withConnection([](sqlite::Connection& db) {
            db.execute("INSERT OR IGNORE INTO libraries (id, tenant_id, name, is_main, created_at) "
                       "VALUES ('L1', 'local-organization', 'Main', 1, '2026-01-01T00:00:00Z')");
            db.execute("INSERT OR IGNORE INTO users (uuid, name, role, is_system_admin) VALUES (?, 'Admin', 'admin', 1)",
                       {kRemapRoadActor});
            db.execute("INSERT OR IGNORE INTO catalogs (id, catalog_uuid, primary_title, created_at, updated_at) "
                       "VALUES ('cat-h1', 'cat-h1', 'The Hungry Tide', 'x', 'x')");
            db.execute("INSERT OR IGNORE INTO library_catalogs (id, library_catalog_uuid, tenant_id, library_id, catalog_id, "
                       "material_type_key, created_at, updated_at) VALUES ('h1', 'h1', 'local-organization', 'L1', "
                       "'cat-h1', 'book', 'x', 'x')");
            // Migrated on "Rack 4", moved to "Rack 9" by a librarian afterwards.
            db.execute("INSERT OR IGNORE INTO copies (id, copy_uuid, tenant_id, library_id, library_catalog_id, "
                       "accession_number, shelf_location, status, created_at, updated_at) VALUES ('c1', 'uuid-c1', "
                       "'local-organization', 'L1', 'h1', 'A-1', 'Rack 9', 'available', 'x', 'x')");
            db.execute("INSERT OR IGNORE INTO legacy_migration_runs (id, tenant_id, library_id, source_fingerprint, "
                       "source_file_name, source_size, schema_fingerprint, legacy_family, engine_version, status, "
                       "started_at, completed_at, created_at, updated_at) VALUES (?, 'local-organization', 'L1', ?, "
                       "'library.sl3', 1, 's', 'classic', '1', 'completed', 'x', '2026-11-01T10:00:00.000Z', 'x', 'x')",
                       {kRemapRoadRun, kRemapRoadFingerprint});
            db.execute("INSERT OR IGNORE INTO legacy_migration_mappings (id, migration_run_id, tenant_id, source_table, "
                       "source_key, target_table, target_id, outcome, created_at) VALUES ('map-1', ?, "
                       "'local-organization', 'itemDetails', '1', 'copies', 'c1', 'migrated', 'x')",
                       {kRemapRoadRun});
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
// migration, takes the prepared analysis file of the previous database, analyses it, filters the
// corrections whose earlier value is unknown, ticks the moved copy, approves the preview with its
// code and applies it: the copy is back on its shelf of the previous database. Then a CSV report.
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
        stack = std::make_unique<ScreenStack>();
        stack->setRoute(QString::fromLatin1(AppRoutes::dashboard), [this]() -> QWidget* { return new DashboardScreen(*config, options); });
        stack->resize(1280, 900);
        stack->show();
        dashboard = qobject_cast<DashboardScreen*>(stack->showRoute(QString::fromLatin1(AppRoutes::dashboard)));
        ASSERT_NE(dashboard, nullptr);
        ASSERT_TRUE(processEventsUntil([&] { return dashboard->organizationContextSettled(); }));
    }
    void TearDown() override {
        stack.reset();
        QThreadPool::globalInstance()->waitForDone();
        config.reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    std::string copyShelf() {
        return store->withConnection([](sqlite::Connection& db) {
            const auto row = db.queryOne("SELECT shelf_location AS s FROM copies WHERE id = 'c1'");
            return row && (*row)["s"].is_string() ? (*row)["s"].get<std::string>() : std::string("(none)");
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

TEST_F(MigrationRemapRoad, AMovedCopyGoesBackToItsLegacyShelfAfterAnApprovedPreview) {
    TemporaryDirectory files;
    const auto package = files.path() / "library-remap.ndjson";
    {
        std::ofstream out(package);
        out << Json{{"format", "shelvora-remap-v1"},
                    {"source_fingerprint", kRemapRoadFingerprint},
                    {"source_file_name", "library.sl3"},
                    {"legacy_run", Json{{"id", kRemapRoadRun},
                                        {"status", "completed"},
                                        {"completed_at", "2026-11-01T10:00:00.000Z"},
                                        {"source_fingerprint", kRemapRoadFingerprint},
                                        {"library_id", "L1"}}},
                    {"field_mappings", Json::array()},
                    {"record_count", 1}}
                   .dump()
            << "\n"
            << Json{{"source_table", "itemDetails"},
                    {"source_key", "1"},
                    {"target_table", "copies"},
                    {"source_values", Json{{"shelf_location", "Rack 4"}}}}
                   .dump()
            << "\n";
    }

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
    answers.then(fileDialogAnswer(package));
    page->findChild<QPushButton*>(QStringLiteral("migration-remap-select-prepared"))->click();
    ASSERT_TRUE(processEventsUntil([&] { return page->state().sourceHeader.is_object() && !page->isBusy(); }, 10000))
        << page->state().error.value_or("");
    page->findChild<QPushButton*>(QStringLiteral("migration-remap-analyze"))->click();
    ASSERT_TRUE(processEventsUntil(
        [&] { return !page->isBusy() && page->state().run.is_object() && page->state().run.value("status", "") == "ready"; },
        20000))
        << page->state().error.value_or("") << " " << page->state().run.dump();

    // A redrawn body shows its controls on the next turn of the event loop.
    AppSelectField<std::string>* categories = nullptr;
    ASSERT_TRUE(processEventsUntil([&] {
        categories = page->findChild<AppSelectField<std::string>*>(QStringLiteral("migration-remap-categories"));
        return categories && categories->isVisible() && categories->isEnabled();
    }));
    chooseSelectValue(categories, "baseline_unknown");
    ASSERT_TRUE(processEventsUntil([&] { return page->state().status == "baseline_unknown" && !page->isBusy(); }));
    MigrationRemapValuesTable* table = page->valuesTable();
    ASSERT_EQ(table->rows().size(), 1u);
    EXPECT_EQ(table->model()->item(0, 2)->text(), "Shelf location");
    EXPECT_EQ(table->model()->item(0, 4)->text(), "Rack 9");
    table->model()->item(0, 0)->setCheckState(Qt::Checked);
    ASSERT_TRUE(processEventsUntil([&] { return page->actionBar()->saveButton()->isEnabled(); }));

    answers.then([](QWidget* widget) {
        auto* preview = qobject_cast<MigrationRemapPreviewDialog*>(widget);
        if (!preview) return false;
        preview->codeField()->setText(QStringLiteral(" ") + preview->code() + QStringLiteral(" "));
        QMetaObject::invokeMethod(preview->applyButton(), "click", Qt::QueuedConnection);
        return true;
    });
    page->actionBar()->saveButton()->click();
    ASSERT_TRUE(processEventsUntil([&] { return page->state().applyCompleted && !page->isBusy(); }, 20000))
        << page->state().error.value_or("");
    EXPECT_EQ(copyShelf(), "Rack 4");
    ASSERT_TRUE(processEventsUntil([&] { return SnackBar::current(page) != nullptr; }));
    EXPECT_EQ(SnackBar::current(page)->text(), "1 corrections applied; 0 were already applied.");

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
    std::string row;
    std::getline(in, row);
    EXPECT_NE(row.find("\"Shelf location\""), std::string::npos) << row;
}

}  // namespace
}  // namespace SHELVORA_UNIT_ID
}  // namespace shelvora::testing
