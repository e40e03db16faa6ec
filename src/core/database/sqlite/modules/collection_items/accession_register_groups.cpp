#include "core/database/sqlite/modules/collection_items/accession_register_groups.h"

#include <optional>

#include "core/database/sqlite/modules/collection_items/copy_register_status_index.h"

namespace shelvora::collection {

namespace {

// Where a walk over a column's values stands: before the first, or just after a value (which
// may be NULL).
struct WalkPoint {
    bool started = false;
    std::optional<sqlite::Value> value;  // none: the NULL group
};

std::string fromIndex(const RegisterGroupColumn& column) {
    return std::string(" FROM copies cp INDEXED BY ") + column.index +
           " WHERE cp.tenant_id = ? AND cp.deleted_at IS NULL AND cp.accession_number <> ''";
}

// The value after `point` in the walk's order, or nothing past the last. NULL sorts first
// ascending and last descending, as in the register's ORDER BY.
std::optional<WalkPoint> nextValue(sqlite::Connection& db, const RegisterGroupColumn& column,
                                   const std::string& tenantId, bool ascending, const WalkPoint& point) {
    const std::string c = column.column;
    const std::string select = "SELECT " + c + fromIndex(column);
    const std::string order = " ORDER BY " + c + (ascending ? " ASC" : " DESC") + " LIMIT 1";
    sqlite::Params args{tenantId};
    std::string bound;
    if (point.started && !point.value) {
        if (!ascending) return std::nullopt;
        bound = " AND " + c + " IS NOT NULL";
    } else if (point.started) {
        bound = " AND " + c + (ascending ? " > ?" : " < ?");
        args.push_back(*point.value);
    }
    const auto found = db.queryValue(select + bound + order, args);
    if (found) {
        WalkPoint next{true, std::nullopt};
        if (!found->isNull()) next.value = *found;
        return next;
    }
    // Descending, the NULL group comes after every value.
    if (!ascending && point.started &&
        db.queryValue("SELECT 1" + fromIndex(column) + " AND " + c + " IS NULL LIMIT 1", {tenantId})) {
        return WalkPoint{true, std::nullopt};
    }
    return std::nullopt;
}

std::string groupTest(const RegisterGroupColumn& column, const WalkPoint& point, sqlite::Params& args) {
    if (!point.value) return std::string(column.column) + " IS NULL";
    args.push_back(*point.value);
    return std::string(column.column) + " = ?";
}

std::int64_t integerOf(const std::optional<sqlite::Value>& value) {
    if (!value) return 0;
    const auto json = value->toJson();
    return json.is_number_integer() ? json.get<std::int64_t>() : 0;
}

}  // namespace

const RegisterGroupColumn& registerStatusColumn() {
    static const RegisterGroupColumn column{"cp.status", kRegisterStatusIndex};
    return column;
}

const RegisterGroupColumn& registerCreatedColumn() {
    static const RegisterGroupColumn column{"cp.created_at", kRegisterCreatedIndex};
    return column;
}

std::vector<std::int64_t> registerGroupsPage(sqlite::Connection& db, const std::function<std::optional<RegisterGroup>()>& nextGroup,
                                             const std::string& where, const sqlite::Params& args, int limit, int offset) {
    std::vector<std::int64_t> page;
    std::int64_t skip = offset;
    for (auto group = nextGroup(); group && static_cast<int>(page.size()) < limit; group = nextGroup()) {
        sqlite::Params groupArgs = group->args;
        groupArgs.insert(groupArgs.end(), args.begin(), args.end());
        const std::string groupWhere = " FROM " + group->from + " WHERE " + group->test + " AND " + where;
        if (skip > 0) {
            // The group's copies up to the rows still to skip: a group with fewer is passed whole.
            sqlite::Params countArgs = groupArgs;
            countArgs.emplace_back(static_cast<long long>(skip));
            const auto inGroup =
                integerOf(db.queryValue("SELECT COUNT(*) FROM (SELECT 1" + groupWhere + " LIMIT ?)", countArgs));
            if (inGroup < skip) {
                skip -= inGroup;
                continue;
            }
        }
        groupArgs.emplace_back(limit - static_cast<int>(page.size()));
        groupArgs.emplace_back(static_cast<long long>(skip));
        skip = 0;
        for (const auto& row :
             db.query("SELECT cp.rowid AS copy_row" + groupWhere +
                          " ORDER BY cp.accession_number ASC, cp.id ASC LIMIT ? OFFSET ?",
                      groupArgs)) {
            page.push_back(row["copy_row"].get<std::int64_t>());
        }
    }
    return page;
}

std::vector<std::int64_t> registerGroupPage(sqlite::Connection& db, const RegisterGroupColumn& column,
                                            const std::string& tenantId, bool ascending, const std::string& where,
                                            const sqlite::Params& args, int limit, int offset) {
    std::optional<WalkPoint> point;
    bool first = true;
    const auto next = [&]() -> std::optional<RegisterGroup> {
        point = first ? nextValue(db, column, tenantId, ascending, {})
                : point ? nextValue(db, column, tenantId, ascending, *point)
                        : std::nullopt;
        first = false;
        if (!point) return std::nullopt;
        RegisterGroup group{std::string("copies cp INDEXED BY ") + column.index, {}, {}};
        group.test = groupTest(column, *point, group.args);
        return group;
    };
    return registerGroupsPage(db, next, where, args, limit, offset);
}

std::vector<std::string> storedStatusForms(sqlite::Connection& db, const std::string& tenantId,
                                           const std::string& lowered) {
    std::vector<std::string> forms;
    const auto& column = registerStatusColumn();
    for (auto point = nextValue(db, column, tenantId, true, {}); point;
         point = nextValue(db, column, tenantId, true, *point)) {
        if (!point->value) continue;
        // Lower-cased by the engine, as the filter's own test does.
        const auto same = db.queryValue("SELECT LOWER(?) = ?", {*point->value, lowered});
        if (integerOf(same) == 1) {
            const auto text = point->value->toJson();
            if (text.is_string()) forms.push_back(text.get<std::string>());
        }
    }
    return forms;
}

}  // namespace shelvora::collection
