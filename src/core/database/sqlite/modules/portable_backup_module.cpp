#include "core/database/sqlite/modules/portable_backup_module.h"

#include <algorithm>
#include <array>
#include <fstream>
#include <map>
#include <set>
#include <system_error>
#include <unordered_set>
#include <utility>
#include <vector>

#include "core/database/sqlite/sqlite_connection.h"
#include "core/database/sqlite/sqlite_database.h"
#include "core/database/sqlite/sqlite_migration_registry.h"
#include "core/database/sqlite/schema_reference.h"
#include "core/database/sqlite/sqlite_schema.h"
#include "core/utils/debug_print.h"
#include "core/utils/text.h"

namespace shelvora {
namespace fs = std::filesystem;

namespace {

using Json = nlohmann::ordered_json;

constexpr const char* kDestinationExists = "portable_destination_exists";
constexpr const char* kSqlcipherRequired = "portable_sqlcipher_required";
constexpr const char* kDatabaseMissing = "portable_database_missing";
constexpr const char* kDatabaseInvalid = "portable_database_invalid";
constexpr const char* kForeignKeysInvalid = "portable_foreign_keys_invalid";
constexpr const char* kSchemaUnsupported = "portable_schema_unsupported";
constexpr const char* kSchemaNewer = "portable_schema_newer";
constexpr const char* kSingleTenantRequired = "portable_single_tenant_required";
constexpr const char* kForeignTenant = "portable_foreign_tenant";
constexpr const char* kTooManyFiles = "portable_too_many_files";
constexpr const char* kTableKeyMissing = "portable_table_key_missing";
constexpr const char* kAssetRootInvalid = "portable_asset_root_invalid";
constexpr const char* kAssetPathInvalid = "portable_asset_path_invalid";
constexpr const char* kPlaintextInstallForbidden = "portable_plaintext_install_forbidden";

constexpr const char* kRowidAlias = "__portable_rowid__";

// Column or JSON member names whose text values are file paths of the local data folder.
constexpr std::array<std::string_view, 13> kManagedPathKeys = {
    "localPath", "storagePath", "profile_image", "profileImage", "logo_path", "file_path", "assetPath",
    "imagePath", "image_path", "digitalStoragePath", "rackImageUrl", "cover_image", "coverImage"};

bool isManagedKey(std::string_view name) {
    return std::find(kManagedPathKeys.begin(), kManagedPathKeys.end(), name) != kManagedPathKeys.end();
}

[[noreturn]] void refuse(const char* code) { throw PortableBackupException(code); }

std::string jsonText(const Json& value) {
    if (value.is_string()) return value.get<std::string>();
    if (value.is_null()) return {};
    return value.dump();
}

bool looksLikeJson(const std::string& text) { return !text.empty() && (text.front() == '{' || text.front() == '['); }

const std::string* textOf(const sqlite::Value& value) { return std::get_if<std::string>(&value.storage()); }

// --- Walking JSON text ------------------------------------------------------------------------

// Calls onText(name, text) for every string of a JSON document, named as the rules for managed
// paths name it: a member by its own name, an element by the name of its list, the top level by
// "". A streaming parse: no nesting depth can exhaust the stack, and member order is kept.
// False when the text is not JSON (what was reported before the error is then meaningless).
class NamedStringWalker final : public nlohmann::json_sax<nlohmann::json> {
public:
    using OnText = std::function<void(std::string_view name, const std::string& text)>;
    explicit NamedStringWalker(OnText onText) : _onText(std::move(onText)) {}

