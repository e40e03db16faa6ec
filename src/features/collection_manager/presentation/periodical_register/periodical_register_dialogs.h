#pragma once

#include <QDialog>
#include <QWidget>

#include <functional>
#include <optional>
#include <string>

#include <nlohmann/json.hpp>

class QLabel;
class QLineEdit;
class QPushButton;
class QToolButton;
class QVBoxLayout;

namespace shelvora {

// The frame of the register's dialogs: a rounded card kept 24 inside the window, at most 760
// wide (or the given width) and 88 % of the window's height, with an icon tile, the title and a
// close button, a divider, the scrolling body and, when actions are added, a row of them at the
// end. While busy, Esc, the close button and every other way out do nothing.
class PeriodicalRegisterDialogFrame : public QDialog {
    Q_OBJECT
public:
    PeriodicalRegisterDialogFrame(const QString& title, const QString& icon, QWidget* parent = nullptr,
                                  int maxWidth = 760);

    QVBoxLayout* body() const { return _body; }
    QPushButton* addAction(const QString& text);
    QToolButton* closeButton() const { return _close; }
    void setBusy(bool busy);
    bool busy() const { return _busy; }

    void reject() override;

protected:
    void showEvent(QShowEvent* event) override;

private:
    QVBoxLayout* _body = nullptr;
    QWidget* _content = nullptr;
    QWidget* _scroll = nullptr;
    QWidget* _actions = nullptr;
    QToolButton* _close = nullptr;
    int _maxWidth;
    bool _busy = false;
};

// One labelled value: the label in small bold muted type above the value ("N/A" when blank).
QWidget* makePeriodicalRegisterFact(const QString& label, const QString& value, int width = -1);

// The read-only views of one issue: its twelve facts, its history (heading and events, newest
// first) and its accession numbers.
PeriodicalRegisterDialogFrame* makePeriodicalRegisterDetailDialog(const nlohmann::ordered_json& row,
                                                                  const std::string& datePattern, QWidget* parent);
PeriodicalRegisterDialogFrame* makePeriodicalRegisterTimelineDialog(const QString& heading,
                                                                    const nlohmann::ordered_json& events,
                                                                    QWidget* parent);
PeriodicalRegisterDialogFrame* makePeriodicalRegisterCopiesDialog(const nlohmann::ordered_json& row, QWidget* parent);

// The condition question: the text, the copy's number in bold below it, "Cancel" and the
// accept button. True only for the accept button.
bool askPeriodicalRegisterQuestion(QWidget* parent, const QString& title, const QString& text, const QString& detail,
                                   const QString& cancel, const QString& accept);

// A read-only date field: the stored date shown in the user's pattern, and a calendar button.
// A pick (1 January 1900 to 1 January 2200) reports "YYYY-MM-DD"; a date cannot be cleared.
class PeriodicalRegisterDateField : public QWidget {
    Q_OBJECT
public:
    PeriodicalRegisterDateField(const QString& label, std::string datePattern, QWidget* parent = nullptr);

    void setValue(const std::string& value);
    const std::string& value() const { return _value; }
    QLineEdit* display() const { return _display; }
    QToolButton* pickButton() const { return _button; }
    // The organization's today, where a pick of a blank field starts (unset: today in UTC).
    void setToday(QDate today) { _today = today; }
    // Where a pick starts: the value read as a date, else the organization's today.
    QDate initialDate() const;
    // The picker (tests answer it): the chosen date, or none when dismissed; the application's
    // date picker by default.
    std::function<std::optional<QDate>(QWidget* parent, QDate first, QDate initial, QDate last)> pickDate;

    static QDate firstDate();
    static QDate lastDate();

    // Opens the picker when enabled.
    void pick();

signals:
    void changed(const std::string& value);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    std::string _value;
    std::string _datePattern;
    QDate _today;
    QLineEdit* _display = nullptr;
    QToolButton* _button = nullptr;
};

// "Edit copy details": five text fields and two date fields over the issue's values. "Update"
// is on only while something changed; it runs `save` with the values the user changed and
// closes with its answer, or keeps the dialog open with the failure shown.
class PeriodicalRegisterEditDialog : public PeriodicalRegisterDialogFrame {
    Q_OBJECT
public:
    using Json = nlohmann::ordered_json;
    // Runs the save and answers the batch result; a throw is shown in the dialog. The dialog
    // stays responsive while it runs (the page runs the work off the UI thread).
    using Save = std::function<void(const Json& changed, std::function<void(Json)> done,
                                    std::function<void(const QString& error)> failed)>;

    // `today`: the organization's day, where the date pickers of blank fields start.
    PeriodicalRegisterEditDialog(const Json& row, std::string datePattern, Save save, QDate today,
                                 QWidget* parent = nullptr);

    // The seven values as the fields hold them (texts trimmed).
    Json currentValues() const;
    const Json& openedValues() const { return _opened; }
    bool dirty() const;
    bool saving() const { return _saving; }
    const std::optional<Json>& result() const { return _result; }
    std::optional<QString> saveError() const { return _saveError; }

    QLineEdit* field(const std::string& key) const;
    PeriodicalRegisterDateField* dateField(const std::string& key) const;
    QPushButton* updateButton() const { return _update; }
    QPushButton* cancelButton() const { return _cancel; }
    QLabel* errorLabel() const { return _error; }

    void submit();

private:
    void refresh();

    Json _opened;
    std::string _datePattern;
    Save _save;
    bool _saving = false;
    std::optional<QString> _saveError;
    std::optional<Json> _result;
    std::vector<std::pair<std::string, QLineEdit*>> _fields;
    PeriodicalRegisterDateField* _issueDate = nullptr;
    PeriodicalRegisterDateField* _publicationDate = nullptr;
    QPushButton* _update = nullptr;
    QPushButton* _cancel = nullptr;
    QLabel* _error = nullptr;
};

// "Delete Entry": the confirmation text to type exactly; "Delete" (or Enter) runs the delete
// once it matches and closes with its answer, or keeps the dialog open with the failure shown.
class PeriodicalRegisterDeleteDialog : public PeriodicalRegisterDialogFrame {
    Q_OBJECT
public:
    using Json = nlohmann::ordered_json;
    using Confirm = std::function<void(std::function<void(Json)> done, std::function<void(const QString& error)> failed)>;

    PeriodicalRegisterDeleteDialog(std::string confirmText, Confirm confirm, QWidget* parent = nullptr);

    bool matched() const;
    bool deleting() const { return _deleting; }
    const std::optional<Json>& result() const { return _result; }
    std::optional<QString> deleteError() const { return _deleteError; }
    QLineEdit* input() const { return _input; }
    QPushButton* deleteButton() const { return _delete; }
    QPushButton* cancelButton() const { return _cancel; }
    QLabel* errorLabel() const { return _error; }

    void submit();

private:
    void refresh();

    std::string _confirmText;
    Confirm _confirm;
    bool _deleting = false;
    std::optional<QString> _deleteError;
    std::optional<Json> _result;
    QLineEdit* _input = nullptr;
    QPushButton* _delete = nullptr;
    QPushButton* _cancel = nullptr;
    QLabel* _error = nullptr;
};

}  // namespace shelvora
