#pragma once

// One branch at full size, filled as a library fills it: 250,000 titles of four copies each (1M
// copies) brought in through the collection import jobs in the page's 2,000-row calls, and
// 200,000 members through the member import in the dialog's 1,000-row calls, after the dashboard
// and the desk summary were read once on the empty branch (so every tally trigger pays for every
// row, as in the field). Only the references a librarian sets up by hand (the library, the
// numbering, a member type and plan) are written directly. Never analysed: the statistics the
// imports' own refresh left are dropped before the store is kept. Built once (tens of minutes on
// two cores) and kept in the temporary folder under its name; a half-built store is never taken
// for it, and a build cut off goes on where it stopped.
#include <sqlcipher/sqlite3.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>

#include <nlohmann/json.hpp>

#include "bench_store.h"
#include "core/database/sqlite/modules/collection_items/circulation_store.h"
#include "core/database/sqlite/modules/collection_items/collection_import_jobs.h"
#include "core/database/sqlite/modules/member_module.h"
#include "core/database/sqlite/modules/members/member_schema.h"

namespace shelvora::bench::branch_scale {

inline constexpr const char* kTenant = "local-organization";
inline constexpr const char* kLibrary = "L1";
inline constexpr int kTitles = 250'000;
inline constexpr int kCopiesPerTitle = 4;
inline constexpr int kMembers = 200'000;

// The title the branch's import brought in as row `i` (from 1): an ISBN-13, four copies of L1.
inline collection::Json branchTitleRow(int i) {
    char isbn[16];
    std::snprintf(isbn, sizeof isbn, "978%010d", i);
    collection::Json copies = collection::Json::array();
    for (int c = 0; c < kCopiesPerTitle; ++c) {
        copies.push_back({{"status", "Available"}, {"shelfLocation", "Shelf " + std::to_string((i + c) % 60)}});
    }
    return collection::Json{
        {"libraryIds", collection::Json::array({kLibrary})},
        {"materialTypeKey", "book"},
        {"materialTypeName", "Book"},
        {"dataFields",
         {{"basic", {{"title", "Branch title " + std::to_string(i)}, {"author", "Author " + std::to_string(i % 4999)},
                     {"isbn13", isbn}}},
          {"publication", {{"publicationYear", std::to_string(1900 + i % 125)}, {"publisher", "Press " + std::to_string(i % 300)}}},
          {"classification", {{"ddcNumber", std::to_string(i % 1000)}}}}},
        {"copyRows", copies}};
}

// The member the branch's member import brought in as row `i` (from 0).
inline nlohmann::ordered_json branchMemberRow(int i) {
    using Row = nlohmann::ordered_json;
    char memberId[16];
    std::snprintf(memberId, sizeof memberId, "M%07d", i + 1);
    return Row{{"row_number", i + 2},
               {"member_type_id", "bs-type"},
               {"membership_plan_id", "bs-plan"},
               {"library_ids", Row::array({kLibrary})},
               {"field_values", Row::array({{{"field_key", "library_card_number"}, {"value", memberId}},
                                            {{"field_key", "full_name"}, {"value", "Member " + std::to_string(i)}},
                                            {{"field_key", "email"}, {"value", "member" + std::to_string(i) + "@example.org"}},
                                            {{"field_key", "phone"}, {"value", std::to_string(1711000000 + i)}}})}};
}

// What a librarian sets up by hand before the first imports.
inline void seedBranchReferences(sqlite::Connection& db) {
    members::ensureMemberTables(db);
    db.execute("UPDATE tenants SET stationary_settings = '{\"member_id\":{\"mode\":\"auto\",\"prefix\":\"LIB\"}}' "
               "WHERE id = ?",
               {std::string(kTenant)});
    db.execute("INSERT INTO libraries (id, tenant_id, name, created_at) VALUES (?, ?, 'Main Library', "
               "'2026-01-01T00:00:00Z')",
               {std::string(kLibrary), std::string(kTenant)});
    db.execute("INSERT INTO collection_accession_settings (id, tenant_id, mode, revision, created_at, updated_at) "
               "VALUES ('AS1', ?, 'auto', 1, 'x', 'x') ON CONFLICT(tenant_id) DO UPDATE SET mode = 'auto'",
               {std::string(kTenant)});
    db.execute("INSERT INTO member_types (id, tenant_id, name, code, default_password_hash, status) VALUES "
               "('bs-type', ?, 'Reader', 'RDR', 'bv_pwd_v1:bench', 'active')",
               {std::string(kTenant)});
    db.execute("INSERT INTO member_type_fields (id, member_type_id, field_key, label, input_type, required) VALUES "
               "('bs-f1', 'bs-type', 'full_name', 'Full Name', 'text', 1), ('bs-f2', 'bs-type', 'email', 'Email', "
               "'email', 1), ('bs-f3', 'bs-type', 'phone', 'Phone', 'phone', 0)");
    db.execute("INSERT INTO membership_plans (id, tenant_id, name, code, status) VALUES ('bs-plan', ?, 'Standard', "
               "'STD', 'active')",
               {std::string(kTenant)});
}

inline double branchSecondsSince(std::chrono::steady_clock::time_point start) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// The kept store (see the top of this file). Prints its build's progress to stderr.
inline std::filesystem::path branchScaleStore() {
    const auto file = std::filesystem::temp_directory_path() / "shelvora-branch-scale-1m-200k-v1.sqlite";
    if (std::filesystem::exists(file)) {
        openBenchStore(file)->close();
        return file;
    }
    // A build cut off goes on from the last spreadsheet or member chunk it finished.
    const auto building = std::filesystem::path(file.string() + ".building");
    const auto started = std::chrono::steady_clock::now();
    {
        const bool begun = std::filesystem::exists(building);
        auto store = openBenchStore(building);
        store->setCurrentActorContext(true, {}, std::string("bench-admin"), std::nullopt, std::string(kTenant));
        int titlesDone = 0, membersDone = 0;
        if (begun) {
            store->withConnection([&](sqlite::Connection& db) {
                titlesDone = static_cast<int>(db.queryValue("SELECT COUNT(*) FROM library_catalogs")->toJson().get<long long>());
                membersDone = static_cast<int>(db.queryValue("SELECT COUNT(*) FROM members")->toJson().get<long long>());
            });
        } else {
            store->executeTransaction(seedBranchReferences);
            store->withConnection([](sqlite::Connection& db) { db.execute("DROP TABLE IF EXISTS sqlite_stat1"); });
            // The librarian's first screens on the new branch put every tally trigger in place.
            store->dashboard().getDashboardOverviewData(std::nullopt, kLibrary, "daily");
            store->collectionItems().circulation().getCirculationManagerSummary(kTenant, kLibrary);
        }

        auto& jobs = store->collectionItems().importJobs();
        constexpr int kJobRows = 50'000;  // one spreadsheet per 50,000 titles
        for (int first = titlesDone + 1; first <= kTitles; first += kJobRows) {
            const int last = std::min(kTitles, first + kJobRows - 1);
            const std::string id =
                jobs.createCollectionImportJob(kTenant, false, last - first + 1, "", "create")["job"]["id"];
            for (int start = first; start <= last; start += 1000) {
                collection::Json rows = collection::Json::array();
                for (int i = start; i <= std::min(last, start + 999); ++i) rows.push_back(branchTitleRow(i));
                jobs.appendCollectionImportJobRows(kTenant, id, rows, start - first + 1);
            }
            jobs.startCollectionImportJob(kTenant, id);
            collection::Json answer;
            do answer = jobs.processCollectionImportJob(kTenant, id, 2000);
            while (answer["hasMore"] == true);
            if (answer["summary"]["imported"] != last - first + 1) {
                throw std::runtime_error("branch store: titles not all imported: " + answer["summary"].dump());
            }
            std::fprintf(stderr, "branch store: %d titles in %.0f s\n", last, branchSecondsSince(started));
        }
        for (int first = membersDone; first < kMembers; first += 1000) {
            nlohmann::ordered_json rows = nlohmann::ordered_json::array();
            for (int i = first; i < std::min(kMembers, first + 1000); ++i) rows.push_back(branchMemberRow(i));
            const auto answer = store->members().importMemberRows(std::nullopt, "create", rows, nullptr);
            if (answer["success"] != rows.size()) {
                throw std::runtime_error("branch store: members not all imported: " + answer["results"][0].dump());
            }
            if ((first + 1000) % 20000 == 0) {
                std::fprintf(stderr, "branch store: %d members in %.0f s\n", first + 1000, branchSecondsSince(started));
            }
        }
        store->withConnection([](sqlite::Connection& db) {
            db.execute("DROP TABLE IF EXISTS sqlite_stat1");
            db.execute("DROP TABLE IF EXISTS sqlite_stat4");
            db.query("PRAGMA wal_checkpoint(TRUNCATE)");
        });
        store->close();
    }
    std::fprintf(stderr, "branch store: built in %.0f s\n", branchSecondsSince(started));
    std::filesystem::rename(building, file);
    syncBenchFile(file);
    return file;
}

}  // namespace shelvora::bench::branch_scale
