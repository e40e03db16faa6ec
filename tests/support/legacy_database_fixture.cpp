#include "support/legacy_database_fixture.h"

#include "core/database/legacy_migration/legacy_database_reader.h"

namespace shelvora::testing {

namespace {

std::string quoted(const std::string& name) {
    std::string out = "\"";
    for (const char c : name) {
        out.push_back(c);
        if (c == '"') out.push_back('"');
    }
    return out + "\"";
}

sqlite::Value valueOf(const nlohmann::ordered_json& value) {
    if (value.is_null()) return nullptr;
    if (value.is_string()) return value.get<std::string>();
    if (value.is_number_integer()) return value.get<long long>();
    if (value.is_number()) return value.get<double>();
    if (value.is_boolean()) return value.get<bool>();
    return value.dump();
}

}  // namespace

legacy_migration::LegacyMigrationSession LegacyDatabaseFixture::sessionOf(sqlite::Connection& db) {
    legacy_migration::LegacyMigrationSession session;
    session.sourceFingerprint = std::string(64, 'a');
    for (const auto& row : db.query("SELECT name FROM sqlite_master WHERE type = 'table' ORDER BY name")) {
        const auto table = row["name"].get<std::string>();
        session.tables.push_back(table);
        for (const auto& info : db.query("PRAGMA table_info(" + quoted(table) + ")")) {
            session.columns[table].push_back(info["name"].get<std::string>());
        }
    }
    return session;
}

LegacyDatabaseFixture::LegacyDatabaseFixture(std::filesystem::path file)
    : _file(std::move(file)), _db(sqlite::Connection::open(_file, sqlite::Connection::OpenMode::ReadWriteCreate)) {}

LegacyDatabaseFixture& LegacyDatabaseFixture::table(const std::string& name, const std::vector<std::string>& columns,
                                                    bool withoutRowId) {
    std::string sql = "CREATE TABLE " + quoted(name) + " (";
    for (std::size_t i = 0; i < columns.size(); ++i) {
        if (i > 0) sql += ", ";
        sql += quoted(columns[i]) + " TEXT";
        if (withoutRowId && i == 0) sql += " PRIMARY KEY";
    }
    sql += ")";
    if (withoutRowId) sql += " WITHOUT ROWID";
    _db.execute(sql);
    return *this;
}

LegacyDatabaseFixture& LegacyDatabaseFixture::row(const std::string& table, const Json& values) {
    std::string names;
    std::string marks;
    sqlite::Params params;
    for (const auto& [column, value] : values.items()) {
        if (!names.empty()) {
            names += ", ";
            marks += ", ";
        }
        names += quoted(column);
        marks += "?";
        params.push_back(valueOf(value));
    }
    _db.execute("INSERT INTO " + quoted(table) + " (" + names + ") VALUES (" + marks + ")", params);
    return *this;
}

LegacyDatabaseFixture& LegacyDatabaseFixture::execute(const std::string& sql, const sqlite::Params& params) {
    _db.execute(sql, params);
    return *this;
}

LegacyDatabaseFixture& LegacyDatabaseFixture::coreTables() {
    table("borrowerDetails", {"brrId", "brrName", "brrCategory", "memPlan", "brrEmail", "brrImage", "addInfo1"});
    table("borrowerSettings", {"catId", "catName", "capInfo"});
    table("issuedItem", {"brrId", "itemAccn", "issueDate", "dueDate", "itemReturned"});
    table("generalSettings", {"libraryName", "currency"});
    row("generalSettings", {{"libraryName", "Old Town Library"}, {"currency", "BDT"}});
    return *this;
}

LegacyDatabaseFixture& LegacyDatabaseFixture::itemTable(ImageColumn image) {
    std::vector<std::string> columns{"itemTitle", "itemAccession", "itemCat", "itemAuthor"};
    if (image == ImageColumn::imagePath || image == ImageColumn::both) columns.push_back("imagePath");
    if (image == ImageColumn::itemImage || image == ImageColumn::both) columns.push_back("itemImage");
    return table("itemDetails", columns);
}

LegacyDatabaseFixture& LegacyDatabaseFixture::historyTables() {
    table("reservationList", {"brrId", "itemAccession", "resDate"});
    table("paymentDetails", {"brrId", "amount", "payDate"});
    return table("lostDamage", {"itemAccession", "status"});
}

LegacyDatabaseFixture& LegacyDatabaseFixture::borrower(const std::string& id, const std::string& name) {
    return row("borrowerDetails", {{"brrId", id}, {"brrName", name}});
}

LegacyDatabaseFixture& LegacyDatabaseFixture::item(const std::string& accession, const std::string& title,
                                                   const Json& extra) {
    Json values{{"itemAccession", accession}, {"itemTitle", title}};
    for (const auto& [column, value] : extra.items()) values[column] = value;
    return row("itemDetails", values);
}

LegacyDatabaseFixture& LegacyDatabaseFixture::issue(const std::string& borrowerId, const std::string& accession) {
    return row("issuedItem", {{"brrId", borrowerId}, {"itemAccn", accession}});
}

void LegacyDatabaseFixture::writeSample(const std::filesystem::path& file) {
    LegacyDatabaseFixture db(file);
    db.coreTables().itemTable().historyTables();
    db.row("borrowerSettings", {{"catId", "1"}, {"catName", "Student"}, {"capInfo", "1:Roll number$2-Class"}});
    db.borrower("B1", "Amina Rahman").borrower("B2", "Rafiq Islam");
    db.item("ACC-1", "Gitanjali", {{"itemCat", "Book"}}).item("ACC-2", "Pather Panchali", {{"itemCat", "Book"}});
    db.issue("B1", "ACC-1");
}

legacy_migration::LegacyMigrationSession LegacyDatabaseFixture::analyzeCopy(const std::filesystem::path& file) {
    legacy_migration::LegacyDatabaseReader::Source source;
    source.runId = "run-1";
    source.sourceFingerprint = std::string(64, 'f');
    source.workingCopyPath = file.string();
    source.workingDirectory = file.parent_path().string();
    return legacy_migration::LegacyDatabaseReader().analyze(source);
}

void LegacyDatabaseFixture::writeHostile(const std::filesystem::path& file, std::int64_t blobBytes) {
    LegacyDatabaseFixture db(file);
    db.coreTables().itemTable(ImageColumn::both).historyTables();
    db.item("H-1", "Escape", {{"imagePath", "../../outside/secret.jpg"}});
    db.item("H-2", "Windows escape", {{"imagePath", "..\\..\\outside\\secret.jpg"}});
    db.item("H-3", "Absolute", {{"imagePath", "/etc/passwd"}});
    db.execute("INSERT INTO itemDetails (itemAccession, itemTitle, itemImage) VALUES ('H-4', 'Huge', zeroblob(?))",
               {static_cast<long long>(blobBytes)});
    db.execute("INSERT INTO itemDetails (itemAccession, itemTitle) VALUES ('H-5', CAST(x'48E9FF6C6C6F' AS TEXT))");
    db.row("issuedItem", {{"brrId", "B9"}, {"itemAccn", "H-1"}, {"issueDate", "31/02/2019"}, {"dueDate", "99999-01-01"}});
    db.borrower("B1", "Bad \"quoted\" name");
    db.table("wishList", {"wishId", "note"}, true);
    db.row("wishList", {{"wishId", "1"}, {"note", "kept"}});
    db.table("odd\"table", {"we\"ird", "plain"});
    db.row("odd\"table", {{"we\"ird", "1"}, {"plain", "x"}});
}

}  // namespace shelvora::testing
