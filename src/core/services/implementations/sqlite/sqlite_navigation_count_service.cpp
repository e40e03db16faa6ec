#include "core/services/implementations/sqlite/sqlite_navigation_count_service.h"

#include <exception>

#include "core/database/sqlite/modules/navigation_count_module.h"
#include "core/database/sqlite/sqlite_database.h"
#include "core/utils/support_logger.h"

namespace shelvora {

SqliteNavigationCountService::SqliteNavigationCountService(SqliteDatabase& database) : _database(database) {}

NavigationCounts SqliteNavigationCountService::getCounts(const std::string& organizationId,
                                                         const std::optional<std::string>& libraryId) {
    try {
        return NavigationCounts::fromJson(_database.navigationCounts().getNavigationCounts(organizationId, libraryId));
    } catch (const std::exception& error) {
        SupportLogger::error("SqliteNavigationCountService", "getCounts", error.what());
        throw;
    }
}

}  // namespace shelvora
