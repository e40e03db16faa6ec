#pragma once

#include "core/database/sqlite/modules/collection_items/collection_values.h"

namespace shelvora::collection {

// What the desk suggests for settling a lost loan: {"replacementCostSuggestion": the cost stored
// with the loan, else the item's price (copy, library, acquisition defaults, catalogue metadata),
// else null; "effectiveOverdueFine": the fine stored with the loan, else 0}. Reads the row's
// metadata_json, copy_metadata_json, library_catalog_metadata_json, acquisition_defaults_json and
// catalog_metadata_json; a missing one counts as empty.
Json lostResolutionSuggestions(const Json& row);

}  // namespace shelvora::collection
