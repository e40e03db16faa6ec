#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "core/models/library.h"
#include "features/collection_manager/domain/accession_register_export.h"

class QString;
class QWidget;

namespace shelvora {

class AppConfig;
struct AccessionRegisterQuery;

// Everything the accession register page reaches outside itself. The reads and writes run off
// the UI thread; the header factory, the scope key, the permission check, the save-file choice
// and the confirmation run on it. Tests replace any of them.
struct AccessionRegisterServices {
    using Json = nlohmann::ordered_json;

    // One register page of the query for a library (the effective one; empty: every library).
    std::function<AccessionRegisterPageAnswer(const AccessionRegisterQuery& query, const std::string& libraryId,
                                              int limit, int offset)>
        listRegister;
    std::function<std::vector<Library>()> loadLibraries;
    // Gap search (library, prefix, start, end), duplicates of a library, and a copy's history.
    std::function<Json(const std::string& libraryId, const std::string& prefix, const std::optional<std::string>& start,
                       const std::optional<std::string>& end)>
        findGaps;
    std::function<Json(const std::string& libraryId)> findDuplicates;
    std::function<Json(const std::string& copyId)> loadTimeline;
    // The category options of the filter panel (library as chosen, limit, material type, offset, search).
    std::function<Json(const std::string& libraryId, int limit, const std::string& materialType, int offset,
                       const std::string& search)>
        categoryOptions;
    // Reports a copy "lost" or "damaged" under the library's responsibility.
    std::function<Json(const std::string& condition, const std::string& copyId)> reportCondition;

    std::function<std::string()> activeLibraryId;
    // Mode, organization and active library joined by "|".
    std::function<std::string()> scopeKey;
    std::function<bool(std::string_view key)> hasPermission;
    // The path the user chose, or none when the dialog was cancelled.
    std::function<std::optional<std::string>(QWidget* parent, const QString& title, const std::string& suggestedName,
                                             const std::string& extension)>
        chooseSavePath;
    // Asks a yes/no question; true only for an explicit yes.
    std::function<bool(QWidget* parent, const QString& title, const QString& text, const QString& cancel,
                       const QString& accept)>
        confirm;
    // The page's top bar (none: no top bar); it calls `onLibraryChanged` after another library was picked.
    std::function<QWidget*(QWidget* parent, std::function<void()> onLibraryChanged)> makeHeader;

    static AccessionRegisterServices forAppConfig(AppConfig& config, std::function<void()> onBack);
};

// Reports a copy "lost" or "damaged" under the library's responsibility through the circulation
// service of the current mode, for the configured organization ("local-organization" when none);
// the registers of copies and of periodical issues both report this way.
std::function<nlohmann::ordered_json(const std::string& condition, const std::string& copyId)> libraryConditionReporter(
    AppConfig& config);

}  // namespace shelvora
