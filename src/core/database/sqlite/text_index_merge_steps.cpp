#include "core/database/sqlite/text_index_merge_steps.h"

#include <algorithm>
#include <cstdint>
#include <string>
#include <variant>

#include "core/database/sqlite/sqlite_connection.h"
#include "core/database/sqlite/text_index_structure.h"

namespace shelvora::sqlite {

namespace {

// The engine's own values where the config table names none.
constexpr long long kEngineAutoMerge = 4;
constexpr long long kEngineUserMerge = 4;
constexpr long long kEngineCrisisMerge = 16;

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

void mergeTextIndexApartFromWrites(Connection& db, std::string_view table) {
    const std::string name(table);
    if (!db.tableExists(name) || !db.tableExists(name + "_config")) return;
    const struct {
        const char* name;
        long long usual;
        long long wanted;
    } settings[] = {{"automerge", kEngineAutoMerge, 0},
                    {"usermerge", kEngineUserMerge, kTextIndexLevelSegments},
                    {"crisismerge", kEngineCrisisMerge, kTextIndexCrisisSegments}};
    for (const auto& setting : settings) {
        if (textIndexSetting(db, name, setting.name, setting.usual) != setting.wanted) {
            setTextIndexSetting(db, name, setting.name, setting.wanted);
        }
    }
}

bool mergeTextIndexStep(Connection& db, std::string_view table, const TextIndexMergeLimits& limits) {
    const std::string name(table);
    if (!db.tableExists(name)) return false;
    const TextIndexStructure structure = readTextIndexStructure(db, name);
    // The engine merges levels of at least this many segments (an import's pause gathers more).
    const long long minimum = textIndexSetting(db, name, "usermerge", kEngineUserMerge);
    const int level = structure.levelToMerge(static_cast<int>(minimum));
    if (level < 0) return false;
    const long long input = structure.inputPages(level);
    const bool underWay = structure.levels[static_cast<std::size_t>(level)].merging > 0;
    if (!underWay && input > limits.largestMergePages && structure.segments() <= limits.mostSegments) {
        return false;
    }
    // The engine goes on to the next level while its budget lasts: a budget below the pages this
    // level's merge writes keeps a step to the one level chosen here.
    const long long budget = std::clamp(input / 2, 1LL, std::max(1LL, limits.stepPages));
    const auto changes = [&] { return db.queryValue("SELECT total_changes()")->toJson().get<long long>(); };
    const long long before = changes();
    const std::string quoted = quoteIdentifier(name);
    db.execute("INSERT INTO " + quoted + " (" + quoted + ", rank) VALUES ('merge', ?)", {Value(budget)});
    // The engine counts two or more changes when it merged anything.
    return changes() - before >= 2;
}

}  // namespace shelvora::sqlite
