#pragma once

namespace shelvora::sqlite {

class Connection;

// Analyses the tables the engine judges in need of figures (PRAGMA optimize's choice) that hold
// enough rows for figures to tell something, each analysis reading a bounded sample so the call
// stays short at any size. A safety net only: every plan is steered to stand without figures.
// Failures are ignored (a store opened read-only, a busy engine): nothing depends on it. Outside a
// transaction only.
void refreshPlannerStatistics(Connection& db);

}  // namespace shelvora::sqlite
