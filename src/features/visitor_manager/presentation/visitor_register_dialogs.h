#pragma once

#include <QDate>
#include <QDialog>

#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "core/widgets/app_select_field.h"
#include "features/visitor_manager/domain/visitor_register_rules.h"
#include "features/visitor_manager/presentation/visitor_desk_dialogs.h"

class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QScrollArea;

namespace shelvora {

// Calendar days the register's pickers offer.
inline const QDate kVisitorPickFirst{2000, 1, 1};
inline const QDate kVisitorPickLast{2100, 1, 1};

// The register's outlined buttons (date filters, entry and exit times): teal line, no fill.
void paintVisitorOutlineButton(QPushButton* button);

// A day on one month calendar; none when cancelled.
std::optional<QDate> pickVisitorDate(QWidget* parent, const QDate& initial);
// A wall-clock hour and minute; none when cancelled.
std::optional<std::pair<int, int>> pickVisitorTime(QWidget* parent, int hour, int minute);

// Asks why a visit is deleted. Closing by a click outside or "Cancel" answers nothing; "Delete
// record" closes only with a reason of at least three characters.
class VisitorDeleteDialog : public QDialog {
    Q_OBJECT
public:
    explicit VisitorDeleteDialog(QWidget* parent = nullptr);

    std::optional<std::string> reason() const { return _reason; }
    QPlainTextEdit* reasonField() const { return _field; }
    QPushButton* deleteButton() const { return _delete; }
    void submit();

private:
    QPlainTextEdit* _field = nullptr;
    QPushButton* _delete = nullptr;
    std::optional<std::string> _reason;
};

// Guards the exit of everyone inside with a four-digit code typed by hand; a click outside does
// not close it, and Enter confirms only the exact code.
class VisitorExitAllDialog : public QDialog {
    Q_OBJECT
public:
    VisitorExitAllDialog(long long openVisits, std::string code, QWidget* parent = nullptr);

    QLineEdit* codeField() const { return _field; }
    QPushButton* exitButton() const { return _exit; }
    const std::string& code() const { return _code; }

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    void confirm();

    std::string _code;
    QLineEdit* _field = nullptr;
    QPushButton* _exit = nullptr;
};

// Corrects a recorded visit: purpose, notes, times and a guest's name and phone, with a reason.
// Records nothing itself; Save closes with the values the page sends.
class VisitorCorrectionDialog : public QDialog {
    Q_OBJECT
public:
    using Instant = visitor_register::Instant;
    using Result = std::vector<std::pair<std::string, std::string>>;
    // Picks a date and time in the organization's zone starting at `initial`; none when dismissed.
    using PickDateTime = std::function<std::optional<Instant>(QWidget* parent, Instant initial)>;

    // Saves the correction (on a worker) and answers through the reply: nothing once saved, or the
    // sentence to show. With a save the dialog closes only once saved; a refusal shows inside and
    // the changes stay.
    using Save = std::function<void(const Result& result, std::function<void(std::optional<std::string>)> reply)>;

    VisitorCorrectionDialog(nlohmann::ordered_json visit, VisitorDetailsDialog::Display display,
                            PickDateTime pick = {}, QWidget* parent = nullptr);

    void setSave(Save save) { _saveCall = std::move(save); }
    // The refusal shown inside, or empty.
    QString refusalText() const;
    Result result() const;
    const visitor_register::CorrectionDraft& draft() const { return _draft; }
    void pickEntry();
    void pickExit();
    void clearExit();

    QLineEdit* guestNameField() const { return _guestName; }
    QLineEdit* guestPhoneField() const { return _guestPhone; }
    QPlainTextEdit* notesField() const { return _notes; }
    QPlainTextEdit* reasonField() const { return _reason; }
    AppSelectField<std::string>* purposeField() const { return _purposeField; }
    QPushButton* entryButton() const { return _entry; }
    QPushButton* exitButton() const { return _exit; }
    QPushButton* clearExitButton() const { return _clearExit; }
    QPushButton* saveButton() const { return _save; }

    // The picker in the organization's zone: a date, then a time, seconds zero.
    static std::optional<Instant> pickInZone(QWidget* parent, Instant initial, const std::string& zone);

private:
    void readFields();
    void refresh();
    QString shown(const std::optional<Instant>& instant) const;

    nlohmann::ordered_json _visit;
    VisitorDetailsDialog::Display _display;
    PickDateTime _pick;
    visitor_register::CorrectionDraft _draft;
    QLineEdit* _guestName = nullptr;
    QLineEdit* _guestPhone = nullptr;
    QPlainTextEdit* _notes = nullptr;
    QPlainTextEdit* _reason = nullptr;
    AppSelectField<std::string>* _purposeField = nullptr;
    QPushButton* _entry = nullptr;
    QPushButton* _exit = nullptr;
    QPushButton* _clearExit = nullptr;
    QPushButton* _save = nullptr;
    QLabel* _refusal = nullptr;
    class InPlaceSave* _saver = nullptr;
    Save _saveCall;
};

}  // namespace shelvora
