#pragma once

#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QThreadPool>
#include <QToolButton>

#include <atomic>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "core/config/app_config.h"
#include "core/database/sqlite/modules/data_quality/data_quality_store_fixture.h"
#include "features/data_quality/data/data_quality_repository.h"
#include "features/data_quality/presentation/data_quality_page.h"
#include "features/data_quality/presentation/quality_finding_dialog.h"
#include "features/data_quality/presentation/quality_pagination.h"
#include "support/app_config_fakes.h"
#include "support/stub_library_service.h"
#include "support/test_environment.h"
#include "support/ui_test_support.h"
#include "support/worker_gate.h"

namespace shelvora::testing {

// The data-quality page over the real local store, for a librarian of library "LL" of the local
// organization. Every repository call passes `gate` and may be made to fail.
class DataQualityPageTest : public DataQualityStoreTest {
protected:
    DataQualityPageTest() {
        exec("INSERT INTO libraries (id, tenant_id, name, created_at) VALUES ('LL', 'local-organization', 'Local', 'x'), "
             "('LM', 'local-organization', 'Second', 'x')");
        config = std::make_unique<AppConfig>(fakes.dependencies());
        config->initialize();
        config->setActiveLibraryId(std::string("LL"));
        signIn({"members.view", "collections.view", "members.update", "collections.update"});
    }
    ~DataQualityPageTest() override {
        page.reset();
        gate.open();
        QThreadPool::globalInstance()->waitForDone();
        processEventsFor(10);
        config.reset();
    }
    void signIn(std::vector<std::string> permissions, std::vector<std::string> libraries = {"LL", "LM"}) {
        SessionUserUpdate user;
        user.userId = "staff-uuid";
        user.role = "librarian";
        user.permissions = std::move(permissions);
        user.libraryIds = std::move(libraries);
        config->setSessionUser(user);
    }
    std::shared_ptr<DataQualityRepository> makeRepository() {
        DataQualityRepositoryBackends backends;
        backends.localDatabase = [this]() -> SqliteDatabase& {
            // From call number `holdFromCall` on, the gate closes before the call passes it.
            const int call = ++calls;
            if (holdFromCall > 0 && call >= holdFromCall) gate.close();
            gate.pass();
            if (failNext.exchange(false)) throw StateError("The store is busy.");
            return store();
        };
        return std::make_shared<DataQualityRepository>(*config, std::move(backends));
    }
    void open(std::function<void(QDialog&)> runDialog = {}) {
        DataQualityPageOptions options;
        options.repository = [this] { return makeRepository(); };
        options.library = [] { return std::make_shared<StubLibraryService>(); };
        options.openRecord = [this](const nlohmann::ordered_json& entity, bool edit) { opened.push_back({entity, edit}); };
        options.runDialog = std::move(runDialog);
        page = std::make_unique<DataQualityPage>(*config, std::move(options));
        page->resize(1100, 900);
        page->show();
        // The header loads the organization and its libraries once shown.
        processEventsFor(150);
    }
    bool runToEnd() {
        page->runChecks(false);
        return processEventsUntil([&] { return !page->isRunning() && !page->isLoading(); }, 20000);
    }
    bool settle() { return processEventsUntil([&] { return !page->isRunning() && !page->isLoading(); }, 20000); }
    std::string status() const { return page->scan() ? (*page->scan())["status"].get<std::string>() : ""; }
    static QString text(QLabel* label) { return label ? label->text() : QString(); }

    // Local rows of the local organization.
    void addLocalMember(const std::string& id, const std::string& name, const std::string& card) {
        exec("INSERT INTO members (id, tenant_id, user_id, membership_plan_id, member_type_id, full_name, library_card_number, status, "
             "created_at, updated_at) VALUES (?, 'local-organization', ?, 'mp', 't', ?, ?, 'active', 'x', 'x')",
             {id, "u-" + id, name, card});
        exec("INSERT INTO member_libraries (id, tenant_id, member_id, library_id) VALUES (?, 'local-organization', ?, 'LL')",
             {"ml-" + id, id});
    }
    void addLocalRecord(const std::string& id, const std::string& title, sqlite::Value cover = "c.jpg",
                        sqlite::Value isbn13 = nullptr) {
        exec("INSERT INTO catalogs (id, catalog_uuid, primary_title, isbn_13, cover_url, created_at, updated_at) "
             "VALUES (?, ?, ?, ?, ?, 'x', 'x')",
             {"cat-" + id, "cat-" + id, title, isbn13, cover});
        exec("INSERT INTO library_catalogs (id, library_catalog_uuid, tenant_id, library_id, catalog_id, material_type_key, "
             "created_at, updated_at) VALUES (?, ?, 'local-organization', 'LL', ?, 'book', 'x', 'x')",
             {id, id, "cat-" + id});
    }
    void addLocalCopy(const std::string& id, const std::string& holding) {
        exec("INSERT INTO copies (id, copy_uuid, tenant_id, library_id, library_catalog_id, accession_number, status, "
             "created_at, updated_at) VALUES (?, ?, 'local-organization', 'LL', ?, ?, 'available', 'x', 'x')",
             {id, "u-" + id, holding, "ACC-" + id});
    }

    struct Opened {
        nlohmann::ordered_json entity;
        bool edit = false;
    };

    SupportLogRecording log;
    AppConfigFakes fakes;
    std::unique_ptr<AppConfig> config;
    std::unique_ptr<DataQualityPage> page;
    Gate gate;
    std::atomic<int> calls{0};
    std::atomic<int> holdFromCall{0};
    std::atomic<bool> failNext{false};
    std::vector<Opened> opened;
};

}  // namespace shelvora::testing
