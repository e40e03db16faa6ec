#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "core/models/library.h"
#include "core/utils/calendar_date.h"
#include "features/collection_manager/data/periodical_register_repository.h"

class QObject;
class QString;
class QWidget;

namespace shelvora {

class AppConfig;
struct CollectionCopyBatchOptions;

// Everything the periodical register page reaches outside itself. The reads and writes run off
// the UI thread; the header factory, the scope key, the permission checks, the save-file choice,
// the confirmation and the audit history run on it. Tests replace any of them.
struct PeriodicalRegisterServices {
    using Json = nlohmann::ordered_json;

    // One page of received issues (PeriodicalRegisterRepository::list).
    std::function<PeriodicalRegisterPageResult(const PeriodicalRegisterQuery& query)> listRegister;
    std::function<std::vector<Library>()> loadLibraries;
    // A copy batch ("update" or "delete") through the collection repository.
    std::function<Json(const std::string& action, const std::vector<std::string>& copyIds,
                       const CollectionCopyBatchOptions& options)>
        batchCopyAction;
    // The history of one copy (Accession 360).
    std::function<Json(const std::string& copyId)> loadTimeline;
    // Reports a copy "lost" or "damaged" under the library's responsibility.
    std::function<Json(const std::string& condition, const std::string& copyId)> reportCondition;

    std::function<std::string()> activeLibraryId;
    // Mode, organization and active library joined by "|".
    std::function<std::string()> scopeKey;
    // Calls `changed` on the UI thread after every change of the application's settings, for as
    // long as `owner` lives (none: only the header's library picker is followed).
    std::function<void(QObject* owner, std::function<void()> changed)> watchSettings;
    std::function<bool(std::string_view key)> hasPermission;
    std::function<bool()> isAdmin;
    // The user's date pattern (none: "d/m/Y").
    std::function<std::string()> datePattern;
    // The organization's today in its own zone (none: today in UTC), where date pickers start.
    std::function<CalendarDate()> today;
    // The path the user chose, or none when the dialog was cancelled.
    std::function<std::optional<std::string>(QWidget* parent, const QString& title, const std::string& suggestedName,
                                             const std::string& extension)>
        chooseSavePath;
    // Asks the condition question with the copy's number below it; true only for an explicit yes.
    std::function<bool(QWidget* parent, const QString& title, const QString& text, const QString& detail,
                       const QString& cancel, const QString& accept)>
        confirm;
    // The audit history of a catalogue record, titled as given (modal).
    std::function<void(QWidget* parent, const std::string& libraryCatalogId, const QString& title)> openAuditHistory;
    // The page's top bar (none: no top bar); it calls `onLibraryChanged` after another library was picked.
    std::function<QWidget*(QWidget* parent, std::function<void()> onLibraryChanged)> makeHeader;

    static PeriodicalRegisterServices forAppConfig(AppConfig& config, std::function<void()> onBack);
};

}  // namespace shelvora
