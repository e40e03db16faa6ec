#pragma once

#include <string>
#include <string_view>

namespace shelvora::ScopedCatalogSql {

// SQL expressions that read one field of a catalogue record as one library sees it: the
// library's override in lc.local_metadata_json when the path is present (even as an empty text),
// else the shared record. They assume the aliases `c` (catalogs) and `lc` (library_catalogs) in
// the caller's query; an override that is not valid JSON counts as none.
const std::string& title();
const std::string& subtitle();
const std::string& publisher();
const std::string& isbn10();
const std::string& isbn13();
const std::string& author();
const std::string& edition();
const std::string& classification();
const std::string& subject();
const std::string& subjectsSearch();
// The record's call number (its first "call" classification) and ISSN (kept in the record's
// metadata).
const std::string& callNumber();
const std::string& issn();

// The two halves of a field for a caller that reads the overrides document once per row and applies
// it itself (scoped_catalog_overrides.h): the override's path and the shared record's expression.
struct FieldSource {
    std::string_view overridePath;
    std::string sharedSql;
};
const FieldSource& titleSource();
const FieldSource& subtitleSource();
const FieldSource& authorSource();
const FieldSource& callNumberSource();
const FieldSource& isbn10Source();
const FieldSource& isbn13Source();
const FieldSource& issnSource();

// An EXISTS condition with one parameter: true when any author name of the record, as the library
// sees it, matches. Mode "exact" compares with "=" (bind the lower-cased text); any other mode
// uses LIKE with ESCAPE '\' (bind a pattern of the lower-cased text made with
// sqlite::escapeLike, for example escapeLike(text) + "%").
std::string authorSearch(std::string_view mode);

// One of the expressions above (authorSearch's too) for a list of one library whose rows include
// the organization's records the library does not hold (no holding: lc's columns are null; the
// alias `tc`, tenant_catalogs, names the record). Each row reads the overrides it shows: its
// holding's, or where it has none the organization record's.
std::string withOrganizationRecordOverrides(const std::string& expression);

}  // namespace shelvora::ScopedCatalogSql
