#pragma once

#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <stdexcept>
#include <string>
#include <tuple>
#include <vector>

#include <nlohmann/json.hpp>

#include "features/settings/presentation/data_migration_page_services.h"

namespace shelvora::testing {

// The cloud and coordinator side of the Mode Migration page as a script: answers set by the
// test, every call recorded. A transfer reports the scripted progress, then waits for `release`
// when `holdTransfers` is set, so a test can look at a run in progress.
class FakeDataMigrationPort {
public:
    using Json = nlohmann::ordered_json;

    Json capabilities = Json::parse(R"({"features":{}})");
    Json login = Json::parse(R"({"access_token":"t","user":{"owned_tenants":[{"id":"cloud-1","name":"City Cloud"}]}})");
    Json libraries = Json::parse(R"({"libraries":[{"id":"c-main","name":"Main"}]})");
    Json cloudSummary = Json::parse(R"({"summary":{"tables":[{"table":"members","records":3}]}})");
    Json completeAnswer = Json::parse(R"({"job":{"status":"completed"}})");
    std::string failConnection;
    std::string failTransfer;
    std::vector<std::tuple<std::string, long long, long long>> progress{{"members", 300, 1000}};
    bool holdTransfers = false;

    void release() {
        {
            std::lock_guard lock(_mutex);
            _released = true;
        }
        _wake.notify_all();
    }
    std::vector<std::string> calls() const {
        std::lock_guard lock(_mutex);
        return _calls;
    }
    std::vector<DataMigrationStart> starts() const {
        std::lock_guard lock(_mutex);
        return _starts;
    }

    // The page's `connect`: one port per address, all answering from this script.
    std::function<std::shared_ptr<DataMigrationCloudPort>(const std::string&)> connector() {
        return [this](const std::string& address) {
            record("connect:" + address);
            auto port = std::make_shared<DataMigrationCloudPort>();
            port->testConnection = [this] {
                record("testConnection");
                if (!failConnection.empty()) throw std::runtime_error(failConnection);
                return capabilities;
            };
            port->authenticate = [this](const std::string& password, const std::string& userId) {
                record("authenticate:" + userId + ":" + password);
                return login;
            };
            port->listLibraries = [this](const std::string& tenantId) {
                record("listLibraries:" + tenantId);
                return libraries;
            };
            port->listJobs = [this](const std::string& tenantId) { record("listJobs:" + tenantId); };
            port->previewCloudSource = [this](const std::vector<std::string>&, const std::vector<std::string>& ids,
                                              const std::string& tenantId) {
                record("previewCloudSource:" + tenantId + ":" + std::to_string(ids.size()));
                return cloudSummary;
            };
            port->standaloneToCloud = [this](const DataMigrationStart& start, const DataMigrationCloudPort::Progress& p) {
                return transfer("standaloneToCloud", start, p);
            };
            port->cloudToStandalone = [this](const DataMigrationStart& start, const DataMigrationCloudPort::Progress& p) {
                return transfer("cloudToStandalone", start, p);
            };
            port->resumeRun = [this](const Json& run, const DataMigrationCloudPort::Progress& p) {
                return transfer("resumeRun:" + run.value("id", std::string()), {}, p);
            };
            return port;
        };
    }

private:
    void record(std::string call) {
        std::lock_guard lock(_mutex);
        _calls.push_back(std::move(call));
    }
    Json transfer(const std::string& name, const DataMigrationStart& start, const DataMigrationCloudPort::Progress& p) {
        {
            std::lock_guard lock(_mutex);
            _calls.push_back(name);
            _starts.push_back(start);
        }
        for (const auto& [label, completed, total] : progress) p(label, completed, total);
        if (holdTransfers) {
            std::unique_lock lock(_mutex);
            _wake.wait(lock, [this] { return _released; });
        }
        if (!failTransfer.empty()) throw std::runtime_error(failTransfer);
        return completeAnswer;
    }

    mutable std::mutex _mutex;
    std::vector<std::string> _calls;
    std::vector<DataMigrationStart> _starts;
    bool _released = false;
    std::condition_variable _wake;
};

}  // namespace shelvora::testing
