#pragma once

#include <gtest/gtest.h>

#include <memory>

#include "features/cloud_backup/data/cloud_backup_provider.h"
#include "features/cloud_backup/domain/cloud_backup_provider_exception.h"
#include "support/fake_clock.h"
#include "support/fake_cloud_drive.h"
#include "support/memory_credential_store.h"
#include "support/test_environment.h"

namespace shelvora::testing {

// A provider over a fake drive of the parameter's kind, with a memory credential store, a fake
// clock and recorded pauses. Every test ends by checking that the support log holds none of the
// secrets the fake handed out or received.
class CloudBackupProviderTest : public ::testing::TestWithParam<FakeCloudDrive::Kind> {
protected:
    void TearDown() override {
        drive.joinBrowser();
        const std::string log = logRecording.text();
        for (const std::string& secret : drive.secretsSeen()) {
            EXPECT_EQ(log.find(secret), std::string::npos) << "the support log holds a secret";
        }
    }

    bool google() const { return GetParam() == FakeCloudDrive::Kind::google; }
    CloudBackupProviderKind kind() const {
        return google() ? CloudBackupProviderKind::googleDrive : CloudBackupProviderKind::oneDrive;
    }

    CloudBackupProviderEnvironment environment() {
        CloudBackupProviderEnvironment out;
        out.store = &store;
        out.clock = &clock;
        out.openBrowser = drive.browser();
        out.endpoints = drive.endpoints();
        out.pause = [this](std::chrono::seconds duration, CloudBackupCancellation& cancellation) {
            pauses.push_back(static_cast<int>(duration.count()));
            cancellation.check();
        };
        out.authorizationTimeout = std::chrono::seconds(10);
        out.networkTimeout = std::chrono::seconds(10);
        return out;
    }

    std::unique_ptr<CloudBackupProvider> makeProvider(CloudBackupOAuthConfiguration configuration) {
        return std::make_unique<CloudBackupProvider>(std::move(configuration), kind(), "/data/dir", environment());
    }
    CloudBackupOAuthConfiguration brokerConfiguration() const {
        CloudBackupOAuthConfiguration out;
        out.brokerOrigin = drive.brokerOrigin();
        return out;
    }
    CloudBackupOAuthConfiguration directConfiguration() const {
        CloudBackupOAuthConfiguration out;
        out.clientId = "desktop-client";
        return out;
    }

    // A provider that is signed in through the broker.
    CloudBackupProvider& connected() {
        provider = makeProvider(brokerConfiguration());
        const auto state = provider->connect(cancellation);
        EXPECT_EQ(state.status, CloudBackupConnectionStatus::connected);
        return *provider;
    }

    template <typename Fn>
    static std::string codeOf(Fn&& fn) {
        try {
            fn();
        } catch (const CloudBackupProviderException& error) {
            return error.code();
        }
        return "<none>";
    }

    SupportLogRecording logRecording;
    FakeCloudDrive drive{GetParam()};
    MemoryCredentialStore store;
    FakeClock clock;
    CloudBackupCancellation cancellation;
    std::vector<int> pauses;
    std::unique_ptr<CloudBackupProvider> provider;
};

inline std::string kindName(const ::testing::TestParamInfo<FakeCloudDrive::Kind>& info) {
    return info.param == FakeCloudDrive::Kind::google ? "GoogleDrive" : "OneDrive";
}

}  // namespace shelvora::testing
