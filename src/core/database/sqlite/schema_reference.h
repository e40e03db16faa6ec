#pragma once

#include <functional>
#include <map>
#include <set>
#include <string>
#include <utility>

#include "core/database/migration.h"

namespace shelvora {
namespace sqlite {
class Connection;
}

// What this program's schema holds once a store has been created and used: every object that the
// schema, the migrations and the modules' own steps make (the search, count and restriction
// triggers included). Restores compare a database from outside with it.
struct SchemaReference {
    struct Object {
        std::string table;  // the table a trigger or index belongs to
        std::string sql;
        // The tables and views of the reference that a trigger's or view's text names (lower-cased):
        // it only works where all of them exist.
        std::set<std::string> uses;
    };
    // (type, name) of every trigger, view, table and index.
    std::map<std::pair<std::string, std::string>, Object> objects;
    // The functions this program's own table and index definitions call.
    std::set<std::string> functions;

    // Built once per list of migrations in a scratch store of a temporary folder, then kept.
    static const SchemaReference& of(const std::function<MigrationList()>& migrations);
    // A new reference from a scratch store, as of() builds the one it keeps.
    static SchemaReference build(const std::function<MigrationList()>& migrations);

    // Where a process takes the reference of a list of migrations from (`ids`: their ids, one a
    // line) instead of building it itself; `build` builds it. Test processes share one reference
    // between them, since building one runs every migration on a new store. Set before any
    // reference is asked for; an empty source builds.
    using Source =
        std::function<SchemaReference(const std::string& ids, const std::function<SchemaReference()>& build)>;
    static void setSourceForTesting(Source source);
};

namespace schema_trust {

// The functions (lower-cased) that a table or index definition calls in its defaults, checks,
// generated columns, partial-index conditions or indexed expressions. Type names, key and
// reference lists are not calls.
std::set<std::string> calledFunctions(const std::string& definition);

// Refuses ("portable_schema_foreign") a database whose schema holds what this program did not
// make: a table or index that calls a function outside the reference's and the engine's harmless
// ones, or, in a database of this very version (`sameVersion`), a trigger or view of a name the
// reference lacks. An older version's database may hold triggers and views since retired: a
// restore drops those before anything writes, and the module steps make today's.
void requireKnownSchema(sqlite::Connection& db, const SchemaReference& reference, bool sameVersion);

}  // namespace schema_trust
}  // namespace shelvora
