#pragma once

#include <filesystem>
#include <string>

#include <nlohmann/json.hpp>

#include "features/scheduled_reporting/data/scheduled_reporting_backend.h"

namespace shelvora {

// The one door of the scheduled-reporting screens and the foreground runner to their data: in
// local mode the store's dispatcher, in cloud mode the service's resources under
// "/advanced/scheduled-reports". A cheap value holding nothing but its backend, which it reads at
// every use. Synchronous: callers run it off the UI thread.
//
// Every failure leaves as ScheduledReportingException with a "scheduled_" code, or as the store,
// the reporting engine or the cloud client raised it. A call whose scope key changed while it
// ran fails with "scheduled_scope_changed" (its effect may have happened).
class ScheduledReportingRepository {
public:
    using Json = nlohmann::ordered_json;

    explicit ScheduledReportingRepository(ScheduledReportingBackend backend);

    Json call(const std::string& action, const Json& payload = Json::object()) const;
    // The bytes of a delivery's file.
    std::string download(const std::string& deliveryId) const;

    // Mode, organization, user key, active library and the granted report permissions joined
    // by ":"; callers compare it before and after their work.
    std::string scopeKey() const;
    bool canView() const;
    bool canManage() const;
    bool canRun() const;
    bool canDownload() const;
    // Local mode with an active SMTP e-mail gateway.
    bool emailAvailable() const;

    bool isLocal() const;
    // "local-organization" in local mode; the cloud organization, or "" while none is chosen.
    std::string organization() const;
    std::string userKey() const;
    // Where the runner keeps report files.
    std::filesystem::path reportsFolder() const;
    const ScheduledReportingBackend& backend() const { return _backend; }

private:
    Json callCloud(const std::string& action, const Json& payload) const;
    std::string downloadCloud(const std::string& deliveryId, const std::string& scope) const;
    std::string downloadLocal(const std::string& deliveryId, const std::string& scope) const;
    void requireScope(const std::string& scope) const;

    ScheduledReportingBackend _backend;
};

}  // namespace shelvora
