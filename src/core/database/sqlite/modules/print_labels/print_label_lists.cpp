#include "core/database/sqlite/modules/print_labels/print_label_lists.h"

#include <algorithm>
#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "core/database/sqlite/larger_page_cache.h"
#include "core/database/sqlite/scoped_catalog_overrides.h"
#include "core/database/sqlite/scoped_catalog_sql.h"
#include "core/utils/text.h"

namespace shelvora::print_labels {

namespace {

constexpr const char* kListColumns =
    "id, tenant_id, name, description, source_type, status, items_count, last_generated_at, created_at";
constexpr std::size_t kIdsPerStatement = 500;
// The page cache while a detail is read (only what it touches is taken): about 100 MB for 10,000
// copies spread over a library of a million.
constexpr long long kDetailCacheKib = 262144;

// The fields a library may override, read from the shared record; the overrides document comes
// once per record beside them and is applied by labelRecord. Author and call number live in tables
// of their own: they are read afterwards, and only for records whose library has not overridden
// them (an imported record carries both), which keeps a detail spread over the library to fewer pages.
struct LabelOverrideField {
    const char* column;
    const ScopedCatalogSql::FieldSource& (*source)();
    bool apart;
};
constexpr LabelOverrideField kLabelOverrideFields[] = {
    {"title", ScopedCatalogSql::titleSource, false},   {"subtitle", ScopedCatalogSql::subtitleSource, false},
    {"author", ScopedCatalogSql::authorSource, true},  {"call_number", ScopedCatalogSql::callNumberSource, true},
    {"isbn_13", ScopedCatalogSql::isbn13Source, false}, {"isbn_10", ScopedCatalogSql::isbn10Source, false},
    {"issn", ScopedCatalogSql::issnSource, false},
};
// The two groups of the library's document that hold overrides, as JSON text.
constexpr const char* kBasicOverridesColumn = "label_basic_overrides";
constexpr const char* kClassificationOverridesColumn = "label_classification_overrides";

// A batch's live copies of the organization: their record's key, then kCopyColumns in order. The
// records are read apart (recordsSql), once per record however many of its copies the list holds.
// The copies are found by their ids; the organization term is kept out of the choice of index,
// or the engine walks every live copy of the organization checking each against the batch.
constexpr const char* kCopiesSql =
    "SELECT cp.library_catalog_id, cp.id AS copy_id, cp.accession_number, cp.barcode, cp.qr_code, "
    "COALESCE(cp.barcode, cp.qr_code, cp.accession_number) AS barcode_value, cp.rfid_uid, cp.shelf_location, "
    "l.name AS library_name, cp.status, cp.tenant_id FROM copies cp LEFT JOIN libraries l ON l.id = cp.library_id "
    "WHERE +cp.tenant_id = ? AND cp.deleted_at IS NULL AND cp.id IN (SELECT value FROM json_each(?))";
constexpr std::array<const char*, 10> kCopyColumns = {"copy_id",       "accession_number", "barcode",
                                                      "qr_code",       "barcode_value",    "rfid_uid",
                                                      "shelf_location", "library_name",    "status",
                                                      "tenant_id"};
// The record's fields a copy row carries, as labelRecord leaves them.
constexpr std::array<const char*, 8> kRecordColumns = {"title",       "material_type", "subtitle", "author",
                                                       "call_number", "isbn_13",       "isbn_10",  "issn"};

// One copy as read, its columns kept by position so that each copy's row is built only once.
struct LabelCopy {
    std::string record;
    std::array<Json, kCopyColumns.size()> values;
};

std::vector<LabelCopy> readLabelCopies(sqlite::Connection& db, const std::string& tenantId, const std::string& ids) {
    std::vector<LabelCopy> copies;
    sqlite::Statement statement = db.prepare(kCopiesSql);
    statement.bind({tenantId, ids});
    while (statement.step()) {
        if (statement.isNull(0)) continue;
        LabelCopy& copy = copies.emplace_back();
        copy.record = statement.columnText(0);
        for (std::size_t i = 0; i < kCopyColumns.size(); ++i) {
            copy.values[i] = statement.columnValue(static_cast<int>(i) + 1).toJson();
        }
    }
    return copies;
}

// The live records of a batch's copies with the fields templates bind that the record's own row
// holds, as the shared record has them.
const std::string& recordsSql() {
    static const std::string sql = [] {
        std::string fields;
        for (const auto& field : kLabelOverrideFields) {
            if (!field.apart) fields += field.source().sharedSql + " AS " + field.column + ", ";
        }
        const auto group = [](const char* path, const char* column) {
            return std::string("CASE WHEN json_valid(lc.local_metadata_json) THEN lc.local_metadata_json -> '") + path +
                   "' END AS " + column;
        };
        return "SELECT lc.id AS record_key, c.id AS catalog_key, " + fields + "lc.material_type_key AS material_type, " +
               group("$.dataFields.basic", kBasicOverridesColumn) + ", " +
               group("$.dataFields.classification", kClassificationOverridesColumn) +
               " FROM library_catalogs lc JOIN catalogs c ON c.id = lc.catalog_id "
               "WHERE lc.deleted_at IS NULL AND lc.id IN (SELECT value FROM json_each(?))";
    }();
    return sql;
}

// The shared fields kept in tables of their own, for the catalogue records given.
const std::string& apartFieldsSql() {
    static const std::string sql = [] {
        std::string fields;
        for (const auto& field : kLabelOverrideFields) {
            if (field.apart) fields += ", " + field.source().sharedSql + " AS " + field.column;
        }
        return "SELECT c.id AS catalog_key" + fields + " FROM catalogs c WHERE c.id IN (SELECT value FROM json_each(?))";
    }();
    return sql;
}

constexpr std::size_t labelRecordSlot(std::string_view column) {
    for (std::size_t i = 0; i < kRecordColumns.size(); ++i) {
        if (kRecordColumns[i] == column) return i;
    }
    return kRecordColumns.size();
}

// A record's fields as a copy row carries them, and the slots of those still to be read apart.
struct LabelRecord {
    std::array<Json, kRecordColumns.size()> fields;
    std::vector<std::size_t> sharedApart;
};

// One record as recordsSql reads it, its columns kept by position.
struct LabelRecordRead {
    std::string key;
    Json catalog;
    std::array<Json, std::size(kLabelOverrideFields)> shared;  // by field; the apart ones stay null
    Json materialType;
    Json basicOverrides;
    Json classificationOverrides;
};

std::vector<LabelRecordRead> readLabelRecords(sqlite::Connection& db, const std::string& keys) {
    std::vector<LabelRecordRead> records;
    sqlite::Statement statement = db.prepare(recordsSql());
    statement.bind({keys});
    while (statement.step()) {
        if (statement.isNull(0)) continue;
        LabelRecordRead& record = records.emplace_back();
        record.key = statement.columnText(0);
        record.catalog = statement.columnValue(1).toJson();
        int column = 2;
        for (std::size_t i = 0; i < std::size(kLabelOverrideFields); ++i) {
            if (!kLabelOverrideFields[i].apart) record.shared[i] = statement.columnValue(column++).toJson();
        }
        record.materialType = statement.columnValue(column++).toJson();
        record.basicOverrides = statement.columnValue(column++).toJson();
        record.classificationOverrides = statement.columnValue(column).toJson();
    }
    return records;
}

Json takeRecordField(sqlite::Row& record, const char* column) {
    const auto found = record.find(column);
    return found == record.end() ? Json() : std::move(*found);
}

// The library's overrides in place of the shared values, the overrides parsed once for all of them.
LabelRecord labelRecord(LabelRecordRead& record) {
    LabelRecord built;
    const ScopedCatalogSql::RowOverrides overrides(record.basicOverrides, record.classificationOverrides);
    for (std::size_t i = 0; i < std::size(kLabelOverrideFields); ++i) {
        const auto& field = kLabelOverrideFields[i];
        const std::size_t slot = labelRecordSlot(field.column);
        const std::string_view path = field.source().overridePath;
        if (field.apart && !overrides.holds(path)) {
            built.sharedApart.push_back(slot);
            continue;
        }
        built.fields[slot] = overrides.valueOr(path, std::move(record.shared[i]));
    }
    built.fields[labelRecordSlot("material_type")] = std::move(record.materialType);
    return built;
}

// A batch's records by key, overrides applied; the fields kept apart that a record's library has
// not overridden are read in one more short hold, once per catalogue record.
std::unordered_map<std::string, LabelRecord> labelRecords(const LabelListReader& read,
                                                          std::vector<LabelRecordRead>& records) {
    std::unordered_map<std::string, LabelRecord> recordByKey;
    std::unordered_map<std::string, std::vector<LabelRecord*>> waitingByCatalog;
    Json catalogKeys = Json::array();
    for (auto& record : records) {
        LabelRecord& built = recordByKey.emplace(std::move(record.key), labelRecord(record)).first->second;
        if (built.sharedApart.empty() || !record.catalog.is_string()) continue;
        auto& waiting = waitingByCatalog[record.catalog.get<std::string>()];
        if (waiting.empty()) catalogKeys.push_back(std::move(record.catalog));
        waiting.push_back(&built);
    }
    if (catalogKeys.empty()) return recordByKey;
    std::vector<sqlite::Row> shared;
    read([&](sqlite::Connection& db) { shared = db.query(apartFieldsSql(), {catalogKeys.dump()}); });
    for (auto& row : shared) {
        const Json catalog = takeRecordField(row, "catalog_key");
        const auto waiting = catalog.is_string() ? waitingByCatalog.find(catalog.get<std::string>()) : waitingByCatalog.end();
        if (waiting == waitingByCatalog.end()) continue;
        for (LabelRecord* built : waiting->second) {
            for (const std::size_t slot : built->sharedApart) built->fields[slot] = row[kRecordColumns[slot]];
        }
    }
    return recordByKey;
}

// One copy of the detail: its own columns and its record's, in the order callers have always seen.
// The keys are distinct by construction, so they are appended without a search.
Json labelRow(LabelCopy& copy, const std::array<Json, kRecordColumns.size()>& record) {
    Json row = Json::object();
    auto& fields = static_cast<Json::object_t::Container&>(row.get_ref<Json::object_t&>());
    fields.reserve(kCopyColumns.size() + kRecordColumns.size());
    const auto own = [&](std::size_t i) { fields.emplace_back(kCopyColumns[i], std::move(copy.values[i])); };
    const auto shared = [&](std::size_t i) { fields.emplace_back(kRecordColumns[i], record[i]); };
    own(0);  // copy_id
    shared(0);  // title
    shared(1);  // material_type
    for (std::size_t i = 1; i <= 8; ++i) own(i);  // accession_number .. status
    for (std::size_t i = 2; i < kRecordColumns.size(); ++i) shared(i);  // subtitle .. issn
    own(9);  // tenant_id
    return row;
}

// The detail's order: accession number in any letter case (none first), then title (none first),
// then the copy's id so that equal accession numbers keep one order across reads. The keys are
// taken once per row, not once per comparison.
struct LabelOrderKey {
    bool hasAccession = false;
    std::string accession;  // SQLite's lower(): ASCII letters only
    bool hasTitle = false;
    std::string_view title;  // the row's own text: the rows stay in place while they are sorted
    std::string_view copyId;
    std::size_t row = 0;

