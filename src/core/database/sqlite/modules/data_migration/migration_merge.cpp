#include "core/database/sqlite/modules/data_migration/migration_merge.h"

#include <cmath>
#include <cstdlib>

#include "core/database/data_migration_manifest.h"
#include "core/database/sqlite/modules/data_migration/migration_legacy_proof.h"
#include "core/database/sqlite/modules/data_migration/migration_scope.h"
#include "core/services/security_service.h"
#include "core/utils/field_bounds.h"
#include "core/utils/text.h"

namespace shelvora::data_migration {

namespace {

struct ConflictText {
    std::string_view code;
    const char* sentence;
};
constexpr const char* kLegacySentence =
    "Legacy provenance was skipped because its source or mapped destination could not be verified.";
constexpr ConflictText kConflictTexts[] = {
    {"unsupported_local_data", "Record skipped because this data set is unavailable in the Local setup."},
    {"missing_stable_identifier", "Record skipped because its stable identifier is missing."},
    {"parent_not_migrated", "Record skipped because a required parent record was not migrated safely."},
    {"destination_constraint",
     "Record skipped because a conflicting value or relationship exists at the destination."},
    {"cross_organization_identifier", "Record skipped because its identifier exists outside the migration scope."},
    {"existing_record_differs", "Record skipped because the destination contains different data for this identifier."},
    {"account_identity_conflict",
     "Account skipped because its identity is missing or already exists outside the migration scope."},
    {"record_processing_failed", "Record skipped because it could not be processed safely."},
    {"value_too_long", "Record skipped because a value is longer than its field allows."},
};

struct TransferredTextBound {
    std::string_view column;
    field_bounds::TextKind kind;
};

// The text columns a person types, with the bound they have where they are typed: a peer's row
// over one is flagged, never stored or cut.
constexpr TransferredTextBound kTransferredTextBounds[] = {
    {"name", field_bounds::TextKind::Name},
    {"full_name", field_bounds::TextKind::Name},
    {"first_name", field_bounds::TextKind::Name},
    {"last_name", field_bounds::TextKind::Name},
    {"email", field_bounds::TextKind::Email},
    {"phone", field_bounds::TextKind::Phone},
    {"address", field_bounds::TextKind::PostalAddress},
    {"primary_title", field_bounds::TextKind::Title},
    {"subtitle", field_bounds::TextKind::Title},
    {"publisher_name", field_bounds::TextKind::Name},
    {"shelf_location", field_bounds::TextKind::Name},
    {"barcode", field_bounds::TextKind::Name},
    {"accession_number", field_bounds::TextKind::Name},
    {"library_card_number", field_bounds::TextKind::Name},
    {"description", field_bounds::TextKind::Notes},
    {"notes", field_bounds::TextKind::Notes},
};

bool holdsOverlongText(const Json& values) {
    for (const TransferredTextBound& bound : kTransferredTextBounds) {
        const auto value = values.find(std::string(bound.column));
        if (value == values.end() || !value->is_string()) continue;
        if (field_bounds::textRefusal("", bound.kind, value->get_ref<const std::string&>())) return true;
    }
    return false;
}
constexpr const char* kLibraryRecordSentence = "Library skipped because no approved destination mapping is available.";
constexpr const char* kLibraryReferenceSentence =
    "Record skipped because its source library is not mapped to the destination.";

// References the local schema leaves undeclared: the column and the transfer table whose run
// mapping gives its local value. Self-references and references to a table that the manifest
// sends later (copy_identifiers.batch_id) keep their value, since a created record keeps its id.
struct ParentReference {
    std::string_view column;
    std::string_view parentTable;
    std::string_view onlyInTable;  // empty: every table with the column
};
constexpr ParentReference kParentReferences[] = {
    {"user_id", "users", ""},
    {"member_id", "members", ""},
    {"copy_id", "copies", ""},
    {"parent_copy_id", "copies", ""},
    {"child_copy_id", "copies", ""},
    {"library_catalog_id", "library_catalogs", ""},
    {"catalog_id", "catalogs", ""},
    {"tenant_catalog_id", "tenant_catalogs", ""},
    {"member_type_id", "member_types", ""},
    {"membership_plan_id", "membership_plans", ""},
    {"membership_rule_group_id", "membership_rule_groups", ""},
    {"staff_role_id", "staff_roles", ""},
    {"staff_account_id", "staff_accounts", ""},
    {"transaction_id", "circulation_transactions", ""},
    {"root_transaction_id", "circulation_transactions", ""},
    {"circulation_transaction_id", "circulation_transactions", ""},
    {"copy_relation_id", "copy_relations", ""},
    {"invoice_id", "account_invoices", ""},
    {"category_id", "account_categories", ""},
    {"visit_id", "visitor_visits", ""},
    {"visitor_visit_id", "visitor_visits", ""},
    {"room_id", "reading_rooms", ""},
    {"table_id", "reading_room_tables", ""},
    {"seat_id", "reading_room_seats", ""},
    {"reservation_id", "reading_room_reservations", ""},
    {"template_id", "library_card_templates", "library_card_assets"},
    {"list_id", "library_card_lists", "library_card_list_members"},
    {"list_id", "print_label_lists", "print_label_list_items"},
    {"batch_id", "copy_batches", "copy_events"},
};

Json keyValue(const std::string& text) {
    if (isMigrationIntegerText(text)) return std::stoll(text);
    return text;
}

// A value as compared: JSON texts re-encoded compactly, numbers (and flags) by numeric value.
Json comparable(const Json& value) {
    if (value.is_boolean()) return value.get<bool>() ? 1.0 : 0.0;
    if (value.is_number()) return value.get<double>();
    if (value.is_string()) {
        const auto& text = value.get_ref<const std::string&>();
        const std::string trimmed = trim(text);
        if (!trimmed.empty() && (trimmed.front() == '{' || trimmed.front() == '[')) {
            Json parsed = Json::parse(text, nullptr, false);
            if (!parsed.is_discarded()) return Json(canonicalJsonText(parsed));
        }
    }
    return value;
}

// A number and a text that spells exactly that number are one value: a text column keeps the
// account number 12 that a mapping gives as "12".
bool sameNumber(const Json& number, const Json& text) {
    if (!number.is_number() || !text.is_string()) return false;
    const std::string& spelled = text.get_ref<const std::string&>();
    if (spelled.empty() || spelled.size() > 40) return false;
    char* end = nullptr;
    const double parsed = std::strtod(spelled.c_str(), &end);
    return end == spelled.c_str() + spelled.size() && parsed == number.get<double>();
}

bool sameValues(const Json& values, const Json& existing) {
    for (const auto& [column, value] : values.items()) {
        if (column == "created_at" || column == "updated_at") continue;
        const Json stored = existing.contains(column) ? existing.at(column) : Json(nullptr);
        const Json left = comparable(value);
        const Json right = comparable(stored);
        if (left != right && !sameNumber(left, right) && !sameNumber(right, left)) return false;
    }
    return true;
}

void clearTransferredFileReference(const std::string& table, Json& values) {
    const auto* kind = transferredFileColumn(table);
    if (kind == nullptr || table == "tenants" || !values.contains(kind->fileColumn)) return;
    const bool textColumn = table == "library_card_assets" || table == "print_label_assets";
    values[kind->fileColumn] = textColumn ? Json("") : Json(nullptr);
}

std::string mappedDestination(MergeContext& context, const std::string& table, const std::string& key) {
    const auto mapping = findMapping(context.db, context.runId, table, key);
    if (!mapping) return {};
    return trim(migrationText(*mapping, "destination_id"));
}

MergeOutcome skip(MergeContext& context, const Json& record, const char* code,
                  const char* sentence = nullptr) {
    recordConflict(context, record, code, sentence ? sentence : conflictSentence(code));
    return MergeOutcome::Skipped;
}

MergeOutcome mergeUser(MergeContext& context, const std::string& sourceKey, const Json& record) {
    sqlite::Connection& db = context.db;
    const auto& columns = context.columnsOf("users");
    const bool scoped = columns.contains("tenant_id");
    const std::string tenantTerm = scoped ? " AND tenant_id = ?" : "";
    const auto withTenant = [&](sqlite::Params params) {
        if (scoped) params.emplace_back(context.organization);
        return params;
    };
    const std::string mapped = migrationText(context.userMappings, sourceKey);
    if (!trim(mapped).empty() && isMigrationIntegerText(trim(mapped))) {
        if (db.queryOne("SELECT id FROM users WHERE id = ?" + tenantTerm, withTenant({std::stoll(trim(mapped))}))) {
            saveMapping(context, "users", sourceKey, trim(mapped), "matched", record);
            return MergeOutcome::Matched;
        }
    }
    if (const auto same = db.queryOne("SELECT id FROM users WHERE uuid = ?" + tenantTerm, withTenant({sourceKey}))) {
        saveMapping(context, "users", sourceKey, migrationText(*same, "id"), "matched", record);
        return MergeOutcome::Matched;
    }
    const std::string email = toLowerUnicode(trim(migrationText(record, "email")));
    if (email.empty() || db.queryOne("SELECT 1 FROM users WHERE LOWER(email) = ? LIMIT 1", {email})) {
        return skip(context, record, "account_identity_conflict");
    }
    Json values = Json::object();
    for (const auto& [column, value] : record.items()) {
        if (column != "id" && columns.contains(column)) values[column] = value;
    }
    removeSecretLikeColumns(values);
    if (columns.contains("profile_image")) values["profile_image"] = nullptr;
    if (scoped) values["tenant_id"] = context.organization;
    values["uuid"] = sourceKey;
    values["email"] = email;
    const std::string name = trim(migrationText(record, "name"));
    values["name"] = name.empty() ? "Migrated account" : name;
    values["password"] = context.unusablePasswordHash;
    if (columns.contains("is_verified")) values["is_verified"] = 0;
    if (columns.contains("is_system_admin")) values["is_system_admin"] = 0;
    if (columns.contains("role")) values["role"] = "member";
    for (const auto& column : actorColumns()) {
        if (values.contains(column) && !migrationText(values, column).empty()) {
            const std::string local = mappedDestination(context, "users", migrationText(values, column));
            values[column] = local.empty() ? Json(nullptr) : keyValue(local);
        }
    }
    insertMigrationValues(db, "users", values);
    const std::string number = std::to_string(db.lastInsertRowId());
    Json payload = values;
    payload.erase("password");
    saveMapping(context, "users", sourceKey, number, "created", payload);
    return MergeOutcome::Created;
}

// Rewrites the references of the values to local ids; false (with the conflict recorded) when a
// required parent has no local counterpart in this run.
bool remapReferences(MergeContext& context, const std::string& localTable, const Json& record, Json& values) {
    for (const auto& column : actorColumns()) {
        if (!values.contains(column) || trim(migrationText(record, column)).empty()) continue;
        const std::string local = mappedDestination(context, "users", trim(migrationText(record, column)));
        values[column] = local.empty() ? Json(nullptr) : keyValue(local);
    }
    const auto rewrite = [&](const std::string& column, const std::string& parentTable) {
        const std::string incoming = trim(migrationText(record, column));
        std::optional<std::string> local;
        if (parentTable == "tenants") {
            local = context.organization;
        } else if (parentTable == "libraries") {
            local = localLibraryFor(context, incoming);
        } else {
            const std::string transferTable = parentTable == "user_identities" ? "member_identities" : parentTable;
            const std::string found = mappedDestination(context, transferTable, incoming);
            if (!found.empty()) local = found;
        }
        if (!local) return false;
        values[column] = keyValue(*local);
        return true;
    };
    std::set<std::string> done;
    for (const auto& reference : context.db.query("PRAGMA foreign_key_list(" + sqlite::quoteIdentifier(localTable) + ")")) {
        const std::string from = migrationText(reference, "from");
        if (from.empty() || migrationText(reference, "to") != "id") continue;
        if (!values.contains(from) || trim(migrationText(record, from)).empty()) continue;
        if (!rewrite(from, migrationText(reference, "table"))) {
            recordConflict(context, record, "parent_not_migrated", conflictSentence("parent_not_migrated"));
            return false;
        }
        done.insert(from);
    }
    for (const auto& reference : kParentReferences) {
        const std::string column(reference.column);
        if (done.contains(column) || !values.contains(column)) continue;
        if (!reference.onlyInTable.empty() && reference.onlyInTable != context.table) continue;
        if (context.table == reference.parentTable) continue;
        if (trim(migrationText(record, column)).empty()) continue;
        if (!rewrite(column, std::string(reference.parentTable))) {
            recordConflict(context, record, "parent_not_migrated", conflictSentence("parent_not_migrated"));
            return false;
        }
        done.insert(column);
    }
    return true;
}

}  // namespace

const std::set<std::string>& MergeContext::columnsOf(const std::string& localTable) {
    auto found = columns.find(localTable);
    if (found == columns.end()) found = columns.emplace(localTable, migrationColumns(db, localTable)).first;
    return found->second;
}

const char* conflictSentence(std::string_view code) {
    if (code.starts_with("legacy_")) return kLegacySentence;
    if (code == "library_not_mapped") return kLibraryReferenceSentence;
    for (const auto& text : kConflictTexts) {
        if (text.code == code) return text.sentence;
    }
    return kConflictTexts[7].sentence;
}

std::string sourceKeyOf(const std::string& table, const Json& record) {
    if (!record.is_object()) return {};
    return trim(migrationText(record, DataMigrationManifest::cursorColumn(table)));
}

std::optional<sqlite::Row> findMapping(sqlite::Connection& db, const std::string& runId, const std::string& table,
                                       const std::string& sourceKey) {
    return db.queryOne(
        "SELECT destination_id, resolution FROM data_migration_mappings WHERE migration_run_id = ? AND table_name = ? "
        "AND source_key_hash = ?",
        {runId, table, migrationHash(sourceKey)});
}

void saveMapping(MergeContext& context, const std::string& table, const std::string& sourceKey,
                 const std::string& destinationId, const char* resolution, const Json& payload) {
    context.db.execute(
        "INSERT OR IGNORE INTO data_migration_mappings (id, migration_run_id, table_name, source_key_hash, "
        "destination_id, payload_checksum, resolution, created_at, updated_at) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?)",
        {SecurityService::generateUuidV7(), context.runId, table, migrationHash(sourceKey), destinationId,
         migrationHash(payload.dump(-1, ' ', false, Json::error_handler_t::replace)), resolution, context.now,
         context.now});
}

void recordConflict(MergeContext& context, const Json& record, const char* code, const char* sentence) {
    const std::string key = sourceKeyOf(context.table, record);
    sqlite::Value context_json;
    if (record.is_object() && record.contains("_row")) {
        context_json = Json{{"sourceRow", record.at("_row")}}.dump(-1, ' ', false, Json::error_handler_t::replace);
    }
    context.db.execute(
        "INSERT INTO data_migration_conflicts (id, migration_run_id, table_name, source_key_hash, code, resolution, "
        "safe_message, safe_context_json, created_at) VALUES (?, ?, ?, ?, ?, 'skipped', ?, ?, ?)",
        {SecurityService::generateUuidV7(), context.runId, context.table,
         key.empty() ? sqlite::Value() : sqlite::Value(migrationHash(key)), code, sentence, context_json,
         context.now});
}

std::optional<std::string> existingLibrary(MergeContext& context, const std::string& libraryId) {
    if (trim(libraryId).empty()) return std::nullopt;
    const auto row = context.db.queryOne("SELECT id FROM libraries WHERE id = ? AND tenant_id = ?",
                                         {trim(libraryId), context.organization});
    if (!row) return std::nullopt;
    return migrationText(*row, "id");
}

std::optional<std::string> localLibraryFor(MergeContext& context, const std::string& sourceLibraryId) {
    const std::string mapped = trim(migrationText(context.libraryMappings, trim(sourceLibraryId)));
    // A mapping is used only when it names a library of this organization.
    if (!mapped.empty()) return existingLibrary(context, mapped);
    return existingLibrary(context, sourceLibraryId);
}

MergeOutcome mergeRecord(MergeContext& context, const Json& record) {
    const std::string& table = context.table;
    const std::string localTable = DataMigrationManifest::localTable(table);
    if (!migrationTableExists(context.db, localTable)) return skip(context, record, "unsupported_local_data");
    const std::string sourceKey = sourceKeyOf(table, record);
    if (sourceKey.empty()) return skip(context, record, "missing_stable_identifier");
    if (findMapping(context.db, context.runId, table, sourceKey)) return MergeOutcome::Matched;

    if (table == "legacy_migration_runs" || table == "legacy_migration_mappings") {
        return mergeLegacyProof(context, record);
    }
    if (table == "tenants") {
        saveMapping(context, table, sourceKey, context.organization, "matched", record);
        return MergeOutcome::Matched;
    }
    if (table == "libraries") {
        if (const auto library = localLibraryFor(context, sourceKey)) {
            saveMapping(context, table, sourceKey, *library, "matched", record);
            return MergeOutcome::Matched;
        }
        return skip(context, record, "library_not_mapped", kLibraryRecordSentence);
    }
    if (holdsOverlongText(record)) return skip(context, record, "value_too_long");
    if (table == "users") return mergeUser(context, sourceKey, record);

    const auto& columns = context.columnsOf(localTable);
    Json values = Json::object();
    for (const auto& [column, value] : record.items()) {
        if (columns.contains(column)) values[column] = value;
    }
    removeSecretLikeColumns(values);
    clearTransferredFileReference(table, values);
    if (columns.contains("tenant_id")) values["tenant_id"] = context.organization;
    if (columns.contains("library_id") && !trim(migrationText(record, "library_id")).empty()) {
        const auto library = localLibraryFor(context, migrationText(record, "library_id"));
        if (!library) return skip(context, record, "library_not_mapped", kLibraryReferenceSentence);
        values["library_id"] = *library;
    }
    if (!remapReferences(context, localTable, record, values)) return MergeOutcome::Skipped;

    const std::string stableColumn = DataMigrationManifest::cursorColumn(table);
    const std::string destinationKey =
        values.contains(stableColumn) ? trim(migrationText(values, stableColumn)) : sourceKey;
    const auto existing = context.db.queryOne("SELECT * FROM " + sqlite::quoteIdentifier(localTable) + " WHERE " +
                                                  sqlite::quoteIdentifier(stableColumn) + " = ? LIMIT 1",
                                              {destinationKey});
    if (!existing) {
        try {
            insertMigrationValues(context.db, localTable, values);
        } catch (const sqlite::TransactionAbortedError&) {
            throw;
        } catch (const sqlite::SqliteError& error) {
            if (!error.isConstraintViolation()) throw;
            return skip(context, record, "destination_constraint");
        }
        saveMapping(context, table, sourceKey, destinationKey, "created", values);
        return MergeOutcome::Created;
    }
    if (columns.contains("tenant_id") && migrationText(*existing, "tenant_id") != context.organization) {
        return skip(context, record, "cross_organization_identifier");
    }
    if (!sameValues(values, *existing)) return skip(context, record, "existing_record_differs");
    saveMapping(context, table, sourceKey, destinationKey, "matched", values);
    return MergeOutcome::Matched;
}

}  // namespace shelvora::data_migration
