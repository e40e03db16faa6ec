#pragma once

#include <QDialog>

#include <functional>

#include <nlohmann/json.hpp>

class QPushButton;
class QToolButton;

namespace shelvora {

// Renews the chosen member's membership on its current plan from the desk. The page runs the
// renewal; the dialog shows the member, its plan and expiry, and is disabled while it runs.
class DeskMemberRenewalDialog : public QDialog {
    Q_OBJECT
public:
    DeskMemberRenewalDialog(const nlohmann::ordered_json& member, std::function<void()> onRenew,
                            QWidget* parent = nullptr);

    void setRenewing(bool renewing);
    QPushButton* renewButton() const { return _renew; }
    QPushButton* cancelButton() const { return _cancel; }

private:
    std::function<void()> _onRenew;
    QPushButton* _renew = nullptr;
    QPushButton* _cancel = nullptr;
    QToolButton* _close = nullptr;
};

}  // namespace shelvora
