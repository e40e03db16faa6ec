#pragma once

#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "core/config/app_config_dependencies.h"
#include "core/errors/errors.h"
#include "support/fake_clock.h"

namespace shelvora::testing {

// The order in which AppConfig reached its collaborators.
class CallLog {
public:
    void add(std::string call) {
        std::lock_guard lock(_mutex);
        _calls.push_back(std::move(call));
    }
    std::vector<std::string> calls() const {
        std::lock_guard lock(_mutex);
        return _calls;
    }
    void clear() {
        std::lock_guard lock(_mutex);
        _calls.clear();
    }

private:
    mutable std::mutex _mutex;
    std::vector<std::string> _calls;
};

// The business profile in memory: one administrator row and one organization row. A save
// updates the given keys of the row (or creates it), as the local store does.
class InMemoryBusinessProfileStore final : public BusinessProfileStore {
public:
    explicit InMemoryBusinessProfileStore(std::shared_ptr<CallLog> log = nullptr) : _log(std::move(log)) {}

    std::optional<nlohmann::json> user;
    std::optional<nlohmann::json> library;
    std::vector<nlohmann::ordered_json> savedUsers;
    std::vector<nlohmann::ordered_json> savedLibraries;
    std::vector<ProfileSaveContext> saveContexts;
    bool failReads = false;
    bool failSaves = false;

    std::optional<nlohmann::json> getUserInfo() override {
        record("profile.getUserInfo");
        if (failReads) throw StateError("profile unavailable");
        return user;
    }
    void saveUserInfo(const nlohmann::ordered_json& values, ProfileSaveContext context) override {
        record("profile.saveUserInfo");
        saveContexts.push_back(context);
        if (failSaves) throw StateError("profile not writable");
        savedUsers.push_back(values);
        merge(user, values);
    }
    std::optional<nlohmann::json> getLibraryInfo() override {
        record("profile.getLibraryInfo");
        if (failReads) throw StateError("profile unavailable");
        return library;
    }
    void saveLibraryInfo(const nlohmann::ordered_json& values, ProfileSaveContext context) override {
        record("profile.saveLibraryInfo");
        saveContexts.push_back(context);
        if (failSaves) throw StateError("profile not writable");
        savedLibraries.push_back(values);
        merge(library, values);
    }

private:
    void record(const char* call) {
        if (_log) _log->add(call);
    }
    static void merge(std::optional<nlohmann::json>& row, const nlohmann::ordered_json& values) {
        if (!row) row = nlohmann::json::object();
        for (const auto& [key, value] : values.items()) (*row)[key] = nlohmann::json::parse(value.dump());
    }
    std::shared_ptr<CallLog> _log;
};

class RecordingBackendManager final : public BackendManager {
public:
    explicit RecordingBackendManager(std::shared_ptr<CallLog> log) : _log(std::move(log)) {}
    void initialize(const BackendSettings& settings) override {
        _log->add("backend.initialize:" + describe(settings));
    }
    void rebuildServices(const BackendSettings& settings) override {
        _log->add("backend.rebuild:" + describe(settings));
    }

private:
    static std::string describe(const BackendSettings& settings) {
        return std::string(appModeName(settings.mode)) + ":" + settings.language;
    }
    std::shared_ptr<CallLog> _log;
};

class RecordingBackupService final : public BackupService {
public:
    explicit RecordingBackupService(std::shared_ptr<CallLog> log) : _log(std::move(log)) {}
    void initialize() override { _log->add("backup.initialize"); }
    BackupConfiguration configuration() const override { return saved; }
    void saveConfiguration(const BackupConfiguration& configuration) override {
        _log->add("backup.saveConfiguration:" + configuration.location);
        saved = configuration;
    }
    BackupConfiguration saved;

private:
    std::shared_ptr<CallLog> _log;
};

class IdleCloudBackupService final : public CloudBackupService {};

// Fakes for every collaborator of AppConfig, recording into one log. Keep the object alive
// longer than the AppConfig built from its dependencies.
struct AppConfigFakes {
    std::shared_ptr<CallLog> log = std::make_shared<CallLog>();
    std::shared_ptr<InMemoryBusinessProfileStore> profile = std::make_shared<InMemoryBusinessProfileStore>(log);
    std::shared_ptr<FakeClock> clock = std::make_shared<FakeClock>();
    std::optional<std::string> restoredTenant;

    // The actors handed to the local store, in order. AppConfig hands one over from whichever
    // thread changed the session or the library, and a screen's header does that from a worker.
    std::vector<SessionActor> actors() const {
        std::lock_guard lock(_actorsMutex);
        return _actors;
    }

    AppConfigDependencies dependencies() {
        AppConfigDependencies d;
        d.createBackendManager = [log = log](AppConfig&) { return std::make_unique<RecordingBackendManager>(log); };
        d.createBackupService = [log = log](AppConfig&) { return std::make_unique<RecordingBackupService>(log); };
        d.createCloudBackupService = [](AppConfig&) { return std::make_unique<IdleCloudBackupService>(); };
        d.businessProfile = profile;
        d.initLocalDatabase = [log = log] { log->add("database.init"); };
        d.setLocalActor = [this](const SessionActor& actor) {
            std::lock_guard lock(_actorsMutex);
            _actors.push_back(actor);
        };
        d.clearLocalCredentials = [log = log] { log->add("credentials.clearLocal"); };
        d.acknowledgeRestoredSession = [log = log] { log->add("restore.acknowledge"); };
        d.restoredTenantId = [this] { return restoredTenant; };
        d.clearStartupRestore = [this] {
            log->add("restore.clear");
            restoredTenant.reset();
        };
        d.clock = clock;
        return d;
    }

private:
    mutable std::mutex _actorsMutex;
    std::vector<SessionActor> _actors;
};

}  // namespace shelvora::testing
