#pragma once

#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

namespace shelvora {

// Report definitions, runs, export previews and exports, saved views and per-user report
// preferences of a module ("collection", "circulation", "members", "accounts", "acquisitions",
// "visitors", "reading_room"). Requests and answers are maps owned by the reporting engine and
// pass through unchanged. Failures are thrown: the local store's errors, or the cloud service's
// CloudReportingException.
class ReportingService {
public:
    using Map = nlohmann::ordered_json;

    virtual ~ReportingService() = default;

    virtual std::vector<Map> getDefinitions(const std::string& organizationId, const std::string& module) = 0;
    virtual std::vector<Map> getSavedViews(const std::string& organizationId, const std::string& module) = 0;
    virtual Map runReport(const std::string& organizationId, const std::string& module, const Map& request) = 0;
    virtual Map previewExport(const std::string& organizationId, const std::string& module, const Map& request) = 0;
    // The bytes of the generated file, whatever its format.
    virtual std::string exportReport(const std::string& organizationId, const std::string& module,
                                     const Map& request) = 0;
    // Writes the generated file to `path`, whole or not at all (a failure or a stop leaves no file
    // there). By default the bytes of exportReport are written at once; the local store writes the
    // file while it reads the report's rows, page by page.
    virtual void exportReportToFile(const std::string& organizationId, const std::string& module, const Map& request,
                                    const std::string& path);
    // The answer carries the stored view as "item".
    virtual Map saveView(const std::string& organizationId, const Map& view) = 0;
    // Removes one of the signed-in person's own saved views of the module.
    virtual void deleteView(const std::string& organizationId, const std::string& module,
                            const std::string& viewId) = 0;
    // An option left out is stored as cleared (null).
    virtual void updatePreference(const std::string& organizationId, const std::string& module,
                                  const std::string& reportKey, std::optional<bool> isFavorite = std::nullopt,
                                  const std::optional<Map>& preferredConfiguration = std::nullopt) = 0;
};

}  // namespace shelvora
