#include "core/database/legacy_migration/legacy_remap_source_reader.h"

#include <algorithm>
#include <map>
#include <optional>
#include <set>
#include <stdexcept>

#include "core/database/legacy_migration/legacy_catalogue_converter.h"
#include "core/database/legacy_migration/legacy_circulation_converter.h"
#include "core/database/legacy_migration/legacy_conversion_context.h"
#include "core/database/legacy_migration/legacy_material_type_mapping.h"
#include "core/database/legacy_migration/legacy_material_type_step.h"
#include "core/database/legacy_migration/legacy_member_converter.h"
#include "core/database/legacy_migration/legacy_membership_converter.h"
#include "core/database/sqlite/sqlite_connection.h"
#include "core/database/sqlite/sqlite_database.h"
#include "core/utils/text.h"
#include "core/utils/text_shape.h"

namespace shelvora::legacy_migration {

namespace {

const std::vector<std::string> kItemCategoryColumns{"catName", "itemCat", "category"};
const std::vector<std::string> kBorrowerCategoryColumns{"catName", "brrCategory", "category"};
constexpr int kMaxFieldNumber = 8;
const char* const kDataFields = "local_metadata_json.dataFields.";

bool isSafeTableName(const std::string& name) {
    return text_shape::isAsciiName(name, 64);
}

bool hasKey(const Json& row, const std::string& column) { return row.is_object() && row.contains(column); }

// The column the migration read: the first candidate whose value is not null, as the converters take it.
std::optional<std::string> firstPresent(const Json& row, const std::vector<std::string>& candidates) {
    if (!row.is_object()) return std::nullopt;
    const std::string* column = legacyFirstPresentColumn(row, candidates);
    return column ? std::optional<std::string>(*column) : std::nullopt;
}

Json nullableText(const Json& value) {
    const auto text = legacyNullableText(value);
    return text ? Json(*text) : Json(nullptr);
}

// A blank metadata value stands for no value: the migration leaves blank data fields out.
std::optional<Json> given(const std::string& value) { return value.empty() ? Json(nullptr) : Json(value); }

bool isBlankJson(const Json& value) { return !legacyNullableText(value).has_value(); }

// One record being read: its values, the columns they came from and the review reason.
class RecordValues {
public:
    explicit RecordValues(const Json& row) : _row(row) {}

    void text(const std::string& field, const std::vector<std::string>& candidates,
              const std::optional<Json>& givenValue = std::nullopt) {
        const auto column = firstPresent(_row, candidates);
        const bool givenNonEmpty = givenValue && !isBlankJson(*givenValue);
        if (!column && !givenNonEmpty) return;
        Json value = givenValue ? *givenValue : nullableText(_row.at(*column));
        if (omitBlankValues && value.is_null()) return;
        _values[field] = std::move(value);
        if (column) _fields[field] = *column;
    }

    // `zoneId` set: the date as the circulation store keeps it (start of the day, or its last
    // millisecond with `endOfDay`), so a loan migrated unchanged compares equal.
    void date(const std::string& field, const std::vector<std::string>& candidates,
              const std::optional<std::string>& zoneId = std::nullopt, bool endOfDay = false) {
        const auto column = firstPresent(_row, candidates);
        if (!column) return;
        const Json& raw = _row.at(*column);
        if (isBlankJson(raw)) {
            _values[field] = nullptr;
            _fields[field] = *column;
            return;
        }
        const auto parsed = zoneId ? legacyDayTime(raw, *zoneId, endOfDay) : legacyDate(raw);
        if (!parsed) {
            reason = "invalid_source_date";
            return;
        }
        _values[field] = *parsed;
        _fields[field] = *column;
    }

    void reference(const std::string& field, const std::string& targetTable, const std::string& lookup,
                   const std::vector<std::string>& candidates) {
        const auto column = firstPresent(_row, candidates);
        if (!column) return;
        const Json& raw = _row.at(*column);
        if (isBlankJson(raw)) {
            reason = "manual_mapping_required";
            return;
        }
        _values[field] = Json{{"legacy_ref", {{"target_table", targetTable}, {"lookup", lookup}, {"value", raw}}}};
        _fields[field] = *column;
    }

    void set(const std::string& field, Json value, const std::optional<std::string>& column = std::nullopt) {
        _values[field] = std::move(value);
        if (column) _fields[field] = *column;
    }

