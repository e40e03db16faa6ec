#pragma once

#include <gtest/gtest.h>

#include <memory>

#include <nlohmann/json.hpp>

#include "core/config/app_config.h"
#include "core/config/config_file.h"
#include "core/config/paths.h"
#include "core/services/security_service.h"
#include "core/utils/atomic_file.h"
#include "support/app_config_fakes.h"
#include "support/test_environment.h"

namespace shelvora::testing {

// An AppConfig on fakes, with its data folder in a temporary folder.
class AppConfigTest : public ::testing::Test {
protected:
    void SetUp() override {
        SecurityService::configureKeys({[] { return std::string("test-installation-salt"); },
                                        [] { return std::string("0123456789abcdef0123456789ABCDEF"); }});
    }
    void TearDown() override { SecurityService::configureKeys({}); }

    std::unique_ptr<AppConfig> make() { return make(_fakes.dependencies()); }
    static std::unique_ptr<AppConfig> make(AppConfigDependencies dependencies) {
        return std::make_unique<AppConfig>(std::move(dependencies));
    }
    std::unique_ptr<AppConfig> started() {
        auto config = make();
        config->initialize();
        return config;
    }

    std::filesystem::path configPath() const { return _folder.dataDirectory() / "config.json"; }
    nlohmann::json configFile() const {
        return nlohmann::json::parse(readWholeFile(configPath()).value_or("null"));
    }
    void writeConfigFile(const std::string& text) const {
        std::filesystem::create_directories(configPath().parent_path());
        writeFileAtomically(configPath(), text);
    }

    IsolatedDataFolder _folder;
    ScopedEnvironment _cloudUrl{"SHELVORA_CLOUD_API_URL", std::nullopt};
    AppConfigFakes _fakes;
};

}  // namespace shelvora::testing
