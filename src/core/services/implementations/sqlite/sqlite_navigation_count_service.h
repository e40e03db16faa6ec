#pragma once

#include "core/services/interfaces/navigation_count_service.h"

namespace shelvora {

class SqliteDatabase;

// The sidebar counts of local mode, from the local count store, for the store's signed-in staff
// member. Failures are logged and passed on.
class SqliteNavigationCountService final : public NavigationCountService {
public:
    explicit SqliteNavigationCountService(SqliteDatabase& database);

    NavigationCounts getCounts(const std::string& organizationId, const std::optional<std::string>& libraryId) override;

private:
    SqliteDatabase& _database;
};

}  // namespace shelvora
