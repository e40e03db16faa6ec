#include "core/database/sqlite/modules/collection_items/import_hold_warm_up.h"

#include <algorithm>
#include <exception>

#include "core/database/sqlite/sqlite_connection.h"

namespace shelvora::collection {

namespace {

// The tables whose rows an import hold inserts (its records, holdings, copies and their kept
// summaries).
constexpr const char* kWrittenTables[] = {"catalogs",         "catalog_publications", "catalog_contributors",
                                          "tenant_catalogs",  "library_catalogs",     "copies",
                                          "copy_events",      "copy_identifiers",     "library_catalog_copy_summary",
                                          "copy_search_index"};

std::string warmUpText(const sqlite::Row& row, const char* column) {
    const auto found = row.find(column);
    return found != row.end() && found->is_string() ? found->get<std::string>() : std::string();
}

long long warmUpNumber(const sqlite::Row& row, const char* column) {
    const auto found = row.find(column);
    return found != row.end() && found->is_number_integer() ? found->get<long long>() : -1;
}

// The index's leading columns up to its first expression.
std::vector<std::string> plainKeyColumns(sqlite::Connection& db, const std::string& index) {
    std::vector<std::string> columns;
    for (const auto& column : db.query("PRAGMA index_info(" + sqlite::quoteIdentifier(index) + ")")) {
        if (warmUpNumber(column, "cid") < 0) break;
        columns.push_back(warmUpText(column, "name"));
    }
    return columns;
}

// Whether the engine searches `index` for every one of `columns` (a read that would walk the
// index, or another plan, is left out).
bool searchesWholeKey(sqlite::Connection& db, const std::string& read, const std::string& index, std::size_t columns) {
    for (const auto& step : db.query("EXPLAIN QUERY PLAN " + read)) {
        const std::string detail = warmUpText(step, "detail");
        const bool onIndex = detail.find("INDEX " + index + " (") != std::string::npos;
        if (!onIndex || detail.rfind("SEARCH", 0) != 0) continue;
        std::size_t terms = 0;
        for (std::size_t at = detail.find("=?"); at != std::string::npos; at = detail.find("=?", at + 2)) ++terms;
        return terms == columns;
    }
    return false;
}

}  // namespace

std::vector<std::string> importHoldWarmUpReads(sqlite::Connection& db) {
    std::vector<std::string> reads;
    for (const char* table : kWrittenTables) {
        try {
            if (!db.tableExists(table)) continue;
            const std::string quoted = sqlite::quoteIdentifier(table);
            for (const auto& entry : db.query("PRAGMA index_list(" + quoted + ")")) {
                if (warmUpNumber(entry, "partial") != 0) continue;
                const std::string index = warmUpText(entry, "name");
                const auto columns = plainKeyColumns(db, index);
                if (columns.empty()) continue;
                // The table's last row by row id, then the index searched for its key: IS, so
                // that a null in the key is searched too.
                std::string picked, terms;
                for (const auto& column : columns) {
                    const std::string name = sqlite::quoteIdentifier(column);
                    picked += (picked.empty() ? "" : ", ") + name;
                    terms += std::string(terms.empty() ? "" : " AND ") + "t." + name + " IS last." + name;
                }
                const std::string read = "SELECT 1 FROM (SELECT " + picked + " FROM " + quoted +
                                         " WHERE rowid = (SELECT MAX(rowid) FROM " + quoted +
                                         ")) AS last CROSS JOIN " + quoted +
                                         " AS t INDEXED BY " + sqlite::quoteIdentifier(index) + " WHERE " + terms +
                                         " LIMIT 1";
                if (searchesWholeKey(db, read, index, columns.size())) reads.push_back(read);
            }
        } catch (const std::exception&) {
            // A table without row ids, or an index the engine cannot search so: left to the hold.
        }
    }
    return reads;
}

void runImportHoldWarmUpReads(sqlite::Connection& db, const std::vector<std::string>& reads) {
    for (const auto& read : reads) {
        try {
            db.queryValue(read);
        } catch (const std::exception&) {
            // Only leaves its pages to the hold.
        }
    }
}

}  // namespace shelvora::collection
