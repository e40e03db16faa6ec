// The e-mail a new member is given when addresses are generated and the name has no Latin
// letters, so its local part is "member", which thousands of members may already hold ("member",
// "member.1", ...). Arg: how many serials are held (they stop at 9,999). One create is to stay
// within 5 ms, so the address should cost well under 1 ms even near the last serial
// ("msPerAddress").
#include <benchmark/benchmark.h>

#include <chrono>
#include <string>

#include <nlohmann/json.hpp>

#include "core/database/sqlite/modules/members/member_email.h"
#include "core/database/sqlite/sqlite_connection.h"
#include "core/database/sqlite/sqlite_schema.h"

namespace {

using Json = nlohmann::ordered_json;

void BM_GeneratedMemberEmailAmongSharedNames(benchmark::State& state) {
    auto db = shelvora::sqlite::Connection::openInMemory();
    shelvora::SqliteSchema::onCreate(db, shelvora::SqliteSchema::kSchemaVersion);
    // As every migrated store has it (the base schema predates it).
    db.execute("CREATE INDEX IF NOT EXISTS idx_users_email_lower ON users (LOWER(email))");
    db.execute("INSERT INTO users (uuid, name, email, role) VALUES ('held-0', 'x', 'member@library.local', 'member')");
    db.execute(
        "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < ?) "
        "INSERT INTO users (uuid, name, email, role) SELECT 'held-' || i, 'x', 'member.' || i || '@library.local', "
        "'member' FROM n",
        {static_cast<std::int64_t>(state.range(0))});
    const Json settings = shelvora::members::normalizeMemberEmailSettings(Json::parse(R"({"mode":"auto"})"));
    const Json memberType = {{"code", "STU"}, {"name", "Student"}};
    const Json values = {{"full_name", "রহিম উদ্দিন"}};
    const std::string expected = "member." + std::to_string(state.range(0) + 1) + "@library.local";
    double total = 0;
    for (auto _ : state) {
        const auto started = std::chrono::steady_clock::now();
        const std::string address = shelvora::members::generateMemberEmail(db, memberType, values, settings);
        total += std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - started).count();
        if (address != expected) state.SkipWithError(("unexpected address " + address).c_str());
    }
    state.counters["msPerAddress"] = total / static_cast<double>(state.iterations());
}
BENCHMARK(BM_GeneratedMemberEmailAmongSharedNames)->Arg(15)->Arg(200)->Arg(2000)->Arg(9000)->Unit(benchmark::kMillisecond);

}  // namespace
