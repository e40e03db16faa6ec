// Writing the portable archive of a library-sized database: the plaintext snapshot, its
// description, the SHA-256 of the member, deflating it into "library-backup.zip" and the read-back
// (extract, digest, describe) that a create always ends with.
//   The fixture: 200,000 titles with 1,000,000 copies over four libraries and 200,000 members,
//   built once and kept in the temporary folder.
//   SHELVORA_PORTABLE_BENCH_MB: grow the copy to this size with filler pages first (default: the
//   library as it is; the goal is a database-only create of 1024 MB in at most 90 s).
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <string>

#include "bench_store.h"
#include "core/database/sqlite/modules/members/member_schema.h"
#include "features/cloud_backup/data/portable_backup_service.h"
#include "holdings_fixture.h"

namespace shelvora {
namespace {

namespace fs = std::filesystem;

constexpr int kPortableBenchTitles = 200000;
constexpr int kPortableBenchCopies = 1000000;
constexpr int kPortableBenchMembers = 200000;

void seedPortableBenchLibrary(sqlite::Connection& db) {
    members::ensureMemberTables(db);
    db.execute(
        "INSERT OR IGNORE INTO tenants (id, name, created_at) VALUES ('local-organization', 'City Library', "
        "'2025-01-01');"
        "INSERT OR IGNORE INTO libraries (id, tenant_id, name, created_at) VALUES "
        "('L0', 'local-organization', 'Main', '2025-01-01'), ('L1', 'local-organization', 'North', '2025-01-01'), "
        "('L2', 'local-organization', 'South', '2025-01-01'), ('L3', 'local-organization', 'East', '2025-01-01');"
        "INSERT INTO member_types (id, tenant_id, name, code, default_password_hash, status) VALUES "
        "('type-1', 'local-organization', 'Student', 'STU', 'bv_pwd_v1:bench', 'active');"
        "INSERT INTO membership_plans (id, tenant_id, name, code, status) VALUES "
        "('plan-1', 'local-organization', 'Std', 'STD', 'active');");
    bench::seedHoldings(db, kPortableBenchTitles, kPortableBenchCopies);
    db.execute("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < " +
               std::to_string(kPortableBenchMembers) +
               ") INSERT INTO users (uuid, name, email, role, phone_identity) SELECT 'u' || i, 'Member ' || i, "
               "'member' || i || '@example.org', 'member', '88017' || i FROM n");
    db.execute(
        "INSERT INTO members (id, tenant_id, user_id, library_card_number, member_type_id, membership_plan_id, "
        "full_name, email, phone, status, membership_expiry_date, created_at, search_index) SELECT "
        "printf('m%07d', id), 'local-organization', CAST(id AS TEXT), printf('LIB%06d', id), 'type-1', 'plan-1', "
        "name, email, phone_identity, 'active', date('2025-01-01', '+' || (id % 730) || ' days'), "
        "'2024-01-01T00:00:00.000Z', LOWER(name || ' ' || email) FROM users WHERE role = 'member'");
}

void BM_PortableCreateOfALibrary(benchmark::State& state) {
    bench::BenchStoreCopy copy(bench::pristineBenchStore("shelvora-portable-create-v1.sqlite", seedPortableBenchLibrary));
    SqliteDatabase& store = *copy.store;
    const fs::path database = copy.data.root() / "store" / "bench.sqlite";
    if (const char* grow = std::getenv("SHELVORA_PORTABLE_BENCH_MB")) {
        const long long target = std::atoll(grow) << 20;
        store.executeTransaction([](sqlite::Connection& db) {
            db.execute("CREATE TABLE IF NOT EXISTS bench_filler (id INTEGER PRIMARY KEY, payload BLOB)");
        });
        while (static_cast<long long>(fs::file_size(database)) < target) {
            store.executeTransaction([](sqlite::Connection& db) {
                db.execute("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 8192) "
                           "INSERT INTO bench_filler (payload) SELECT randomblob(4000) FROM n");
            });
        }
    }
    store.withConnection([](sqlite::Connection& db) { db.queryOne("PRAGMA wal_checkpoint(TRUNCATE)"); });
    const fs::path data = copy.data.root() / "store";
    PortableBackupService portable(store, {.dataDirectory = [data] { return data; },
                                           .privateRoot = [p = copy.data.root() / "private"] { return p; },
                                           .crashPoint = {}});
    for (auto _ : state) {
        const fs::path staging = portable.createStagingDirectory();
        const auto artifact = portable.create(staging, BackupType::Database);
        state.PauseTiming();
        state.counters["archive_mb"] = static_cast<double>(fs::file_size(artifact.archive)) / (1 << 20);
        portable.discardStagingDirectory(staging);
        state.ResumeTiming();
    }
    state.counters["database_mb"] = static_cast<double>(fs::file_size(database)) / (1 << 20);
}
BENCHMARK(BM_PortableCreateOfALibrary)->Iterations(1)->Unit(benchmark::kSecond);

}  // namespace
}  // namespace shelvora
