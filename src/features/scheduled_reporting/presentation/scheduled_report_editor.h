#pragma once

#include "core/utils/calendar_date.h"

#include <QDialog>
#include <QPointer>

#include <functional>
#include <map>
#include <optional>
#include <string>

#include <nlohmann/json.hpp>

#include "core/widgets/app_select_field.h"
#include "features/scheduled_reporting/data/scheduled_reporting_repository.h"
#include "features/scheduled_reporting/domain/scheduled_report_editor_form.h"

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QScrollArea;
class QToolButton;
class QVBoxLayout;

namespace shelvora {

class KeyboardShortcutScope;

// What the schedule editor reaches outside itself (tests replace any of it).
struct ScheduledReportEditorServices {
    using Json = nlohmann::ordered_json;
    // A new UUID version 7 for a save attempt.
    std::function<std::string()> newIdempotencyKey;
    // The picker of a saved report, a library or a recipient; none when closed without a pick.
    std::function<std::optional<Json>(QWidget* parent, const ScheduledReportingRepository&, const std::string& kind,
                                      const Json& filters)>
        choose;
    // The unsaved-changes question: true only for "Discard changes".
    std::function<bool(QWidget* parent)> confirmDiscard;
    // The calendar of a date field, opened on `initial`; none when closed without a pick.
    std::function<std::optional<CalendarDate>(QWidget* parent, const CalendarDate& initial)> pickDate;

    static ScheduledReportEditorServices standard();
};

// The dialog in which staff create a report schedule or change one. It saves through the
// repository's "save" and closes with Accepted only after a save succeeded while the page's scope
// still holds (`isCurrent`). Save is offered while the values differ from those it opened with;
// the field checks run when Save is pressed. Ctrl+S saves, Esc and Close ask before dropping
// unsaved changes.
class ScheduledReportEditor : public QDialog {
    Q_OBJECT
public:
    using Json = nlohmann::ordered_json;

    ScheduledReportEditor(ScheduledReportingRepository repository, std::function<bool()> isCurrent,
                          const std::optional<Json>& schedule, ScheduledReportEditorServices services = {},
                          QWidget* parent = nullptr);
    ~ScheduledReportEditor() override;

    // Shows the editor modally; true when it saved.
    static bool open(QWidget* parent, const ScheduledReportingRepository& repository,
                     std::function<bool()> isCurrent, const std::optional<Json>& schedule);

    void save();
    // Close, Cancel, Esc: asks first when something changed.
    void requestClose();
    void choose(const std::string& kind);
    void removeChoice(const std::string& kind, const std::string& id);

    const ScheduledReportEditorForm& form() const { return _form; }
    bool isSaving() const { return _saving; }
    bool capabilitiesPending() const { return _capabilitiesPending; }
    bool emailAvailable() const { return _emailAvailable; }
    QString errorText() const;
    // The message shown under a field after Save ("name", "time", "monthDay", "retention",
    // "dateFrom", "dateTo"); empty when none.
    QString fieldError(const std::string& field) const;
    bool twoColumns() const { return _twoColumns; }

    QLineEdit* nameField() const { return _name; }
    QLineEdit* timeField() const { return _time; }
    QLineEdit* monthDayField() const { return _monthDay; }
    QLineEdit* retentionField() const { return _retention; }
    QLineEdit* dateField(const std::string& key) const { return key == "dateFrom" ? _dateFrom : _dateTo; }
    AppSelectField<std::string>* frequencyField() const { return _frequency; }
    AppSelectField<int>* weekdayField() const { return _weekday; }
    AppSelectField<std::string>* periodModeField() const { return _periodMode; }
    AppSelectField<std::string>* presetField() const { return _preset; }
    AppSelectField<std::string>* formatField() const { return _format; }
    AppSelectField<std::string>* deliveryField() const { return _delivery; }
    AppSelectField<std::string>* languageField() const { return _language; }
    AppSelectField<std::string>* paperField() const { return _paper; }
    AppSelectField<std::string>* orientationField() const { return _orientation; }
    QCheckBox* includeBox(const std::string& key) const;
    QCheckBox* enabledBox() const { return _enabled; }
    QPushButton* chooseButton(const std::string& kind) const;
    // The chip labels of the libraries or recipients; the report's shown name for "savedViews".
    QStringList choiceTexts(const std::string& kind) const;
    QStringList notes() const;
    QPushButton* saveButton() const { return _save; }
    QPushButton* cancelButton() const { return _cancel; }
    QToolButton* closeButton() const { return _close; }

protected:
    void reject() override;
    void closeEvent(QCloseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void buildFrame();
    void fitToWindow();
    void rebuildForm();
    void redrawUnlessBusy();
    void refresh();
    void loadCapabilities();
    bool current() const { return _isCurrent && _isCurrent(); }
    std::string datePattern() const;
    QWidget* field(const QString& label, QWidget* control, const std::string& errorField = {});
    QWidget* choiceBox(const std::string& kind);
    QLineEdit* textInput(const QString& text, const QString& hint, std::function<void(const QString&)> changed);
    AppSelectField<std::string>* select(const QString& label, std::vector<std::pair<std::string, QString>> items,
                                        const std::string& value, std::function<void(const std::string&)> chosen);
    QLineEdit* dateInput(const std::string& key);

    ScheduledReportingRepository _repository;
    std::function<bool()> _isCurrent;
    ScheduledReportEditorServices _services;
    ScheduledReportEditorForm _form;
    bool _saving = false;
    bool _choosing = false;
    bool _redrawPending = false;
    bool _emailAvailable = false;
    bool _capabilitiesPending = true;
    std::optional<std::string> _error;
    std::map<std::string, std::string> _fieldErrors;
    // What the date inputs hold, by policy key and saved report, so a rebuilt form keeps it.
    std::map<std::string, QString> _dateTexts;
    bool _twoColumns = false;

    QLabel* _title = nullptr;
    QToolButton* _close = nullptr;
    QScrollArea* _scroll = nullptr;
    QWidget* _body = nullptr;
    QVBoxLayout* _bodyLayout = nullptr;
    QPointer<QWidget> _formWidget;
    QWidget* _footer = nullptr;
    QPushButton* _cancel = nullptr;
    QPushButton* _save = nullptr;
    KeyboardShortcutScope* _keys = nullptr;

    QPointer<QLabel> _errorLabel;
    QPointer<QLineEdit> _name;
    QPointer<QLineEdit> _time;
    QPointer<QLineEdit> _monthDay;
    QPointer<QLineEdit> _retention;
    QPointer<QLineEdit> _dateFrom;
    QPointer<QLineEdit> _dateTo;
    QPointer<AppSelectField<std::string>> _frequency;
    QPointer<AppSelectField<int>> _weekday;
    QPointer<AppSelectField<std::string>> _periodMode;
    QPointer<AppSelectField<std::string>> _preset;
    QPointer<AppSelectField<std::string>> _format;
    QPointer<AppSelectField<std::string>> _delivery;
    QPointer<AppSelectField<std::string>> _language;
    QPointer<AppSelectField<std::string>> _paper;
    QPointer<AppSelectField<std::string>> _orientation;
    std::map<std::string, QPointer<QCheckBox>> _includes;
    QPointer<QCheckBox> _enabled;
    std::map<std::string, QPointer<QPushButton>> _chooseButtons;
    std::map<std::string, QStringList> _choiceTexts;
    QStringList _notes;
};

}  // namespace shelvora
