#pragma once

#include <nlohmann/json.hpp>

#include "core/database/sqlite/schema_reference.h"

namespace shelvora::testing {

// The reference of this build's migrations as a file, and back.
nlohmann::json schemaReferenceJson(const SchemaReference& reference);
SchemaReference schemaReferenceFromJson(const nlohmann::json& value);

// Lets the test processes of one build share the schema reference of the registered migrations
// through a file beside the executable (SharedTemplateFolder): each process built its own, which
// runs every migration on a new store (about 0.3 s). Other lists of migrations are built in place.
void shareSchemaReferences();

}  // namespace shelvora::testing
