#include "core/database/sqlite/scoped_catalog_sql.h"

#include <gtest/gtest.h>

#include "core/database/sqlite/sqlite_connection.h"

namespace shelvora {
namespace SHELVORA_UNIT_ID {
namespace {

using sqlite::Connection;

// The catalogue tables the expressions read, reduced to the columns they use.
Connection catalogue() {
    auto db = Connection::openInMemory();
    db.execute(R"(
        CREATE TABLE catalogs (id TEXT PRIMARY KEY, primary_title TEXT, subtitle TEXT, publisher_name TEXT,
                               isbn_10 TEXT, isbn_13 TEXT, subjects_json TEXT);
        CREATE TABLE library_catalogs (id TEXT PRIMARY KEY, catalog_id TEXT, local_metadata_json TEXT);
        CREATE TABLE catalog_contributors (id TEXT, catalog_id TEXT, name TEXT, role TEXT, display_order INTEGER);
        CREATE TABLE catalog_publications (id TEXT, catalog_id TEXT, edition TEXT, created_at TEXT);
        CREATE TABLE catalog_classifications (id TEXT, catalog_id TEXT, value TEXT, created_at TEXT);
        INSERT INTO catalogs VALUES ('c1', 'Shared Title', 'Shared Sub', 'Shared Pub', '0123456789',
                                     '9780123456789', '["History","Science"]');
        INSERT INTO catalog_contributors VALUES ('a2', 'c1', 'Second Author', 'author', 2);
        INSERT INTO catalog_contributors VALUES ('a1', 'c1', 'First Author', 'author', 1);
        INSERT INTO catalog_contributors VALUES ('e1', 'c1', 'An Editor', 'editor', 0);
        INSERT INTO catalog_contributors VALUES ('n1', 'c1', 'No_Role Person', NULL, 3);
        INSERT INTO catalog_contributors VALUES ('n2', 'c1', 'Noxious Writer', 'Author', 4);
        INSERT INTO catalog_publications VALUES ('p1', 'c1', '1st', '2026-01-01');
        INSERT INTO catalog_publications VALUES ('p2', 'c1', '2nd', '2026-02-01');
        INSERT INTO catalog_classifications VALUES ('k2', 'c1', '900', '2026-02-01');
        INSERT INTO catalog_classifications VALUES ('k1', 'c1', '500', '2026-01-01');
    )");
    return db;
}

nlohmann::ordered_json fieldFor(Connection& db, const std::string& expression, const std::optional<std::string>& overrides) {
    db.execute("DELETE FROM library_catalogs");
    db.execute("INSERT INTO library_catalogs VALUES ('lc1', 'c1', ?)", {overrides});
    return db.queryValue("SELECT " + expression +
                         " FROM library_catalogs lc JOIN catalogs c ON c.id = lc.catalog_id WHERE lc.id = 'lc1'")
        ->toJson();
}

TEST(ScopedCatalogSql, ReadsTheLibraryOverrideOrTheSharedRecord) {
    auto db = catalogue();
    struct Case {
        std::string name;
        const std::string& expression;
        std::optional<std::string> overrides;
        nlohmann::ordered_json expected;
    };
    const std::vector<Case> cases = {
        {"title without override", ScopedCatalogSql::title(), std::nullopt, "Shared Title"},
        {"title overridden", ScopedCatalogSql::title(), R"({"dataFields":{"basic":{"title":"Local"}}})", "Local"},
        {"empty override title wins", ScopedCatalogSql::title(), R"({"dataFields":{"basic":{"title":""}}})", ""},
        {"invalid override ignored", ScopedCatalogSql::title(), "{not json", "Shared Title"},
        {"subtitle", ScopedCatalogSql::subtitle(), "{}", "Shared Sub"},
        {"publisher", ScopedCatalogSql::publisher(), R"({"dataFields":{"basic":{"publisher":"P"}}})", "P"},
        {"isbn10", ScopedCatalogSql::isbn10(), std::nullopt, "0123456789"},
        {"isbn13", ScopedCatalogSql::isbn13(), std::nullopt, "9780123456789"},
        {"first author by display order", ScopedCatalogSql::author(), std::nullopt, "First Author"},
        {"author overridden", ScopedCatalogSql::author(), R"({"dataFields":{"basic":{"author":"Local A"}}})",
         "Local A"},
        {"newest edition", ScopedCatalogSql::edition(), std::nullopt, "2nd"},
        {"edition overridden", ScopedCatalogSql::edition(), R"({"dataFields":{"publication":{"edition":"3rd"}}})",
         "3rd"},
        {"oldest classification", ScopedCatalogSql::classification(), std::nullopt, "500"},
        {"lcc before generic classification", ScopedCatalogSql::classification(),
         R"({"dataFields":{"classification":{"lcc":"QA76","classification":"X"}}})", "QA76"},
        {"ddc before lcc", ScopedCatalogSql::classification(),
         R"({"dataFields":{"classification":{"ddc":"005.1","lcc":"QA76"}}})", "005.1"},
        {"first subject", ScopedCatalogSql::subject(), std::nullopt, "History"},
        {"subjects for search", ScopedCatalogSql::subjectsSearch(), std::nullopt, R"(["History","Science"])"},
        {"subject overridden", ScopedCatalogSql::subject(), R"({"dataFields":{"basic":{"subject":"Art"}}})", "Art"},
    };
    for (const auto& c : cases) EXPECT_EQ(fieldFor(db, c.expression, c.overrides), c.expected) << c.name;
}

TEST(ScopedCatalogSql, AuthorSearchMatchesExactlyOrByPattern) {
    auto db = catalogue();
    auto matches = [&](std::string_view mode, const std::string& bound, const std::optional<std::string>& overrides) {
        db.execute("DELETE FROM library_catalogs");
        db.execute("INSERT INTO library_catalogs VALUES ('lc1', 'c1', ?)", {overrides});
        const std::string sql = "SELECT COUNT(*) FROM library_catalogs lc JOIN catalogs c ON c.id = lc.catalog_id "
                                "WHERE " + ScopedCatalogSql::authorSearch(mode);
        return db.queryValue(sql, {bound})->toJson().get<int>() > 0;
    };
    EXPECT_NE(ScopedCatalogSql::authorSearch("exact").find("= ?)"), std::string::npos);
    EXPECT_NE(ScopedCatalogSql::authorSearch("starts").find("LIKE ?"), std::string::npos);

    EXPECT_TRUE(matches("exact", "second author", std::nullopt));
    EXPECT_FALSE(matches("exact", "second", std::nullopt));
    EXPECT_FALSE(matches("exact", "an editor", std::nullopt));
    // A contributor without a role counts as an author; a literal underscore is matched literally.
    EXPECT_TRUE(matches("starts", sqlite::escapeLike("no_role") + "%", std::nullopt));
    EXPECT_TRUE(matches("starts", sqlite::escapeLike("noxious") + "%", std::nullopt));
    EXPECT_FALSE(matches("starts", sqlite::escapeLike("nox_") + "%", std::nullopt));
    EXPECT_TRUE(matches("contains", "%" + sqlite::escapeLike("first") + "%", std::nullopt));
    // An override replaces the contributor list.
    const std::string overrides = R"({"dataFields":{"basic":{"author":"Local Writer"}}})";
    EXPECT_TRUE(matches("exact", "local writer", overrides));
    EXPECT_FALSE(matches("exact", "first author", overrides));
}

}  // namespace
}  // namespace SHELVORA_UNIT_ID
}  // namespace shelvora
