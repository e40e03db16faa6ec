#include "core/database/sqlite/scoped_catalog_sql.h"

namespace shelvora::ScopedCatalogSql {

namespace {

// The library's overrides; an invalid or missing value reads as an empty object.
constexpr std::string_view kOverrides =
    "CASE WHEN json_valid(lc.local_metadata_json) THEN lc.local_metadata_json ELSE '{}' END";

std::string overrideOr(std::string_view path, std::string_view fallback) {
    std::string sql = "CASE WHEN json_type(";
    sql += kOverrides;
    sql += ", '";
    sql += path;
    sql += "') IS NOT NULL THEN json_extract(";
    sql += kOverrides;
    sql += ", '";
    sql += path;
    sql += "') ELSE ";
    sql += fallback;
    sql += " END";
    return sql;
}

}  // namespace

const FieldSource& titleSource() {
    static const FieldSource source{"$.dataFields.basic.title", "c.primary_title"};
    return source;
}

const FieldSource& subtitleSource() {
    static const FieldSource source{"$.dataFields.basic.subtitle", "c.subtitle"};
    return source;
}

const FieldSource& isbn10Source() {
    static const FieldSource source{"$.dataFields.basic.isbn10", "c.isbn_10"};
    return source;
}

const FieldSource& isbn13Source() {
    static const FieldSource source{"$.dataFields.basic.isbn13", "c.isbn_13"};
    return source;
}

const FieldSource& callNumberSource() {
    static const FieldSource source{
        "$.dataFields.classification.callNumber",
        "(SELECT scoped_call.value FROM catalog_classifications scoped_call WHERE scoped_call.catalog_id=c.id AND "
        "scoped_call.scheme='call' ORDER BY scoped_call.created_at,scoped_call.id LIMIT 1)"};
    return source;
}

const FieldSource& issnSource() {
    static const FieldSource source{
        "$.dataFields.basic.issn",
        "CASE WHEN json_valid(c.metadata_json) THEN json_extract(c.metadata_json, '$.basic.issn') END"};
    return source;
}

const FieldSource& authorSource() {
    static const FieldSource source{
        "$.dataFields.basic.author",
        "(SELECT scoped_author.name FROM catalog_contributors scoped_author WHERE "
        "scoped_author.catalog_id=c.id AND scoped_author.role='author' ORDER BY "
        "scoped_author.display_order LIMIT 1)"};
    return source;
}

const std::string& title() {
    static const std::string sql = overrideOr(titleSource().overridePath, titleSource().sharedSql);
    return sql;
}

const std::string& subtitle() {
    static const std::string sql = overrideOr(subtitleSource().overridePath, subtitleSource().sharedSql);
    return sql;
}

const std::string& publisher() {
    static const std::string sql = overrideOr("$.dataFields.basic.publisher", "c.publisher_name");
    return sql;
}

const std::string& isbn10() {
    static const std::string sql = overrideOr(isbn10Source().overridePath, isbn10Source().sharedSql);
    return sql;
}

const std::string& isbn13() {
    static const std::string sql = overrideOr(isbn13Source().overridePath, isbn13Source().sharedSql);
    return sql;
}

const std::string& subjectsSearch() {
    static const std::string sql = overrideOr("$.dataFields.basic.subject", "c.subjects_json");
    return sql;
}

const std::string& subject() {
    static const std::string sql =
        overrideOr("$.dataFields.basic.subject", "json_extract(c.subjects_json, '$[0]')");
    return sql;
}

const std::string& callNumber() {
    static const std::string sql = overrideOr(callNumberSource().overridePath, callNumberSource().sharedSql);
    return sql;
}

const std::string& issn() {
    static const std::string sql = overrideOr(issnSource().overridePath, issnSource().sharedSql);
    return sql;
}

const std::string& author() {
    static const std::string sql = overrideOr(authorSource().overridePath, authorSource().sharedSql);
    return sql;
}

const std::string& edition() {
    static const std::string sql = overrideOr(
        "$.dataFields.publication.edition",
        "(SELECT edition FROM catalog_publications scoped_pub WHERE scoped_pub.catalog_id=c.id ORDER BY "
        "scoped_pub.created_at DESC,scoped_pub.id DESC LIMIT 1)");
    return sql;
}

const std::string& classification() {
    static const std::string sql = overrideOr(
        "$.dataFields.classification.ddc",
        overrideOr("$.dataFields.classification.lcc",
                   overrideOr("$.dataFields.classification.classification",
                              "(SELECT value FROM catalog_classifications scoped_class WHERE "
                              "scoped_class.catalog_id=c.id ORDER BY scoped_class.created_at LIMIT 1)")));
    return sql;
}

std::string authorSearch(std::string_view mode) {
    const std::string overrides(kOverrides);
    std::string sql = "EXISTS (SELECT 1 FROM (SELECT json_extract(" + overrides +
                      ", '$.dataFields.basic.author') AS name WHERE json_type(" + overrides +
                      ", '$.dataFields.basic.author') IS NOT NULL UNION ALL SELECT contributor_match.name FROM "
                      "catalog_contributors contributor_match WHERE contributor_match.catalog_id=c.id AND "
                      "LOWER(COALESCE(contributor_match.role,'author'))='author' AND NOT (json_type(" +
                      overrides +
                      ", '$.dataFields.basic.author') IS NOT NULL)) scoped_author_match WHERE "
                      "LOWER(scoped_author_match.name) ";
    // The pattern is bound; ESCAPE lets callers match a literal % or _ in a name.
    sql += mode == "exact" ? "= ?)" : "LIKE ? ESCAPE '\\')";
    return sql;
}

std::string withOrganizationRecordOverrides(const std::string& expression) {
    static const std::string kOrganizationOverrides =
        "CASE WHEN json_valid(COALESCE(lc.local_metadata_json, tc.local_metadata_json)) THEN "
        "COALESCE(lc.local_metadata_json, tc.local_metadata_json) ELSE '{}' END";
    const std::string_view overrides = kOverrides;
    std::string sql;
    sql.reserve(expression.size());
    std::size_t from = 0;
    for (auto at = expression.find(overrides); at != std::string::npos; at = expression.find(overrides, from)) {
        sql.append(expression, from, at - from);
        sql += kOrganizationOverrides;
        from = at + overrides.size();
    }
    sql.append(expression, from, std::string::npos);
    return sql;
}

}  // namespace shelvora::ScopedCatalogSql
