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
    // The text drawn on a scope button (its label and, in bold, its count).
    QLabel* scopeText(const std::string& scope) const;
    AppSelectField<QString>* viewSelect() const { return _view; }
    AppSelectField<QString>* sortSelect() const { return _sort; }

    std::function<void(const std::string&)> onScope;
    std::function<void(const std::string&)> onView;
    std::function<void(const std::string&)> onSort;

private:
    void arrange(int width);

    std::array<QPushButton*, 4> _scopes{};
    std::array<QLabel*, 4> _scopeTexts{};
    AppSelectField<QString>* _view = nullptr;
    AppSelectField<QString>* _sort = nullptr;
    QWidget* _fields = nullptr;
    bool _wide = true;
};

// The issue list: one row per issue group with its dates, volume, number, arrived copies, shelf,
// status, vendor and price; a tick column in the past and archived scopes. 2240 wide (2320 with
// the tick column), headings 42 high, rows 58 to 72.
class PeriodicalIssueGroupsTable : public QTableWidget {
    Q_OBJECT
public:
    explicit PeriodicalIssueGroupsTable(QWidget* parent = nullptr);

    void setGroups(const std::vector<periodicals::PeriodicalIssueGroup>& groups, bool loading,
                   const std::string& dateFormat, const std::string& scope, const std::string& highlightedKey,
                   const std::set<std::string>& ticked);
    const std::string& keyAt(int line) const { return _keys.at(static_cast<std::size_t>(line)); }
    bool hasTickColumn() const { return _tickColumn; }
    // The width of all columns together.
    int contentWidth() const;

    std::function<void(const std::string& key)> onSelect;
    std::function<void(const std::string& key, bool ticked)> onTick;

private:
    std::vector<std::string> _keys;
    bool _tickColumn = false;
    bool _filling = false;
};

// The panel shown instead of the list when a scope holds no issue: an icon tile, the title and a
// line. Drawn as one piece, so assistive technology meets one live region ("<title>. <line>"),
// announced when it appears or its scope changes, and not its texts one by one.
class PeriodicalScopeEmptyState : public QFrame {
    Q_OBJECT
public:
    explicit PeriodicalScopeEmptyState(QWidget* parent = nullptr);
    void setScope(const std::string& scope);
    QString title() const { return _title; }
    QString line() const { return _line; }
    // How many times the panel was announced (tests).
    int announcements() const { return _announcements; }

    QSize sizeHint() const override;
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void announce();
    QRect lineBox(int width) const;

    QString _title;
    QString _line;
    int _announcements = 0;
};

}  // namespace shelvora
