#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include <nlohmann/json.hpp>

namespace shelvora {

class AppConfig;
class SecureApiClient;
class SqliteDatabase;

// Where the repository sends its calls; unset members: the process-wide local store and the
// backend manager's REST client.
struct DataQualityRepositoryBackends {
    std::function<SqliteDatabase&()> localDatabase;
    std::function<std::shared_ptr<SecureApiClient>()> cloudApi;
};

// The data-quality page's only way to its data: every call is scoped to the organization and the
// active library read from the application state at that moment, carries the access map derived
// from the user's permissions, and goes to the local scan store or the cloud service by mode.
// Each operation is logged; a failure is logged with its diagnostic cause (never the raw text)
// and thrown on unchanged. Synchronous: screens call it off the UI thread.
class DataQualityRepository {
public:
    using Json = nlohmann::ordered_json;

    explicit DataQualityRepository(AppConfig& config, DataQualityRepositoryBackends backends = {});

    Json start();
    Json process(const std::string& scanId);
    Json cancel(const std::string& scanId);
    Json findings(const std::string& scanId, const std::optional<std::string>& category, long long page);
    Json entities(const std::string& scanId, const std::string& findingId, long long page);

    // The access map of the active library: the keys "memberLibraryIds", "collectionLibraryIds",
    // "memberEditLibraryIds" and "catalogEditLibraryIds", each holding the library or nothing.
    // Throws "Choose a library." or "Library access denied.".
    Json access() const;

private:
    bool local() const;
    std::string library() const;
    std::string tenant() const;
    SqliteDatabase& database() const;
    Json run(const std::string& operation, const std::function<Json()>& action);
    Json cloud(const std::string& path, const std::optional<Json>& body);

    AppConfig& _config;
    DataQualityRepositoryBackends _backends;
};

}  // namespace shelvora
