// Opening the local store at start-up. An installation key is a random 256-bit secret handed to
// the engine as a raw key, so opening runs no key derivation; a deployment passphrase
// (SHELVORA_DB_KEY) keeps the engine's derivation, and one bare keyed open with it is measured as
// the floor that a passphrase open cannot go below. The store's open must stay within a few
// milliseconds of its migrations check with an installation key.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>

#include "core/config/env.h"
#include "core/database/sqlite/database_key_provider.h"
#include "core/database/sqlite/sqlite_database.h"
#include "core/database/sqlite/store_test_support.h"
#include "core/services/file_credential_store.h"
#include "core/services/installation_key_store.h"
#include "support/test_environment.h"

namespace {

namespace fs = std::filesystem;
using namespace shelvora;

std::shared_ptr<DatabaseKeyProvider> installationKeys(const fs::path& folder) {
    return std::make_shared<DatabaseKeyProvider>(std::make_shared<InstallationKeyStore>(
        nullptr, std::make_shared<FileCredentialStore>(folder / "credentials.json")));
}

void openAndClose(const fs::path& file, const std::shared_ptr<DatabaseKeyProvider>& keys) {
    SqliteDatabase store(testing::storeOptions(file, keys));
    store.init();
    store.close();
}

// state.range(0): 0 = installation key, 1 = deployment passphrase.
void BM_OpenExistingStore(benchmark::State& state) {
    testing::IsolatedDataFolder data;
    std::optional<testing::ScopedEnvironment> passphrase;
    if (state.range(0) == 1) passphrase.emplace(env::kDatabaseKey, "a deployment passphrase");
    const fs::path file = data.root() / "store" / "shelvora.sqlite";
    auto keys = installationKeys(data.root() / "config");
    openAndClose(file, keys);  // created and migrated once
    for (auto _ : state) openAndClose(file, keys);
}
BENCHMARK(BM_OpenExistingStore)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

void BM_BareKeyedOpenWithPassphrase(benchmark::State& state) {
    testing::TemporaryDirectory dir;
    const fs::path file = dir.path() / "bare.sqlite";
    { testing::openDirect(file, "a deployment passphrase").execute("CREATE TABLE t (x)"); }
    for (auto _ : state) {
        auto db = testing::openDirect(file, "a deployment passphrase");
        benchmark::DoNotOptimize(db.queryValue("SELECT count(*) FROM sqlite_master"));
    }
}
BENCHMARK(BM_BareKeyedOpenWithPassphrase)->Unit(benchmark::kMillisecond);

}  // namespace
