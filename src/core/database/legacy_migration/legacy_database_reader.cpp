#include "core/database/legacy_migration/legacy_database_reader.h"

#include <algorithm>
#include <stdexcept>

#include "core/database/legacy_migration/legacy_source_readers.h"
#include "core/database/sqlite/sqlite_connection.h"
#include "core/database/sqlite/sqlite_database.h"
#include "core/utils/text.h"

namespace shelvora::legacy_migration {

namespace {

using Columns = std::map<std::string, std::vector<std::string>>;

bool contains(const std::vector<std::string>& list, const std::string& value) {
    return std::find(list.begin(), list.end(), value) != list.end();
}

bool hasColumn(const Columns& columns, const std::string& table, const std::string& column) {
    const auto found = columns.find(table);
    return found != columns.end() && contains(found->second, column);
}

std::int64_t scalarInt(sqlite::Connection& db, const std::string& sql) {
    const auto value = db.queryValue(sql);
    if (!value) return 0;
    return parseLegacyInteger(legacyText(value->toJson())).value_or(0);
}

// Names the previous program's file gives its tables and columns must be text this system can
// show and store.
void requireValidName(const std::string& name) {
    if (decodeUtf8Lossy(name) != name || name.find('\0') != std::string::npos) {
        throw std::runtime_error("The legacy database holds table or column names that are not valid text.");
    }
}

LegacyMigrationMessage makeMessage(const std::string& runId, LegacyMigrationSeverity severity, const std::string& code,
                                   const std::string& text, const Json& details = Json::object()) {
    LegacyMigrationMessage message;
    message.id = LegacyMigrationMessage::makeId(runId, code, details);
    message.severity = severity;
    message.code = code;
    message.message = text;
    message.details = details;
    return message;
}

// Trimmed text of a column, as SQL.
std::string trimmedText(const std::string& column) { return "TRIM(CAST(" + quoteIdentifier(column) + " AS TEXT))"; }

// Whether the table's rows can be read in rowid order.
bool hasRowId(sqlite::Connection& db, const std::string& table, const std::vector<std::string>& columns) {
    for (const char* candidate : {"rowid", "_rowid_", "oid"}) {
        if (contains(columns, candidate)) continue;
        try {
            db.prepare(std::string("SELECT ") + candidate + " FROM " + quoteIdentifier(table) + " LIMIT 0");
            return true;
        } catch (const sqlite::SqliteError&) {
            return false;
        }
    }
    return false;
}

void appendDataWarnings(sqlite::Connection& db, const std::string& runId, const std::vector<std::string>& tables,
                        const Columns& columns, std::vector<LegacyMigrationMessage>& messages) {
    const auto add = [&](std::int64_t count, const char* code, const char* text) {
        if (count <= 0) return;
        messages.push_back(makeMessage(runId, LegacyMigrationSeverity::warning, code, std::to_string(count) + text,
                                       Json{{"count", count}}));
    };
    const bool items = contains(tables, "itemDetails");
    const bool issued = contains(tables, "issuedItem");
    const bool borrowers = contains(tables, "borrowerDetails");
    const bool itemAccession = hasColumn(columns, "itemDetails", "itemAccession");
    if (items && itemAccession) {
        const auto accession = trimmedText("itemAccession");
        add(scalarInt(db, "SELECT COUNT(*) FROM (SELECT " + accession + " AS a FROM \"itemDetails\" WHERE " +
                              accession + " <> '' GROUP BY a HAVING COUNT(*) > 1)"),
            "legacy_duplicate_accessions", " duplicate accession groups require deterministic preservation.");
    }
    if (items) {
        // A missing column counts as blank in every row.
        const auto blankCount = [&](const char* column) {
            if (!hasColumn(columns, "itemDetails", column)) return scalarInt(db, "SELECT COUNT(*) FROM \"itemDetails\"");
            return scalarInt(db, std::string("SELECT COUNT(*) FROM \"itemDetails\" WHERE ") + quoteIdentifier(column) +
                                     " IS NULL OR " + trimmedText(column) + " = ''");
        };
        add(blankCount("itemAccession"), "legacy_blank_accessions",
            " physical items have no accession and will receive a clearly marked migration identifier.");
        add(blankCount("itemTitle"), "legacy_blank_titles",
            " physical items have no title and will use a clearly marked fallback catalogue record.");
    }
    const bool issuedMember = hasColumn(columns, "issuedItem", "brrId");
    if (issued && borrowers && issuedMember && hasColumn(columns, "borrowerDetails", "brrId")) {
        // NOT IN over a subquery builds the set of member ids once instead of a scan per loan.
        const auto member = trimmedText("brrId");
        add(scalarInt(db, "SELECT COUNT(*) FROM \"issuedItem\" WHERE " + member + " <> '' AND " + member +
                              " NOT IN (SELECT " + member + " FROM \"borrowerDetails\" WHERE \"brrId\" IS NOT NULL)"),
            "legacy_orphan_circulation_members",
            " circulation rows reference a missing member and cannot become active loans.");
    }
    const std::string issuedAccessionColumn = hasColumn(columns, "issuedItem", "itemAccn") ? "itemAccn" : "itemAccession";
    if (issued && items && itemAccession && hasColumn(columns, "issuedItem", issuedAccessionColumn)) {
        const auto accession = trimmedText(issuedAccessionColumn);
        add(scalarInt(db, "SELECT COUNT(*) FROM \"issuedItem\" WHERE " + accession + " <> '' AND " + accession +
                              " NOT IN (SELECT " + trimmedText("itemAccession") +
                              " FROM \"itemDetails\" WHERE \"itemAccession\" IS NOT NULL)"),
            "legacy_orphan_circulation_items",
            " circulation rows reference a missing physical item and will be retained only in migration diagnostics.");
    }
}

}  // namespace

const std::vector<std::string>& LegacyDatabaseReader::coreTables() {
    static const std::vector<std::string> tables{"borrowerDetails", "borrowerSettings", "issuedItem", "generalSettings",
                                                 "itemDetails", "itemSettings", "reservationList", "paymentDetails",
                                                 "lostDamage"};
    return tables;
}

const std::vector<std::string>& LegacyDatabaseReader::auxiliaryTables() {
    static const std::vector<std::string> tables{"userActivity",   "userDetails",   "wishList",        "noticeTemplate",
                                                 "recieptSetting", "reportSetting", "marketingDetails"};
    return tables;
}

LegacySchemaFamily LegacyDatabaseReader::detectFamily(const std::vector<std::string>& tables, const Columns& columns) {
    for (const char* core : {"borrowerDetails", "borrowerSettings", "issuedItem", "generalSettings"}) {
        if (!contains(tables, core)) return LegacySchemaFamily::unknown;
    }
    if (!contains(tables, "itemDetails")) return LegacySchemaFamily::partialNoItems;
    const bool receipt = contains(tables, "recieptSetting");
    const bool report = contains(tables, "reportSetting");
    const bool imagePath = hasColumn(columns, "itemDetails", "imagePath");
    const bool itemImage = hasColumn(columns, "itemDetails", "itemImage");
    if (imagePath && receipt) return LegacySchemaFamily::receiptPath;
    if (itemImage && (receipt || report)) return LegacySchemaFamily::receiptReport;
    if (imagePath) return LegacySchemaFamily::coreImagePath;
    if (itemImage) return LegacySchemaFamily::coreImageText;
    return LegacySchemaFamily::unknown;
}

std::vector<std::string> LegacyDatabaseReader::missingRequiredColumns(LegacySchemaFamily family,
                                                                      const std::vector<std::string>& tables,
                                                                      const Columns& columns) {
    (void)tables;
    std::vector<std::pair<std::string, std::vector<std::string>>> required{
        {"borrowerDetails", {"brrId", "brrName"}}, {"borrowerSettings", {"catName"}}, {"issuedItem", {"brrId"}}};
    if (family != LegacySchemaFamily::partialNoItems) required.push_back({"itemDetails", {"itemTitle", "itemAccession"}});
    std::vector<std::string> missing;
    for (const auto& [table, names] : required) {
        for (const auto& column : names) {
            if (!hasColumn(columns, table, column)) missing.push_back(table + "." + column);
        }
    }
    if (!hasColumn(columns, "issuedItem", "itemAccession") && !hasColumn(columns, "issuedItem", "itemAccn")) {
        missing.push_back("issuedItem.itemAccession/itemAccn");
    }
    return missing;
}

LegacyMigrationSession LegacyDatabaseReader::analyze(const Source& source) const {
    auto db = SqliteDatabase::openOutsideFile(source.workingCopyPath, std::nullopt, sqlite::Connection::OpenMode::ReadOnly);
    const auto check = db.queryValue("PRAGMA quick_check");
    if (!check || toLowerAscii(legacyText(check->toJson())) != "ok") {
        throw std::runtime_error("The decrypted working copy failed SQLite validation.");
    }

    LegacyMigrationSession session;
    session.runId = source.runId;
    session.sourcePath = source.sourcePath;
    session.sourceFileName = source.sourceFileName;
    session.sourceSize = source.sourceSize;
    session.sourceFingerprint = source.sourceFingerprint;
    session.workingDirectory = source.workingDirectory;
    session.workingCopyPath = source.workingCopyPath;
    session.sourceWasEncrypted = source.sourceWasEncrypted;

    for (const auto& row :
         db.query("SELECT name FROM sqlite_master WHERE type = 'table' AND name NOT LIKE 'sqlite_%' ORDER BY name")) {
        const auto name = row["name"].get<std::string>();
        requireValidName(name);
        session.tables.push_back(name);
    }
    std::vector<std::string> signatures;
    for (const auto& table : session.tables) {
        std::vector<std::string> names;
        std::vector<std::string> items;
        for (const auto& info : db.query("PRAGMA table_info(" + quoteIdentifier(table) + ")")) {
            const std::string name = legacyText(info["name"]);
            requireValidName(info["name"].is_string() ? info["name"].get<std::string>() : name);
            names.push_back(info["name"].is_string() ? info["name"].get<std::string>() : name);
            const auto part = [&](const char* key) {
                const auto& value = info[key];
                return value.is_string() ? value.get<std::string>() : value.is_null() ? std::string() : value.dump();
            };
            items.push_back(names.back() + ":" + part("type") + ":" + part("notnull") + ":" + part("pk"));
        }
        signatures.push_back(table + ":" + join(items, ","));
        session.columns[table] = std::move(names);
    }
    session.schemaFingerprint = sha256Hex(join(signatures, "|")).substr(0, 16);
    session.family = detectFamily(session.tables, session.columns);

    for (const auto& table : session.tables) {
        session.counts[table] = scalarInt(db, "SELECT COUNT(*) FROM " + quoteIdentifier(table));
    }
    for (const char* table : {"borrowerDetails", "itemDetails", "issuedItem", "reservationList", "paymentDetails",
                              "lostDamage"}) {
        session.counts.emplace(table, 0);
    }

    auto& messages = session.messages;
    const auto fatal = [&] {
        return std::any_of(messages.begin(), messages.end(),
                           [](const auto& m) { return m.severity == LegacyMigrationSeverity::fatal; });
    };
    if (session.family == LegacySchemaFamily::unknown) {
        messages.push_back(makeMessage(session.runId, LegacyMigrationSeverity::fatal, "legacy_schema_unknown",
                                       "This legacy database structure is not recognized. No data was changed.",
                                       Json{{"schema_fingerprint", session.schemaFingerprint}, {"tables", session.tables}}));
    } else if (const auto missing = missingRequiredColumns(session.family, session.tables, session.columns);
               !missing.empty()) {
        messages.push_back(makeMessage(session.runId, LegacyMigrationSeverity::fatal,
                                       "legacy_schema_required_columns_missing",
                                       "This database resembles a supported model but required structural fields are "
                                       "missing. No data was changed.",
                                       Json{{"missing_columns", missing}}));
    }
    if (!session.hasTable("itemDetails")) {
        messages.push_back(makeMessage(session.runId, LegacyMigrationSeverity::warning, "legacy_item_table_missing",
                                       "The legacy item table is missing. Members and supported history can still be "
                                       "analyzed, but item-linked records require review."));
    }
    // Rows are read in rowid order: a core table without rowids cannot be migrated, and an
    // auxiliary one is left out of the preserved records.
    std::vector<std::string> withoutRowId;
    std::vector<std::string> auxiliaryWithoutRowId;
    for (const auto& table : session.tables) {
        const bool core = contains(coreTables(), table);
        const bool auxiliary = contains(auxiliaryTables(), table);
        if ((core || auxiliary) && !hasRowId(db, table, session.columns[table])) {
            (core ? withoutRowId : auxiliaryWithoutRowId).push_back(table);
        }
    }
    if (!withoutRowId.empty()) {
        messages.push_back(makeMessage(session.runId, LegacyMigrationSeverity::fatal, "legacy_table_without_rowid",
                                       "A legacy table cannot be read in row order. No data was changed.",
                                       Json{{"tables", withoutRowId}}));
    }
    if (!auxiliaryWithoutRowId.empty()) {
        messages.push_back(makeMessage(session.runId, LegacyMigrationSeverity::warning,
                                       "legacy_auxiliary_table_without_rowid",
                                       "A legacy settings or activity table cannot be read in row order and will not be "
                                       "preserved.",
                                       Json{{"tables", auxiliaryWithoutRowId}}));
    }
    if (!fatal()) appendDataWarnings(db, session.runId, session.tables, session.columns, messages);

    if (session.hasTable("generalSettings")) {
        try {
            LegacyPagedReader settings(db, session, "generalSettings", 1);
            if (auto first = settings.next()) {
                first->erase(kLegacyRowIdColumn);
                session.generalSettings = std::move(*first);
            }
        } catch (const std::runtime_error&) {
            // Without rowids the table is already a fatal finding; the settings stay empty.
        }
    }
    return session;
}

void LegacyDatabaseReader::validateIntegrity(const std::string& workingCopyPath) const {
    auto db = SqliteDatabase::openOutsideFile(workingCopyPath, std::nullopt, sqlite::Connection::OpenMode::ReadOnly);
    auto statement = db.prepare("PRAGMA integrity_check");
    while (statement.step()) {
        for (int column = 0; column < statement.columnCount(); ++column) {
            if (toLowerAscii(legacyText(legacyCellJson(statement, column))) != "ok") {
                throw std::runtime_error("The legacy working copy failed integrity validation.");
            }
        }
    }
}

}  // namespace shelvora::legacy_migration
