#pragma once

#include <chrono>
#include <memory>
#include <string>

#include "core/services/data_migration_cloud_service.h"
#include "support/fake_data_transfer_cloud.h"

namespace shelvora::testing {

// A transfer client for the fake cloud, signed in as its administrator; a transport failure is
// explained without probing the network.
inline std::shared_ptr<DataMigrationCloudService> signedInTransferClient(FakeDataTransferCloud& cloud) {
    DataMigrationCloudEndpoint endpoint;
    endpoint.baseUrl = cloud.baseUrl();
    endpoint.language = "en";
    endpoint.diagnose = [](const std::string&) { return NetworkDiagnosticResult::Timeout; };
    // No test here waits for a time-out, and a loaded machine can take several seconds to send and
    // take apart a 50 MiB upload: the limits only end a fake that stopped answering.
    endpoint.timeouts = {std::chrono::milliseconds(60000), std::chrono::milliseconds(60000),
                         std::chrono::milliseconds(60000)};
    auto client = DataMigrationCloudService::forEndpoint(endpoint);
    client->authenticate(FakeDataTransferCloud::kAdminPassword, FakeDataTransferCloud::kAdminUserId);
    return client;
}

}  // namespace shelvora::testing
