#pragma once

#include <sqlcipher/sqlite3.h>

#include <algorithm>
#include <cctype>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "core/database/sqlite/sqlite_connection.h"
#include "core/database/sqlite/sqlite_database.h"

namespace shelvora::testing {

// The pages the connection has asked of its cache (found there or read from the file) since the
// counters were last reset; `reset` starts them again from zero.
inline long long cachePagesAsked(sqlite::Connection& db, bool reset) {
    long long pages = 0;
    for (const int counter : {SQLITE_DBSTATUS_CACHE_HIT, SQLITE_DBSTATUS_CACHE_MISS}) {
        int current = 0, highest = 0;
        sqlite3_db_status(db.handle(), counter, &current, &highest, reset ? 1 : 0);
        pages += current;
    }
    return pages;
}

// Records the text of every statement the connection starts while it lives (as prepared, before
// its values are bound).
class StatementTrace {
public:
    explicit StatementTrace(SqliteDatabase& store) : _store(store) {
        _store.withConnection([this](sqlite::Connection& db) {
            sqlite3_trace_v2(db.handle(), SQLITE_TRACE_STMT, &StatementTrace::record, this);
        });
    }
    ~StatementTrace() {
        _store.withConnection([](sqlite::Connection& db) { sqlite3_trace_v2(db.handle(), 0, nullptr, nullptr); });
    }
    StatementTrace(const StatementTrace&) = delete;
    StatementTrace& operator=(const StatementTrace&) = delete;
    const std::vector<std::string>& statements() const { return _statements; }

private:
    static int record(unsigned, void* context, void*, void* text) {
        const char* sql = static_cast<const char*>(text);
        // Statements inside triggers are reported with a leading "--"; they are not separate runs.
        if (sql && std::string(sql).rfind("--", 0) != 0) static_cast<StatementTrace*>(context)->_statements.push_back(sql);
        return 0;
    }

    SqliteDatabase& _store;
    std::vector<std::string> _statements;
};

// Whether the lower-case statement gives `table` the alias `alias` ("copies c", "copies AS c").
inline bool namesAlias(const std::string& text, const std::string& table, const std::string& alias) {
    const auto isWord = [](char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_'; };
    for (std::size_t at = text.find(table); at != std::string::npos; at = text.find(table, at + 1)) {
        if (at > 0 && isWord(text[at - 1])) continue;
        std::size_t next = at + table.size();
        if (next >= text.size() || !std::isspace(static_cast<unsigned char>(text[next]))) continue;
        while (next < text.size() && std::isspace(static_cast<unsigned char>(text[next]))) ++next;
        if (text.compare(next, 3, "as ") == 0) {
            next += 3;
            while (next < text.size() && std::isspace(static_cast<unsigned char>(text[next]))) ++next;
        }
        std::size_t end = next;
        while (end < text.size() && isWord(text[end])) ++end;
        if (text.compare(next, end - next, alias) == 0 && end - next == alias.size()) return true;
    }
    return false;
}

inline std::string lowerAscii(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return std::tolower(c); });
    return text;
}

// Calls `visit(db, step, sql)` for every step of the engine's plan of each distinct statement
// that reads or writes rows, whose detail starts with `kind` ("SCAN ", "SEARCH ") and names one of
// `tables` (directly or by an alias the statement gives it).
template <typename Visit>
void forEachPlanStep(SqliteDatabase& store, const std::vector<std::string>& statements,
                     const std::set<std::string>& tables, const std::string& kind, Visit&& visit) {
    const auto isPlanned = [](const std::string& sql) {
        const std::string head = lowerAscii(sql.substr(0, 8));
        for (const char* word : {"select", "insert", "update", "delete", "with", "replace"}) {
            if (head.rfind(word, 0) == 0) return true;
        }
        return false;
    };
    store.withConnection([&](sqlite::Connection& db) {
        std::set<std::string> planned;
        for (const auto& sql : statements) {
            if (!isPlanned(sql) || !planned.insert(sql).second) continue;
            const std::string text = lowerAscii(sql);
            sqlite3_stmt* plan = nullptr;
            if (sqlite3_prepare_v2(db.handle(), ("EXPLAIN QUERY PLAN " + sql).c_str(), -1, &plan, nullptr) != SQLITE_OK) {
                sqlite3_finalize(plan);
                continue;
            }
            std::vector<std::string> steps;
            while (sqlite3_step(plan) == SQLITE_ROW) {
                const auto* detail = reinterpret_cast<const char*>(sqlite3_column_text(plan, 3));
                if (detail) steps.emplace_back(detail);
            }
            sqlite3_finalize(plan);
            for (const auto& step : steps) {
                if (step.rfind(kind, 0) != 0) continue;
                const std::string name = lowerAscii(step.substr(kind.size(), step.find(' ', kind.size()) - kind.size()));
                bool listed = tables.contains(name);
                for (const auto& table : tables) listed = listed || namesAlias(text, table, name);
                if (listed) visit(db, step, sql);
            }
        }
    });
}

