#pragma once

#include <QDialog>
#include <QFrame>
#include <QString>
#include <QWidget>

#include <functional>
#include <string_view>

#include "core/localization/staff_texts_roles.h"
#include "core/models/staff_role.h"

class QLabel;
class QPushButton;

namespace shelvora {

// The staff role texts of the interface language.
const StaffRoleTexts& staffRoleTexts();
QString staffRoleText(std::string_view StaffRoleTexts::*text);

// The placeholder while the first load runs: a card with a spinner tile and three bars, and under
// it a tall card with a centred spinner.
class StaffRolesSkeleton : public QWidget {
    Q_OBJECT
public:
    explicit StaffRolesSkeleton(QWidget* parent = nullptr);
};

// The page's status card: the error in red, else the notice in teal, bold and led by an icon, with
// a close button that clears both. Hidden while there is neither.
class StaffRolesStatusCard : public QFrame {
    Q_OBJECT
public:
    StaffRolesStatusCard(std::function<void()> onClose, QWidget* parent = nullptr);
    void present(const QString& notice, const QString& error);
    QString text() const;
    bool showsError() const { return _error; }
    QPushButton* closeButton() const { return _close; }

private:
    QLabel* _icon = nullptr;
    QLabel* _text = nullptr;
    QPushButton* _close = nullptr;
    bool _error = false;
};

// "Delete Role" with the role's name: answers true for "Delete", false for "Cancel"; closing it
// otherwise answers false too (nothing was confirmed).
class DeleteStaffRoleDialog : public QDialog {
    Q_OBJECT
public:
    explicit DeleteStaffRoleDialog(const StaffRole& role, QWidget* parent = nullptr);
    QPushButton* deleteButton() const { return _delete; }
    QPushButton* cancelButton() const { return _cancel; }

    static bool ask(QWidget* parent, const StaffRole& role);

private:
    QPushButton* _delete = nullptr;
    QPushButton* _cancel = nullptr;
};

// A role's identity: a 36 x 36 tile with a crown for built-in roles (a badge otherwise), the name
// in bold and, for a built-in role, "Built-in role" in teal under it.
QWidget* makeStaffRoleIdentity(const StaffRole& role);
// "Active" in teal (#14B8A6) or "Inactive" in red (#EF4444); centred in its cell or at its start.
QWidget* makeStaffRoleStatusPill(bool active, bool centred = false);
// A neutral pill of a role card ("Permissions: 12").
QWidget* makeStaffRoleMetricPill(const QString& text);

}  // namespace shelvora
