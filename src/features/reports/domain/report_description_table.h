#pragma once

#include <span>

#include "features/reports/domain/report_name_table.h"

namespace shelvora::report_names {

// Every report description of the catalogue, once each, with its Bengali and Arabic sentence.
std::span<const Translation> descriptionTranslations();

}  // namespace shelvora::report_names
