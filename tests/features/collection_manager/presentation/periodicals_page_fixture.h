#pragma once

#include <QApplication>
#include <QCoreApplication>
#include <QPointer>
#include <QTimer>
#include <QThreadPool>

#include <map>
#include <memory>
#include <mutex>

#include "core/database/sqlite/modules/collection_items/create_seed.h"
#include "core/database/sqlite/modules/collection_items/periodical_summary.h"
#include "core/utils/background_executor.h"
#include "core/utils/clock.h"
#include "core/widgets/localization_scope.h"
#include "features/collection_manager/data/collection_accession_settings_repository.h"
#include "features/collection_manager/data/collection_item_repository.h"
#include "features/collection_manager/data/collection_material_type_settings_repository.h"
#include "features/collection_manager/presentation/periodicals/periodicals_page.h"
#include "features/settings/domain/organization_calendar_rules.h"
#include "support/ui_test_support.h"

namespace shelvora::testing {

struct PeriodicalsMemoryPreferences {
    using Json = nlohmann::ordered_json;
    std::mutex mutex;
    std::map<std::string, Json> values;
    std::optional<Json> read(const std::string& key) {
        std::lock_guard lock(mutex);
        const auto it = values.find(key);
        return it == values.end() ? std::nullopt : std::optional<Json>(it->second);
    }
    void write(const std::string& key, const Json& value) {
        std::lock_guard lock(mutex);
        values[key] = value;
    }
};

// The periodicals page over the real local catalogue store of library L1.
class PeriodicalsPageTest : public ItemCreationStoreTest {
protected:
    using Json = nlohmann::ordered_json;
    // Some tests apply the theme (its fonts and palette) and the looks: the next test starts without.
    testing::UiStateKeeper uiState;
    PeriodicalsPageTest() {
        CollectionRepositoryBackend backend;
        backend.mode = [] { return AppMode::Local; };
        backend.tenantId = [] { return std::optional<std::string>("local-organization"); };
        backend.localDatabase = [this]() -> SqliteDatabase& { return store(); };
        backend.background = std::make_shared<ManualBackgroundExecutor>();
        backend.hasPermission = [](std::string_view) { return true; };
        AccessionSettingsBackend accessionBackend;
        accessionBackend.collection = backend;
        accessionBackend.organizationIds = [] { return std::vector<std::string>{"local-organization"}; };
        accessionBackend.pickOrganization = [](const std::vector<std::string>&) { return std::string("local-organization"); };
        accession = std::make_shared<CollectionAccessionSettingsRepository>(std::move(accessionBackend));
        repository = std::make_shared<CollectionItemRepository>(std::move(backend));
    }
    ~PeriodicalsPageTest() override { QThreadPool::globalInstance()->waitForDone(); }

    void addTitle(const std::string& title, const std::string& typeKey, const std::string& vendor,
                  const std::string& category = {}, const std::string& cover = {}) {
        Json rows = copyRows(1, title + "-");
        rows[0]["issueDate"] = collection::periodicalFormatDate(today());
        rows[0]["vendor"] = vendor;
        rows[0]["pricePerCopy"] = "12.50";
        Json item = payload(title, {"L1"}, rows);
        item["materialTypeKey"] = typeKey;
        item["materialTypeName"] = typeKey == "magazine" ? "Magazine" : "Newspaper";
        item["dataFields"]["periodical"] = Json{{"frequency", "Weekly"}};
        if (!category.empty()) item["dataFields"]["category"] = Json{{"category", category}};
        if (!cover.empty()) item["dataFields"]["basic"]["coverImage"] = cover;
        repository->create(item);
    }

    CollectionsPageServices services() {
        CollectionsPageServices result;
        result.items = repository;
        result.accession = accession;
        result.loadMaterialTypes = [] { return CollectionMaterialTypeLoadResult{}; };
        result.loadLibraries = [] {
            Library main;
            main.id = "L1";
            main.name = "Main";
            return std::vector<Library>{main};
        };
        result.preferenceOrganization = [] { return std::string("local-organization"); };
        result.readPreference = [this](const std::string& key) { return preferences->read(key); };
        result.writePreference = [this](const std::string& key, const Json& value) { preferences->write(key, value); };
        result.activeLibraryId = [] { return std::string("L1"); };
        return result;
    }

    // The store summarises a title on save in the organization's day; the page is given the same.
    static CalendarDate today() { return organization_calendar::organizationToday("UTC", systemClockInstance()); }

    std::unique_ptr<PeriodicalsPage> openPage(const std::string& search = {}) {
        auto page = std::make_unique<PeriodicalsPage>(services(), [] { return today(); }, search);
        page->resize(1400, 900);
        page->show();
        settle(*page);
        return page;
    }

    // Until nothing runs: loads, batch actions and the saves that follow a dialog all finished.
    static void settle(PeriodicalsPage& page) {
        for (int round = 0; round < 3; ++round) {
            EXPECT_TRUE(processEventsUntil(
                [&] {
                    QThreadPool::globalInstance()->waitForDone(5);
                    return !page.items().loading() && QThreadPool::globalInstance()->activeThreadCount() == 0 &&
                           !page.selectingAll() && !page.batchBusy();
                },
                60000));
            testing::processEventsFor(20);
        }
    }

    static std::vector<std::string> titles(const PeriodicalsPage& page) {
        std::vector<std::string> result;
        for (const auto& row : page.items().rows()) result.push_back(row.title);
        return result;
    }

    // Runs `work` on the first modal dialog of type D once it is open (the page may open it after
    // a load), then stops looking; `seen` tells whether it ran.
    template <typename D>
    static void whenDialogOpens(std::function<void(D&)> work, bool* seen) {
        auto* timer = new QTimer(QCoreApplication::instance());
        timer->setInterval(5);
        auto tries = std::make_shared<int>(0);
        QObject::connect(timer, &QTimer::timeout, [timer, work, seen, tries] {
            auto* dialog = qobject_cast<D*>(QApplication::activeModalWidget());
            if (!dialog && ++*tries < 2000) return;
            timer->stop();
            timer->deleteLater();
            if (!dialog) return;
            *seen = true;
            work(*dialog);
        });
        timer->start();
    }

    std::shared_ptr<CollectionItemRepository> repository;
    std::shared_ptr<CollectionAccessionSettingsRepository> accession;
    std::shared_ptr<PeriodicalsMemoryPreferences> preferences = std::make_shared<PeriodicalsMemoryPreferences>();
};

}  // namespace shelvora::testing
