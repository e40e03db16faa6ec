#include "core/database/sqlite/planner_statistics.h"

#include <exception>
#include <functional>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include <sqlcipher/sqlite3.h>

#include "core/database/sqlite/sqlite_connection.h"

namespace shelvora::sqlite {

namespace {

// Rows sampled per index: enough for the planner's figures, a few milliseconds per table of the
// usual size (at library size the copies' table still takes a second or two).
constexpr int kAnalysisLimit = 400;
// A table with fewer rows is left without figures: taken while it is nearly empty (a new store's),
// they would make the engine walk it once it has grown, until it had grown 25 times over. Without
// figures it plans as on a new store, for which every plan is made.
constexpr long long kFewestRowsCounted = 10'000;
// The most rows a table may hold to be analysed in a short hold: the engine counts a table's rows
// in one step of its analysis that no bound can cut off (4 s for a million copies), so a larger
// table would hold the store for seconds whatever the bound.
constexpr long long kMostRowsInAShortHold = 25'000;
// Steps of the engine between two looks at the bound. An analysis step can read and decrypt
// pages: at library size a thousand steps took 150 ms, twice an 80 ms bound.
constexpr int kStepsBetweenQuestions = 10;

// The tables the engine would analyse now, from its dry run's lines (ANALYZE "main"."name").
std::vector<std::string> tablesToAnalyse(Connection& db) {
    std::vector<std::string> tables;
    for (const auto& row : db.query("PRAGMA optimize(3)")) {
        if (row.empty() || !row.begin()->is_string()) continue;
        const std::string line = row.begin()->get<std::string>();
        const std::string schema = "ANALYZE \"main\".\"";
        if (line.rfind(schema, 0) != 0 || line.size() < schema.size() + 1 || line.back() != '"') continue;
        std::string name;
        const std::string quoted = line.substr(schema.size(), line.size() - schema.size() - 1);
        for (std::size_t at = 0; at < quoted.size(); ++at) {
            name += quoted[at];
            if (quoted[at] == '"' && at + 1 < quoted.size() && quoted[at + 1] == '"') ++at;
        }
        tables.push_back(name);
    }
    return tables;
}

// One table's analysis can take seconds at library size: while it runs, the engine asks every
// few thousand steps whether the time is up, and a statement cut off is rolled back (the table's
// figures stay as they were).
class AnalysisBound {
public:
    AnalysisBound(Connection& db, const std::function<bool()>& timeUp) : _db(db), _bounded(static_cast<bool>(timeUp)) {
        if (!_bounded) return;
        sqlite3_progress_handler(_db.handle(), kStepsBetweenQuestions, &AnalysisBound::asked,
                                 const_cast<std::function<bool()>*>(&timeUp));
    }
    ~AnalysisBound() {
        if (_bounded) sqlite3_progress_handler(_db.handle(), 0, nullptr, nullptr);
    }
    AnalysisBound(const AnalysisBound&) = delete;
    AnalysisBound& operator=(const AnalysisBound&) = delete;

private:
    static int asked(void* timeUp) { return (*static_cast<const std::function<bool()>*>(timeUp))() ? 1 : 0; }

