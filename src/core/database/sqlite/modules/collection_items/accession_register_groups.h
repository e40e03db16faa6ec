#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "core/database/sqlite/sqlite_connection.h"

namespace shelvora::collection {

// A copy column the register orders by, ties broken by accession number and then id ascending,
// and the index that holds the organization's numbered live copies in that order (copy_register_status_index.h).
struct RegisterGroupColumn {
    const char* column;  // "cp.status"
    const char* index;
    // Where the column's values are read from when not from the copies on `index`: a FROM clause
    // whose WHERE names the organization as its one parameter.
    const char* values = nullptr;
};

const RegisterGroupColumn& registerStatusColumn();
const RegisterGroupColumn& registerCreatedColumn();

// One group of a page's walk: the copies (aliases cp, as a FROM clause names them, with the index
// that holds them in accession order) that pass `test` with `args`.
struct RegisterGroup {
    std::string from;
    std::string test;
    sqlite::Params args;
    // Reads `want` of the group's copies in that order after the first `skip`, where sorting them
    // all on `from` would read too many; `from` then only counts the copies a deep page passes.
    std::function<std::vector<std::int64_t>(int want, std::int64_t skip)> read = {};
};

// The rowids of one page of groups visited in order, each group's copies in accession-number order
// and then id, until the page is full; a deep page counts the copies of the groups it passes (up to
// the rows still to skip). `where` (aliases cp) and `args` are the register's copy conditions.
std::vector<std::int64_t> registerGroupsPage(sqlite::Connection& db, const std::function<std::optional<RegisterGroup>()>& nextGroup,
                                             const std::string& where, const sqlite::Params& args, int limit, int offset);

// The rowids of one page of the register ordered by `column` (NULL first ascending, last
// descending) and then accession number and id ascending. Sorting every copy for one page would hold
// the store for seconds, so the column's values are visited in order, one seek each, and each
// value's copies read on the index in accession order (then id) until the page is full; a deep page counts
// the copies of the values it passes. `where` (aliases cp; it names the organization, the live
// and numbered copies) and `args` are the register's copy conditions.
std::vector<std::int64_t> registerGroupPage(sqlite::Connection& db, const RegisterGroupColumn& column,
                                            const std::string& tenantId, bool ascending, const std::string& where,
                                            const sqlite::Params& args, int limit, int offset);

// The distinct values of a column in the register's order (NULL first ascending, last
// descending), one seek each.
class RegisterValueWalk {
public:
    RegisterValueWalk(sqlite::Connection& db, const RegisterGroupColumn& column, std::string tenantId, bool ascending);
    // The next value (nullopt inside: NULL), or nothing past the last.
    std::optional<std::optional<sqlite::Value>> next();
    // The group of the copies whose column holds `value`, read on the column's own index.
    RegisterGroup groupOf(const std::optional<sqlite::Value>& value) const;

private:
    sqlite::Connection& _db;
    const RegisterGroupColumn& _column;
    std::string _tenantId;
    bool _ascending;
    bool _started = false;
    bool _done = false;
    std::optional<sqlite::Value> _value;
};

// The stored forms of a status (any letter case) among the organization's numbered live copies
// that lower-case to `lowered`, read value by value on the status index: none when no such copy
// exists.
std::vector<std::string> storedStatusForms(sqlite::Connection& db, const std::string& tenantId,
                                           const std::string& lowered);

}  // namespace shelvora::collection
