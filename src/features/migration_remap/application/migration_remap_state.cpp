#include "features/migration_remap/application/migration_remap_state.h"

#include <algorithm>

namespace shelvora {

long long MigrationRemapState::selectedCount() const {
    if (!allMatching) return static_cast<long long>(selected.size());
    return std::clamp(selectableTotal - static_cast<long long>(excluded.size()), 0LL, std::max(0LL, selectableTotal));
}

long long MigrationRemapState::findingsPageCount() const {
    if (total < 1 || perPage < 1) return 1;
    return std::clamp((total + perPage - 1) / perPage, 1LL, 1000000LL);
}

}  // namespace shelvora
