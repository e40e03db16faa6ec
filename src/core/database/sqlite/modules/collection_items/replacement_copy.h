#pragma once

#include <set>
#include <string>
#include <vector>

#include "core/database/sqlite/modules/collection_items/collection_values.h"
#include "core/database/sqlite/sqlite_connection.h"

// The copy a member hands in for a lost or damaged one: the template it starts from (a blank-
// identifier copy of the lent copy), the copy field definitions of its material type and the
// field-by-field check of what the desk filled in. Refusals are StateError sentences.
namespace shelvora::collection {

// The lent copy (a copies row, possibly joined with "copy_id", "copy_status", "copy_created_at",
// "copy_updated_at") as a camelCase copy row without its identity and identifiers, "available".
Json replacementCopyTemplate(const Json& copyRow);
// The template with the request's fields laid over it; "copyId" and "copyUuid" always null, so a
// replacement never takes over an existing copy.
Json replacementCopyCandidate(const Json& templateRow, const Json& requested);

// The definitions used when a material type stores none ("standard" only).
const Json& defaultReplacementCopyDefinitions();

// Material key -> its stored copy field definitions (a non-empty JSON object). Types without
// stored definitions are absent; a failing read gives an empty map (the defaults apply).
Json replacementCopyDefinitionsByMaterial(sqlite::Connection& executor, const std::string& tenantId,
                                          const std::vector<std::string>& materialKeys);
// The column a lookup selects to read each row's stored copy field definitions with it: those of
// the material type `materialKeyColumn` of the organization `tenantColumn`, null where none is
// stored (also when the store keeps no material types).
std::string replacementCopyDefinitionsColumn(sqlite::Connection& executor, const std::string& tenantColumn,
                                             const std::string& materialKeyColumn);
// The definitions a row shows from that column: the stored ones when they are a non-empty JSON
// object, else the defaults.
Json replacementCopyDefinitionsOf(const Json& stored);

// Refuses the first field of the candidate that breaks its definition, a file still to be
// prepared anywhere in it, or a circulation state as its status.
void validateReplacementCopyForReturn(sqlite::Connection& executor, const std::string& materialKey,
                                      const Json& templateRow, const std::string& tenantId, const Json& candidate);

// The allowed option texts of a definition, lower case; the built-in set of "status" or
// "condition" when it lists none; empty means any value.
std::set<std::string> replacementDefinitionOptions(const Json& definition);
// An existing calendar date written YYYY-MM-DD.
bool isValidDateOnly(const std::string& text);
// Null, blank text, an empty map or an empty list.
bool replacementValueIsBlank(const Json& value);
// Whether a map anywhere inside the value (the value included) has a "sourcePath" key.
bool containsTemporaryCopyFilePath(const Json& value);

}  // namespace shelvora::collection
