#pragma once

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "core/utils/background_executor.h"
#include "features/collection_manager/data/collection_repository_backend.h"
#include "support/fake_cloud_api.h"

namespace shelvora::testing {

// The collection repositories' backend over a test store in local mode ("local-organization"),
// with background work held for the test to drain and the permission check given.
inline CollectionRepositoryBackend localCollectionBackend(std::function<SqliteDatabase&()> store,
                                                          std::function<bool(std::string_view)> hasPermission) {
    CollectionRepositoryBackend backend;
    backend.mode = [] { return AppMode::Local; };
    backend.tenantId = [] { return std::optional<std::string>("local-organization"); };
    backend.localDatabase = std::move(store);
    backend.background = std::make_shared<ManualBackgroundExecutor>();
    backend.hasPermission = std::move(hasPermission);
    return backend;
}

// The same backend in cloud mode over the fake server, for the organization given, every
// permission held; cover and image files go to `folder`.
inline CollectionRepositoryBackend cloudCollectionBackend(FakeCloudApi& cloud, std::filesystem::path folder,
                                                          std::string organization) {
    CollectionRepositoryBackend backend;
    backend.mode = [] { return AppMode::Cloud; };
    backend.tenantId = [organization = std::move(organization)] { return std::optional<std::string>(organization); };
    backend.cloudApi = [api = cloud.client()] { return api; };
    backend.hasPermission = [](std::string_view) { return true; };
    backend.cloudDataDirectory = [folder] { return folder; };
    backend.temporaryDirectory = [folder] { return folder; };
    return backend;
}

}  // namespace shelvora::testing