    bool null() override { return true; }
    bool boolean(bool) override { return true; }
    bool number_integer(number_integer_t) override { return true; }
    bool number_unsigned(number_unsigned_t) override { return true; }
    bool number_float(number_float_t, const string_t&) override { return true; }
    bool binary(binary_t&) override { return true; }
    bool string(string_t& value) override {
        _onText(currentName(), value);
        return true;
    }
    bool start_object(std::size_t) override {
        _frames.push_back({true, {}});
        return true;
    }
    bool key(string_t& name) override {
        _frames.back().name = name;
        return true;
    }
    bool end_object() override {
        _frames.pop_back();
        return true;
    }
    bool start_array(std::size_t) override {
        _frames.push_back({false, currentName()});
        return true;
    }
    bool end_array() override {
        _frames.pop_back();
        return true;
    }
    bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception&) override { return false; }

private:
    struct Frame {
        bool isObject;
        std::string name;  // an object's current member, or a list's own name
    };
    std::string currentName() const { return _frames.empty() ? std::string() : _frames.back().name; }

    OnText _onText;
    std::vector<Frame> _frames;
};

bool walkJsonStrings(const std::string& text, const NamedStringWalker::OnText& onText) {
    NamedStringWalker walker(onText);
    return nlohmann::json::sax_parse(text, &walker);
}

// --- Managed path references --------------------------------------------------------------------

class References {
public:
    void add(std::string_view name, const std::string& text) {
        if (text.empty() || !isManagedKey(name)) return;
        if (!_seen.insert(text).second) return;
        _ordered.push_back(text);
        if (_ordered.size() > PortableBackupModule::kMaxManagedPaths) refuse(kTooManyFiles);
    }
    const std::vector<std::string>& ordered() const { return _ordered; }

private:
    std::vector<std::string> _ordered;
    std::unordered_set<std::string> _seen;
};

void examineValue(const std::string& column, const sqlite::Value& value, References& references) {
    const std::string* text = textOf(value);
    if (text == nullptr) return;
    references.add(column, *text);
    if (!looksLikeJson(*text)) return;
    std::vector<std::pair<std::string, std::string>> found;
    const bool parsed = walkJsonStrings(*text, [&](std::string_view name, const std::string& member) {
        if (!member.empty() && isManagedKey(name)) found.emplace_back(std::string(name), member);
    });
    if (!parsed) return;  // text that is not JSON is only examined as text
    for (const auto& [name, member] : found) references.add(name, member);
}

// --- Reading tables page by page ----------------------------------------------------------------

struct ColumnInfo {
    std::string name;
    int pk = 0;
};

std::vector<std::string> userTables(sqlite::Connection& db) {
    std::vector<std::string> names;
    for (const auto& row : db.query("SELECT name FROM sqlite_master WHERE type='table' AND name NOT LIKE 'sqlite_%'")) {
        names.push_back(jsonText(row["name"]));
    }
    return names;
}

std::vector<ColumnInfo> tableInfo(sqlite::Connection& db, const std::string& table) {
    std::vector<ColumnInfo> columns;
    // The name comes from the snapshot's own catalogue and is quoted as an identifier.
    for (const auto& row : db.query("PRAGMA table_info(" + sqlite::quoteIdentifier(table) + ")")) {
        columns.push_back({jsonText(row["name"]), row["pk"].is_number() ? row["pk"].get<int>() : 0});
    }
    return columns;
}

struct Page {
    std::vector<std::string> columns;
    std::vector<std::vector<sqlite::Value>> rows;
};

// Hands the table's rows to consumer in pages ordered by the row id (or, for a WITHOUT ROWID
// table, its primary key), each page starting after the last key of the one before. Rows may be
// updated between pages as long as their keys stay. The consumer returns false to stop.
void readPages(sqlite::Connection& db, const std::string& table, const std::vector<ColumnInfo>& columns,
               const std::function<bool(const Page&)>& consumer) {
    const auto sql = db.queryValue("SELECT sql FROM sqlite_master WHERE name = ?", {table});
    const bool withoutRowid = sql && textOf(*sql) != nullptr &&
                              toUpperAscii(*textOf(*sql)).find("WITHOUT ROWID") != std::string::npos;

    std::vector<std::string> keys;
    if (withoutRowid) {
        std::vector<ColumnInfo> primary;
        for (const auto& column : columns) {
            if (column.pk > 0) primary.push_back(column);
        }
        std::stable_sort(primary.begin(), primary.end(), [](const auto& a, const auto& b) { return a.pk < b.pk; });
        for (const auto& column : primary) keys.push_back(column.name);
    } else {
        keys.push_back("rowid");
    }
    if (keys.empty()) refuse(kTableKeyMissing);

    std::vector<std::string> quotedKeys;
    for (const auto& key : keys) quotedKeys.push_back(sqlite::quoteIdentifier(key));
    const std::string order = join(quotedKeys, ",");
    const std::string head = std::string("SELECT ") + (withoutRowid ? "" : "rowid AS __portable_rowid__, ") +
                             "* FROM " + sqlite::quoteIdentifier(table) + " ";
    const std::string tail = " ORDER BY " + order + " LIMIT " + std::to_string(PortableBackupModule::kPageSize);
    std::vector<std::string> marks(keys.size(), "?");

    sqlite::Statement first(db, head + tail);
    sqlite::Statement next(db, head + "WHERE (" + order + ") > (" + join(marks, ",") + ")" + tail);

    std::vector<int> keyIndexes;
    sqlite::Params cursor;
    bool started = false;
    while (true) {
        sqlite::Statement& statement = started ? next : first;
        statement.bind(cursor);
        Page page;
        while (statement.step()) {
            if (page.columns.empty()) {
                for (int i = 0; i < statement.columnCount(); ++i) page.columns.push_back(statement.columnName(i));
            }
            std::vector<sqlite::Value> row;
            row.reserve(page.columns.size());
            for (int i = 0; i < statement.columnCount(); ++i) row.push_back(statement.columnValue(i));
            page.rows.push_back(std::move(row));
        }
        statement.reset();
        if (page.rows.empty()) return;

        if (keyIndexes.empty()) {
            for (const auto& key : keys) {
                const std::string& wanted = withoutRowid ? key : std::string(kRowidAlias);
                const auto found = std::find(page.columns.begin(), page.columns.end(), wanted);
                if (found == page.columns.end()) refuse(kTableKeyMissing);
                keyIndexes.push_back(static_cast<int>(found - page.columns.begin()));
            }
        }
        cursor.clear();
        for (int index : keyIndexes) cursor.push_back(page.rows.back()[static_cast<size_t>(index)]);
        started = true;
        if (!consumer(page)) return;
    }
}

// --- Moving managed paths -------------------------------------------------------------------------

class PathRewriter {
public:
    PathRewriter(const std::string& sourceRoot, const fs::path& localRoot) : _localRoot(localRoot.string()) {
        if (sourceRoot.empty()) refuse(kAssetRootInvalid);
        std::string root = sourceRoot;
        std::replace(root.begin(), root.end(), '\\', '/');
        while (!root.empty() && root.back() == '/') root.pop_back();
        _prefixLower = toLowerAscii(root) + "/";
    }

