#include "features/settings/presentation/calendar/calendar_dialogs.h"

#include <QCheckBox>
#include <QDate>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

#include "core/localization/organization_calendar_texts.h"
#include "core/theme/app_theme.h"
#include "core/utils/text.h"
#include "core/widgets/async_task.h"
#include "core/widgets/localization_scope.h"
#include "core/widgets/field_limits.h"

namespace shelvora {
namespace {

QLabel* noteLabel(QWidget* parent, const char* objectName, const char* style) {
    auto* note = new QLabel(parent);
    note->setObjectName(QString::fromLatin1(objectName));
    note->setWordWrap(true);
    note->setStyleSheet(QString::fromLatin1(style));
    note->hide();
    return note;
}

constexpr const char* kAmberNote = "background: rgba(245,158,11,0.14); color: #92400E; border-radius: 10px; padding: 8px 10px;"
                                   "font-weight: 600;";
constexpr const char* kRedNote = "background: rgba(239,68,68,0.12); color: #B91C1C; border-radius: 10px; padding: 8px 10px;"
                                 "font-weight: 600;";

// The failure as the dialog shows it: the program's own sentence, else a plain one.
QString failureText(const std::exception_ptr& failure) { return QString::fromStdString(describeFailure(failure)); }

}  // namespace

const OrganizationCalendarTexts& calendarTexts() {
    return organizationCalendarTexts(LocalizationScope::current().language());
}

QString calendarText(std::string_view text) { return LocalizationScope::text(text); }

QString calendarFullDate(const CalendarDate& date) {
    const QLocale locale(QString::fromStdString(LocalizationScope::currentLanguage()));
    return locale.toString(QDate(date.year, date.month, date.day), QLocale::LongFormat);
}

// --- Holiday dialog ----------------------------------------------------------------------------

HolidayDialog::HolidayDialog(Setup setup, QWidget* parent) : QDialog(parent), _setup(std::move(setup)) {
    const OrganizationCalendarTexts& t = calendarTexts();
    setObjectName(QStringLiteral("holiday-dialog"));
    setWindowTitle(calendarText(t.holiday));
    setModal(true);
    _state.hasHoliday = _setup.holiday.has_value();
    _state.storedReason = _setup.holiday ? organization_calendar::reasonOf(*_setup.holiday) : std::string();
    _state.marked = _state.hasHoliday;
    _state.reason = _state.storedReason;
    _state.canRemove = static_cast<bool>(_setup.remove) && _state.hasHoliday;

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(22, 18, 22, 18);
    column->setSpacing(12);
    auto* title = new QLabel(calendarText(t.holiday), this);
    AppTheme::setTextRole(title, TextRole::TitleLarge);
    column->addWidget(title);
    auto* date = new QLabel(calendarFullDate(_setup.date), this);
    date->setObjectName(QStringLiteral("holiday-date"));
    date->setStyleSheet(QStringLiteral("font-weight: 700;"));
    column->addWidget(date);
    if (_setup.weekly) {
        auto* weekly = noteLabel(this, "holiday-weekly-note", kAmberNote);
        weekly->setText(calendarText(t.alreadyWeekly));
        weekly->show();
        column->addWidget(weekly);
    }
    _mark = new QCheckBox(calendarText(t.markCustom), this);
    _mark->setObjectName(QStringLiteral("holiday-mark"));
    _mark->setChecked(_state.marked);
    column->addWidget(_mark);
    auto* detail = new QLabel(calendarText(t.markCustomDetail), this);
    AppTheme::setTextRole(detail, TextRole::LabelSmall);
    column->addWidget(detail);
    auto* reasonLabel = new QLabel(calendarText(t.reasonReference), this);
    AppTheme::setTextRole(reasonLabel, TextRole::LabelSmall);
    column->addWidget(reasonLabel);
    _reason = new QLineEdit(QString::fromStdString(_state.reason), this);
    field_limits::limitField(_reason, "Reason", field_bounds::TextKind::Name);
    _reason->setObjectName(QStringLiteral("holiday-reason"));
    _reason->setPlaceholderText(calendarText(t.reasonHint));
    _reason->setMaxLength(255);
    _reason->setMinimumHeight(40);
    column->addWidget(_reason);
    _question = noteLabel(this, "holiday-remove-question", kRedNote);
    _question->setText(calendarText(t.removeQuestion));
    column->addWidget(_question);
    _error = noteLabel(this, "holiday-error", kRedNote);
    column->addWidget(_error);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    _cancel = new QPushButton(calendarText(t.cancel), this);
    _cancel->setObjectName(QStringLiteral("holiday-cancel"));
    AppTheme::setButtonVariant(_cancel, ButtonVariant::Secondary);
    connect(_cancel, &QPushButton::clicked, this, &QDialog::reject);
    buttons->addWidget(_cancel);
    if (_setup.mayManage) {
        _primary = new QPushButton(this);
        _primary->setObjectName(QStringLiteral("holiday-primary"));
        connect(_primary, &QPushButton::clicked, this, &HolidayDialog::submit);
        buttons->addWidget(_primary);
    }
    column->addLayout(buttons);

    connect(_mark, &QCheckBox::toggled, this, [this](bool on) {
        _state.marked = on;
        _confirming = false;
        refresh();
    });
    connect(_reason, &QLineEdit::textEdited, this, [this](const QString& text) {
        _state.reason = text.toStdString();
        refresh();
    });
    setMinimumWidth(440);
    setMaximumWidth(560);
    refresh();
}

void HolidayDialog::refresh() {
    const OrganizationCalendarTexts& t = calendarTexts();
    _mark->setEnabled(_setup.mayManage && !_saving);
    _reason->setEnabled(_setup.mayManage && _state.marked && !_saving);
    _question->setVisible(_confirming);
    _cancel->setEnabled(!_saving);
    if (!_primary) return;
    const bool removing = _state.removing();
    _primary->setText(_saving ? calendarText(t.saving)
                      : removing ? (_confirming ? calendarText(t.yesRemove) : calendarText(t.removeHoliday))
                                 : calendarText(t.save));
    AppTheme::setButtonVariant(_primary, removing ? ButtonVariant::Error : ButtonVariant::Primary);
    _primary->setEnabled(_state.dirty() && !_saving);
}

void HolidayDialog::submit() {
    if (!_state.dirty() || _saving) return;
    const bool removing = _state.removing();
    if (removing && !_confirming) {
        _confirming = true;
        refresh();
        return;
    }
    _saving = true;
    _error->hide();
    refresh();
    auto save = _setup.save;
    auto remove = _setup.remove;
    const std::string reason = trim(_state.reason);
    runInBackground(
        this,
        [removing, save, remove, reason] { return removing ? remove() : save(reason); },
        [this](Map answer) {
            _message = QString::fromStdString(organization_calendar::answerMessage(answer, calendarTexts().calendarSaved));
            accept();
        },
        [this](std::exception_ptr failure) {
            _saving = false;
            _error->setText(failureText(failure));
            _error->show();
            refresh();
        });
}

// --- Calendar settings dialog ------------------------------------------------------------------

CalendarSettingsDialog::CalendarSettingsDialog(const Map& settings, std::function<Map(const Map&)> save,
                                               QWidget* parent)
    : QDialog(parent), _action(std::move(save)) {
    const OrganizationCalendarTexts& t = calendarTexts();
    setObjectName(QStringLiteral("calendar-settings-dialog"));
    setWindowTitle(calendarText(t.settingsTitle));
    setModal(true);
    _opened = organization_calendar::CalendarSettingsChoice::fromSettings(settings);
    _choice = _opened;
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(22, 18, 22, 18);
    column->setSpacing(12);
    auto* title = new QLabel(calendarText(t.settingsTitle), this);
    AppTheme::setTextRole(title, TextRole::TitleLarge);
    column->addWidget(title);
    _tabs = new QTabWidget(this);
    _tabs->setObjectName(QStringLiteral("calendar-settings-section-surface"));

    auto* weekly = new QWidget(_tabs);
    auto* days = new QVBoxLayout(weekly);
    days->setSpacing(2);
    const QLocale locale(QString::fromStdString(LocalizationScope::currentLanguage()));
    for (int day = 0; day < 7; ++day) {
        // 23 August 2026 is a Sunday: the row names run Sunday to Saturday in the user's language.
        const QString name = locale.dayName(QDate(2026, 8, 23 + day).dayOfWeek(), QLocale::LongFormat);
        auto* row = new QFrame(weekly);
        row->setObjectName(QStringLiteral("calendar-weekday-%1").arg(day));
        auto* rowLayout = new QHBoxLayout(row);
        rowLayout->setContentsMargins(8, 4, 8, 4);
        auto* box = new QCheckBox(name, row);
        box->setObjectName(QStringLiteral("calendar-weekday-box-%1").arg(day));
        box->setChecked(_choice.weekly.contains(day));
        auto* state = new QLabel(row);
        AppTheme::setTextRole(state, TextRole::LabelSmall);
        rowLayout->addWidget(box, 1);
        rowLayout->addWidget(state);
        days->addWidget(row);
        _days[static_cast<std::size_t>(day)] = box;
        _dayStates[static_cast<std::size_t>(day)] = state;
        connect(box, &QCheckBox::toggled, this, [this, day](bool on) {
            if (on) {
                _choice.weekly.insert(day);
            } else {
                _choice.weekly.erase(day);
            }
            refresh();
        });
    }
    days->addStretch(1);
    _tabs->addTab(weekly, calendarText(t.weeklyHolidays));

    auto* policy = new QWidget(_tabs);
    auto* policyLayout = new QVBoxLayout(policy);
    _extend = new QCheckBox(calendarText(t.extendDueDate), policy);
    _extend->setObjectName(QStringLiteral("calendar-extend-due-date"));
    _extend->setChecked(_choice.extendDueDate);
    auto* policyDetail = new QLabel(calendarText(t.extendDueDateDetail), policy);
    policyDetail->setWordWrap(true);
    AppTheme::setTextRole(policyDetail, TextRole::LabelSmall);
    policyLayout->addWidget(_extend);
    policyLayout->addWidget(policyDetail);
    policyLayout->addStretch(1);
    connect(_extend, &QCheckBox::toggled, this, [this](bool on) {
        _choice.extendDueDate = on;
        refresh();
    });
    _tabs->addTab(policy, calendarText(t.returnPolicy));
    column->addWidget(_tabs, 1);
    _error = noteLabel(this, "calendar-settings-error", kRedNote);
    column->addWidget(_error);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    _cancel = new QPushButton(calendarText(t.cancel), this);
    AppTheme::setButtonVariant(_cancel, ButtonVariant::Text);
    connect(_cancel, &QPushButton::clicked, this, &QDialog::reject);
    _save = new QPushButton(this);
    _save->setObjectName(QStringLiteral("calendar-settings-save"));
    AppTheme::setButtonVariant(_save, ButtonVariant::Primary);
    connect(_save, &QPushButton::clicked, this, &CalendarSettingsDialog::save);
    buttons->addWidget(_cancel);
    buttons->addWidget(_save);
    column->addLayout(buttons);
    setMinimumSize(360, 420);
    setMaximumWidth(660);
    refresh();
}

void CalendarSettingsDialog::refresh() {
    const OrganizationCalendarTexts& t = calendarTexts();
    for (int day = 0; day < 7; ++day) {
        const bool holiday = _choice.weekly.contains(day);
        _dayStates[static_cast<std::size_t>(day)]->setText(calendarText(holiday ? t.holiday : t.workingDay));
        _days[static_cast<std::size_t>(day)]->parentWidget()->setStyleSheet(
            holiday ? QStringLiteral("QFrame { background: rgba(245,158,11,0.10); border-radius: 8px; }") : QString());
        _days[static_cast<std::size_t>(day)]->setEnabled(!_saving);
    }
    _extend->setEnabled(!_saving);
    _cancel->setEnabled(!_saving);
    _save->setText(_saving ? calendarText(t.saving) : calendarText(t.save));
    _save->setEnabled(!(_choice == _opened) && !_saving);
}

void CalendarSettingsDialog::save() {
    if (_choice == _opened || _saving) return;
    _saving = true;
    _error->hide();
    refresh();
    auto action = _action;
    const Map settings = _choice.toSettings();
    runInBackground(
        this, [action, settings] { return action(settings); },
        [this](Map answer) {
            _message = QString::fromStdString(organization_calendar::answerMessage(answer, calendarTexts().calendarSaved));
            accept();
        },
        [this](std::exception_ptr failure) {
            _saving = false;
            _error->setText(failureText(failure));
            _error->show();
            refresh();
        });
}

}  // namespace shelvora

#include "moc_calendar_dialogs.cpp"
