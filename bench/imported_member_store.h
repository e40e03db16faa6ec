#pragma once

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <stdexcept>
#include <string>

#include <nlohmann/json.hpp>

#include "bench_store.h"
#include "member_bench_organization.h"
#include "core/database/sqlite/modules/member_module.h"

namespace shelvora::bench {

// The organization as a librarian sets it up: automatic Member IDs and e-mails, a registration
// fee on the plan.
inline void seedMemberWritesReferences(sqlite::Connection& db) {
    seedMemberBenchOrganization(db);
    db.execute(
        "UPDATE tenants SET stationary_settings = '{\"member_id\":{\"mode\":\"auto\",\"prefix\":\"LIB\"},"
        "\"member_email\":{\"mode\":\"auto\"}}' WHERE id = 'org-1';"
        "INSERT INTO member_type_fields (id, member_type_id, field_key, label, input_type, required) VALUES "
        "('f1', 'type-1', 'full_name', 'Full Name', 'text', 1), ('f2', 'type-1', 'email', 'Email', 'email', 1), "
        "('f3', 'type-1', 'phone', 'Phone', 'phone', 0);"
        "INSERT INTO membership_rule_groups (id, membership_plan_id, group_key) VALUES ('g1', 'plan-1', 'fees');"
        "INSERT INTO membership_rules (id, membership_rule_group_id, rule_key, value_json) VALUES "
        "('r1', 'g1', 'registration_fee', '{\"value\":100}');");
}

// 200,000 members of org-1 in lib-1, brought in through the member import in 1,000-row calls
// (as the import dialog sends them) after the dashboard was read once, so every trigger and text
// index pays as in the field. Kept; never analysed.
inline std::filesystem::path importedMemberWritesStore() {
    constexpr int kMembers = 200000;
    using Json = nlohmann::ordered_json;
    const auto file = std::filesystem::temp_directory_path() / "shelvora-member-writes-imported-200k-v1.sqlite";
    if (std::filesystem::exists(file)) {
        openBenchStore(file)->close();
        return file;
    }
    const auto building = buildingPathFor(file);
    std::filesystem::remove(building);
    {
        auto store = openBenchStore(building);
        store->setCurrentActorContext(true, {}, std::string("bench-admin"), std::nullopt, std::string("org-1"));
        store->executeTransaction(seedMemberWritesReferences);
        store->dashboard().getDashboardOverviewData(std::nullopt, "lib-1", "daily");
        const auto started = std::chrono::steady_clock::now();
        for (int first = 0; first < kMembers; first += 1000) {
            Json rows = Json::array();
            for (int i = first; i < first + 1000; ++i) {
                rows.push_back({{"row_number", i + 2},
                                {"member_type_id", "type-1"},
                                {"membership_plan_id", "plan-1"},
                                {"library_ids", Json::array({"lib-1"})},
                                {"field_values",
                                 Json::array({{{"field_key", "full_name"}, {"value", "Member " + std::to_string(i)}},
                                              {{"field_key", "email"}, {"value", "member" + std::to_string(i) + "@example.org"}},
                                              {{"field_key", "phone"}, {"value", std::to_string(1711000000 + i)}}})}});
            }
            const auto answer = store->members().importMemberRows(std::nullopt, "create", rows, nullptr);
            if (answer["success"] != rows.size()) {
                throw std::runtime_error("member writes store: not all imported: " + answer["results"][0].dump());
            }
            if ((first + 1000) % 20000 == 0) {
                const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
                std::fprintf(stderr, "member writes store: %d members imported, %.0f rows/s\n", first + 1000,
                             (first + 1000) / seconds);
            }
        }
        store->withConnection([](sqlite::Connection& db) {
            db.execute("DROP TABLE IF EXISTS sqlite_stat1");
            db.execute("DROP TABLE IF EXISTS sqlite_stat4");
            db.query("PRAGMA wal_checkpoint(TRUNCATE)");
        });
        store->close();
    }
    std::filesystem::rename(building, file);
    syncBenchFile(file);
    return file;
}

}  // namespace shelvora::bench
