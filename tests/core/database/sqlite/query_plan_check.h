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

// Records every statement the store's connection runs while it lives (as prepared, before its
// values are bound), so that a test can ask the engine how it plans what a path really ran.
class RecordedStatements {
public:
    explicit RecordedStatements(SqliteDatabase& store) : _store(store) {
        _store.withConnection([this](sqlite::Connection& db) {
            sqlite3_trace_v2(db.handle(), SQLITE_TRACE_STMT, &RecordedStatements::record, this);
        });
    }
    ~RecordedStatements() {
        _store.withConnection([](sqlite::Connection& db) { sqlite3_trace_v2(db.handle(), 0, nullptr, nullptr); });
    }
    RecordedStatements(const RecordedStatements&) = delete;
    RecordedStatements& operator=(const RecordedStatements&) = delete;

    const std::vector<std::string>& statements() const { return _statements; }

private:
    static int record(unsigned, void* context, void* statement, void*) {
        auto& self = *static_cast<RecordedStatements*>(context);
        const char* sql = sqlite3_sql(static_cast<sqlite3_stmt*>(statement));
        if (sql && std::find(self._statements.begin(), self._statements.end(), sql) == self._statements.end()) {
            self._statements.emplace_back(sql);
        }
        return 0;
    }

    SqliteDatabase& _store;
    std::vector<std::string> _statements;
};

// The steps of the recorded reads and writes that walk a whole table (or a whole index of one)
// among `tables`, each as "SCAN <name>: <statement>". Aliases count as their table: a step names
// the alias, so the statement is searched for "<table> <alias>" and "<table> AS <alias>".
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
        for (const auto& sql : statements) {
            if (!isPlanned(sql)) continue;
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
