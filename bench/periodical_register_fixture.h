#pragma once

// The periodical register's benchmark store: 100k received periodical copies (2,500 periodical
// holdings of 40 copies in 8 issues each) beside 300k copies of books that the register must not
// read. Built once in the temporary folder; each run works on a copy.
#include <filesystem>
#include <string>

#include "bench_store.h"
#include "holdings_fixture.h"

namespace shelvora::bench {

inline constexpr int kRegisterHoldings = 10000;
inline constexpr int kRegisterCopies = 400000;
inline constexpr int kPeriodicalHoldings = 2500;
inline constexpr const char* kRegisterTenant = "local-organization";

inline std::filesystem::path pristineRegisterStore() {
    return pristineBenchStore("shelvora-periodical-register-v2.sqlite", [](sqlite::Connection& db) {
        seedHoldings(db, kRegisterHoldings, kRegisterCopies);
        for (int i = 0; i < 4; ++i) {
            db.execute("INSERT INTO libraries (id, tenant_id, name, created_at) VALUES (?, ?, ?, '2026-01-01')",
                       {"L" + std::to_string(i), kRegisterTenant, "Library " + std::to_string(i)});
        }
        db.execute("UPDATE library_catalogs SET material_type_key = CASE WHEN rowid <= ? THEN 'magazine' ELSE "
                   "'book' END",
                   {kPeriodicalHoldings});
        db.execute(
            // Copy i belongs to holding i % 10000 + 1, so a holding's copies lie 10,000 rows apart:
            // rowid / 10000 counts them, and its remainder by 8 spreads them over 8 issues of 5.
            "UPDATE copies SET accession_number = 'ACC-' || substr(id, 4), copy_metadata_json = json_object("
            "'periodicalStatus', 'received', 'receivedAt', printf('2026-%02d-%02dT08:00:00Z', rowid % 12 + 1, "
            "rowid % 28 + 1), 'issueGroupKey', 'issue-' || (rowid / 10000 % 8), 'volumeNumber', rowid / 10000 % 8, "
            "'issueDate', printf('2026-%02d-01', rowid / 10000 % 8 + 1), 'vendor', 'Acme', 'pricePerCopy', '12.50') "
            "WHERE library_catalog_id IN (SELECT id FROM library_catalogs WHERE material_type_key = 'magazine')");
    });
}

}  // namespace shelvora::bench
