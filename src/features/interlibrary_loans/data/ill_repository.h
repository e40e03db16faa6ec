#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include <nlohmann/json.hpp>

#include "core/database/sqlite/modules/interlibrary_loans/ill_exception.h"
#include "features/interlibrary_loans/data/ill_item.h"

namespace shelvora {

class AppConfig;
class SecureApiClient;
class SqliteDatabase;

// Where the repository sends its calls; unset members: the process-wide local store and the
// backend manager's REST client.
struct IllRepositoryBackends {
    std::function<SqliteDatabase&()> localDatabase;
    std::function<std::shared_ptr<SecureApiClient>()> cloudApi;
};

// The filters and page of a list; empty texts filter nothing.
struct IllListQuery {
    long long page = 1;
    long long pageSize = 25;
    std::string search;
    std::string status;
    std::string partnerId;
    std::string dateFrom;
    std::string dateTo;
    std::string sort = "created_at";
};

// The interlibrary loans page's one way to its data: the local store (with the member's loan in
// circulation around "issue-member", "return-member" and an approved renewal) or the cloud
// service under "/interlibrary-loans/", by mode. Every call is scoped to the organization, the
// active library and the acting staff member, logged, and refused with "forbidden" without an
// active library or "ill.view". Failures are thrown on after their log line; cloud failures
// become IllException. Synchronous: screens call it off the UI thread.
class IllRepository {
public:
    using Json = nlohmann::ordered_json;

    explicit IllRepository(AppConfig& config, IllRepositoryBackends backends = {});

    // {"tenant_id", "library_id"} of the current mode and active library.
    Json scope() const;
    std::optional<std::string> actorId() const;
    // The interlibrary-loan keys the signed-in user holds, in their fixed order.
    Json permissions() const;

    IllPage list(const std::string& resource, const IllListQuery& query = {});
    Json detail(const std::string& resource, const std::string& id);
    Json settings();
    // One command. The caller keeps idempotencyKey while it retries the same values, so an answer
    // lost on the way is replayed rather than applied twice.
    IllItem mutate(const std::string& resource, const std::string& action, const Json& payload,
                   const std::string& idempotencyKey, const std::optional<std::string>& id = std::nullopt,
                   std::optional<long long> version = std::nullopt);

private:
    bool local() const;
    SqliteDatabase& database() const;
    std::shared_ptr<SecureApiClient> api() const;
    Json identity() const;
    void guard() const;
    template <typename Result>
    Result logged(const std::string& name, const std::function<Result()>& body);
    Json cloudGet(const std::string& path);
    Json cloudSend(const std::string& method, const std::string& path, const Json& body);
    // The member's loan in circulation that the command records, inside its transaction.
    void circulationStep(const std::string& resource, const std::string& action, Json& body, const Json& previous);

    AppConfig& _config;
    IllRepositoryBackends _backends;
};

}  // namespace shelvora
