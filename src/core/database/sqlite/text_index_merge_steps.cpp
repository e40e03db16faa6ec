#include "core/database/sqlite/text_index_merge_steps.h"

#include <algorithm>
#include <cstdint>
#include <optional>
#include <string>
#include <variant>

#include "core/database/sqlite/sqlite_connection.h"
#include "core/database/sqlite/text_index_structure.h"

namespace shelvora::sqlite {

namespace {

// The most segments the engine takes for a level to merge.
constexpr long long kMostUserMergeSegments = 16;

}  // namespace

long long textIndexSetting(Connection& db, std::string_view table, const char* name, long long usual) {
    const auto value =
        db.queryValue("SELECT v FROM " + quoteIdentifier(std::string(table) + "_config") + " WHERE k = ?", {name});
    const auto* number = value ? std::get_if<std::int64_t>(&value->storage()) : nullptr;
    return number != nullptr ? *number : usual;
}

void setTextIndexSetting(Connection& db, std::string_view table, const char* name, long long value) {
    const std::string quoted = quoteIdentifier(table);
    db.execute("INSERT INTO " + quoted + " (" + quoted + ", rank) VALUES (?, ?)", {std::string(name), Value(value)});
}

namespace {

// What one step of `table` would merge: nothing when no level asks for a step.
struct PlannedStep {
    long long budget = 1;
    // The usermerge the step runs with, and the index's own, put back after it.
    long long userMerge = kTextIndexUsualUserMerge;
    long long usualUserMerge = kTextIndexUsualUserMerge;
};

std::optional<PlannedStep> planTextIndexStep(Connection& db, const std::string& name,
                                             const TextIndexMergeLimits& limits) {
    if (!db.tableExists(name)) return std::nullopt;
    const TextIndexStructure structure = readTextIndexStructure(db, name);
    // The engine merges levels of at least this many segments.
    const long long minimum = textIndexSetting(db, name, "usermerge", kTextIndexUsualUserMerge);
    const int level = structure.levelToMerge(static_cast<int>(minimum));
    if (level < 0) return std::nullopt;
    const long long input = structure.inputPages(level);
    const bool underWay = structure.levels[static_cast<std::size_t>(level)].merging > 0;
    const auto& chosen = structure.levels[static_cast<std::size_t>(level)];
    const long long taken = underWay ? chosen.merging : static_cast<long long>(chosen.segments.size());
    if (!underWay && input > limits.largestMergePages && taken < limits.mostLevelSegments &&
        structure.segments() <= limits.mostSegments) {
        return std::nullopt;
    }
    // The engine goes on to the next level while its budget lasts, and would start a merge there
    // that this check never saw. It cannot when, for this step, a level must hold as many segments
    // as the one chosen here and every other holds fewer (the one below the output counted with
    // it); otherwise a budget of one page ends the step once the chosen level is done.
    long long mostElsewhere = 0;
    for (std::size_t i = 0; i < structure.levels.size(); ++i) {
        if (static_cast<int>(i) == level) continue;
        const long long count = static_cast<long long>(structure.levels[i].segments.size()) +
                                (static_cast<int>(i) == level + 1 ? 1 : 0);
        mostElsewhere = std::max(mostElsewhere, count);
    }
    // The engine takes a level of 2 to 16 segments for this setting.
    const long long stepMinimum = std::clamp(taken, 2LL, kMostUserMergeSegments);
    const bool alone = mostElsewhere < stepMinimum;
    PlannedStep step;
    step.budget = alone ? std::clamp(input / 2, 1LL, std::max(1LL, limits.stepPages)) : 1;
    step.userMerge = alone ? stepMinimum : minimum;
    step.usualUserMerge = minimum;
    return step;
}

}  // namespace

bool textIndexMergeStepDue(Connection& db, std::string_view table, const TextIndexMergeLimits& limits) {
    return planTextIndexStep(db, std::string(table), limits).has_value();
}

bool mergeTextIndexStep(Connection& db, std::string_view table, const TextIndexMergeLimits& limits) {
    const std::string name(table);
    const auto step = planTextIndexStep(db, name, limits);
    if (!step) return false;
    const bool ownUserMerge = step->userMerge != step->usualUserMerge;
    if (ownUserMerge) setTextIndexSetting(db, name, "usermerge", step->userMerge);
    const auto changes = [&] { return db.queryValue("SELECT total_changes()")->toJson().get<long long>(); };
    const long long before = changes();
    const std::string quoted = quoteIdentifier(name);
    db.execute("INSERT INTO " + quoted + " (" + quoted + ", rank) VALUES ('merge', ?)", {Value(step->budget)});
    // The engine counts two or more changes when it merged anything.
    const bool merged = changes() - before >= 2;
    if (ownUserMerge) setTextIndexSetting(db, name, "usermerge", step->usualUserMerge);
    return merged;
}

}  // namespace shelvora::sqlite
