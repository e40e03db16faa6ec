#pragma once

#include <QWidget>

#include <cstdint>
#include <functional>
#include <map>
#include <string>

#include "features/dashboard/domain/navigation_catalogue.h"

class QScrollArea;
class QVBoxLayout;

namespace shelvora {

// What the sidebar shows: the catalogue of the moment, the chosen view, the counts that belong
// to the current scope (the shell drops the others before passing them) and its form.
struct NavigationSidebarState {
    NavigationCatalogue catalogue;
    NavigationPreference preference;
    std::map<std::string, std::int64_t> counts;
    bool wide = true;
    bool drawer = false;
};

struct NavigationSidebarActions {
    std::function<void(NavigationGroup)> toggleGroup;
    std::function<void(const NavigationTarget&, const QString& title)> open;
    std::function<void()> collapse;
    std::function<void()> expand;
    std::function<void()> close;
    std::function<void(const std::string& view)> chooseView;
    std::function<void()> customizeQuick;
};

// The sidebar panel (and the drawer's content): the brand header with its collapse, expand or
// close button, the view selector and the rows of the chosen view. A state that changes only the
// counts redraws them in place; any other change rebuilds the rows inside the same scroll area,
// keeping its scroll position and keyboard focus on the row that had it, so the row under the
// pointer stays where it was.
class NavigationSidebar : public QWidget {
    Q_OBJECT
public:
    explicit NavigationSidebar(NavigationSidebarActions actions, QWidget* parent = nullptr);

    void setState(NavigationSidebarState state);
    const NavigationSidebarState& state() const { return _state; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void rebuild();
    void refreshCounts();
    void placeRows(QWidget* body);
    QWidget* buildHeader();
    QWidget* buildViewSelector();
    void addRow(QVBoxLayout* list, const QString& icon, const QString& label, bool subItem, bool active,
                std::optional<bool> chevron, const std::string& countKey, std::function<void()> onTap);

    NavigationSidebarActions _actions;
    NavigationSidebarState _state;
    QVBoxLayout* _layout = nullptr;
    QScrollArea* _scroll = nullptr;
    // What the built rows show apart from their counts; equal: only counts changed.
    std::string _builtRows;
};

}  // namespace shelvora
