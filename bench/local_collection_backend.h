#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "core/database/sqlite/sqlite_database.h"
#include "core/utils/background_executor.h"
#include "features/collection_manager/data/collection_repository_backend.h"

namespace shelvora::bench {

// The collection repositories' backend over a benchmark store: local mode, one organization,
// every permission, and background work run only where a benchmark asks for it.
inline CollectionRepositoryBackend localCollectionBackend(std::function<SqliteDatabase&()> database,
                                                          std::string tenantId) {
    CollectionRepositoryBackend backend;
    backend.mode = [] { return AppMode::Local; };
    backend.tenantId = [tenant = std::move(tenantId)] { return std::optional<std::string>(tenant); };
    backend.localDatabase = std::move(database);
    backend.background = std::make_shared<ManualBackgroundExecutor>();
    backend.hasPermission = [](std::string_view) { return true; };
    return backend;
}

}  // namespace shelvora::bench
