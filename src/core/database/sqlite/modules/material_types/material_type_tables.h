#pragma once

#include "core/database/sqlite/sqlite_connection.h"

namespace shelvora::material_types {

// Creates collection_material_types and collection_material_type_settings when missing, adds the
// columns an older table lacks and creates the unique indexes.
void ensureMaterialTypeTables(sqlite::Connection& db);

}  // namespace shelvora::material_types
