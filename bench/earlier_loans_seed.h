#pragma once

#include "core/database/sqlite/sqlite_connection.h"

namespace shelvora::bench {

// Earlier loans of a library seeded as copies "k<n>" of holdings "h<title>" (`copiesPerTitle`
// each) lent to members "m<n>": `total` loans of which the first `open` are still out, each on the
// first copies of the last titles; the others are returned loans of the same titles' next copies.
// The first `overdue` open loans are long overdue, the rest are due far ahead.
struct EarlierLoans {
    const char* tenant;
    const char* library;
    int titles;
    int copiesPerTitle;
    int members;
    int total = 200000;
    int open = 10000;
    int overdue = 10000;
};

inline void seedEarlierLoans(sqlite::Connection& db, const EarlierLoans& loans) {
    db.execute(
        "WITH RECURSIVE n(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM n WHERE i + 1 < ?6) "
        "INSERT INTO circulation_transactions (id, circulation_transaction_uuid, tenant_id, library_id, copy_id, "
        "copy_uuid, library_catalog_id, member_id, transaction_type, status, active_copy_lookup_key, opened_at, due_at, "
        "closed_at, created_at, updated_at) "
        "SELECT 'old' || i, 'old' || i, ?1, ?2, 'k' || c, 'ku' || c, 'h' || (c / ?3 + 1), 'm' || (i % ?4 + 1), "
        "'issue', CASE WHEN i < ?7 THEN 'issued' ELSE 'returned' END, "
        "CASE WHEN i < ?7 THEN ?1 || ':' || ?2 || ':k' || c END, '2026-01-01T00:00:00.000Z', "
        "CASE WHEN i < ?7 AND i >= ?8 THEN '2099-01-15T00:00:00.000Z' ELSE '2026-01-15T00:00:00.000Z' END, "
        "CASE WHEN i < ?7 THEN NULL ELSE '2026-01-10T00:00:00.000Z' END, 'x', 'x' "
        "FROM (SELECT i, (?5 - 1 - (i % ?7)) * ?3 + (i / ?7) AS c FROM n)",
        {loans.tenant, loans.library, loans.copiesPerTitle, loans.members, loans.titles, loans.total, loans.open,
         loans.overdue});
}

}  // namespace shelvora::bench
