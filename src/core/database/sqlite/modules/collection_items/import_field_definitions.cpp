#include "core/database/sqlite/modules/collection_items/import_field_definitions.h"

#include <array>
#include <vector>

namespace shelvora::collection {

namespace {

bool hasNonBlankScalar(const Json& row, const char* key) {
    const auto it = row.find(key);
    if (it == row.end()) return false;
    if (!it->is_string() && !it->is_number()) return false;
    return nullableText(*it).has_value();
}

}  // namespace

Json collectionImportFieldDefinitions(sqlite::Connection& executor, const std::string& tenantId) {
    Json definitions = Json::object();
    if (!executor.tableExists("collection_material_types")) return definitions;
    const auto columns = executor.columnNames("collection_material_types");
    auto has = [&](const char* name) {
        for (const auto& column : columns) {
            if (column == name) return true;
        }
        return false;
    };
    // Databases of older versions name the key column "key". Column names come from this fixed list.
    const char* keyColumn = has("material_key") ? "material_key" : (has("key") ? "key" : nullptr);
    if (keyColumn == nullptr) return definitions;
    auto column = [&](const char* name) {
        return has(name) ? sqlite::quoteIdentifier(name) : std::string("NULL");
    };
    const std::string sql = "SELECT " + sqlite::quoteIdentifier(keyColumn) + " AS material_key, " +
                            column("data_fields_json") + " AS data_fields_json, " + column("copy_fields_json") +
                            " AS copy_fields_json, " + column("record_flow") + " AS record_flow, " +
                            column("nature") + " AS nature FROM collection_material_types WHERE tenant_id = ?";
    for (const auto& row : executor.query(sql, {tenantId})) {
        const auto key = nullableText(row["material_key"]);
        if (!key) continue;
        definitions[*key] = Json{{"dataFields", mapFromJson(row["data_fields_json"])},
                                 {"copyFields", mapFromJson(row["copy_fields_json"])},
                                 {"recordFlow", row["record_flow"]},
                                 {"nature", row["nature"]}};
    }
    return definitions;
}

Json& normalizeImportCopyRow(Json& copyRow) {
    if (!copyRow.is_object()) return copyRow;
    if (nullableText(copyRow, "barcode")) return copyRow;
    if (auto combined = nullableText(copyRow, "barcodeQrCode")) copyRow["barcode"] = *combined;
    return copyRow;
}

bool collectionImportHasExplicitCopyIdentifiers(const Json& copyRows) {
    if (!copyRows.is_array()) return false;
    static constexpr std::array<const char*, 5> kKeys = {"accessionNumber", "barcode", "qrCode", "barcodeQrCode",
                                                         "rfidUid"};
    for (const auto& row : copyRows) {
        if (!row.is_object()) continue;
        for (const char* key : kKeys) {
            if (hasNonBlankScalar(row, key)) return true;
        }
    }
    return false;
}

}  // namespace shelvora::collection
