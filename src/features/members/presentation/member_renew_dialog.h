#pragma once

#include <QDialog>

#include <optional>

#include "features/members/domain/member_row_actions.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QWidget;

namespace shelvora {

// Asks whether to renew one member and, when the plan charges a renewal fee the user may record,
// collects it into the ledger in the same step. Confirming with fee collection on but no
// collecting library keeps the dialog open and says why. A fee that cannot be read is shown as
// such and is never collected; staff decide whether to renew without it.
class MemberRenewDialog : public QDialog {
    Q_OBJECT
public:
    MemberRenewDialog(MemberRenewalOffer offer, QString currencyCode, QString currentExpiry, QWidget* parent = nullptr);

    // The answer after "Renew Membership"; nothing when cancelled.
    const std::optional<MemberRenewalAnswer>& answer() const { return _answer; }
    void confirm();

    QCheckBox* collectSwitch() const { return _collect; }
    QComboBox* libraryBox() const { return _library; }
    QComboBox* methodBox() const { return _method; }
    QLineEdit* referenceInput() const { return _reference; }
    QLabel* problemLabel() const { return _problem; }
    QPushButton* confirmButton() const { return _confirm; }

private:
    void refresh();

    MemberRenewalOffer _offer;
    MemberRenewalChoice _choice;
    std::optional<MemberRenewalAnswer> _answer;
    QCheckBox* _collect = nullptr;
    QWidget* _details = nullptr;
    QComboBox* _library = nullptr;
    QComboBox* _method = nullptr;
    QLineEdit* _reference = nullptr;
    QLabel* _problem = nullptr;
    QPushButton* _confirm = nullptr;
};

// Asks whether to reset a member's password to the member type's default.
bool confirmMemberPasswordReset(QWidget* parent, const QString& memberName);

}  // namespace shelvora
