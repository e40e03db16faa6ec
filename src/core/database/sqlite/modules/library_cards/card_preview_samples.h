#pragma once

#include <string>
#include <vector>

#include "core/database/sqlite/modules/library_cards/card_scope.h"
#include "core/database/sqlite/modules/library_cards/card_values.h"

namespace shelvora::library_cards {

// Whether an extra field key may be sampled: ASCII letters, digits, "_", ".", ":" and "-" only.
bool isSafePreviewField(std::string_view key);

// For every standard card field and each safe extra key: an "ideal" value of typical length, the
// shortest and the longest among the organization's members ("*" where none has one), three
// sample members built from them, the photo rows and the member count. The answer is stored in
// the card settings under "preview_sample_data" and returned. The member fields are read in
// one pass over the organization's members, each custom field in one pass over its values.
Json refreshPreviewSamples(const CardScope& scope, const std::vector<std::string>& extraKeys);

}  // namespace shelvora::library_cards