// Every SCAN and SEARCH step of the statements' plans that reads one of `tables`, scans first.
inline std::vector<std::string> readSteps(SqliteDatabase& store, const std::vector<std::string>& statements,
                                          const std::set<std::string>& tables) {
    std::vector<std::string> steps;
    for (const char* kind : {"SCAN ", "SEARCH "}) {
        forEachPlanStep(store, statements, tables, kind,
                        [&](sqlite::Connection&, const std::string& step, const std::string&) { steps.push_back(step); });
    }
    return steps;
}

// Each temporary sort ("USE TEMP B-TREE") in the plans of the statements that hold " LIMIT ", as
// "step: statement", leaving out those `skip` answers true for: a page read that sorts every match
// before cutting it reads the whole list whatever its limit.
template <typename Skip>
std::vector<std::string> temporarySortsOfPages(SqliteDatabase& store, const std::vector<std::string>& statements,
                                               Skip&& skip) {
    std::vector<std::string> found;
    store.withConnection([&](sqlite::Connection& db) {
        for (const auto& sql : statements) {
            if (sql.find(" LIMIT ") == std::string::npos || skip(sql)) continue;
            sqlite3_stmt* plan = nullptr;
            if (sqlite3_prepare_v2(db.handle(), ("EXPLAIN QUERY PLAN " + sql).c_str(), -1, &plan, nullptr) == SQLITE_OK) {
                while (sqlite3_step(plan) == SQLITE_ROW) {
                    const std::string detail = reinterpret_cast<const char*>(sqlite3_column_text(plan, 3));
                    if (detail.find("TEMP B-TREE") != std::string::npos) found.push_back(detail + ": " + sql);
                }
            }
            sqlite3_finalize(plan);
        }
    });
    return found;
}

inline std::vector<std::string> wholeTableScans(SqliteDatabase& store, const std::vector<std::string>& statements,
                                                const std::set<std::string>& tables) {
    std::vector<std::string> found;
    forEachPlanStep(store, statements, tables, "SCAN ",
                    [&](sqlite::Connection&, const std::string& step, const std::string& sql) {
                        found.push_back(step + ": " + sql);
                    });
    return found;
}

// How many rows a table holds at the size of a real library and, per column, how many rows share
// one value on average (a column not named has about one row per value).
struct TableScale {
    std::string table;
    long long rows = 0;
    std::map<std::string, long long> rowsPerValue;
    // The share of rows a partial index holds, by index (open loans among all loans, say); one in a
    // hundred for those not named.
    std::map<std::string, double> partialShares = {};
};

// Tells the engine that the store's tables are as large as `scales` say, so that it plans each
// statement as it would over a real library's rows (its choice of index depends on these
// figures, and a small test store would never show a choice that only hurts at that size).
inline void planAsAtScale(SqliteDatabase& store, const std::vector<TableScale>& scales) {
    store.withConnection([&](sqlite::Connection& db) {
        db.execute("ANALYZE");  // figures for every other table, in sqlite_stat1
        for (const auto& scale : scales) {
            db.execute("DELETE FROM sqlite_stat1 WHERE tbl = ?", {scale.table});
            for (const auto& index : db.query("SELECT name, \"partial\" FROM pragma_index_list(?)", {scale.table})) {
                const std::string name = index.at("name").get<std::string>();
                const bool partial = index.at("partial").get<long long>() != 0;
                const auto share = scale.partialShares.find(name);
                const double partialShare = share == scale.partialShares.end() ? 0.01 : share->second;
                const auto held = std::max<long long>(
                    1, partial ? static_cast<long long>(static_cast<double>(scale.rows) * partialShare) : scale.rows);
                std::string stat = std::to_string(held);
                double perKey = static_cast<double>(held);
                for (const auto& column : db.query("SELECT name FROM pragma_index_info(?) ORDER BY seqno", {name})) {
                    const auto& columnName = column.at("name");
                    const auto found = columnName.is_string() ? scale.rowsPerValue.find(columnName.get<std::string>())
                                                              : scale.rowsPerValue.end();
                    const double share = found == scale.rowsPerValue.end()
                                             ? 1.0 / static_cast<double>(scale.rows)
                                             : static_cast<double>(found->second) / static_cast<double>(scale.rows);
                    perKey = std::max(1.0, perKey * share);
                    stat += " " + std::to_string(static_cast<long long>(perKey));
                }
                db.execute("INSERT INTO sqlite_stat1 (tbl, idx, stat) VALUES (?, ?, ?)", {scale.table, name, stat});
            }
        }
        db.execute("ANALYZE sqlite_schema");  // reads the figures back
    });
}