    // True when the text, under this name, is a managed path below the source root.
    bool applies(std::string_view name, const std::string& text) const {
        if (!isManagedKey(name)) return false;
        std::string slashed = text;
        std::replace(slashed.begin(), slashed.end(), '\\', '/');
        return startsWith(toLowerAscii(slashed), _prefixLower);
    }

    // The text moved below the local root; unchanged when it is no managed path below the source
    // root (other folders, URLs, data).
    std::string rewrite(std::string_view name, const std::string& text) const {
        if (!applies(name, text)) return text;
        std::string slashed = text;
        std::replace(slashed.begin(), slashed.end(), '\\', '/');
        const auto segments = split(std::string_view(slashed).substr(_prefixLower.size()), '/');
        std::string out = _localRoot;
        for (const auto& segment : segments) {
            if (segment == "..") refuse(kAssetPathInvalid);
        }
        for (const auto& segment : segments) {
            if (segment.empty()) continue;
            if (out.empty() || (out.back() != '/' && out.back() != static_cast<char>(fs::path::preferred_separator))) {
                out += static_cast<char>(fs::path::preferred_separator);
            }
            out += segment;
        }
        return out;
    }

    // The rewritten JSON text, or nothing when the document is not JSON or nothing in it changes.
    // With `nameForAll`, every string of the document counts as named so (a row that names its
    // field in another column).
    std::optional<std::string> rewriteJson(const std::string& text, const std::optional<std::string>& nameForAll = {}) const {
        bool wanted = false;
        const bool parsed = walkJsonStrings(text, [&](std::string_view name, const std::string& member) {
            wanted = wanted || applies(nameForAll ? std::string_view(*nameForAll) : name, member);
        });
        if (!parsed || !wanted) return std::nullopt;

        Json document = Json::parse(text, nullptr, false);
        if (document.is_discarded()) return std::nullopt;
        bool changed = false;
        std::vector<std::pair<Json*, std::string>> stack{{&document, std::string()}};
        while (!stack.empty()) {
            auto [value, name] = std::move(stack.back());
            stack.pop_back();
            if (value->is_object()) {
                for (auto it = value->begin(); it != value->end(); ++it) stack.emplace_back(&it.value(), it.key());
            } else if (value->is_array()) {
                for (auto& element : *value) stack.emplace_back(&element, name);
            } else if (value->is_string()) {
                const auto& old = value->get_ref<const std::string&>();
                std::string moved = rewrite(nameForAll ? *nameForAll : name, old);
                if (moved != old) {
                    *value = std::move(moved);
                    changed = true;
                }
            }
        }
        if (!changed) return std::nullopt;
        return document.dump();
    }

private:
    std::string _localRoot;
    std::string _prefixLower;
};

// A row that stores one field's value under the field's name ("member_field_values": field_key
// "profile_image", the path in value_json and display_value): that name, when it is a managed one.
std::optional<std::string> managedFieldOfRow(const Page& page, const std::vector<sqlite::Value>& row) {
    for (size_t i = 0; i < page.columns.size(); ++i) {
        if (page.columns[i] != "field_key") continue;
        const std::string* key = textOf(row[i]);
        if (key != nullptr && isManagedKey(*key)) return *key;
    }
    return std::nullopt;
}

void rewriteManagedPaths(sqlite::Connection& db, const std::string& sourceRoot, const fs::path& localRoot) {
    const PathRewriter rewriter(sourceRoot, localRoot);
    for (const auto& table : userTables(db)) {
        const auto columns = tableInfo(db, table);
        std::vector<std::string> keys;
        for (const auto& column : columns) {
            if (column.pk > 0) keys.push_back(column.name);
        }
        if (keys.empty()) continue;  // no declared primary key: rows cannot be addressed

        readPages(db, table, columns, [&](const Page& page) {
            std::vector<int> keyIndexes;
            for (const auto& key : keys) {
                const auto found = std::find(page.columns.begin(), page.columns.end(), key);
                if (found == page.columns.end()) return true;  // keys not readable: leave the table
                keyIndexes.push_back(static_cast<int>(found - page.columns.begin()));
            }
            for (const auto& row : page.rows) {
                const std::optional<std::string> field = managedFieldOfRow(page, row);
                std::vector<std::pair<std::string, std::string>> changes;
                for (size_t i = 0; i < page.columns.size(); ++i) {
                    const std::string& column = page.columns[i];
                    if (column == kRowidAlias || column == "field_key" ||
                        std::find(keys.begin(), keys.end(), column) != keys.end()) {
                        continue;
                    }
                    const std::string* text = textOf(row[i]);
                    if (text == nullptr) continue;
                    std::string updated = rewriter.rewrite(field ? *field : column, *text);
                    if (looksLikeJson(*text)) {
                        if (auto json = rewriter.rewriteJson(*text, field)) updated = std::move(*json);
                    }
                    if (updated != *text) changes.emplace_back(column, std::move(updated));
                }
                if (changes.empty()) continue;

                std::vector<std::string> sets;
                std::vector<std::string> conditions;
                sqlite::Params params;
                for (auto& [column, value] : changes) {
                    sets.push_back(sqlite::quoteIdentifier(column) + " = ?");
                    params.emplace_back(std::move(value));
                }
                for (size_t k = 0; k < keys.size(); ++k) {
                    conditions.push_back(sqlite::quoteIdentifier(keys[k]) + " = ?");
                    params.push_back(row[static_cast<size_t>(keyIndexes[k])]);
                }
                db.execute("UPDATE " + sqlite::quoteIdentifier(table) + " SET " + join(sets, ", ") + " WHERE " +
                               join(conditions, " AND "),
                           params);
            }
            return true;
        });
    }
}

// --- Files --------------------------------------------------------------------------------------

void copyContents(const fs::path& from, const fs::path& to) {
    std::ifstream in(from, std::ios::binary);
    if (!in) throw fs::filesystem_error("open", from, std::make_error_code(std::errc::io_error));
    // The target exists (owner-only); opening it truncates it and keeps its mode.
    std::ofstream out(to, std::ios::binary | std::ios::trunc);
    out << in.rdbuf();
    out.flush();
    if (in.bad() || !out) throw fs::filesystem_error("copy", from, to, std::make_error_code(std::errc::io_error));
}

bool startsWithPlainHeader(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::string header(15, '\0');
    in.read(header.data(), static_cast<std::streamsize>(header.size()));
    return in.gcount() == 15 && header == "SQLite format 3";
}

bool pathExists(const fs::path& path) {
    std::error_code ec;
    return fs::exists(path, ec);
}

// Attaches target under alias with key, exports the main database into it and detaches; the
// attached database is detached again on failure.
void exportInto(sqlite::Connection& db, const fs::path& target, const std::string& alias, const std::string& key) {
    // Bound parameters: neither the path nor the key ever appears in SQL text; the alias is ours.
    db.execute("ATTACH DATABASE ? AS " + alias + " KEY ?", {target.string(), key});
    try {
        db.execute("SELECT sqlcipher_export('" + alias + "')");
        BackupSnapshot::copyUserVersion(db, alias);
    } catch (...) {
        try {
            db.execute("DETACH DATABASE " + alias);
        } catch (...) {
        }
        throw;
    }
    db.execute("DETACH DATABASE " + alias);
}

}  // namespace

