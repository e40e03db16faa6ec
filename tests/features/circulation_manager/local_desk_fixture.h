#pragma once

#include <QLineEdit>
#include <QTest>
#include <QThreadPool>

#include <memory>
#include <string>

#include "core/config/app_config.h"
#include "core/database/sqlite/modules/collection_items/circulation_seed.h"
#include "core/services/implementations/sqlite/sqlite_circulation_service.h"
#include "core/services/implementations/sqlite/sqlite_notification_management_service.h"
#include "core/utils/background_executor.h"
#include "support/background_work_wait.h"
#include "features/circulation_manager/modal_answer.h"
#include "features/circulation_manager/presentation/circulation_manager_page.h"
#include "features/circulation_manager/presentation/desk_lookup_box.h"
#include "features/circulation_manager/presentation/desk_sounds.h"
#include "support/app_config_fakes.h"
#include "support/ui_test_support.h"

namespace shelvora::testing {

class QuietLocalDeskSounds final : public DeskSounds {
public:
    void click() override {}
    void alert() override {}
};

// The circulation page over the local services and a real store, signed in as an administrator
// of library "L1": a member "m-1" with card "CARD-1" and three titles with one copy each,
// c-1..c-3 with barcodes B-001..B-003. The desk runs without its confirmation dialogs.
class LocalDeskFixture : public CirculationStoreTest {
protected:
    LocalDeskFixture() {
        exec("INSERT INTO libraries (id, tenant_id, name, created_at) VALUES (?, ?, 'Main', 'x')", {kLibrary, kTenant});
        addTitle("rec-1", "h-1");
        addTitle("rec-2", "h-2");
        addTitle("rec-3", "h-3");
        for (int i = 1; i <= 3; ++i) {
            CopySeed seed;
            seed.barcode = "B-00" + std::to_string(i);
            seed.accession = "ACC-" + std::to_string(i);
            addCopy("c-" + std::to_string(i), "h-" + std::to_string(i), kLibrary, seed);
        }
        addMember("m-1");
        exec("UPDATE members SET library_card_number = 'CARD-1' WHERE id = 'm-1'");
    }

    void TearDown() override {
        page.reset();
        waitForScreenWork();
        config.reset();
    }

    void scan(DeskLookupBox* box, const QString& code) {
        QLineEdit* field = box->field();
        field->setFocus();
        QTest::keyClicks(field, code);
        QTest::keyClick(field, Qt::Key_Return);
    }

    void openDesk() {
        config = std::make_unique<AppConfig>(fakes.dependencies());
        config->initialize();
        config->setTenantId(std::string(kTenant));
        config->setActiveLibraryId(std::string(kLibrary));
        SessionUserUpdate user;
        user.role = "admin";
        user.email = "desk@example.org";
        config->setSessionUser(user);
        openDeskFor(*config);
    }

    // The desk over the session `session` holds.
    void openDeskFor(AppConfig& session) {
        executor = std::make_shared<ManualBackgroundExecutor>();
        service = std::make_shared<SqliteCirculationService>(
            store(), std::make_shared<SqliteNotificationManagementService>(store(), NotificationSenderSettings{}),
            executor, nullptr);
        CirculationManagerPage::Options options;
        auto circulation = service;
        options.circulation = [circulation] { return circulation; };
        options.sounds = std::make_shared<QuietLocalDeskSounds>();
        page = std::make_unique<CirculationManagerPage>(session, "desk", std::move(options));
        page->resize(1280, 900);
        page->show();
        ASSERT_TRUE(processEventsUntil([&] { return page->preferencesLoaded(); }));
        for (const char* key : {"confirmBeforeIssue", "confirmBeforeReturn", "confirmBeforeRenew"}) {
            page->updateSetting(key, false);
        }
    }

    // The first column of the query's first row, as text.
    std::string textWhere(const std::string& sql) { return row(sql)->begin()->get<std::string>(); }

    int openLoans() { return countWhere("SELECT COUNT(*) FROM circulation_transactions WHERE closed_at IS NULL"); }

    std::string dumpRows(const std::string& table) {
        std::string text;
        for (const auto& entry : rows("SELECT * FROM " + table)) text += entry.dump() + "\n";
        return text;
    }

    AppConfigFakes fakes;
    std::shared_ptr<ManualBackgroundExecutor> executor;
    std::shared_ptr<SqliteCirculationService> service;
    std::unique_ptr<AppConfig> config;
    std::unique_ptr<CirculationManagerPage> page;
};

}  // namespace shelvora::testing
