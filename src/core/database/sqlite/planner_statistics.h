#pragma once

#include <chrono>
#include <functional>
#include <optional>

namespace shelvora::sqlite {

class Connection;

// Analyses the tables the engine judges in need of figures (PRAGMA optimize's choice) that hold
// enough rows for figures to tell something, each analysis reading a bounded sample so the call
// stays short at any size. A safety net only: every plan is steered to stand without figures.
// Failures are ignored (a store opened read-only, a busy engine): nothing depends on it. Outside a
// transaction only. With `until`, the refresh ends there: no table's analysis starts after it and
// one under way is cut off (the rest wait for the next refresh), so the program's shutdown closes
// the store within its bound.
void refreshPlannerStatistics(Connection& db,
                              std::optional<std::chrono::steady_clock::time_point> until = std::nullopt);
// The same, ending once `timeUp` answers true (asked before each table and while one is analysed).
void refreshPlannerStatistics(Connection& db, const std::function<bool()>& timeUp);

// Runs the work on a shared connection under its owner's lock, or not at all (the connection closed).
using ConnectionHold = std::function<void(const std::function<void(Connection&)>& work)>;
// The same refresh for a connection others write through: the tables are chosen in one hold and
// each is analysed in a hold of its own, cut off once `perTable` has passed, so no writer waits
// longer than one table's bound. A table too large to be analysed within a short hold (tens of
// thousands of rows), or whose analysis the bound cut off, is left alone by this and the later
// refreshes in holds while the connection stays open (the shutdown's refresh still tries it).
void refreshPlannerStatisticsInHolds(const ConnectionHold& hold, std::chrono::milliseconds perTable);
// The same with each hold's bound made by `boundOfTable` as it begins: the choice's (cut off, it
// chooses nothing and the refresh ends) and each table's.
void refreshPlannerStatisticsInHolds(const ConnectionHold& hold, const std::function<std::function<bool()>()>& boundOfTable);

}  // namespace shelvora::sqlite
