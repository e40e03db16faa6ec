#include "core/database/sqlite/modules/legacy_migration/legacy_result_validation.h"

#include <atomic>
#include <cstddef>
#include <exception>
#include <initializer_list>
#include <iterator>
#include <optional>
#include <string>
#include <system_error>
#include <thread>
#include <vector>

#include "core/database/sqlite/modules/legacy_migration/legacy_store_values.h"

namespace shelvora::legacy_store {

namespace {

// Rows of `child` in the organization (and library) whose `column` names no `parent` row by id.
struct MissingParent {
    const char* child;
    const char* column;
    const char* parent;
    // Further condition on the child rows counted, or empty; kept off its indexes (+) as the scope is.
    const char* only;
    // Whether a row without a value (NULL) counts; where it does not, an empty value does not either.
    bool blankCounts;
    // Whether an index of the child leads with the column, so that its values can be merged with
    // the parent's keys in order; where none does, a merge would sort the whole column first.
    bool linkLeadsIndex;
};

struct Check {
    const char* key;
    std::initializer_list<const char*> tables;
    // The count's own statement, where it is no missing-parent count.
    const char* sql;
    MissingParent missing;
    bool libraryScoped;
};

// Every table a count reads must exist; a count over a missing table is 0.
const Check kChecks[] = {
    {"copies_without_catalogue", {"copies", "library_catalogs"}, nullptr,
     {"copies", "library_catalog_id", "library_catalogs", "", true, true}, true},
    {"identifiers_without_copy", {"copy_identifiers", "copies"}, nullptr,
     {"copy_identifiers", "copy_id", "copies", "", true, true}, false},
    {"circulation_without_member", {"circulation_transactions", "members"}, nullptr,
     {"circulation_transactions", "member_id", "members", "", true, true}, true},
    {"circulation_without_copy", {"circulation_transactions", "copies"}, nullptr,
     {"circulation_transactions", "copy_id", "copies", "", false, true}, true},
    {"duplicate_active_copy_loans", {"circulation_transactions"},
     "SELECT COUNT(*) FROM (SELECT copy_id FROM circulation_transactions WHERE tenant_id = ? AND library_id = ? "
     "AND status IN ('issued', 'renewed') AND copy_id IS NOT NULL GROUP BY copy_id HAVING COUNT(*) > 1)",
     {nullptr, nullptr, nullptr, nullptr, false, false}, true},
    {"circulation_events_without_transaction", {"circulation_events", "circulation_transactions"}, nullptr,
     {"circulation_events", "transaction_id", "circulation_transactions", "", true, true}, true},
    {"invoice_items_without_invoice", {"account_invoice_items", "account_invoices"}, nullptr,
     {"account_invoice_items", "invoice_id", "account_invoices", "", true, true}, true},
    {"payments_without_invoice", {"account_payments", "account_invoices"}, nullptr,
     {"account_payments", "invoice_id", "account_invoices", "", true, true}, true},
    {"payment_transactions_without_payment", {"account_transactions", "account_payments"}, nullptr,
     {"account_transactions", "source_id", "account_payments", "+c.source_type = 'payment'", true, false}, true},
};

// The order the counts are handed out in, the longest first (loan events, loans without copy,
// duplicate loans, loans without member), so that no long count starts last.
constexpr std::size_t kLongestFirst[] = {5, 3, 4, 2, 1, 0, 6, 7, 8};
static_assert(std::size(kLongestFirst) == std::size(kChecks));

// Connections that count beside the store's own. Right after a large publication most index pages
// are out of the OS cache and each count waits on scattered page reads: on three connections the
// reads overlap and decryption uses a second core.
constexpr std::size_t kReaders = 2;

// The values of the column that name no parent are found first, over the column's own index in
// its order; only the rows holding one of those (or none, counted apart so that each count is led
// by the column's index) are read whole and scoped. A lookup per row in the scope's order read a
// table page and a key page at random per row: at a million copies the pages no longer stayed in
// the cache. The scope's terms are kept off their indexes (+), so the few rows are found by the
// column's. Where the column leads an index, its values are merged with the parent's keys (both
// read in key order, no lookup at all); otherwise each value looks its parent up.
std::string missingParentSql(const MissingParent& check, bool libraryScoped) {
    const std::string child = sqlite::quoteIdentifier(check.child);
    const std::string column = sqlite::quoteIdentifier(check.column);
    const std::string parent = sqlite::quoteIdentifier(check.parent);
    std::string rows = "SELECT COUNT(*) FROM " + child + " c WHERE +c.tenant_id = ?1";
    if (libraryScoped) rows += " AND +c.library_id = ?2";
    if (*check.only != '\0') rows += std::string(" AND ") + check.only;
    const std::string valued = "o." + column + (check.blankCounts ? " IS NOT NULL" : " <> ''");
    const std::string orphans =
        check.linkLeadsIndex
            ? "SELECT o." + column + " FROM " + child + " o WHERE " + valued + " EXCEPT SELECT p.id FROM " + parent +
                  " p ORDER BY 1"
            : "SELECT o." + column + " FROM " + child + " o WHERE " + valued + " AND NOT EXISTS (SELECT 1 FROM " +
                  parent + " p WHERE p.id = o." + column + ")";
    const std::string orphanRows = rows + " AND c." + column + " IN (" + orphans + ")";
    if (!check.blankCounts) return orphanRows;
    return "SELECT (" + rows + " AND c." + column + " IS NULL) + (" + orphanRows + ")";
}

}  // namespace

nlohmann::ordered_json validateLegacyResult(sqlite::Connection& db, const std::string& tenantId,
                                            const std::string& libraryId, const ReaderOpening& openReader) {
    constexpr std::size_t total = std::size(kChecks);
    // A count over a missing table is 0 and does not run.
    std::vector<std::optional<std::string>> statements(total);
    for (std::size_t i = 0; i < total; ++i) {
        const Check& check = kChecks[i];
        bool present = true;
        for (const char* table : check.tables) present = present && db.tableExists(table);
        if (present) {
            statements[i] = check.sql != nullptr ? std::string(check.sql)
                                                 : missingParentSql(check.missing, check.libraryScoped);
        }
    }

    std::vector<long long> counts(total, 0);
    std::vector<std::exception_ptr> errors(total);
    std::atomic<std::size_t> next{0};
    const auto countOn = [&](sqlite::Connection& connection) {
        for (std::size_t taken = next++; taken < total; taken = next++) {
            const std::size_t i = kLongestFirst[taken];
            if (!statements[i]) continue;
            try {
                counts[i] = countOf(connection, *statements[i],
                                    kChecks[i].libraryScoped ? sqlite::Params{tenantId, libraryId}
                                                             : sqlite::Params{tenantId});
            } catch (...) {
                errors[i] = std::current_exception();
            }
        }
    };
    // A reader sees only committed rows: inside the caller's transaction the store's connection
    // counts alone, so that its own uncommitted rows are counted too. The readers are opened here,
    // so the key is asked for on this thread only; one that cannot be opened leaves its share to
    // the others.
    std::vector<sqlite::Connection> opened;
    if (openReader && !db.inTransaction()) {
        opened.reserve(kReaders);
        try {
            while (opened.size() < kReaders) opened.push_back(openReader());
        } catch (const std::exception&) {
        }
    }
    std::vector<std::thread> readers;
    readers.reserve(opened.size());
    for (auto& reader : opened) {
        try {
            readers.emplace_back([&countOn, &reader] { countOn(reader); });
        } catch (const std::system_error&) {
            break;
        }
    }
    countOn(db);
    for (auto& reader : readers) reader.join();

    nlohmann::ordered_json failures = nlohmann::ordered_json::object();
    bool valid = true;
    for (std::size_t i = 0; i < total; ++i) {
        // The error of the first failing count, as when they ran one after another.
        if (errors[i]) std::rethrow_exception(errors[i]);
        failures[kChecks[i].key] = counts[i];
        valid = valid && counts[i] == 0;
    }
    return {{"valid", valid}, {"failures", std::move(failures)}};
}

}  // namespace shelvora::legacy_store