// Partial indexes whose condition keeps a small share of their table's rows, so that a search by
// the organization or library alone through one of them reads a bounded few, each with why.
inline const std::map<std::string, std::string>& boundedPartialIndexes() {
    static const std::map<std::string, std::string> bounded = {
        {"idx_circulation_open_loans_status", "open loans only: a library's current loans, not its history"},
        {"idx_circulation_open_reference_loans", "open reading-room loans only"},
        {"idx_circulation_open_reservations", "open reservations only"},
        {"idx_circulation_ready_pickups", "reservations waiting on the shelf only"},
        {"idx_circulation_scheduled_loan_candidates", "open loans with a member and a due time only"},
    };
    return bounded;
}

// Searches of `tables` that narrow by nothing but the organization and library, with no other
// column matched by equality. In a store of one library such a search walks the whole table; a
// partial index of the live rows holds nearly all of them, so only the partial indexes named in
// `boundedPartialIndexes` are taken as narrower. A statement that names its index (INDEXED BY)
// chose it on purpose, an ordered read that stops early, and is not listed.
inline std::vector<std::string> wholeOrganizationReads(SqliteDatabase& store, const std::vector<std::string>& statements,
                                                       const std::set<std::string>& tables) {
    const std::set<std::string> scopeColumns = {"tenant_id", "library_id", "organization_id", "deleted_at"};
    std::vector<std::string> named;
    for (const auto& sql : statements) {
        if (lowerAscii(sql).find("indexed by") == std::string::npos) named.push_back(sql);
    }
    std::vector<std::string> found;
    forEachPlanStep(store, named, tables, "SEARCH ", [&](sqlite::Connection&, const std::string& step,
                                                         const std::string& sql) {
        const auto using_ = step.find(" INDEX ");
        const auto open = step.find('(', using_ == std::string::npos ? 0 : using_);
        if (using_ == std::string::npos || open == std::string::npos) return;
        const std::string index = step.substr(using_ + 7, step.find(' ', using_ + 7) - using_ - 7);
        if (boundedPartialIndexes().contains(index)) return;
        // The terms matched, as "tenant_id=? AND due_at>?".
        const std::string terms = step.substr(open + 1, step.rfind(')') - open - 1);
        bool narrows = false;
        for (std::size_t at = 0; at < terms.size();) {
            const auto end = std::min(terms.find(" AND ", at), terms.size());
            const std::string term = terms.substr(at, end - at);
            // An indexed expression ("<expr>=?") is never a scope column.
            const std::size_t from = term.rfind("<expr>", 0) == 0 ? 6 : 0;
            const auto op = term.find_first_of("=<>", from);
            const bool equality = op != std::string::npos && term[op] == '=' && (op == 0 || term[op - 1] != '!');
            if (equality && !scopeColumns.contains(lowerAscii(term.substr(0, op)))) narrows = true;
            at = end + 5;
        }
        if (!narrows) found.push_back(step + ": " + sql);
    });
    return found;
}

}  // namespace shelvora::testing

