#pragma once

#include <QWidget>

#include <functional>
#include <string>

#include <nlohmann/json.hpp>

#include "features/reports/presentation/report_workspace_services.h"

namespace shelvora {

class AppConfig;
class MainPageHeader;
class ReportWorkspace;

struct ModuleReportsPageOptions {
    std::function<void()> onBack;
    // Unset parts: the application's.
    ReportWorkspaceServices services;
};

// The reports workspace of one module ("collection", "circulation", "members", "accounts",
// "acquisitions" or "ill") under the workspace header, optionally starting on a report with
// filters and a period preset.
class ModuleReportsPage : public QWidget {
    Q_OBJECT
public:
    ModuleReportsPage(AppConfig& config, std::string module, ModuleReportsPageOptions options = {},
                      nlohmann::ordered_json initialFilters = nlohmann::ordered_json::object(),
                      std::string initialReport = {}, std::string initialPreset = {}, QWidget* parent = nullptr);

    const std::string& module() const { return _module; }
    ReportWorkspace* workspace() const { return _workspace; }
    MainPageHeader* header() const { return _header; }

private:
    std::string _module;
    MainPageHeader* _header = nullptr;
    ReportWorkspace* _workspace = nullptr;
};

}  // namespace shelvora
