#include "support/migrated_store_template.h"

#include <chrono>
#include <cstdio>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <string>
#include <tuple>
#include <utility>

#include "core/database/sqlite/database_key_provider.h"
#include "core/database/sqlite/modules/collection_item_module.h"
#include "core/database/sqlite/modules/collection_items/collection_schema.h"
#include "core/database/sqlite/sqlite_connection.h"
#include "core/database/sqlite/sqlite_database.h"
#include "support/fake_clock.h"
#include "support/shared_schema_reference.h"
#include "support/shared_template_folder.h"

namespace shelvora::testing {

namespace fs = std::filesystem;

namespace {

class TemplateKey final : public DatabaseKeyProvider {
public:
    explicit TemplateKey(std::string key) : _key(std::move(key)) {}
    DatabaseKeys keys(bool /*databaseHoldsData*/) override { return {_key, std::nullopt}; }

private:
    std::string _key;
};

// A template per key, clock and preparation: the migrations' bookkeeping records the clock's time.
using TemplateId = std::tuple<std::string, std::optional<long long>, StorePreparation>;

// The template's file name: the key is not written out.
std::string templateName(const TemplateId& id) {
    const auto& [key, reading, preparation] = id;
    const std::size_t keyHash = std::hash<std::string>{}(key);
    char text[96];
    std::snprintf(text, sizeof text, "%zx-%s-%d.sqlite", keyHash, reading ? std::to_string(*reading).c_str() : "now",
                  static_cast<int>(preparation));
    return text;
}

void makeTemplate(const fs::path& file, const std::string& key, std::optional<long long> clockReading,
                  StorePreparation preparation) {
    SqliteDatabaseOptions options;
    options.databaseFile = file;
    options.keyProvider = std::make_shared<TemplateKey>(key);
    // A clock of its own at the same reading: the fixture's clock may be moved later.
    if (clockReading) {
        options.clock = std::make_shared<FakeClock>(std::chrono::system_clock::time_point(
            std::chrono::milliseconds(*clockReading)));
    }
    SqliteDatabase store(std::move(options));
    store.init();
    if (preparation == StorePreparation::catalogue) {
        // As the catalogue fixtures run it: for the local administrator, on the open store.
        store.setCurrentActorContext(true, {}, std::string("local-admin"));
        store.withConnection([&](sqlite::Connection& db) { store.collectionItems().schema().ensureTables(db); });
    }
    store.close();
    requireWholeStoreFile(file, key);
}

// Every test executable links this file: its processes share the schema reference as they share
// the stores.
[[maybe_unused]] const bool kSchemaReferencesShared = (shareSchemaReferences(), true);

}  // namespace

void requireWholeStoreFile(const fs::path& file, const std::string& key) {
    std::error_code error;
    for (const char* beside : {"-wal", "-journal"}) {
        const fs::path part(file.string() + beside);
        if (fs::exists(part, error) && fs::file_size(part, error) > 0) {
            throw std::runtime_error("The store " + file.filename().string() + " was left with part of it in " +
                                     part.filename().string() + " (was the disk full?).");
        }
    }
    std::string check;
    try {
        auto db = sqlite::Connection::open(file, sqlite::Connection::OpenMode::ReadOnly);
        db.key(key);
        const auto answer = db.queryValue("PRAGMA quick_check");
        check = answer ? answer->toJson().get<std::string>() : "no answer";
    } catch (const std::exception& failure) {
        check = failure.what();
    }
    if (check != "ok") {
        throw std::runtime_error("The store " + file.filename().string() + " is not whole (" + check +
                                 "; was the disk full?).");
    }
}

void seedMigratedStore(const fs::path& file, const std::string& key, const std::shared_ptr<const Clock>& clock,
                       StorePreparation preparation) {
    static const SharedTemplateFolder folder = SharedTemplateFolder::besideExecutable();
    static std::mutex mutex;
    static std::map<TemplateId, fs::path> templates;

    // Only a fake clock's reading shows in a store; any other clock reads the time of day.
    std::optional<long long> reading;
    if (dynamic_cast<const FakeClock*>(clock.get())) {
        reading = std::chrono::duration_cast<std::chrono::milliseconds>(clock->now().time_since_epoch()).count();
    }
    fs::path source;
    {
        std::lock_guard lock(mutex);
        const TemplateId id{key, reading, preparation};
        auto found = templates.find(id);
        if (found == templates.end()) {
            const fs::path shared = folder.obtain(templateName(id), [&](const fs::path& made) {
                makeTemplate(made, key, reading, preparation);
            });
            found = templates.emplace(id, shared).first;
        }
        source = found->second;
    }
    fs::create_directories(file.parent_path());
    fs::copy_file(source, file);
}

}  // namespace shelvora::testing
