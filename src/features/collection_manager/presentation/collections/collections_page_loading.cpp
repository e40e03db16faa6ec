#include "features/collection_manager/presentation/collections/collections_page.h"

#include <QPointer>
#include <QTimer>

#include <algorithm>
#include <chrono>

#include "core/utils/support_logger.h"
#include "core/utils/field_bounds.h"
#include "core/widgets/localization_scope.h"
#include "features/collection_manager/data/collection_accession_settings_repository.h"
#include "features/collection_manager/data/collection_item_repository.h"
#include "features/collection_manager/data/collection_material_type_settings_repository.h"
#include "features/collection_manager/domain/collection_column_order.h"
#include "features/collection_manager/domain/collections_page_texts.h"
#include "features/collection_manager/domain/material_type_merge.h"
#include "features/collection_manager/presentation/accession_mode_watcher.h"
#include "features/collection_manager/presentation/collections/collections_query_requests.h"

namespace shelvora {

namespace {

using Json = nlohmann::ordered_json;

// The rows of one list answer, mapped off the UI thread.
struct CollectionsListAnswer {
    std::vector<SessionCollectionRow> rows;
    long long total = -1;
    long long elapsedMs = 0;
};

std::vector<std::string> collectionsOrderFromPreference(const std::optional<Json>& value) {
    std::vector<std::string> order;
    if (!value || !value->is_array()) return order;
    for (const auto& key : *value) order.push_back(key.is_string() ? key.get<std::string>() : key.dump());
    return order;
}

}  // namespace

template <typename Result>
void CollectionsPage::loadThen(std::function<Result()> load, const char* action, std::function<void(Result)> apply,
                               std::function<void()> then) {
    if (!load) {
        if (then) then();
        return;
    }
    // Without a generation: the last answer to arrive wins; a failure keeps what is shown.
    const std::string failureAction = action;
    runInBackground(
        this, [load] { return load(); },
        [apply, then](Result result) {
            apply(std::move(result));
            if (then) then();
        },
        [failureAction, then](std::exception_ptr failure) {
            SupportLogger::error("CollectionsPage", failureAction, failureLogText(failure));
            if (then) then();
        });
}

void CollectionsPage::startLoads() {
    loadMaterialTypes([this, scope = _scopeKey] { startExactReview(scope); });
    loadItems();
    loadLibraries();
    loadPreferences();
    loadAccessionMode();
}

std::vector<std::string> CollectionsPage::periodicalTypeKeys() const {
    std::vector<std::string> keys;
    for (const auto& type : _allTypes) {
        if (type.isPeriodical() && std::find(keys.begin(), keys.end(), type.key) == keys.end()) keys.push_back(type.key);
    }
    return keys;
}

void CollectionsPage::loadItems(bool silent, bool mutation) {
    auto repository = _services.items;
    if (!repository) return;
    const auto generation = _items.begin(silent);
    const CollectionsQuery query = currentQuery();
    const CollectionListOptions options = collectionListOptionsOf(query, periodicalTypeKeys());
    const CollectionListFilters filters = collectionListFiltersOf(query, periodicalTypeKeys());
    const int limit = _perPage;
    const int offset = _perPage * _page;
    rebuild();

    auto failed = [this, generation, mutation](const char* prefix, std::exception_ptr failure) {
        SupportLogger::log(prefix + failureLogText(failure));
        // A search or filter over its bound says so rather than leaving the list empty.
        if (const auto refusal = field_bounds::filterRefusalText(failure)) {
            showMessage(LocalizationScope::text(*refusal), AppNotificationType::error);
        } else if (_items.warnsAfterFailure(generation, mutation)) {
            showMessage(LocalizationScope::text(texts().refreshWarning), AppNotificationType::warning);
        }
        _items.finish(generation);
        rebuild();
    };
    runInBackground(
        this,
        [repository, query, options, limit, offset] {
            const auto started = std::chrono::steady_clock::now();
            const auto page = repository->list(query.libraryId, limit, offset, query.search, options);
            CollectionsListAnswer answer;
            for (const auto& item : page.items) answer.rows.push_back(sessionRowFromPersisted(item));
            answer.total = page.total;
            answer.elapsedMs =
                std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - started).count();
            return answer;
        },
        [this, repository, filters, generation, failed](CollectionsListAnswer answer) {
            if (!_items.applyRows(generation, std::move(answer.rows), answer.total, answer.elapsedMs)) return;
            rebuild();
            runInBackground(
                this, [repository, filters] { return repository->count(filters); },
                [this, generation](long long count) {
                    _items.applyCount(generation, count);
                    _items.finish(generation);
                    rebuild();
                },
                [failed](std::exception_ptr failure) { failed("Collection items count failed: ", failure); });
        },
        [failed](std::exception_ptr failure) { failed("Collection items UI load failed: ", failure); });
}

