#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

class QString;
class QWidget;

namespace shelvora {

class AppConfig;
class ReportingService;

// Everything the report pages reach outside themselves. The service calls run off the UI thread;
// the permission check, the dialogs and the patterns are read on it. Tests replace any of them.
struct ReportWorkspaceServices {
    std::function<std::shared_ptr<ReportingService>()> reporting;
    std::function<std::string()> organizationId;
    std::function<bool(std::string_view key)> hasPermission;
    // The user's date and time patterns ("d/m/Y", "h:i A") and display zone.
    std::function<std::string()> datePattern;
    std::function<std::string()> timePattern;
    std::function<std::string()> timezone;
    // The organization's day, "YYYY-MM-DD" (suggested file names).
    std::function<std::string()> today;
    // The path chosen for an export, or none when the dialog was cancelled.
    std::function<std::optional<std::string>(QWidget* parent, const QString& title, const std::string& suggestedName,
                                             const std::string& extension)>
        chooseSavePath;
    // The name typed for a saved view, or none when cancelled.
    std::function<std::optional<std::string>(QWidget* parent, const QString& title, const QString& label)>
        askViewName;
    // Whether the person confirms deleting a saved view (the question names it).
    std::function<bool(QWidget* parent, const QString& title, const QString& question)> confirmDeleteView;

    // The application's services, with the defaults filled in for whatever `given` leaves unset.
    static ReportWorkspaceServices forAppConfig(AppConfig& config, ReportWorkspaceServices given = {});
};

}  // namespace shelvora
