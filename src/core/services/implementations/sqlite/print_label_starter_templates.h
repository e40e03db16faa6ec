#pragma once

#include <vector>

#include <nlohmann/json.hpp>

namespace shelvora {

// The six built-in label templates every organization starts with, in the order the screens list
// them: barcode labels of 50 x 25 and 66 x 27 mm, a spine label, a shelf label, an accession label
// and a barcode label with its spine part. They are protected and have no rows in the store.
const std::vector<nlohmann::ordered_json>& printLabelStarterTemplates();

}  // namespace shelvora
