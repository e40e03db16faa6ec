#pragma once

#include <array>
#include <string_view>

namespace shelvora::print_labels {

// The six label tables, each "CREATE TABLE IF NOT EXISTS", in the order lists, list items,
// templates, settings, printer calibration profiles, jobs. The migration and the label store's
// own storage step both run them, so whichever comes first defines the tables.
const std::array<std::string_view, 6>& createTableStatements();

}  // namespace shelvora::print_labels
