#include "core/database/sqlite/modules/members/member_decoration.h"

#include <map>
#include <set>

#include "core/database/sqlite/modules/members/member_search_index.h"
#include "core/database/sqlite/modules/module_row_values.h"

namespace shelvora::members {

namespace {

using RowGroups = std::map<std::string, Json>;

void addToGroup(RowGroups& groups, const std::string& key, Json row) {
    auto& list = groups[key];
    if (list.is_null()) list = Json::array();
    list.push_back(std::move(row));
}

// Ids of the rows that do not carry the joined name, without blanks or repeats.
std::vector<std::string> idsToLookUp(const std::vector<Json>& rows, const char* idKey, const char* nameKey) {
    std::vector<std::string> ids;
    std::set<std::string> seen;
    for (const auto& row : rows) {
        if (row.contains(nameKey) && !row[nameKey].is_null()) continue;
        std::string id = textAt(row, idKey).value_or("");
        if (!id.empty() && seen.insert(id).second) ids.push_back(std::move(id));
    }
    return ids;
}

std::map<std::string, Json> rowsById(sqlite::Connection& db, std::string_view table, const std::vector<std::string>& ids) {
    std::map<std::string, Json> byId;
    if (ids.empty()) return byId;
    for (auto& row : queryInChunks(db, table, "id", ids)) {
        const std::string id = textAt(row, "id").value_or("");
        if (!id.empty()) byId[id] = std::move(row);
    }
    return byId;
}

Json summaryOf(const Json& row, const char* idKey, const char* nameKey, const char* codeKey, const Json& lookedUp) {
    const auto pick = [&](const char* joinedKey, const char* column) {
        if (row.contains(joinedKey) && !row[joinedKey].is_null()) return row[joinedKey];
        return lookedUp.is_object() ? lookedUp.value(column, Json(nullptr)) : Json(nullptr);
    };
    return Json{{"id", row.value(idKey, Json(nullptr))}, {"name", pick(nameKey, "name")}, {"code", pick(codeKey, "code")}};
}

}  // namespace

Json decoratedMemberMap(const Json& row, const Json& libraries, const Json& fieldValues, const Json& plan,
                        const Json& memberType) {
    Json map = row;
    const auto userId = textAt(row, "user_id");
    map["user_id"] = userId ? Json(*userId) : Json(nullptr);
    const Json userImage = row.value("user_profile_image", Json(nullptr));
    map["profile_image"] = userImage.is_null() ? row.value("profile_image", Json(nullptr)) : userImage;
    map["profile_image_url"] = map["profile_image"];
    map["member_type"] = summaryOf(row, "member_type_id", "member_type_name", "member_type_code", memberType);
    map["membership_plan"] = summaryOf(row, "membership_plan_id", "membership_plan_name", "membership_plan_code", plan);
    map["libraries"] = libraries.is_array() ? libraries : Json::array();
    Json libraryIds = Json::array();
    for (const auto& library : map["libraries"]) libraryIds.push_back(textAt(library, "id").value_or(""));
    map["library_ids"] = std::move(libraryIds);
    Json values = Json::array();
    if (fieldValues.is_array()) {
        for (const auto& stored : fieldValues) {
            Json value = stored;
            const Json decoded = jsonObject(stored.value("value_json", Json(nullptr)));
            value["value"] = decoded.value("value", Json(nullptr));
            value["required"] = ModuleRowValues::isStoredOne(stored.value("required", Json(nullptr)));
            values.push_back(std::move(value));
        }
    }
    map["field_values"] = std::move(values);
    map["must_change_password"] = ModuleRowValues::isStoredOne(row.value("must_change_password", Json(nullptr)));
    return map;
}

namespace {

// The type and plan rows the caller already holds (one for every row) are not read again.
std::vector<Json> decorateRows(sqlite::Connection& db, const std::vector<Json>& rows, const Json* knownType,
                               const Json* knownPlan) {
    if (rows.empty()) return {};
    std::vector<std::string> memberIds;
    for (const auto& row : rows) {
        std::string id = textAt(row, "id").value_or("");
        if (!id.empty()) memberIds.push_back(std::move(id));
    }
    if (memberIds.empty()) return rows;

    RowGroups librariesByMember;
    for (const auto& list : chunks(memberIds)) {
        for (auto& library :
             db.query("SELECT ml.member_id AS link_member_id, l.* FROM member_libraries ml JOIN libraries l ON l.id = "
                      "ml.library_id WHERE ml.member_id IN (" + placeholders(list.size()) +
                          ") ORDER BY ml.member_id ASC, l.created_at ASC, l.name ASC",
                      sqlite::Params(list.begin(), list.end()))) {
            const std::string memberId = textAt(library, "link_member_id").value_or("");
            library.erase("link_member_id");
            if (!memberId.empty()) addToGroup(librariesByMember, memberId, std::move(library));
        }
    }
    RowGroups valuesByMember;
    for (auto& value : queryInChunks(db, "member_field_values", "member_id", memberIds, {}, {},
                                     "member_id ASC, display_order ASC, field_key ASC")) {
        const std::string memberId = textAt(value, "member_id").value_or("");
        if (!memberId.empty()) addToGroup(valuesByMember, memberId, std::move(value));
    }
    const auto types = knownType ? std::map<std::string, Json>{}
                                 : rowsById(db, "member_types", idsToLookUp(rows, "member_type_id", "member_type_name"));
    const auto plans = knownPlan ? std::map<std::string, Json>{}
                                 : rowsById(db, "membership_plans",
                                            idsToLookUp(rows, "membership_plan_id", "membership_plan_name"));

    const auto found = [](const auto& map, const std::string& key) {
        const auto it = map.find(key);
        return it == map.end() ? Json(nullptr) : it->second;
    };
    std::vector<Json> decorated;
    decorated.reserve(rows.size());
    for (const auto& row : rows) {
        const std::string id = textAt(row, "id").value_or("");
        decorated.push_back(decoratedMemberMap(
            row, found(librariesByMember, id), found(valuesByMember, id),
            knownPlan ? *knownPlan : found(plans, textAt(row, "membership_plan_id").value_or("")),
            knownType ? *knownType : found(types, textAt(row, "member_type_id").value_or(""))));
    }
    return decorated;
}

}  // namespace

std::vector<Json> decorateMemberRows(sqlite::Connection& db, const std::vector<Json>& rows) {
    return decorateRows(db, rows, nullptr, nullptr);
}

Json decorateMemberRow(sqlite::Connection& db, const Json& row) { return decorateMemberRows(db, {row}).front(); }

Json decorateMemberRow(sqlite::Connection& db, const Json& row, const Json& memberType, const Json& plan) {
    return decorateRows(db, {row}, &memberType, &plan).front();
}

}  // namespace shelvora::members
