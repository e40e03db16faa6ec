#include "core/database/sqlite/modules/collection_items/accession_register_groups.h"

#include <optional>

#include "core/database/sqlite/modules/collection_items/copy_register_status_index.h"

namespace shelvora::collection {

namespace {

std::string fromIndex(const RegisterGroupColumn& column) {
    if (column.values) return column.values;
    return std::string(" FROM copies cp INDEXED BY ") + column.index +
           " WHERE cp.tenant_id = ? AND cp.deleted_at IS NULL AND cp.accession_number <> ''";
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
        const int want = limit - static_cast<int>(page.size());
        if (group->read) {
            const auto rows = group->read(want, skip);
            page.insert(page.end(), rows.begin(), rows.end());
            skip = 0;
            continue;
        }
        groupArgs.emplace_back(want);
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

RegisterValueWalk::RegisterValueWalk(sqlite::Connection& db, const RegisterGroupColumn& column, std::string tenantId,
                                     bool ascending)
    : _db(db), _column(column), _tenantId(std::move(tenantId)), _ascending(ascending) {}

std::optional<std::optional<sqlite::Value>> RegisterValueWalk::next() {
    if (_done) return std::nullopt;
    const std::string c = _column.column;
    const std::string select = "SELECT " + c + fromIndex(_column);
    const std::string order = " ORDER BY " + c + (_ascending ? " ASC" : " DESC") + " LIMIT 1";
    sqlite::Params args{_tenantId};
    std::string bound;
    if (_started && !_value) {
        // Past the NULL group: first ascending, last descending.
        if (!_ascending) {
            _done = true;
            return std::nullopt;
        }
        bound = " AND " + c + " IS NOT NULL";
    } else if (_started) {
        bound = " AND " + c + (_ascending ? " > ?" : " < ?");
        args.push_back(*_value);
    }
    const auto found = _db.queryValue(select + bound + order, args);
    if (found && !found->isNull()) {
        _started = true;
        _value = *found;
        return _value;
    }
    // Ascending, a NULL found is the first group; descending, the NULL group comes after every value.
    const bool nullGroup = found ? true
                                 : !_ascending && _started &&
                                       _db.queryValue("SELECT 1" + fromIndex(_column) + " AND " + c + " IS NULL LIMIT 1",
                                                      {_tenantId});
    if (!nullGroup) {
        _done = true;
        return std::nullopt;
    }
    _started = true;
    _value.reset();
    return std::optional<sqlite::Value>();
}

RegisterGroup RegisterValueWalk::groupOf(const std::optional<sqlite::Value>& value) const {
    RegisterGroup group{std::string("copies cp INDEXED BY ") + _column.index, {}, {}};
    if (value) {
        group.test = std::string(_column.column) + " = ?";
        group.args.push_back(*value);
    } else {
        group.test = std::string(_column.column) + " IS NULL";
    }
    return group;
}

std::vector<std::int64_t> registerGroupPage(sqlite::Connection& db, const RegisterGroupColumn& column,
                                            const std::string& tenantId, bool ascending, const std::string& where,
                                            const sqlite::Params& args, int limit, int offset) {
    RegisterValueWalk values(db, column, tenantId, ascending);
    const auto next = [&]() -> std::optional<RegisterGroup> {
        const auto value = values.next();
        if (!value) return std::nullopt;
        return values.groupOf(*value);
    };
    return registerGroupsPage(db, next, where, args, limit, offset);
}

std::vector<std::string> storedStatusForms(sqlite::Connection& db, const std::string& tenantId,
                                           const std::string& lowered) {
    std::vector<std::string> forms;
    RegisterValueWalk values(db, registerStatusColumn(), tenantId, true);
    for (auto value = values.next(); value; value = values.next()) {
        if (!*value) continue;
        // Lower-cased by the engine, as the filter's own test does.
        const auto same = db.queryValue("SELECT LOWER(?) = ?", {**value, lowered});
        if (integerOf(same) == 1) {
            const auto text = (*value)->toJson();
            if (text.is_string()) forms.push_back(text.get<std::string>());
        }
    }
    return forms;
}

}  // namespace shelvora::collection
