#pragma once

#include <QWidget>

#include <string>
#include <vector>

#include "features/reports/presentation/module_reports_page.h"

namespace shelvora {

class WorkspaceSectionTabs;

// The reports of the visitor desk and the reading room: the "Visitor Manager" section
// ("visitors") when the first flag is set and the "Reading Room" section ("reading_room") when
// the second is, starting on the given module when it is offered, else on the first offered.
class VisitorReportsPage : public QWidget {
    Q_OBJECT
public:
    VisitorReportsPage(AppConfig& config, bool canViewVisitors, bool canViewReadingRoom, const std::string& module,
                       ModuleReportsPageOptions options = {}, QWidget* parent = nullptr);

    // The modules offered, in order, and the one shown (empty when none is offered).
    static std::vector<std::string> offeredModules(bool canViewVisitors, bool canViewReadingRoom);
    static std::string startingModule(const std::vector<std::string>& offered, const std::string& module);

    const std::vector<std::string>& offered() const { return _offered; }
    const std::string& currentModule() const { return _current; }
    void showModule(const std::string& module);
    ReportWorkspace* workspace() const { return _workspace; }
    WorkspaceSectionTabs* tabs() const { return _tabs; }

private:
    std::vector<std::string> _offered;
    std::string _current;
    WorkspaceSectionTabs* _tabs = nullptr;
    ReportWorkspace* _workspace = nullptr;
};

}  // namespace shelvora