void CollectionsPage::refresh() {
    if (_refreshing) return;
    _refreshing = true;
    SupportLogger::action("CollectionsPage", "refresh");
    rebuild();
    // The three loads run together; the notice follows the last of them.
    auto pending = std::make_shared<int>(2);
    auto oneDone = [this, pending] {
        if (--*pending > 0) return;
        QTimer::singleShot(350, this, [this] {
            _refreshing = false;
            loadItems();
            showMessage(LocalizationScope::text(texts().refreshed));
        });
    };
    loadMaterialTypes(oneDone);
    loadLibraries(oneDone);
}

void CollectionsPage::scopeChanged() {
    if (_services.scopeKey) {
        // The header's picker and the settings both announce one library change: only the first
        // finds a new scope.
        std::string key = _services.scopeKey();
        if (_scopeKey == key) return;
        _scopeKey = std::move(key);
    }
    _libraryFilter.clear();
    _libraries.clear();
    _page = 0;
    _selectedIds.clear();
    _selectAll.reset();
    loadLibraries();
    loadItems();
    loadAccessionMode();
}

void CollectionsPage::loadMaterialTypes(std::function<void()> then) {
    loadThen<CollectionMaterialTypeLoadResult>(
        _services.loadMaterialTypes, "loadMaterialTypes",
        [this](CollectionMaterialTypeLoadResult result) {
            applyMaterialTypes(result.customTypes, result.settings.defaultKey, result.settings.visibleKeys);
        },
        std::move(then));
}

void CollectionsPage::applyMaterialTypes(const std::vector<CollectionMaterialTypePreset>& stored, std::string defaultKey,
                                         std::vector<std::string> visibleKeys) {
    _allTypes = mergeCollectionMaterialTypes(stored);
    std::vector<CollectionMaterialTypePreset> visible = activeCollectionMaterialTypes(stored, visibleKeys);
    if (visible.empty()) visible = activeCollectionMaterialTypes(stored, defaultCatalogingMaterialTypeKeys());
    _catalogingTypes.clear();
    for (const auto& type : visible) {
        if (!type.isPeriodical()) _catalogingTypes.push_back(type);
    }
    if (_catalogingTypes.empty()) _catalogingTypes = visible;
    const bool known = std::any_of(_catalogingTypes.begin(), _catalogingTypes.end(),
                                   [&](const auto& type) { return type.key == defaultKey; });
    _defaultTypeKey = known ? defaultKey : (_catalogingTypes.empty() ? std::string("book") : _catalogingTypes.front().key);
    // A material type filter that is no longer offered goes, with its category.
    if (!_query.materialType.empty() &&
        std::none_of(_catalogingTypes.begin(), _catalogingTypes.end(), [&](const auto& type) { return type.key == _query.materialType; })) {
        _query.materialType.clear();
        _query.category.clear();
    }
    rebuild();
}

void CollectionsPage::loadLibraries(std::function<void()> then) {
    loadThen<std::vector<Library>>(
        _services.loadLibraries, "loadLibraries",
        [this](std::vector<Library> libraries) {
            _libraries = std::move(libraries);
            rebuild();
        },
        std::move(then));
}