    bool operator<(const LabelOrderKey& other) const {
        if (hasAccession != other.hasAccession) return !hasAccession;
        if (hasAccession && accession != other.accession) return accession < other.accession;
        if (hasTitle != other.hasTitle) return !hasTitle;
        if (hasTitle && title != other.title) return title < other.title;
        return copyId < other.copyId;
    }
};

LabelOrderKey labelOrderKey(const Json& row, std::size_t index) {
    LabelOrderKey key;
    key.row = index;
    if (const auto accession = row.find("accession_number"); accession != row.end() && accession->is_string()) {
        key.hasAccession = true;
        key.accession = accession->get<std::string>();
        for (char& ch : key.accession) {
            if (ch >= 'A' && ch <= 'Z') ch = static_cast<char>(ch - 'A' + 'a');
        }
    }
    if (const auto title = row.find("title"); title != row.end() && title->is_string()) {
        key.hasTitle = true;
        key.title = title->get_ref<const std::string&>();
    }
    if (const auto copy = row.find("copy_id"); copy != row.end() && copy->is_string()) {
        key.copyId = copy->get_ref<const std::string&>();
    }
    return key;
}

// The rows in the detail's order, moved into one array.
Json inLabelOrder(std::vector<Json>& rows) {
    std::vector<LabelOrderKey> keys;
    keys.reserve(rows.size());
    for (std::size_t i = 0; i < rows.size(); ++i) keys.push_back(labelOrderKey(rows[i], i));
    std::sort(keys.begin(), keys.end());
    Json items = Json::array();
    for (const auto& key : keys) items.push_back(std::move(rows[key.row]));
    return items;
}

Json sampleRow(const std::string& tenantId, const char* accession, const char* title) {
    Json row = Json::object();
    row["copy_id"] = std::string("sample-") + accession;
    row["tenant_id"] = tenantId;
    row["library_name"] = "Main Library";
    row["title"] = title;
    row["subtitle"] = "";
    row["author"] = "Sample Author";
    row["publisher"] = "Sample Publisher";
    row["material_type"] = "book";
    row["accession_number"] = accession;
    row["barcode"] = accession;
    row["qr_code"] = accession;
    row["barcode_value"] = accession;
    row["rfid_uid"] = "";
    row["shelf_location"] = "B2";
    row["call_number"] = "294.5 MAH";
    row["status"] = "available";
    row["isbn_13"] = "9780000000000";
    row["acquisition_source"] = "Purchase";
    row["vendor"] = "Library Vendor";
    row["price"] = "100.00";
    return row;
}

}  // namespace

Json serializeListRow(const sqlite::Row& row) {
    Json list = Json::object();
    list["id"] = row.value("id", Json());
    list["tenant_id"] = row.value("tenant_id", Json());
    list["name"] = row.value("name", Json());
    list["description"] = row.value("description", Json());
    list["source_type"] = textOr(row, "source_type", "copies");
    list["status"] = textOr(row, "status", "active");
    list["items_count"] = wholeNumber(row.value("items_count", Json()));
    list["last_generated_at"] = row.value("last_generated_at", Json());
    list["created_at"] = row.value("created_at", Json());
    return list;
}

std::vector<Json> listRows(sqlite::Connection& db, const std::string& tenantId) {
    std::vector<Json> lists;
    for (const auto& row : db.query(std::string("SELECT ") + kListColumns +
                                        " FROM print_label_lists WHERE tenant_id = ? AND status = 'active' "
                                        "ORDER BY created_at DESC",
                                    {tenantId})) {
        lists.push_back(serializeListRow(row));
    }
    return lists;
}

Json listDetail(const LabelListReader& read, const std::string& listId, const std::string& tenantId) {
    std::optional<sqlite::Row> row;
    read([&](sqlite::Connection& db) {
        row = db.queryOne(
            std::string("SELECT ") + kListColumns + " FROM print_label_lists WHERE id = ? AND tenant_id = ? LIMIT 1",
            {listId, tenantId});
    });
    Json list = Json::object();
    std::vector<Json> rows;
    if (row) {
        list = serializeListRow(*row);
        // Short reads, each its own hold, so a list of many thousand copies never keeps the desk
        // waiting: the next ids by the list's own index, then their copies. A list spread over the
        // library reaches more pages than the usual cache keeps; with a larger cache for the detail
        // the pages of records, authors and call numbers that later copies share are decrypted once
        // instead of again for each batch.
        const sqlite::LargerPageCache cache(read, kDetailCacheKib);
        std::string after;
        for (bool more = true; more;) {
            std::vector<LabelCopy> copies;
            std::vector<LabelRecordRead> records;
            read([&](sqlite::Connection& db) {
                Json ids = Json::array();
                for (const auto& item : db.query("SELECT copy_id FROM print_label_list_items WHERE list_id = ? AND "
                                                 "tenant_id = ? AND copy_id > ? ORDER BY copy_id LIMIT ?",
                                                 {listId, tenantId, after, static_cast<long long>(kIdsPerStatement)})) {
                    ids.push_back(item["copy_id"]);
                }
                more = ids.size() == kIdsPerStatement;
                if (ids.empty()) return;
                after = ids.back().get<std::string>();
                copies = readLabelCopies(db, tenantId, ids.dump());
                std::unordered_set<std::string> seen;
                Json keys = Json::array();
                for (const auto& copy : copies) {
                    if (seen.insert(copy.record).second) keys.push_back(copy.record);
                }
                if (!keys.empty()) records = readLabelRecords(db, keys.dump());
            });
            // The overrides are applied and the rows put together once the store is free again.
            const auto recordByKey = labelRecords(read, records);
            for (auto& copy : copies) {
                const auto record = recordByKey.find(copy.record);
                if (record != recordByKey.end()) rows.push_back(labelRow(copy, record->second.fields));
            }
        }
    } else {
        list["id"] = listId;
        list["name"] = "Label list";
    }
    const auto total = static_cast<long long>(rows.size());
    Json items = inLabelOrder(rows);
    list["items_count"] = total;
    Json meta = Json::object();
    meta["total"] = total;
    meta["page"] = 1;
    meta["per_page"] = 100;
    Json detail = Json::object();
    detail["list"] = std::move(list);
    detail["items"] = std::move(items);
    detail["meta"] = std::move(meta);
    return detail;
}

std::string createList(const SqliteDatabase& database, sqlite::Connection& db, const Json& payload,
                       const std::string& tenantId) {
    const auto copyIds = cleanIds(payloadMember(payload, "copy_ids", "copyIds"));
    const std::string listId = newId(database, kListIdPrefix);
    const std::string now = nowStamp(database);
    const Json* sourceType = payloadMember(payload, "source_type", "sourceType");
    const Json description = payload.is_object() ? payload.value("description", Json()) : Json();
    db.execute(
        "INSERT INTO print_label_lists (id, tenant_id, name, description, source_type, status, items_count, "
        "created_at, updated_at) VALUES (?, ?, ?, ?, ?, 'active', ?, ?, ?)",
        {listId, tenantId, textOr(payload, "name", "Label list"),
         description.is_null() ? sqlite::Value() : sqlite::Value(textOr(payload, "description", "")),
         textOf(sourceType, "copies"),
         static_cast<long long>(copyIds.size()), now, now});
    // One prepared statement serves every item.
    sqlite::StatementCacheScope keep(db);
    for (const auto& copyId : copyIds) {
        db.execute(
            "INSERT OR IGNORE INTO print_label_list_items (id, tenant_id, list_id, copy_id, created_at, updated_at) "
            "VALUES (?, ?, ?, ?, ?, ?)",
            {std::string(kItemIdPrefix) + std::to_string(nextIdMicros(database)) + "-" + copyId, tenantId, listId,
             copyId, now, now});
    }
    return listId;
}

int updateList(const SqliteDatabase& database, sqlite::Connection& db, const std::string& listId,
               const std::string& name, const std::optional<std::string>& description, const std::string& tenantId) {
    const std::string trimmed = trim(name);
    db.execute("UPDATE print_label_lists SET name = ?, description = ?, updated_at = ? WHERE id = ? AND tenant_id = ?",
               {trimmed.empty() ? std::string("Label list") : trimmed, sqlite::Value(description), nowStamp(database),
                listId, tenantId});
    return db.changes();
}

int deleteList(const SqliteDatabase& database, sqlite::Connection& db, const std::string& listId,
               const std::string& tenantId) {
    db.execute(
        "UPDATE print_label_lists SET status = 'archived', deleted_at = ? WHERE id = ? AND tenant_id = ?",
        {nowStamp(database), listId, tenantId});
    return db.changes();
}

long long deleteLists(const SqliteDatabase& database, sqlite::Connection& db, const std::vector<std::string>& ids,
                      const std::string& tenantId) {
    const std::string now = nowStamp(database);
    long long changed = 0;
    for (std::size_t start = 0; start < ids.size(); start += kIdsPerStatement) {
        const std::size_t end = std::min(ids.size(), start + kIdsPerStatement);
        std::string marks;
        sqlite::Params params = {now, tenantId};
        for (std::size_t i = start; i < end; ++i) {
            marks += i == start ? "?" : ", ?";
            params.emplace_back(ids[i]);
        }
        db.execute("UPDATE print_label_lists SET status = 'archived', deleted_at = ? WHERE tenant_id = ? AND "
                   "status = 'active' AND id IN (" + marks + ")",
                   params);
        changed += db.changes();
    }
    return changed;
}

Json generateList(const SqliteDatabase& database, sqlite::Connection& db, const std::string& listId,
                  const Json& options, const std::string& tenantId) {
    const std::string now = nowStamp(database);
    db.execute("UPDATE print_label_lists SET last_generated_at = ?, updated_at = ? WHERE id = ? AND tenant_id = ?",
               {now, now, listId, tenantId});
    Json answer = Json::object();
    answer["status"] = "ready";
    answer["list_id"] = listId;
    answer["template_id"] = options.is_object() ? options.value("template_id", Json()) : Json();
    answer["output_type"] = textOr(options, "output_type", "pdf");
    return answer;
}

Json previewSamples(const std::string& tenantId) {
    Json samples = Json::object();
    samples["ideal"] = sampleRow(tenantId, "GEN-00001", "Mahabharata");
    samples["min"] = sampleRow(tenantId, "A1", "Short Title");
    samples["max"] = sampleRow(tenantId, "SCIENCE-REFERENCE-ACCESSION-0000000001",
                               "A Very Long Catalog Title for Label Fitting Preview");
    Json answer = Json::object();
    answer["samples"] = std::move(samples);
    return answer;
}

}  // namespace shelvora::print_labels