    Json& values() { return _values; }
    Json& fields() { return _fields; }
    std::optional<std::string> reason;
    // The migration leaves blank catalogue data fields out of the record, so a blank legacy value
    // proposes nothing there (a null would differ from the absent field of every record).
    bool omitBlankValues = false;

private:
    const Json& _row;
    Json _values = Json::object();
    Json _fields = Json::object();
};

std::string textOf(const Json& request, const char* key) {
    if (!request.is_object() || !request.contains(key)) return {};
    const Json& value = request.at(key);
    if (value.is_string()) return value.get<std::string>();
    if (value.is_null()) return {};
    return value.dump();
}

// The raw row without secret or picture columns; texts kept while their UTF-8 sizes, taken in
// column order, stay within the budget; binary values dropped.
Json filteredRaw(const Json& row, std::size_t budget) {
    Json raw = Json::object();
    std::size_t used = 0;
    for (const auto& [column, value] : row.items()) {
        if (isSensitiveLegacyColumn(column)) continue;
        if (value.is_null() || value.is_number() || value.is_boolean()) {
            raw[column] = value;
        } else if (value.is_string()) {
            const std::size_t size = value.get_ref<const std::string&>().size();
            if (size > budget - used) continue;
            used += size;
            raw[column] = value;
        }
    }
    return raw;
}

// What every record of a prepared source reads alike: read once when the source opens.
struct ReadingFacts {
    LegacyFieldDefinitions itemDefinitions;
    LegacyCollectionCategories categories;
    std::string zoneId;