// --- The module -----------------------------------------------------------------------------------

PortableBackupModule::PortableBackupModule(SqliteDatabase& database, KeySource databaseKey, MigrationSource migrations)
    : _database(database), _databaseKey(std::move(databaseKey)), _migrations(std::move(migrations)) {
    if (!_migrations) _migrations = [] { return SqliteMigrationRegistry::all(); };
}

std::string PortableBackupModule::newestMigrationId() const { return BackupSnapshot::newestMigrationId(_migrations()); }

nlohmann::ordered_json PortableBackupModule::createPortableBackupSnapshot(
    const fs::path& path, const std::function<void(sqlite::Connection&)>& beforeInspection) {
    _database.requirePortableBackupOwner();
    if (pathExists(path)) refuse(kDestinationExists);
    if (path.has_parent_path()) fs::create_directories(path.parent_path());

    // A plaintext copy: owner-only from its first byte, and gone again when anything fails.
    SnapshotFile file(path);
    _database.withConnection([&](sqlite::Connection& live) {
        if (!live.queryOne("PRAGMA cipher_version")) refuse(kSqlcipherRequired);
        exportInto(live, file.path(), "portable_export", "");
    });
    Json description;
    {
        // One opening for the caller's writes and the inspection after them.
        auto db = openSnapshot(file.path(), {}, !beforeInspection);
        if (beforeInspection) beforeInspection(db);
        description = inspectPortable(db);
    }
    if (pathExists(path)) refuse(kDestinationExists);
    file.install();
    return description;
}

