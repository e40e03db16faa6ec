#include "core/database/sqlite/modules/reading_room/reading_room_records.h"

#include <map>

#include "core/errors/errors.h"
#include "core/localization/refusal_catalogue.h"
#include "core/utils/field_bounds.h"
#include "core/utils/text.h"

namespace shelvora::reading_room {
namespace {

using Json = nlohmann::ordered_json;

sqlite::Value boundValue(const Json& value) {
    if (value.is_null()) return nullptr;
    if (value.is_boolean()) return value.get<bool>();
    if (value.is_number_integer()) return value.get<long long>();
    if (value.is_number()) return value.get<double>();
    if (value.is_string()) {
        // The saves check each field against its kind; no text longer than the longest kind is
        // written whatever the caller.
        field_bounds::requireText("A reading room text", field_bounds::TextKind::Notes, value.get_ref<const std::string&>());
        return value.get<std::string>();
    }
    return value.dump();
}

}  // namespace

std::optional<Json> scopedRecord(sqlite::Connection& db, std::string_view table, const std::string& id,
                                 const std::string& tenantId, const std::string& libraryId) {
    return db.queryOne("SELECT * FROM " + sqlite::quoteIdentifier(table) +
                           " WHERE id = ? AND tenant_id = ? AND library_id = ? LIMIT 1",
                       {id, tenantId, libraryId});
}

std::vector<Json> libraryRoomRows(sqlite::Connection& db, const std::string& tenantId, const std::string& libraryId) {
    const sqlite::Params scope{tenantId, libraryId};
    std::map<std::string, std::vector<Json>> seatsByTable;
    for (auto& seat : db.query("SELECT * FROM reading_room_seats WHERE tenant_id = ? AND library_id = ? "
                               "ORDER BY display_order, identifier",
                               scope)) {
        seatsByTable[seat["table_id"].get<std::string>()].push_back(std::move(seat));
    }
    std::map<std::string, std::vector<Json>> tablesByRoom;
    for (auto& table : db.query("SELECT * FROM reading_room_tables WHERE tenant_id = ? AND library_id = ? "
                                "ORDER BY display_order, identifier",
                                scope)) {
        auto& seats = seatsByTable[table["id"].get<std::string>()];
        table["seats"] = Json(std::move(seats));
        tablesByRoom[table["room_id"].get<std::string>()].push_back(std::move(table));
    }
    std::vector<Json> rooms =
        db.query("SELECT * FROM reading_rooms WHERE tenant_id = ? AND library_id = ? ORDER BY name, id", scope);
    for (auto& room : rooms) room["tables"] = Json(std::move(tablesByRoom[room["id"].get<std::string>()]));
    return rooms;
}

std::optional<std::string> givenText(const Json& values, const char* key) {
    const auto it = values.find(key);
    if (it == values.end() || it->is_null()) return std::nullopt;
    return it->is_string() ? it->get<std::string>() : it->dump();
}

std::optional<std::string> givenId(const Json& values) {
    auto id = givenText(values, "id");
    if (!id || trim(*id).empty()) return std::nullopt;
    return trim(*id);
}

void writeRecord(sqlite::Connection& db, std::string_view table, const Json& row, bool exists) {
    std::string sql;
    sqlite::Params params;
    if (exists) {
        std::string assignments;
        for (const auto& [column, value] : row.items()) {
            if (column == "id") continue;
            if (!assignments.empty()) assignments += ", ";
            assignments += sqlite::quoteIdentifier(column) + " = ?";
            params.push_back(boundValue(value));
        }
        params.push_back(row.at("id").get<std::string>());
        sql = "UPDATE " + sqlite::quoteIdentifier(table) + " SET " + assignments + " WHERE id = ?";
    } else {
        std::string columns;
        std::string marks;
        for (const auto& [column, value] : row.items()) {
            if (!columns.empty()) {
                columns += ", ";
                marks += ", ";
            }
            columns += sqlite::quoteIdentifier(column);
            marks += "?";
            params.push_back(boundValue(value));
        }
        sql = "INSERT INTO " + sqlite::quoteIdentifier(table) + " (" + columns + ") VALUES (" + marks + ")";
    }
    try {
        db.execute(sql, params);
    } catch (const sqlite::TransactionAbortedError&) {
        throw;
    } catch (const sqlite::SqliteError& error) {
        if (error.isUniqueViolation()) throw refusalError(RefusalCode::reading_room_identifier_taken);
        throw;
    }
}

}  // namespace shelvora::reading_room