    const std::vector<LegacyFieldDefinition>& definitionsOf(const std::string& categoryKey) const {
        static const std::vector<LegacyFieldDefinition> none;
        for (const auto& [key, definitions] : itemDefinitions) {
            if (key == categoryKey) return definitions;
        }
        return none;
    }
};

// The note the migration left on the mapping, as an object (blank or unreadable: none).
Json mappingMetadata(const Json& request) {
    if (!request.is_object()) return Json::object();
    const Json metadata = request.value("metadata_json", Json());
    if (metadata.is_object()) return metadata;
    if (!metadata.is_string()) return Json::object();
    Json parsed = Json::parse(metadata.get<std::string>(), nullptr, false);
    return parsed.is_object() ? parsed : Json::object();
}

// The values the pair of source and target table gives (rows of other pairs give none).
void readRecordValues(const ReadingFacts& facts, const std::string& sourceTable, const std::string& targetTable,
                      const std::string& identityType, const Json& request, const Json& row, RecordValues& values,
                      Json& record) {
    const std::string& zone = facts.zoneId;
    if (sourceTable == "itemDetails" && targetTable == "library_catalogs") {
        const Json category = legacyFirstPresent(row, {"itemCat", "itemCategory"});
        const auto metadata = LegacyCatalogueConverter::metadataOf(
            row, facts.definitionsOf(legacyLookupKey(category)), facts.categories.resolve(row));
        values.omitBlankValues = true;
        // The row's own values, except where its grouped record holds what most rows agreed on.
        const Json groupValues = mappingMetadata(request).value("group_values", Json::object());
        for (const auto& field : LegacyCatalogueConverter::remapFields(
                 metadata, LegacyCatalogueConverter::rowMaterialKey(row), LegacyCatalogueConverter::rowClassification(row))) {
            std::string value = field.value;
            if (groupValues.is_object() && groupValues.contains(field.path)) value = legacyText(groupValues.at(field.path));
            values.text(field.path, *field.columns, given(value));
        }
    } else if (sourceTable == "itemDetails" && targetTable == "copies") {
        values.text("shelf_location", {"itemLocation", "rackNo", "shelf"});
        values.set("library_catalog_id",
                   Json{{"legacy_ref",
                         {{"target_table", "library_catalogs"}, {"source_table", sourceTable},
                          {"source_key", record["source_key"]}}}});
        const std::string accession = legacyText(row.value("itemAccession", Json()));
        if (!accession.empty()) record["source_aliases"] = Json{{"accession", accession}};
    } else if (sourceTable == "borrowerDetails" && targetTable == "members") {
        const std::string memberId = legacyText(row.value("brrId", Json()));
        if (!memberId.empty()) record["source_aliases"] = Json{{"member_id", memberId}};
        const LegacyMemberContact contact = LegacyMemberConverter::normalizeContact(row);
        // A nameless member was named by the card number, as the converter names one.
        const std::string cardNumber =
            legacyText(row.value("brrId", Json()), "LEGACY-" + legacyText(record.value("source_key", Json())));
        values.text("full_name", {"brrName"}, Json(legacyText(row.value("brrName", Json()), cardNumber)));
        if (const auto column = firstPresent(row, {"brrMailId", "brrEmail", "email"})) {
            if (!isBlankJson(row.at(*column)) && !contact.email) {
                values.reason = "invalid_source_email";
            } else {
                values.set("email", contact.email ? Json(*contact.email) : Json(nullptr), *column);
            }
        }
        values.text("phone", {"brrContact", "brrPhone", "phone"},
                    contact.phone ? Json(*contact.phone) : Json(nullptr));
        values.date("joined_at", {"entryDate"});
        values.date("membership_start_date", {"entryDate"});
        values.date("membership_expiry_date", {"renewDate"});
    } else if (sourceTable == "issuedItem" && targetTable == "circulation_transactions") {
        values.reference("member_id", "members", "member_id", {"brrId", "memberId"});
        values.reference("copy_id", "copies", "accession", {"itemAccn", "itemAccession"});
        values.date("opened_at", {"issueDate"}, zone, false);
        values.date("due_at", {"expectedReturnDate", "dueDate"}, zone, true);
        if (LegacyCirculationConverter::legacyFlag(row.value("itemReturned", Json()))) {
            values.date("closed_at", {"returnDate"}, zone, false);
        }
    } else if (sourceTable == "issuedItem" && targetTable == "circulation_events") {
        if (identityType == "circulation-event-issue") {
            values.date("occurred_at", {"issueDate"}, zone, false);
            values.date("due_after", {"expectedReturnDate", "dueDate"}, zone, true);
        } else if (identityType == "circulation-event-return" &&
                   LegacyCirculationConverter::legacyFlag(row.value("itemReturned", Json()))) {
            values.date("occurred_at", {"returnDate"}, zone, false);
        }
    } else if (sourceTable == "borrowerSettings" && targetTable == "member_types") {
        // A type this category made carries the name the type step gave it.
        values.text("name", LegacyMembershipConverter::borrowerCategoryColumns(),
                    Json(LegacyMembershipConverter::memberTypeDisplayName(
                        LegacyMembershipConverter::borrowerCategoryName(row))));
    } else if (sourceTable == "mbershipSetting" && targetTable == "membership_plans") {
        values.text("name", LegacyMembershipConverter::membershipPlanColumns(),
                    Json(LegacyMembershipConverter::membershipPlanName(row)));
    } else if (sourceTable == "itemSettings" && targetTable == "collection_material_types") {
        values.text("name", {"catName"});
    }
}

// Settings records a row reused (the organization's own type, plan or material type, or one an
// earlier row made) are the organization's to name, and a category the migration gave no record
// (a material type the organization lacks) has nothing to compare: a remap proposes nothing for them.
bool leftToTheOrganization(const Json& request, const std::string& targetTable, const Json& targetId) {
    if (targetTable != "member_types" && targetTable != "membership_plans" && targetTable != "collection_material_types")
        return false;
    if (targetId.is_null() || (targetId.is_string() && targetId.get_ref<const std::string&>().empty())) return true;
    return legacyMappingReusedTarget(mappingMetadata(request));
}

}  // namespace

struct LegacyRemapSourceReader::State {
    sqlite::Connection connection;
    ReadingFacts facts;
    std::map<std::string, std::unique_ptr<LegacyRowByIdReader>> rowReaders;
    // Item categories are mapped by their "catId" (or place), not their rowid: key to rowid.
    std::map<std::string, std::int64_t> categoryRows;
};

void LegacyRemapSourceReader::checkBatch(const Json& requests, const LegacyMigrationSession& session) {
    if (!session.canMigrate() || (requests.is_array() && requests.size() > kMaxBatch)) {
        throw std::invalid_argument("invalid_source_batch");
    }
}

LegacyRemapSourceReader::LegacyRemapSourceReader(const LegacyMigrationSession& session, std::string zoneId)
    : _session(session) {
    checkBatch(Json::array(), session);
    auto connection = SqliteDatabase::openOutsideFile(session.workingCopyPath, std::nullopt,
                                                      sqlite::Connection::OpenMode::ReadOnly);
    _state = std::make_unique<State>(State{std::move(connection), {}, {}});
    _state->facts.zoneId = std::move(zoneId);
    if (session.hasTable("itemSettings")) {
        _state->facts.itemDefinitions =
            readLegacyFieldDefinitions(_state->connection, session, "itemSettings", kItemCategoryColumns, kMaxFieldNumber);
    }
    _state->facts.categories = LegacyCollectionCategories::read(_state->connection, session);
    if (session.hasTable("itemSettings")) {
        LegacyPagedReader rows(_state->connection, session, "itemSettings", 100);
        int place = 0;
        while (auto row = rows.next()) {
            _state->categoryRows.emplace(LegacyMaterialTypeStep::categorySourceKey(*row, place),
                                         legacyInt(row->value(kLegacyRowIdColumn, Json())));
        }
    }
}

LegacyRemapSourceReader::~LegacyRemapSourceReader() { close(); }

void LegacyRemapSourceReader::close() {
    if (!_state) return;
    _state->rowReaders.clear();
    _state->connection.close();
    _state.reset();
}

std::string LegacyRemapSourceReader::resolveColumn(const Json& row, const std::string& column) const {
    const std::string value = hasKey(row, column) ? legacyText(row.at(column)) : std::string();
    if (value.empty()) return {};
    if (_state) {
        if (const std::string* name = _state->facts.categories.nameOf(value)) return *name;
    }
    const std::string lower = toLowerAscii(column);
    if (lower.size() >= 2 && lower.compare(lower.size() - 2, 2, "id") == 0) return {};
    return value;
}

Json LegacyRemapSourceReader::readRemapSourceBatch(const Json& requests) {
    checkBatch(requests, _session);
    if (!_state) throw std::logic_error("The legacy working copy is closed.");
    Json result = Json::array();
    if (!requests.is_array()) return result;
    for (const auto& request : requests) {
        const std::string sourceTable = textOf(request, "source_table");
        const std::string sourceKey = textOf(request, "source_key");
        const std::string targetTable = textOf(request, "target_table");
        const std::string identityType = textOf(request, "identity_type");
        Json targetId = nullptr;
        for (const char* key : {"legacy_target_id", "original_target_id", "target_id", "recorded_target_id"}) {
            if (request.is_object() && request.contains(key) && !request.at(key).is_null()) {
                targetId = request.at(key);
                break;
            }
        }
        Json record = Json::object();
        record["source_table"] = sourceTable;
        record["source_key"] = sourceKey;
        record["target_table"] = targetTable;
        record["target_id"] = targetId;
        record["legacy_target_id"] = targetId;
        record["identity_type"] = identityType;
        record["identity_key"] = textOf(request, "identity_key");
        record["source_values"] = Json::object();
        result.push_back(record);
        Json& out = result.back();

        if (!_session.hasTable(sourceTable) || !isSafeTableName(sourceTable)) {
            out["manual_review_reason"] = "source_row_missing";
            continue;
        }
        if (leftToTheOrganization(request, targetTable, targetId)) continue;
        std::optional<std::int64_t> rowId;
        if (sourceTable == "itemSettings") {
            const auto found = _state->categoryRows.find(sourceKey);
            if (found == _state->categoryRows.end()) {
                out["manual_review_reason"] = "source_row_missing";
                continue;
            }
            rowId = found->second;
        } else {
            rowId = parseLegacyInteger(sourceKey);
        }
        if (!rowId) {
            out["manual_review_reason"] = "source_identity_ambiguous";
            continue;
        }
        auto& reader = _state->rowReaders[sourceTable];
        if (!reader) reader = std::make_unique<LegacyRowByIdReader>(_state->connection, _session, sourceTable);
        const auto found = reader->read(*rowId);
        if (!found) {
            out["manual_review_reason"] = "source_row_missing";
            continue;
        }
        const Json& row = *found;
        RecordValues values(row);
        readRecordValues(_state->facts, sourceTable, targetTable, identityType, request, row, values, out);

        if (values.values().empty() && !values.reason) values.reason = "manual_mapping_required";
        out["source_values"] = std::move(values.values());
        out["source_fields"] = std::move(values.fields());
        Json raw = filteredRaw(row, kRawTextBudgetBytes);
        if (sourceTable == "itemDetails" && targetTable == "library_catalogs") {
            Json materials = Json::object();
            Json categories = Json::object();
            for (const auto& [column, value] : raw.items()) {
                if (isBlankJson(value)) continue;
                materials[column] = LegacyMaterialTypeMapping::keyFor(legacyText(value));
                categories[column] = resolveColumn(row, column);
            }
            out["normalized_source_values"] = Json{{"material_type_key", std::move(materials)},
                                                   {std::string(kDataFields) + "category.category",
                                                    std::move(categories)}};
        }
        out["raw_source_values"] = std::move(raw);
        if (values.reason) out["manual_review_reason"] = *values.reason;
    }
    return result;
}

Json LegacyRemapSourceReader::readRemapSourceFieldLabels() {
    if (!_state) throw std::logic_error("The legacy working copy is closed.");
    Json labels = Json::object();
    const auto collect = [&](const std::string& settings, const std::vector<std::string>& categoryColumns,
                             const std::string& table) {
        labels[table] = Json::object();
        if (!_session.hasTable(settings)) return;
        std::map<std::string, std::set<std::string>> columns;
        for (const auto& [category, definitions] :
             readLegacyFieldDefinitions(_state->connection, _session, settings, categoryColumns, kMaxFieldNumber)) {
            for (const auto& definition : definitions) {
                columns["addInfo" + std::to_string(definition.order)].insert(definition.label);
            }
        }
        Json joined = Json::object();
        for (const auto& [column, names] : columns) {
            std::string text;
            for (const auto& name : names) text += (text.empty() ? "" : " / ") + name;
            joined[column] = text;
        }
        labels[table] = std::move(joined);
    };
    collect("itemSettings", kItemCategoryColumns, "itemDetails");
    collect("borrowerSettings", kBorrowerCategoryColumns, "borrowerDetails");
    return labels;
}

}  // namespace shelvora::legacy_migration
