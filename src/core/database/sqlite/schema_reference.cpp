#include "core/database/sqlite/schema_reference.h"

#include <array>
#include <cctype>
#include <filesystem>
#include <memory>
#include <mutex>
#include <random>
#include <vector>

#include "core/database/sqlite/backup_snapshot.h"
#include "core/database/sqlite/database_key_provider.h"
#include "core/database/sqlite/modules/collection_item_module.h"
#include "core/database/sqlite/modules/collection_material_type_module.h"
#include "core/database/sqlite/modules/dashboard_module.h"
#include "core/database/sqlite/modules/navigation_count_module.h"
#include "core/database/sqlite/sqlite_connection.h"
#include "core/database/sqlite/sqlite_database.h"
#include "core/utils/debug_print.h"
#include "core/utils/text.h"

namespace shelvora {
namespace {

namespace fs = std::filesystem;

// The scratch store is a throwaway file of this process: it carries no data and needs no key.
class UnkeyedScratchProvider final : public DatabaseKeyProvider {
public:
    DatabaseKeys keys(bool) override { return {}; }
};

std::string schemaText(const nlohmann::json& value) { return value.is_string() ? value.get<std::string>() : ""; }

struct SchemaToken {
    enum class Kind { Word, Quoted, Punct } kind;
    std::string text;
};
std::vector<SchemaToken> schemaTokens(const std::string& sql);

SchemaReference buildSchemaReference(const std::function<MigrationList()>& migrations) {
    std::random_device device;
    const fs::path folder =
        fs::temp_directory_path() / ("shelvora-schema-" + std::to_string(device()) + std::to_string(device()));
    fs::create_directories(folder);
    fs::permissions(folder, fs::perms::owner_all);
    SchemaReference reference;
    try {
        SqliteDatabaseOptions options;
        options.databaseFile = folder / "reference.sqlite";
        options.keyProvider = std::make_shared<UnkeyedScratchProvider>();
        options.migrations = migrations;
        SqliteDatabase store(std::move(options));
        store.init();
        // The steps a store takes when it is first used, as the live one has taken them.
        try {
            store.collectionItems().ensureCollectionSchemaForLegacyMigration();
            store.navigationCounts().ensureSchema();
            store.materialTypes().ensureMaterialTypeSchemaForLegacyMigration();
            store.dashboard().ensureSchema();
        } catch (const std::exception& error) {
            // A list of migrations without the catalogue's (tests) has no module objects.
            debugPrint(std::string("SchemaReference: module steps skipped: ") + error.what());
        }
        store.withConnection([&](sqlite::Connection& db) {
            for (const auto& row : db.query("SELECT type, name, tbl_name, sql FROM sqlite_master "
                                            "WHERE type IN ('trigger', 'view', 'table', 'index') AND sql IS NOT NULL")) {
                const std::string type = schemaText(row["type"]);
                const std::string sql = schemaText(row["sql"]);
                reference.objects[{type, schemaText(row["name"])}] = {schemaText(row["tbl_name"]), sql};
                if (type == "table" || type == "index") reference.functions.merge(schema_trust::calledFunctions(sql));
            }
        });
        store.close();
        std::set<std::string> relations;
        for (const auto& [key, object] : reference.objects) {
            if (key.first == "table" || key.first == "view") relations.insert(toLowerAscii(key.second));
        }
        for (auto& [key, object] : reference.objects) {
            if (key.first != "trigger" && key.first != "view") continue;
            for (const SchemaToken& token : schemaTokens(object.sql)) {
                if (token.kind != SchemaToken::Kind::Punct && relations.contains(token.text) &&
                    token.text != toLowerAscii(key.second)) {
                    object.uses.insert(token.text);
                }
            }
        }
    } catch (...) {
        std::error_code ignored;
        fs::remove_all(folder, ignored);
        throw;
    }
    std::error_code ignored;
    fs::remove_all(folder, ignored);
    return reference;
}

// --- Reading definitions ------------------------------------------------------------------------

// Words, quoted names and single punctuation marks; string literals and comments are skipped.
std::vector<SchemaToken> schemaTokens(const std::string& sql) {
    std::vector<SchemaToken> out;
    std::size_t i = 0;
    const std::size_t n = sql.size();
    while (i < n) {
        const char c = sql[i];
        if (std::isspace(static_cast<unsigned char>(c))) {
            ++i;
        } else if (c == '-' && i + 1 < n && sql[i + 1] == '-') {
            while (i < n && sql[i] != '\n') ++i;
        } else if (c == '/' && i + 1 < n && sql[i + 1] == '*') {
            const auto end = sql.find("*/", i + 2);
            i = end == std::string::npos ? n : end + 2;
        } else if (c == '\'') {
            for (++i; i < n; ++i) {
                if (sql[i] == '\'' && (i + 1 >= n || sql[i + 1] != '\'')) break;
                if (sql[i] == '\'') ++i;
            }
            ++i;
            out.push_back({SchemaToken::Kind::Quoted, "''"});
        } else if (c == '"' || c == '`' || c == '[') {
            const char close = c == '[' ? ']' : c;
            std::string name;
            for (++i; i < n; ++i) {
                if (sql[i] == close && (close == ']' || i + 1 >= n || sql[i + 1] != close)) break;
                if (sql[i] == close) ++i;
                name += sql[i];
            }
            ++i;
            out.push_back({SchemaToken::Kind::Quoted, toLowerAscii(name)});
        } else if (std::isalnum(static_cast<unsigned char>(c)) || c == '_' || static_cast<unsigned char>(c) >= 0x80) {
            std::string word;
            while (i < n && (std::isalnum(static_cast<unsigned char>(sql[i])) || sql[i] == '_' || sql[i] == '$' ||
                             static_cast<unsigned char>(sql[i]) >= 0x80)) {
                word += sql[i++];
            }
            out.push_back({SchemaToken::Kind::Word, toLowerAscii(word)});
        } else {
            out.push_back({SchemaToken::Kind::Punct, std::string(1, c)});
            ++i;
        }
    }
    return out;
}

// Words after which a name followed by "(" is a call: the word opens or continues an expression.
constexpr std::array<std::string_view, 21> kExpressionWords = {
    "default", "and", "or", "not", "when", "then", "else", "case", "is", "where", "between",
    "like", "glob", "regexp", "match", "escape", "collate", "return", "select", "by", "filter"};

// Words that are followed by "(" without being calls.
constexpr std::array<std::string_view, 14> kParenthesisedWords = {
    "check", "unique", "key", "in", "as", "cast", "exists", "values", "over", "constraint",
    "primary", "foreign", "references", "using"};

// Harmless built-in functions of the engine (deterministic or reading only the clock).
constexpr std::array<std::string_view, 44> kHarmlessFunctions = {
    "abs", "char", "coalesce", "date", "datetime", "format", "glob", "hex", "ifnull", "iif", "instr",
    "julianday", "length", "like", "likely", "lower", "ltrim", "max", "min", "nullif", "octet_length", "printf",
    "quote", "random", "randomblob", "replace", "round", "rtrim", "sign", "strftime", "substr", "substring",
    "time", "timediff", "trim", "typeof", "unicode", "unixepoch", "unlikely", "upper", "json", "json_valid",
    "json_extract", "json_type"};

template <std::size_t N>
bool amongSchemaWords(const std::array<std::string_view, N>& words, const std::string& word) {
    for (const auto candidate : words) {
        if (candidate == word) return true;
    }
    return false;
}

}  // namespace

namespace {

std::mutex& referenceMutex() {
    static std::mutex mutex;
    return mutex;
}

SchemaReference::Source& referenceSource() {
    static SchemaReference::Source source;
    return source;
}

}  // namespace

const SchemaReference& SchemaReference::of(const std::function<MigrationList()>& migrations) {
    static std::map<std::string, std::unique_ptr<SchemaReference>> built;
    std::string key;
    for (const auto& migration : migrations()) key += migration->id() + "\n";
    std::lock_guard lock(referenceMutex());
    auto& slot = built[key];
    if (!slot) {
        const auto inPlace = [&] { return build(migrations); };
        const Source& source = referenceSource();
        slot = std::make_unique<SchemaReference>(source ? source(key, inPlace) : inPlace());
    }
    return *slot;
}

SchemaReference SchemaReference::build(const std::function<MigrationList()>& migrations) {
    return buildSchemaReference(migrations);
}

void SchemaReference::setSourceForTesting(Source source) {
    std::lock_guard lock(referenceMutex());
    referenceSource() = std::move(source);
}

namespace schema_trust {

std::set<std::string> calledFunctions(const std::string& definition) {
    std::set<std::string> called;
    const auto list = schemaTokens(definition);
    for (std::size_t i = 0; i + 1 < list.size(); ++i) {
        const SchemaToken& name = list[i];
        if (name.kind == SchemaToken::Kind::Punct || list[i + 1].text != "(") continue;
        if (name.kind == SchemaToken::Kind::Word && amongSchemaWords(kParenthesisedWords, name.text)) continue;
        if (i == 0) continue;
        const SchemaToken& before = list[i - 1];
        const bool startsExpression = before.kind == SchemaToken::Kind::Punct
                                          ? before.text != "."
                                          : before.kind == SchemaToken::Kind::Word && amongSchemaWords(kExpressionWords, before.text);
        if (startsExpression) called.insert(name.text);
    }
    return called;
}

void requireKnownSchema(sqlite::Connection& db, const SchemaReference& reference, bool sameVersion) {
    for (const auto& row : db.query("SELECT type, name, sql FROM sqlite_master WHERE sql IS NOT NULL")) {
        const std::string type = schemaText(row["type"]);
        const std::string name = schemaText(row["name"]);
        const std::string sql = schemaText(row["sql"]);
        const auto known = reference.objects.find({type, name});
        if (type == "trigger" || type == "view") {
            if (known == reference.objects.end() && sameVersion) throw PortableBackupException("portable_schema_foreign");
            continue;
        }
        if (known != reference.objects.end() && known->second.sql == sql) continue;
        for (const std::string& function : calledFunctions(sql)) {
            if (!reference.functions.contains(function) && !amongSchemaWords(kHarmlessFunctions, function)) {
                throw PortableBackupException("portable_schema_foreign");
            }
        }
    }
}

}  // namespace schema_trust
}  // namespace shelvora
