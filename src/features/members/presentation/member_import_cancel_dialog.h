#pragma once

#include <QDialog>
#include <QString>

#include <functional>
#include <optional>

class QLineEdit;
class QPushButton;

namespace shelvora {

class DialogKeyboardScope;

// Asks before a running member import stops: the user types a short number shown in the field's
// label. Accepted only through a confirm with the number typed (blanks around it allowed).
class MemberImportCancelDialog : public QDialog {
    Q_OBJECT
public:
    // `microsecondPart` answers the microsecond part (0-999) of the time; the system clock's
    // when unset.
    explicit MemberImportCancelDialog(QWidget* parent = nullptr, std::function<int()> microsecondPart = {});

    // 1000 plus the microsecond part when first read, so a number from 1000 to 1999.
    const QString& challenge() const;
    bool canConfirm() const;
    void confirm();

    QLineEdit* field() const { return _field; }
    QPushButton* confirmButton() const { return _confirm; }
    QPushButton* keepButton() const { return _keep; }

private:
    void refresh();

    std::function<int()> _microsecondPart;
    mutable std::optional<QString> _challenge;
    bool _closing = false;
    QLineEdit* _field = nullptr;
    QPushButton* _confirm = nullptr;
    QPushButton* _keep = nullptr;
    DialogKeyboardScope* _keys = nullptr;
};

}  // namespace shelvora
