#pragma once

#include <QDialog>

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "core/widgets/app_select_field.h"

class QLabel;
class QLineEdit;
class QListWidget;
class QPlainTextEdit;
class QPushButton;
class QStackedLayout;

namespace shelvora {

// What the guest-entry dialog closes with: the name, phone and notes without surrounding blanks
// (phone and notes may be empty) and the purpose key.
struct GuestEntryValues {
    std::string name;
    std::string phone;
    std::string purpose = "reading";
    std::string notes;
};

// Records a guest's entry (on a worker) and answers through the reply: nothing once recorded, or
// the sentence to show.
using GuestEntrySave = std::function<void(const GuestEntryValues& values, std::function<void(std::optional<std::string>)> reply)>;

// The ten visit purposes with their labels in the current language.
std::vector<AppSelectItem<std::string>> visitorPurposeItems();

// Gathers a guest's name, purpose, phone and notes and records them through `setSave`, closing
// only once the entry is recorded: a refusal shows inside and the typing stays. Without a save it
// records nothing and closes with the values.
class GuestEntryDialog : public QDialog {
    Q_OBJECT
public:
    explicit GuestEntryDialog(QWidget* parent = nullptr);

    GuestEntryValues values() const;
    void setSave(GuestEntrySave save) { _save = std::move(save); }
    // The refusal shown inside, or empty.
    QString refusalText() const;

    QLineEdit* nameField() const { return _name; }
    QLineEdit* phoneField() const { return _phone; }
    QPlainTextEdit* notesField() const { return _notes; }
    AppSelectField<std::string>* purposeField() const { return _purposeField; }
    QPushButton* recordButton() const { return _record; }

private:
    void refresh();

    QLineEdit* _name = nullptr;
    QLineEdit* _phone = nullptr;
    QPlainTextEdit* _notes = nullptr;
    AppSelectField<std::string>* _purposeField = nullptr;
    QPushButton* _record = nullptr;
    QLabel* _refusal = nullptr;
    class InPlaceSave* _saver = nullptr;
    GuestEntrySave _save;
    std::string _purpose = "reading";
};

// Asks which of several members a scanned code meant; the first row has the focus, so Enter
// takes it.
class VisitorMemberChoiceDialog : public QDialog {
    Q_OBJECT
public:
    VisitorMemberChoiceDialog(std::vector<nlohmann::ordered_json> members, QWidget* parent = nullptr);

    std::optional<nlohmann::ordered_json> chosen() const { return _chosen; }
    QListWidget* list() const { return _list; }
    void choose(int row);

private:
    std::vector<nlohmann::ordered_json> _members;
    std::optional<nlohmann::ordered_json> _chosen;
    QListWidget* _list = nullptr;
};

// One visit with its linked circulation activities, read by `fetch` off the UI thread when the
// dialog opens. Times are shown in the display zone with the organization's patterns.
class VisitorDetailsDialog : public QDialog {
    Q_OBJECT
public:
    struct Display {
        std::string datePattern = "d/m/Y";
        std::string timePattern = "h:i A";
        std::string timezone = "UTC";
    };

    VisitorDetailsDialog(std::function<nlohmann::ordered_json()> fetch, Display display, QWidget* parent = nullptr);

    bool isLoading() const { return _loading; }
    // The texts the dialog shows once answered (heading, values, activity lines), for checks.
    QStringList shownTexts() const;

private:
    void showAnswer(const nlohmann::ordered_json& answer);
    void showFailure();
    QString when(const nlohmann::ordered_json& value) const;

    Display _display;
    bool _loading = true;
    QStackedLayout* _states = nullptr;
    QWidget* _content = nullptr;
};

}  // namespace shelvora
