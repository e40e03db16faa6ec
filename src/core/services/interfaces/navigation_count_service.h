#pragma once

#include <optional>
#include <string>

#include "core/models/navigation_counts.h"

namespace shelvora {

// The counts beside the sidebar's entries. Failures are thrown.
class NavigationCountService {
public:
    virtual ~NavigationCountService() = default;

    // `libraryId` none or blank: the whole organization.
    virtual NavigationCounts getCounts(const std::string& organizationId,
                                       const std::optional<std::string>& libraryId) = 0;
};

}  // namespace shelvora