sqlite::Connection PortableBackupModule::openSnapshot(const fs::path& path, const SnapshotKey& key, bool readOnly) {
    std::optional<std::string> usable;
    if (key.kind == SnapshotKey::Kind::Installation) usable = _databaseKey();
    if (key.kind == SnapshotKey::Kind::Given) usable = key.given;
    return SqliteDatabase::openOutsideFile(path, usable,
                                           readOnly ? sqlite::Connection::OpenMode::ReadOnly
                                                    : sqlite::Connection::OpenMode::ReadWriteCreate);
}

nlohmann::ordered_json PortableBackupModule::inspectPortableBackupSnapshot(const fs::path& path,
                                                                           const SnapshotKey& key) {
    if (!pathExists(path)) refuse(kDatabaseMissing);
    auto connection = openSnapshot(path, key, true);
    return inspectPortable(connection);
}

nlohmann::ordered_json PortableBackupModule::inspectPortable(sqlite::Connection& db) {
    const auto integrity = db.query("PRAGMA integrity_check");
    if (integrity.size() != 1 || integrity.front().size() != 1 || integrity.front().begin().value() != "ok") {
        refuse(kDatabaseInvalid);
    }
    if (db.queryOne("PRAGMA foreign_key_check")) refuse(kForeignKeysInvalid);

    const std::string schema = BackupSnapshot::recordedSchemaVersion(db).value_or("");
    if (schema.empty()) refuse(kSchemaUnsupported);
    const std::string newest = newestMigrationId();
    if (schema > newest) refuse(kSchemaNewer);
    // A later program may have recorded its migrations without the schema version.
    if (db.tableExists("migrations")) {
        const auto latest = db.queryValue("SELECT max(id) FROM migrations");
        if (latest && textOf(*latest) != nullptr && *textOf(*latest) > newest) refuse(kSchemaNewer);
    }
    schema_trust::requireKnownSchema(db, SchemaReference::of(_migrations), schema == newest);

    const auto tenants = db.query("SELECT id, name FROM tenants LIMIT 2");
    if (tenants.size() != 1) refuse(kSingleTenantRequired);
    const Json& tenant = tenants.front();
    const std::string tenantId = jsonText(tenant["id"]);

    const auto libraries = db.query("SELECT id, tenant_id, name FROM libraries ORDER BY id");
    Json libraryIds = Json::array();
    for (const auto& library : libraries) {
        if (library["tenant_id"].is_null() || jsonText(library["tenant_id"]) != tenantId) refuse(kForeignTenant);
        libraryIds.push_back(library["id"]);
    }

    References references;
    for (const auto& table : userTables(db)) {
        const auto columns = tableInfo(db, table);
        const bool hasTenant =
            std::any_of(columns.begin(), columns.end(), [](const auto& column) { return column.name == "tenant_id"; });
        if (hasTenant && db.queryOne("SELECT 1 FROM " + sqlite::quoteIdentifier(table) +
                                         " WHERE tenant_id IS NOT NULL AND tenant_id != ? LIMIT 1",
                                     {tenantId})) {
            refuse(kForeignTenant);
        }
        readPages(db, table, columns, [&](const Page& page) {
            for (const auto& row : page.rows) {
                for (size_t i = 0; i < page.columns.size(); ++i) examineValue(page.columns[i], row[i], references);
            }
            return true;
        });
    }

    Json result = Json::object();
    result["schema"] = schema;
    result["tenant"] = tenant;
    result["tenantId"] = tenantId;
    result["libraries"] = Json(libraries);
    result["libraryIds"] = std::move(libraryIds);
    result["assetReferences"] = references.ordered();
    return result;
}

