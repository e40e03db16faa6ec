#pragma once

#include <QFrame>
#include <QTableWidget>

#include <array>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "core/widgets/app_select_field.h"
#include "features/collection_manager/domain/periodical_issue_groups.h"

class QLabel;
class QPushButton;

namespace shelvora {

class FlowLayout;

// The issue mode's panel: the four scope buttons with their copy counts, and the view and order
// selects. It shows what it is given and reports choices; the copies dialog reacts.
class PeriodicalIssueControls : public QFrame {
    Q_OBJECT
public:
    explicit PeriodicalIssueControls(QWidget* parent = nullptr);

    // counts: current, past, archived, all.
    void present(const std::string& scope, const std::string& view, const std::string& sort,
              const std::array<std::int64_t, 4>& counts);
    QPushButton* scopeButton(const std::string& scope) const;
    AppSelectField<QString>* viewSelect() const { return _view; }
    AppSelectField<QString>* sortSelect() const { return _sort; }

    std::function<void(const std::string&)> onScope;
    std::function<void(const std::string&)> onView;
    std::function<void(const std::string&)> onSort;

private:
    void arrange(int width);

    std::array<QPushButton*, 4> _scopes{};
    AppSelectField<QString>* _view = nullptr;
    AppSelectField<QString>* _sort = nullptr;
    QWidget* _fields = nullptr;
    bool _wide = true;
};

// The issue list: one row per issue group with its dates, volume, number, arrived copies, shelf,
// status, vendor and price; a tick column in the past and archived scopes.
class PeriodicalIssueGroupsTable : public QTableWidget {
    Q_OBJECT
public:
    explicit PeriodicalIssueGroupsTable(QWidget* parent = nullptr);

    void setGroups(const std::vector<periodicals::PeriodicalIssueGroup>& groups, bool loading,
                   const std::string& dateFormat, const std::string& scope, const std::string& highlightedKey,
                   const std::set<std::string>& ticked);
    const std::string& keyAt(int line) const { return _keys.at(static_cast<std::size_t>(line)); }
    bool hasTickColumn() const { return _tickColumn; }

    std::function<void(const std::string& key)> onSelect;
    std::function<void(const std::string& key, bool ticked)> onTick;

private:
    std::vector<std::string> _keys;
    bool _tickColumn = false;
    bool _filling = false;
};

// The panel shown instead of the list when a scope holds no issue.
class PeriodicalScopeEmptyState : public QFrame {
    Q_OBJECT
public:
    explicit PeriodicalScopeEmptyState(QWidget* parent = nullptr);
    void setScope(const std::string& scope);
    QString title() const;

private:
    QLabel* _title = nullptr;
};

}  // namespace shelvora
