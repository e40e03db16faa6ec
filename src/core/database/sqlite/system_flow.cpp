#include "core/database/sqlite/system_flow.h"

#include <algorithm>
#include <utility>
#include <vector>

namespace shelvora {
namespace {

// The flows this thread runs, innermost last.
thread_local std::vector<std::pair<const SqliteDatabase*, SystemFlow>> runningFlows;

}  // namespace

SystemFlowScope::SystemFlowScope(const SqliteDatabase& database, SystemFlow flow) {
    runningFlows.emplace_back(&database, flow);
}

SystemFlowScope::~SystemFlowScope() { runningFlows.pop_back(); }

bool SystemFlowScope::isRunning(const SqliteDatabase& database, SystemFlow flow) {
    return std::find(runningFlows.begin(), runningFlows.end(), std::pair(&database, flow)) != runningFlows.end();
}

}  // namespace shelvora