void PortableBackupModule::dropChangedTriggersAndViews(sqlite::Connection& db) {
    const SchemaReference& reference = SchemaReference::of(_migrations);
    const auto present = db.query("SELECT type, name, sql FROM sqlite_master WHERE type IN ('trigger', 'view')");
    for (const auto& row : present) {
        const std::string type = jsonText(row["type"]);
        const std::string name = jsonText(row["name"]);
        const auto found = reference.objects.find({type, name});
        if (found != reference.objects.end() && row["sql"].is_string() && found->second.sql == row["sql"].get<std::string>()) {
            continue;
        }
        db.execute(std::string(type == "view" ? "DROP VIEW IF EXISTS " : "DROP TRIGGER IF EXISTS ") +
                   sqlite::quoteIdentifier(name));
        debugPrint("PortableBackupModule: Dropped " + type + " " + sqlite::quoteIdentifier(name) +
                   " from the restore candidate (not as this version makes it).");
    }
}

void PortableBackupModule::installMissingTriggersAndViews(sqlite::Connection& db) {
    // An older database gets this version's objects from the migrations and module steps that
    // run when it is opened; one of this version has no such steps left and needs them now.
    const auto schema = BackupSnapshot::recordedSchemaVersion(db);
    if (!schema || *schema != newestMigrationId()) return;
    const SchemaReference& reference = SchemaReference::of(_migrations);
    std::set<std::string> present;
    for (const auto& row : db.query("SELECT lower(name) AS name FROM sqlite_master")) present.insert(jsonText(row["name"]));
    // Views first: triggers may read them. An object whose tables are not all here yet is left to
    // the module step that makes those tables, which makes it too.
    for (const char* type : {"view", "trigger"}) {
        for (const auto& [key, object] : reference.objects) {
            if (key.first != type || present.contains(toLowerAscii(key.second))) continue;
            const bool usable = std::all_of(object.uses.begin(), object.uses.end(),
                                            [&](const std::string& name) { return present.contains(name); }) &&
                                (key.first != "trigger" || present.contains(toLowerAscii(object.table)));
            if (!usable) continue;
            db.execute(object.sql);
            present.insert(toLowerAscii(key.second));
        }
    }
}