    Connection& _db;
    bool _bounded;
};

// Analyses those of the tables large enough for figures, each under the bound, with the
// connection's sample limit lowered for the while. Answers whether the bound cut an analysis off.
bool analyseLargeTables(Connection& db, const std::vector<std::string>& tables, const std::function<bool()>& timeUp) {
    // The limit holds for the connection: an ANALYZE asked for later reads as before.
    std::optional<Value> earlier;
    bool cutOff = false;
    try {
        earlier = db.queryValue("PRAGMA analysis_limit");
        db.execute("PRAGMA analysis_limit = " + std::to_string(kAnalysisLimit));
        for (const auto& table : tables) {
            if (timeUp && timeUp()) break;
            const std::string name = quoteIdentifier(table);
            const auto rows = db.queryValue("SELECT COUNT(*) FROM (SELECT 1 FROM main." + name + " LIMIT ?)",
                                            {kFewestRowsCounted});
            if (rows && rows->toJson().get<long long>() >= kFewestRowsCounted) {
                const AnalysisBound bound(db, timeUp);
                try {
                    db.execute("ANALYZE main." + name);
                } catch (const SqliteError&) {
                    cutOff = timeUp && timeUp();
                    throw;
                }
            }
        }
    } catch (const SqliteError&) {
    }
    try {
        if (earlier) db.execute("PRAGMA analysis_limit = " + std::to_string(earlier->toJson().get<long long>()));
    } catch (const SqliteError&) {
    }
    return cutOff;
}

// The tables a bound cut off on this connection, kept with it and freed when it closes: a table
// too large for its bound once is too large at each later refresh of the session, and every try
// held the store for the whole bound to write nothing.
std::set<std::string>& tablesCutOffOn(Connection& db) {
    static constexpr const char* kName = "shelvora_statistics_cut_off";
    auto* tables = static_cast<std::set<std::string>*>(sqlite3_get_clientdata(db.handle(), kName));
    if (!tables) {
        tables = new std::set<std::string>();
        sqlite3_set_clientdata(db.handle(), kName, tables,
                               [](void* kept) { delete static_cast<std::set<std::string>*>(kept); });
    }
    return *tables;
}

// Whether the table holds too many rows for a short hold: its greatest rowid (one look down its
// tree; an upper bound of its rows), or for a table without rowids its rows counted up to the
// limit, under the hold's bound. Such a table keeps its rows in its tree's leaves: the staged
// import rows' 25,000 took up to 190 ms to count at the end of a large import. A count the bound
// cuts off finds the table too large.
bool tooLargeForAShortHold(Connection& db, const std::string& table, const std::function<bool()>& timeUp) {
    const std::string name = "main." + quoteIdentifier(table);
    try {
        const auto greatest = db.queryValue("SELECT max(rowid) FROM " + name);
        return greatest && greatest->toJson().is_number_integer() &&
               greatest->toJson().get<long long>() >= kMostRowsInAShortHold;
    } catch (const SqliteError&) {
    }
    if (timeUp && timeUp()) return true;
    const AnalysisBound bound(db, timeUp);
    try {
        const auto rows =
            db.queryValue("SELECT COUNT(*) FROM (SELECT 1 FROM " + name + " LIMIT ?)", {kMostRowsInAShortHold});
        return rows && rows->toJson().get<long long>() >= kMostRowsInAShortHold;
    } catch (const SqliteError&) {
        if (timeUp && timeUp()) return true;
        throw;
    }
}

}  // namespace

void refreshPlannerStatistics(Connection& db, std::optional<std::chrono::steady_clock::time_point> until) {
    std::function<bool()> timeUp;
    if (until) timeUp = [deadline = *until] { return std::chrono::steady_clock::now() >= deadline; };
    refreshPlannerStatistics(db, timeUp);
}

void refreshPlannerStatistics(Connection& db, const std::function<bool()>& timeUp) {
    if (!db.isOpen() || db.inTransaction()) return;
    std::vector<std::string> tables;
    try {
        tables = tablesToAnalyse(db);
    } catch (const SqliteError&) {
        return;
    }
    analyseLargeTables(db, tables, timeUp);
}

void refreshPlannerStatisticsInHolds(const ConnectionHold& hold, std::chrono::milliseconds perTable) {
    refreshPlannerStatisticsInHolds(hold, [perTable] {
        const auto until = std::chrono::steady_clock::now() + perTable;
        return std::function<bool()>([until] { return std::chrono::steady_clock::now() >= until; });
    });
}

void refreshPlannerStatisticsInHolds(const ConnectionHold& hold, const std::function<std::function<bool()>()>& boundOfTable) {
    std::vector<std::string> tables;
    try {
        hold([&tables, &boundOfTable](Connection& db) {
            if (!db.isOpen() || db.inTransaction()) return;
            // The choice reads the first page of each table with indexes: at library size, on a
            // busy disk, that held the store for seconds. Cut off, it chooses nothing this time.
            const std::function<bool()> timeUp = boundOfTable();
            const AnalysisBound bound(db, timeUp);
            try {
                tables = tablesToAnalyse(db);
            } catch (const SqliteError&) {
                tables.clear();
            }
        });
        for (const auto& table : tables) {
            hold([&table, &boundOfTable](Connection& db) {
                if (!db.isOpen() || db.inTransaction()) return;
                // Read and written under the hold: the refreshes of two jobs may run at once.
                auto& cutOff = tablesCutOffOn(db);
                if (cutOff.contains(table)) return;
                // One bound for the table's whole hold: its count and its analysis.
                const std::function<bool()> timeUp = boundOfTable();
                if (tooLargeForAShortHold(db, table, timeUp) || analyseLargeTables(db, {table}, timeUp)) {
                    cutOff.insert(table);
                }
            });
        }
    } catch (const std::exception&) {
        // The store closed or failed between holds: the figures wait for the next refresh.
    }
}

}  // namespace shelvora::sqlite
