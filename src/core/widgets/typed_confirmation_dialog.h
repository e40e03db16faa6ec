#pragma once

#include <QDialog>
#include <QString>

class QLabel;
class QLineEdit;
class QPushButton;

namespace shelvora {

class DialogKeyboardScope;

// Texts of the dialog, already localized by the caller.
struct TypedConfirmationTexts {
    QString title{};             // "Delete member"
    QString message{};           // what is affected and what to type
    QString confirmationText{};  // what must be typed, usually the record's name or code
    QString confirmLabel{};      // "Delete"
    QString cancelLabel{};       // "Cancel"
    QString inputLabel{};        // the field's own label ("Confirmation code"); empty: none
};

// Guards an irreversible action: the confirm button works only once the user has typed the given
// text (surrounding blanks aside, letter case counts). It changes nothing itself: it answers
// accepted (confirmed) or rejected (cancel, Esc, closed).
class TypedConfirmationDialog : public QDialog {
    Q_OBJECT
public:
    explicit TypedConfirmationDialog(TypedConfirmationTexts texts, QWidget* parent = nullptr);

    // Opens the dialog over `parent` and answers whether the user confirmed.
    static bool ask(QWidget* parent, TypedConfirmationTexts texts);

    // The comparison: both texts without surrounding white space, character for character.
    static bool matches(const QString& input, const QString& confirmationText);

    QLineEdit* input() const { return _input; }
    QPushButton* confirmButton() const { return _confirm; }
    QPushButton* cancelButton() const { return _cancel; }
    // How many times the dialog closed itself with the confirmation (at most once).
    int confirmCount() const { return _confirmCount; }

private:
    void confirmStep();
    void refreshConfirm();

    TypedConfirmationTexts _texts;
    QLineEdit* _input = nullptr;
    QPushButton* _confirm = nullptr;
    QPushButton* _cancel = nullptr;
    DialogKeyboardScope* _keys = nullptr;
    bool _submitted = false;
    int _confirmCount = 0;
};

}  // namespace shelvora
