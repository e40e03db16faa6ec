#pragma once

#include <QWidget>

#include <map>
#include <string>
#include <utility>

#include "core/widgets/app_select_field.h"
#include "features/settings/domain/notification_rules.h"

class QCheckBox;
class QGridLayout;
class QLabel;
class QPushButton;
class QVBoxLayout;

namespace shelvora {

class ButtonIconSpinner;
class NotificationManagementPage;

// Events and rules: every event against the four channels, a grid from 760 wide and one card
// per event below, each cell a box that switches the rule on and the rule's active template.
// Edits stay in the page's rules until "Save rules", which is pressable only while they differ
// from the rules as loaded.
class NotificationRulesSection : public QWidget {
    Q_OBJECT
public:
    using Map = notification_management::Map;
    static constexpr int kGridBreakpoint = 760;

    NotificationRulesSection(NotificationManagementPage& page, QWidget* parent = nullptr);
    ~NotificationRulesSection() override;

    // Brings every control in line with the page's rules.
    void refresh();

    // Test hooks.
    bool showsGrid() const { return _grid; }
    QCheckBox* checkBox(const std::string& eventKey, const std::string& channel) const;
    AppSelectField<std::string>* templateField(const std::string& eventKey, const std::string& channel) const;
    QLabel* infoIcon(const std::string& eventKey, const std::string& channel) const;
    QPushButton* saveButton() const { return _save; }

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    struct Cell {
        QCheckBox* box = nullptr;
        AppSelectField<std::string>* templates = nullptr;
        QLabel* info = nullptr;
    };
    using Key = std::pair<std::string, std::string>;

    void rebuildGrid();
    // One row per event below the grid's header row.
    void appendGridRows();
    QWidget* ruleControl(QWidget* parent, const Map& event, const std::string& channel);

    NotificationManagementPage& _page;
    bool _grid = true;
    bool _built = false;
    QWidget* _gridHolder = nullptr;
    QVBoxLayout* _gridLayout = nullptr;
    QWidget* _gridView = nullptr;
    QWidget* _table = nullptr;
    QGridLayout* _tableLayout = nullptr;
    QWidget* _tableScroll = nullptr;
    std::map<Key, Cell> _cells;
    QPushButton* _save = nullptr;
    std::unique_ptr<ButtonIconSpinner> _spinner;
};

}  // namespace shelvora