void CollectionsPage::loadPreferences() {
    auto read = _services.readPreference;
    auto organization = _services.preferenceOrganization;
    if (!read) return;
    struct Loaded {
        std::string organization;
        std::optional<Json> viewMode;
        std::optional<Json> columnOrder;
        std::optional<Json> entryPreferences;
        std::string failure;
    };
    runInBackground(
        this,
        [read, organization] {
            Loaded loaded;
            loaded.organization = organization ? organization() : std::string("local-organization");
            // One failing preference leaves the others.
            auto readOne = [&](const std::string& key, std::optional<Json>& into) {
                try {
                    into = read(key);
                } catch (const std::exception& error) {
                    loaded.failure = error.what();
                }
            };
            readOne(collectionsViewModeKey(loaded.organization), loaded.viewMode);
            readOne(collectionsColumnOrderKey(loaded.organization), loaded.columnOrder);
            readOne(collectionsEntryPreferencesKey(loaded.organization), loaded.entryPreferences);
            return loaded;
        },
        [this](Loaded loaded) {
            if (!loaded.failure.empty()) SupportLogger::error("CollectionsPage", "loadPreferences", loaded.failure);
            _preferenceOrganization = loaded.organization;
            _viewMode = loaded.viewMode && loaded.viewMode->is_string() && loaded.viewMode->get<std::string>() == "grid"
                            ? QStringLiteral("grid")
                            : QStringLiteral("table");
            const auto stored = collectionsOrderFromPreference(loaded.columnOrder);
            _columnOrder = normalizePersistedCollectionColumnOrder(stored);
            // An order that still names the retired "status" column is written back cleaned, once.
            if (collectionColumnOrderNeedsMigration(stored)) {
                writePreference(collectionsColumnOrderKey, Json(_columnOrder), "migrateTableColumnOrder");
            }
            _entryPreferences = loaded.entryPreferences && loaded.entryPreferences->is_object() ? *loaded.entryPreferences
                                                                                                : Json::object();
            rebuild();
        },
        [](std::exception_ptr failure) { SupportLogger::error("CollectionsPage", "loadPreferences", failureLogText(failure)); });
}

void CollectionsPage::writePreference(std::string (*keyOf)(const std::string&), const Json& value, const char* failureAction) {
    auto write = _services.writePreference;
    if (!write) return;
    // Before the preferences were read the organization of the key is asked for here.
    const std::string known = _preferenceOrganization;
    auto organization = _services.preferenceOrganization;
    const std::string action = failureAction;
    runInBackground(
        this,
        [write, keyOf, value, known, organization] {
            const std::string resolved = !known.empty() ? known : organization ? organization() : std::string("local-organization");
            write(keyOf(resolved), value);
        },
        [] {}, [action](std::exception_ptr failure) { SupportLogger::error("CollectionsPage", action, failureLogText(failure)); });
}

void CollectionsPage::saveViewMode(const QString& mode) {
    _viewMode = mode == QStringLiteral("grid") ? QStringLiteral("grid") : QStringLiteral("table");
    SupportLogger::action("CollectionsPage", "changeView:" + _viewMode.toStdString());
    rebuild();
    writePreference(collectionsViewModeKey, Json(_viewMode.toStdString()), "saveViewMode");
}

void CollectionsPage::saveTableColumnOrder(const std::vector<std::string>& order) {
    _columnOrder = normalizePersistedCollectionColumnOrder(order);
    rebuild();
    writePreference(collectionsColumnOrderKey, Json(_columnOrder), "saveTableColumnOrder");
}

void CollectionsPage::loadAccessionMode() {
    _accessionWatcher = followAccessionMode(
        this, _services.accession,
        [this](const CollectionAccessionModeState& state) {
            _accessionMode = state.mode;
            _accessionRevision = state.revision;
        },
        [this](std::exception_ptr failure) {
            SupportLogger::error("CollectionsPage", "loadAccessionMode", failureLogText(failure));
            showMessage(LocalizationScope::text(texts().actionFailed), AppNotificationType::error);
        });
}

}  // namespace shelvora