void PortableBackupModule::preparePortableRestore(const fs::path& localRoot, const fs::path& targetPath,
                                                  const std::string& sourceRoot, const fs::path& snapshotPath,
                                                  const SnapshotKey& snapshotKey) {
    if (pathExists(targetPath)) refuse(kDestinationExists);
    if (!pathExists(snapshotPath)) refuse(kDatabaseMissing);
    const std::optional<std::string> key = _databaseKey();

    // Everything below works on an owner-only copy, removed on every way out.
    SnapshotFile work(snapshotPath);
    copyContents(snapshotPath, work.path());
    if (targetPath.has_parent_path()) fs::create_directories(targetPath.parent_path());
    SnapshotFile target(targetPath);
    {
        auto db = openSnapshot(work.path(), snapshotKey, false);
        inspectPortable(db);
        if (!db.queryOne("PRAGMA cipher_version")) refuse(kSqlcipherRequired);
        // Before any write, so no trigger but this version's own fires.
        dropChangedTriggersAndViews(db);
        {
            sqlite::Transaction transaction(db);
            // A database-only archive may name no folder of its machine: nothing to move then.
            if (!sourceRoot.empty()) rewriteManagedPaths(db, sourceRoot, localRoot);
            installMissingTriggersAndViews(db);
            transaction.commit();
        }
        exportInto(db, target.path(), "portable_install", key.value_or(""));
    }
    {
        auto check = _database.openPortableDatabase(target.path(), true, true);
        inspectPortable(check);
    }
    if (startsWithPlainHeader(target.path())) refuse(kPlaintextInstallForbidden);
    if (pathExists(targetPath)) refuse(kDestinationExists);
    target.install();
}

}  // namespace shelvora
