#pragma once

#include <QAbstractButton>
#include <QFrame>
#include <QString>

#include <functional>
#include <string>
#include <vector>

#include "core/services/staff_role_permission_catalog.h"

class QGridLayout;
class QLabel;
class QPushButton;

namespace shelvora {

// One permission of the role form: at least 52 high, the label in bold on at most two lines (cut
// with an ellipsis) and a check box at the end; tinted and bordered in teal while selected. A
// click anywhere (or Space) flips it. Painted by itself, so a form with every catalogue key opens
// and repaints quickly.
class PermissionTile : public QAbstractButton {
    Q_OBJECT
public:
    PermissionTile(const StaffRolePermission& permission, bool selected, QWidget* parent = nullptr);

    const std::string& key() const { return _key; }
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    // The label laid out in `width`: one or two lines, the second cut when more would follow.
    QStringList labelLines(const QFontMetrics& metrics, int width) const;

    std::string _key;
};

// A group of the role form: its label in bold with "Check section" / "Uncheck section", and its
// tiles under it, two per row from an inner width of 560, one per row below.
class PermissionGroupCard : public QFrame {
    Q_OBJECT
public:
    using Toggle = std::function<void(const std::string& key, bool selected)>;

    PermissionGroupCard(const StaffRolePermissionGroup& group, Toggle onToggle, std::function<void()> onGroupToggle,
                        QWidget* parent = nullptr);

    const std::string& key() const { return _key; }
    const std::vector<PermissionTile*>& tiles() const { return _tiles; }
    QPushButton* sectionButton() const { return _section; }
    int tileColumns() const { return _columns; }
    // Shows the selection: the tiles' marks and the section button's wording.
    void showSelection(const std::function<bool(const std::string&)>& isSelected, bool allSelected);

private:
    void arrange(int columns);

    std::string _key;
    QPushButton* _section = nullptr;
    QGridLayout* _grid = nullptr;
    std::vector<PermissionTile*> _tiles;
    int _columns = 0;
};

}  // namespace shelvora
