#pragma once

#include <sqlcipher/sqlite3.h>

#include <algorithm>
#include <cctype>
#include <set>
#include <string>
#include <vector>

#include "core/database/sqlite/sqlite_connection.h"
#include "core/database/sqlite/sqlite_database.h"

namespace shelvora::testing {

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

inline std::vector<std::string> wholeTableScans(SqliteDatabase& store, const std::vector<std::string>& statements,
                                                const std::set<std::string>& tables) {
    const auto lower = [](std::string text) {
        std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return std::tolower(c); });
        return text;
    };
    const auto isPlanned = [&](const std::string& sql) {
        const std::string head = lower(sql.substr(0, 8));
        for (const char* word : {"select", "insert", "update", "delete", "with", "replace"}) {
            if (head.rfind(word, 0) == 0) return true;
        }
        return false;
    };
    std::vector<std::string> found;
    store.withConnection([&](sqlite::Connection& db) {
        std::set<std::string> planned;
        for (const auto& sql : statements) {
            if (!isPlanned(sql) || !planned.insert(sql).second) continue;
            const std::string text = lower(sql);
            sqlite3_stmt* plan = nullptr;
            if (sqlite3_prepare_v2(db.handle(), ("EXPLAIN QUERY PLAN " + sql).c_str(), -1, &plan, nullptr) != SQLITE_OK) {
                sqlite3_finalize(plan);
                continue;
            }
            while (sqlite3_step(plan) == SQLITE_ROW) {
                const auto* detail = reinterpret_cast<const char*>(sqlite3_column_text(plan, 3));
                const std::string step = detail ? detail : "";
                if (step.rfind("SCAN ", 0) != 0) continue;
                const std::string name = lower(step.substr(5, step.find(' ', 5) - 5));
                bool listed = tables.contains(name);
                for (const auto& table : tables) listed = listed || namesAlias(text, table, name);
                if (listed) found.push_back(step + ": " + sql);
            }
            sqlite3_finalize(plan);
        }
    });
    return found;
}

}  // namespace shelvora::testing