namespace shelvora::testing {

// Keeps only the statements that name one of `tables`.
inline void keepStatementsNaming(std::vector<std::string>& statements, const std::vector<std::string>& tables) {
    std::erase_if(statements, [&](const std::string& sql) {
        return std::none_of(tables.begin(), tables.end(),
                            [&](const std::string& table) { return sql.find(table) != std::string::npos; });
    });
}

// The statements of a trigger's body with NEW.x and OLD.x turned into values (?) and RAISE(...)
// into NULL, so that each can be planned on its own as the trigger's run plans it.
inline std::vector<std::string> triggerStatements(const std::string& triggerSql) {
    const auto isWord = [](char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_'; };
    const std::string lower = lowerAscii(triggerSql);
    // The body begins after the first BEGIN outside quotes and ends at the last END.
    std::size_t begin = std::string::npos;
    char quote = 0;
    for (std::size_t at = 0; at + 5 <= lower.size(); ++at) {
        const char c = lower[at];
        if (quote) {
            if (c == quote) quote = 0;
            continue;
        }
        if (c == '\'' || c == '"') {
            quote = c;
            continue;
        }
        if (lower.compare(at, 5, "begin") == 0 && (at == 0 || !isWord(lower[at - 1])) &&
            (at + 5 == lower.size() || !isWord(lower[at + 5]))) {
            begin = at + 5;
            break;
        }
    }
    const std::size_t end = lower.rfind("end");
    if (begin == std::string::npos || end == std::string::npos || end < begin) return {};
    std::vector<std::string> statements;
    std::string current;
    quote = 0;
    for (std::size_t at = begin; at < end; ++at) {
        const char c = triggerSql[at];
        if (quote) {
            current += c;
            if (c == quote) quote = 0;
            continue;
        }
        if (c == '\'' || c == '"') {
            quote = c;
            current += c;
            continue;
        }
        const bool wordStart = at == 0 || !isWord(triggerSql[at - 1]);
        if (wordStart && (lower.compare(at, 4, "new.") == 0 || lower.compare(at, 4, "old.") == 0)) {
            at += 4;
            if (at < end && triggerSql[at] == '"') {
                at = triggerSql.find('"', at + 1);
            } else {
                while (at < end && isWord(triggerSql[at])) ++at;
                --at;
            }
            current += '?';
            continue;
        }
        if (wordStart && lower.compare(at, 6, "raise(") == 0) {
            int depth = 0;
            for (; at < end; ++at) {
                if (triggerSql[at] == '\'') at = triggerSql.find('\'', at + 1);
                else if (triggerSql[at] == '(') ++depth;
                else if (triggerSql[at] == ')' && --depth == 0) break;
            }
            current += "NULL";
            continue;
        }
        if (c == ';') {
            statements.push_back(current);
            current.clear();
            continue;
        }
        current += c;
    }
    statements.push_back(current);
    std::vector<std::string> kept;
    for (auto& statement : statements) {
        const auto first = statement.find_first_not_of(" \t\r\n");
        if (first != std::string::npos) kept.push_back(statement.substr(first));
    }
    return kept;
}

// The steps of the engine's plan of `sql` ("SCAN cp", "SEARCH lc USING ..."), or the engine's
// message when it cannot plan it.
inline std::vector<std::string> planSteps(sqlite::Connection& db, const std::string& sql, std::string& error) {
    std::vector<std::string> steps;
    sqlite3_stmt* plan = nullptr;
    if (sqlite3_prepare_v2(db.handle(), ("EXPLAIN QUERY PLAN " + sql).c_str(), -1, &plan, nullptr) != SQLITE_OK) {
        error = sqlite3_errmsg(db.handle());
        sqlite3_finalize(plan);
        return steps;
    }
    while (sqlite3_step(plan) == SQLITE_ROW) {
        const auto* detail = reinterpret_cast<const char*>(sqlite3_column_text(plan, 3));
        if (detail) steps.emplace_back(detail);
    }
    sqlite3_finalize(plan);
    return steps;
}

// Each statement's plan, one step a line, or why the engine could not plan it. With
// `walksUnnamed`, a walk of a whole table through an index keeps no index name: the engine walks
// whichever index is narrowest, the same rows either way.
inline std::map<std::string, std::string> statementPlans(SqliteDatabase& store, const std::vector<std::string>& statements,
                                                         bool walksUnnamed = false) {
    std::map<std::string, std::string> planned;
    store.withConnection([&](sqlite::Connection& db) {
        for (const auto& sql : statements) {
            std::string error;
            std::string plan;
            for (auto step : planSteps(db, sql, error)) {
                const std::string covering = " USING COVERING INDEX ";
                const auto at = step.find(covering);
                if (walksUnnamed && step.rfind("SCAN ", 0) == 0 && at != std::string::npos) step.erase(at + covering.size());
                plan += step + "\n";
            }
            planned[sql] = error.empty() ? plan : "not planned: " + error;
        }
    });
    return planned;
}

// Plans every statement again (the caller has changed the indexes since `before` was taken) and
// answers each statement whose plan differs from `before` other than by naming `other` where
// `kept` served, with both plans; `named` counts how often `other` was named. `alike`, when
// given, rewrites both plans first (steps the caller has shown to read the same rows).
inline std::vector<std::string> plansChangedBesidesNaming(
    SqliteDatabase& store, const std::vector<std::string>& statements, const std::map<std::string, std::string>& before,
    const std::string& other, const std::string& kept, int& named,
    const std::function<std::string(const std::string&)>& alike = {}) {
    const auto rewritten = [&](const std::string& plan) { return alike ? alike(plan) : plan; };
    std::vector<std::string> changed;
    for (auto [sql, plan] : statementPlans(store, statements, true)) {
        for (auto at = plan.find(other); at != std::string::npos; at = plan.find(other, at + 1)) {
            plan.replace(at, other.size(), kept);
            ++named;
        }
        const auto was = before.find(sql);
        if (was == before.end() || rewritten(was->second) != rewritten(plan)) {
            changed.push_back(sql + "\n  before: " + (was == before.end() ? "(none)" : was->second) + "  after: " + plan);
        }
    }
    return changed;
}

}  // namespace shelvora::testing
