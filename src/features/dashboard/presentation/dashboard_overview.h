#pragma once

#include <QPointer>
#include <QString>
#include <QWidget>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include <nlohmann/json.hpp>

#include "core/widgets/async_task.h"

class QLabel;
class QPushButton;
class QToolButton;
class QVBoxLayout;

namespace shelvora {

class DashboardService;

// What the shell hands the overview; a change of organization, library or service loads the new
// scope, a change of the refresh counter refreshes.
struct DashboardOverviewSettings {
    std::shared_ptr<DashboardService> service;
    std::string organizationId;
    QString greetingName;
    QString libraryName;
    std::string libraryId;
    bool ready = false;
    std::uint64_t refreshCounter = 0;
    std::function<void(const std::string& insightKey)> onInsight;
};

// The home panel of the dashboard: greeting with the period choice and refresh, four key-figure
// cards, copies by material type beside the membership distribution, the "Needs attention" list
// and the circulation trend with the accounts summary. It shows the kept snapshot of the scope at
// once, then the fresh overview; only the newest load may change what is shown.
class DashboardOverview : public QWidget {
public:
    explicit DashboardOverview(QWidget* parent = nullptr);

    void setSettings(DashboardOverviewSettings settings);
    // A load of the period's snapshot and then fresh figures; with `refresh`, fresh figures only,
    // and nothing while a load runs.
    void load(bool refresh = false);
    void choosePeriod(const std::string& period);

    const std::string& period() const { return _period; }
    bool loading() const { return _loading; }
    bool loadRunning() const { return _active; }
    bool failed() const { return _failed; }
    const std::optional<nlohmann::ordered_json>& overview() const { return _overview; }

protected:
    void changeEvent(QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void render();
    void showOverview(nlohmann::ordered_json overview);
    void fetchFresh(std::uint64_t token, bool refresh);
    void fail(std::uint64_t token, bool refresh, const std::exception_ptr& failure);
    int widthBand() const;

    DashboardOverviewSettings _settings;
    std::string _period = "daily";
    std::optional<nlohmann::ordered_json> _overview;
    bool _failed = false;
    bool _loading = true;
    bool _active = false;  // a load is in flight
    RequestSequence _requests;
    QVBoxLayout* _column = nullptr;
    QWidget* _body = nullptr;
    int _band = -1;
};

}  // namespace shelvora
