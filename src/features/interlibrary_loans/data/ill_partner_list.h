#pragma once

#include <vector>

#include "features/interlibrary_loans/data/ill_item.h"

namespace shelvora {

class IllRepository;

// Every active partner library, read in pages of 100 in the store's order, so that the filter
// and the dialogs offer all of them and not the first page only.
std::vector<IllItem> illActivePartners(IllRepository& repository);

}  // namespace shelvora
