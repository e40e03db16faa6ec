#include "features/scheduled_reporting/presentation/scheduled_report_editor.h"

#include <QApplication>
#include <QAction>
#include <QCheckBox>
#include <QDate>
#include <QCloseEvent>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QResizeEvent>
#include <QScreen>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>
#include <cstdio>

#include "core/localization/refusal_catalogue.h"
#include "core/localization/scheduled_report_editor_texts.h"
#include "core/services/security_service.h"
#include "core/theme/app_colors.h"
#include "core/theme/app_theme.h"
#include "core/utils/date_formatter.h"
#include "core/utils/support_logger.h"
#include "core/widgets/typed_date_notice.h"
#include "core/widgets/async_task.h"
#include "core/widgets/control_icons.h"
#include "core/widgets/keyboard_scopes.h"
#include "core/widgets/localization_scope.h"
#include "core/widgets/required_field_label.h"
#include "features/accounts_manager/presentation/accounts_manager_page_dialog_parts.h"
#include "features/scheduled_reporting/domain/scheduled_report_export_options.h"
#include "core/domain/scheduled_reporting/scheduled_reporting_exception.h"
#include "features/scheduled_reporting/presentation/scheduled_report_choice.h"
#include "features/scheduled_reporting/presentation/scheduled_reporting_ui_text.h"
#include "core/widgets/field_limits.h"

namespace shelvora {

namespace {

using Json = nlohmann::ordered_json;

constexpr const char* kEditorLogSource = "ScheduledReportEditor";
constexpr int kEditorTwoColumnWidth = 760;
constexpr int kEditorNarrowFooter = 420;
constexpr const char* kEditorIncludeKeys[] = {"include_summary", "include_chart", "include_table", "include_filters",
                                        "include_generated_by"};

QString scheduledText(std::string_view key) { return scheduledReportingUiText(key); }

// A fixed period's day typed outside the years a date field keeps: the shared sentence names the
// field, so it is worded when shown rather than kept as a text key.
constexpr std::string_view kScheduledDateOutsideWindow = "dateOutsideWindow";

QString scheduledFieldErrorText(const std::string& field, const std::string& key) {
    if (key != kScheduledDateOutsideWindow) return scheduledText(key);
    return typedDateWindowText(scheduledText(field == "dateFrom" ? "fields_dateFrom" : "fields_dateTo"));
}

// The editor's own text for a store code it already words, else the code itself, which the
// message catalogue says; anything neither knows is the generic save failure.
std::string scheduledRefusalKey(const std::string& code) {
    // The cloud's code for the same conflict may carry another prefix.
    if (code.find("version_conflict") != std::string::npos) return "help_version_conflict";
    static constexpr std::pair<std::string_view, std::string_view> kOwnTexts[] = {
        {"scheduled_invalid_period", "help_periodInvalid"},
        {"scheduled_email_unavailable", "help_emailUnavailable"},
        {"scheduled_download_unavailable", "help_downloadUnavailable"}};
    for (const auto& [known, key] : kOwnTexts) {
        if (code == known) return std::string(key);
    }
    if (refusalCodeNamed(code)) return code;
    return "help_saveFailed";
}

QString scheduledErrorText(const std::string& key) {
    const AppLanguage language = appLanguageFromCode(LocalizationScope::currentLanguage());
    if (auto coded = refusalText(language, std::string_view(key), {})) return LocalizationScope::text(*coded);
    return scheduledText(key);
}

QString editorLayoutText(std::string_view key) {
    const std::string_view shown = scheduledReportLayoutText(scheduledReportingUiLanguage(), key);
    return QString::fromUtf8(shown.data(), static_cast<qsizetype>(shown.size()));
}

std::string editorValueText(const Json& value) {
    if (value.is_null()) return "";
    return value.is_string() ? value.get<std::string>() : value.dump();
}

bool askToDiscardEdits(QWidget* parent) {
    QMessageBox box(QMessageBox::Question, scheduledText("help_discard"), scheduledText("help_discard"), QMessageBox::NoButton, parent);
    QPushButton* keep = box.addButton(scheduledText("help_keepEditing"), QMessageBox::RejectRole);
    QPushButton* discard = box.addButton(scheduledText("help_discardChanges"), QMessageBox::AcceptRole);
    box.setDefaultButton(discard);
    box.setEscapeButton(keep);
    box.exec();
    return box.clickedButton() == discard;
}

std::optional<Json> openScheduledChoice(QWidget* parent, const ScheduledReportingRepository& repository, const std::string& kind,
                               const Json& filters) {
    ScheduledReportChoice choice(repository, kind, filters, parent);
    choice.exec();
    return choice.picked();
}

QLabel* editorNoteLabel(const QString& note, QWidget* parent) {
    auto* label = new QLabel(note, parent);
    label->setWordWrap(true);
    label->setStyleSheet(QStringLiteral("color: %1;")
                             .arg(QColor::fromRgba(AppColors::forTheme(AppTheme::isDarkActive()).mutedText).name()));
    return label;
}

}  // namespace

namespace {

constexpr CalendarDate kScheduledFirstDay{1900, 1, 1};
constexpr CalendarDate kScheduledLastDay{2100, 12, 31};

// The calendar's first page when the field shows no date: the computer's today.
CalendarDate scheduledToday() {
    const QDate today = QDate::currentDate();
    return {today.year(), today.month(), today.day()};
}

std::optional<CalendarDate> scheduledIsoDay(const std::string& iso) {
    const QDate day = QDate::fromString(QString::fromStdString(iso.substr(0, 10)), Qt::ISODate);
    if (!day.isValid()) return std::nullopt;
    return CalendarDate{day.year(), day.month(), day.day()};
}

}  // namespace

ScheduledReportEditorServices ScheduledReportEditorServices::standard() {
    ScheduledReportEditorServices services;
    services.newIdempotencyKey = [] { return SecurityService::generateUuidV7(); };
    services.choose = openScheduledChoice;
    services.confirmDiscard = askToDiscardEdits;
    services.pickDate = [](QWidget* parent, const CalendarDate& initial) {
        return accounts_dialog_parts::calendarDialog(parent, initial, kScheduledFirstDay, kScheduledLastDay);
    };
    return services;
}

ScheduledReportEditor::ScheduledReportEditor(ScheduledReportingRepository repository, std::function<bool()> isCurrent,
                                             const std::optional<Json>& schedule, ScheduledReportEditorServices services,
                                             QWidget* parent)
    : QDialog(parent), _repository(std::move(repository)), _isCurrent(std::move(isCurrent)),
      _services(std::move(services)), _form(schedule) {
    setObjectName(QStringLiteral("scheduled-report-editor"));
    setModal(true);
    const ScheduledReportEditorServices standard = ScheduledReportEditorServices::standard();
    if (!_services.newIdempotencyKey) _services.newIdempotencyKey = standard.newIdempotencyKey;
    if (!_services.choose) _services.choose = standard.choose;
    if (!_services.confirmDiscard) _services.confirmDiscard = standard.confirmDiscard;
    if (!_services.pickDate) _services.pickDate = standard.pickDate;
    // A new schedule is written in the UI language unless the user picks another; that is no change.
    _form.applyUiLocale(LocalizationScope::currentLanguage());
    buildFrame();
    fitToWindow();
    rebuildForm();
    loadCapabilities();
}

ScheduledReportEditor::~ScheduledReportEditor() = default;

bool ScheduledReportEditor::open(QWidget* parent, const ScheduledReportingRepository& repository,
                                 std::function<bool()> isCurrent, const std::optional<Json>& schedule) {
    ScheduledReportEditor editor(repository, std::move(isCurrent), schedule, ScheduledReportEditorServices::standard(),
                                 parent);
    return editor.exec() == QDialog::Accepted;
}

void ScheduledReportEditor::buildFrame() {
    const auto& colours = AppColors::forTheme(AppTheme::isDarkActive());
    setWindowTitle(scheduledText(_form.editing() ? "actions_edit" : "actions_create"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    auto* header = new QWidget(this);
    auto* headerRow = new QHBoxLayout(header);
    headerRow->setContentsMargins(24, 16, 12, 12);
    _title = new QLabel(windowTitle(), header);
    _title->setObjectName(QStringLiteral("scheduled-report-editor-title"));
    AppTheme::setTextRole(_title, TextRole::TitleLarge);
    headerRow->addWidget(_title, 1);
    _close = new QToolButton(header);
    _close->setObjectName(QStringLiteral("scheduled-report-editor-close"));
    _close->setIcon(ControlIcons::icon(ControlIcons::close(20, QColor::fromRgba(colours.mutedText))));
    _close->setToolTip(scheduledText("actions_close"));
    _close->setAccessibleName(_close->toolTip());
    _close->setAutoRaise(true);
    connect(_close, &QToolButton::clicked, this, &ScheduledReportEditor::requestClose);
    headerRow->addWidget(_close);
    column->addWidget(header);

    const auto divider = [&] {
        auto* line = new QFrame(this);
        line->setFrameShape(QFrame::HLine);
        line->setStyleSheet(QStringLiteral("color: %1;").arg(QColor::fromRgba(colours.border).name()));
        column->addWidget(line);
    };
    divider();

    _scroll = new QScrollArea(this);
    _scroll->setFrameShape(QFrame::NoFrame);
    _scroll->setWidgetResizable(true);
    _scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    _body = new QWidget(_scroll);
    _bodyLayout = new QVBoxLayout(_body);
    _bodyLayout->setContentsMargins(24, 20, 24, 20);
    _bodyLayout->addStretch(1);
    _scroll->setWidget(_body);
    column->addWidget(_scroll, 1);
    divider();

    _footer = new QWidget(this);
    auto* footerRow = new QHBoxLayout(_footer);
    footerRow->setContentsMargins(24, 12, 24, 14);
    footerRow->setSpacing(10);
    footerRow->addStretch(1);
    _cancel = new QPushButton(scheduledText("actions_cancel"), _footer);
    _cancel->setObjectName(QStringLiteral("scheduled-report-editor-cancel"));
    AppTheme::setButtonVariant(_cancel, ButtonVariant::Text);
    _cancel->setMinimumHeight(40);
    connect(_cancel, &QPushButton::clicked, this, &ScheduledReportEditor::requestClose);
    footerRow->addWidget(_cancel);
    _save = new QPushButton(scheduledText("actions_save"), _footer);
    _save->setObjectName(QStringLiteral("scheduled-report-editor-save"));
    _save->setMinimumSize(120, 40);
    connect(_save, &QPushButton::clicked, this, &ScheduledReportEditor::save);
    footerRow->addWidget(_save);
    column->addWidget(_footer);

    _keys = new KeyboardShortcutScope(this, {.onSave = [this] {
                                                 if (!_saving && _form.dirty()) save();
                                             },
                                             .onClose = [this] {
                                                 if (!_saving) requestClose();
                                             }});
}

void ScheduledReportEditor::fitToWindow() {
    QSize room(1280, 800);
    if (QWidget* window = parentWidget() ? parentWidget()->window() : nullptr) {
        room = window->size();
    } else if (QScreen* screen = QApplication::primaryScreen()) {
        room = screen->availableSize();
    }
    const int side = room.width() < 600 ? 12 : 24;
    const int top = room.height() < 720 ? 12 : 24;
    resize(std::clamp(room.width() - 2 * side, 300, 820), std::clamp(room.height() - 2 * top, 360, 760));
}

void ScheduledReportEditor::resizeEvent(QResizeEvent* event) {
    QDialog::resizeEvent(event);
    // Under 420 the two footer buttons share the width.
    auto* row = static_cast<QHBoxLayout*>(_footer->layout());
    const bool narrow = _footer->width() < kEditorNarrowFooter;
    row->setStretch(0, narrow ? 0 : 1);
    row->setStretch(1, narrow ? 1 : 0);
    row->setStretch(2, narrow ? 1 : 0);
    const bool wide = _scroll->viewport()->width() - 48 > kEditorTwoColumnWidth;
    if (wide != _twoColumns) rebuildForm();
}

std::string ScheduledReportEditor::datePattern() const {
    const auto& backend = _repository.backend();
    const std::string pattern = backend.dateTimeFormat ? backend.dateTimeFormat() : "";
    return pattern.empty() ? "d/m/Y" : pattern;
}

QWidget* ScheduledReportEditor::field(const QString& label, QWidget* control, const std::string& errorField) {
    auto* box = new QWidget;
    auto* column = new QVBoxLayout(box);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(6);
    column->addWidget(new RequiredFieldLabel(label, true, box));
    control->setParent(box);
    column->addWidget(control);
    if (const auto found = _fieldErrors.find(errorField); !errorField.empty() && found != _fieldErrors.end()) {
        auto* message = new QLabel(scheduledFieldErrorText(errorField, found->second), box);
        message->setObjectName(QStringLiteral("scheduled-report-editor-field-error"));
        message->setWordWrap(true);
        message->setStyleSheet(QStringLiteral("color: %1;").arg(QColor::fromRgba(AppColors::error).name()));
        column->addWidget(message);
    }
    return box;
}

QLineEdit* ScheduledReportEditor::textInput(const QString& value, const QString& hint,
                                            std::function<void(const QString&)> changed) {
    auto* input = new QLineEdit(value);
    field_limits::limitField(input, field_bounds::TextKind::Name);
    input->setPlaceholderText(hint);
    input->setMinimumHeight(40);
    connect(input, &QLineEdit::textEdited, this, [this, changed = std::move(changed)](const QString& typed) {
        changed(typed);
        refresh();
    });
    return input;
}

AppSelectField<std::string>* ScheduledReportEditor::select(const QString& label,
                                                           std::vector<std::pair<std::string, QString>> items,
                                                           const std::string& value,
                                                           std::function<void(const std::string&)> chosen) {
    std::vector<AppSelectItem<std::string>> choices;
    for (auto& [key, shown] : items) choices.push_back({key, shown});
    AppSelectFieldOptions options;
    options.hideLabel = true;
    options.label = label;
    options.height = 44;
    auto* field = new AppSelectField<std::string>(options, std::move(choices), value, {});
    QPointer<AppSelectField<std::string>> guard(field);
    field->setOnChanged([this, guard, chosen = std::move(chosen)](std::optional<std::string> picked) {
        if (!picked) return;
        if (guard) guard->setValue(*picked);
        chosen(*picked);
        refresh();
    });
    return field;
}

QLineEdit* ScheduledReportEditor::dateInput(const std::string& key) {
    const std::string memory = key + ":" + editorValueText(_form.values()["savedViewId"]);
    QString shown;
    if (const auto kept = _dateTexts.find(memory); kept != _dateTexts.end()) {
        shown = kept->second;
    } else {
        const std::string start = _form.dateStart(key);
        if (DateFormatter::readIsoTimestamp(start)) {
            shown = QString::fromStdString(DateFormatter::formatDateOnly(start, datePattern()));
        }
        _dateTexts[memory] = shown;
    }
    const QString pattern = QString::fromStdString(datePattern());
    const auto typedDate = [this, key, memory](const QString& typed) {
        _dateTexts[memory] = typed;
        _form.setPeriod(key, ScheduledReportEditorForm::dateValue(typed.toStdString(), datePattern()));
    };
    QLineEdit* input = textInput(shown, pattern, typedDate);
    // The calendar button: opens on the date shown (today when none) and writes the pick as typed.
    const auto& colours = AppColors::forTheme(AppTheme::isDarkActive());
    QAction* calendar = input->addAction(ControlIcons::icon(ControlIcons::calendar(18, QColor::fromRgba(colours.mutedText))),
                                         QLineEdit::TrailingPosition);
    calendar->setObjectName(QString::fromStdString("scheduled-date-calendar-" + key));
    calendar->setToolTip(scheduledText(key == "dateFrom" ? "fields_dateFrom" : "fields_dateTo"));
    QPointer<QLineEdit> field(input);
    connect(calendar, &QAction::triggered, this, [this, field, typedDate] {
        if (!field || _saving || !_services.pickDate) return;
        CalendarDate initial = scheduledToday();
        const Json value = ScheduledReportEditorForm::dateValue(field->text().toStdString(), datePattern());
        if (value.is_string()) {
            if (const auto shownDay = scheduledIsoDay(value.get<std::string>())) initial = *shownDay;
        }
        QPointer<ScheduledReportEditor> self(this);
        const auto chosen = _services.pickDate(this, initial);
        if (!self || !field || !chosen) return;
        char iso[16];
        std::snprintf(iso, sizeof iso, "%04d-%02d-%02d", chosen->year, chosen->month, chosen->day);
        field->setText(QString::fromStdString(DateFormatter::formatDateOnly(iso, datePattern())));
        typedDate(field->text());
        refresh();
    });
    return input;
}

QWidget* ScheduledReportEditor::choiceBox(const std::string& kind) {
    const auto& colours = AppColors::forTheme(AppTheme::isDarkActive());
    auto* box = new QFrame;
    box->setObjectName(QStringLiteral("scheduled-report-editor-choice"));
    box->setMinimumHeight(48);
    box->setStyleSheet(QStringLiteral("#scheduled-report-editor-choice { border: 1px solid %1; border-radius: 8px; }")
                           .arg(QColor::fromRgba(colours.border).name()));
    auto* row = new QHBoxLayout(box);
    row->setContentsMargins(10, 4, 6, 4);
    row->setSpacing(8);
    QStringList shown;
    if (kind == "savedViews") {
        const std::string name = editorValueText(_form.report().value("name", Json()));
        auto* label = new RequiredFieldLabel(name.empty() ? scheduledText("help_unavailable") : QString::fromStdString(name), false, box);
        if (name.empty()) label->setColour(QColor::fromRgba(colours.mutedText));
        row->addWidget(label, 1);
        shown << label->text();
    } else {
        auto* strip = new QScrollArea(box);
        strip->setFrameShape(QFrame::NoFrame);
        strip->setWidgetResizable(true);
        strip->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        strip->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
        strip->setStyleSheet(QStringLiteral("QScrollArea, QScrollArea > QWidget > QWidget { background: transparent; }"));
        auto* chips = new QWidget(strip);
        auto* chipRow = new QHBoxLayout(chips);
        chipRow->setContentsMargins(0, 0, 0, 0);
        chipRow->setSpacing(6);
        const std::vector<std::string> ids = _form.ids(kind);
        if (ids.empty()) {
            auto* none = new QLabel(scheduledText("help_unavailable"), chips);
            none->setStyleSheet(QStringLiteral("color: %1;").arg(QColor::fromRgba(colours.mutedText).name()));
            chipRow->addWidget(none);
        }
        for (const std::string& id : ids) {
            const std::optional<std::string> name = _form.nameOf(kind, id);
            const QString label = name ? QString::fromStdString(*name) : scheduledText("help_unavailable");
            shown << label;
            auto* chip = new QFrame(chips);
            chip->setObjectName(QStringLiteral("scheduled-report-editor-chip"));
            chip->setStyleSheet(QStringLiteral("#scheduled-report-editor-chip { background: %1; border-radius: 14px; }")
                                    .arg(AppColors::withOpacity(AppColors::brandTeal, 0.12).name(QColor::HexArgb)));
            auto* chipLayout = new QHBoxLayout(chip);
            chipLayout->setContentsMargins(10, 2, 4, 2);
            chipLayout->setSpacing(2);
            chipLayout->addWidget(new QLabel(label, chip));
            auto* remove = new QToolButton(chip);
            remove->setAutoRaise(true);
            remove->setIcon(ControlIcons::icon(ControlIcons::close(14, QColor::fromRgba(colours.mutedText))));
            remove->setToolTip(scheduledText("actions_close"));
            remove->setAccessibleName(label);
            connect(remove, &QToolButton::clicked, this, [this, kind, id] { removeChoice(kind, id); });
            chipLayout->addWidget(remove);
            chipRow->addWidget(chip);
        }
        chipRow->addStretch(1);
        strip->setWidget(chips);
        strip->setFixedHeight(40);
        row->addWidget(strip, 1);
    }
    _choiceTexts[kind] = shown;
    auto* chooser = new QPushButton(scheduledText("actions_choose"), box);
    chooser->setObjectName(QStringLiteral("scheduled-report-editor-choose-") + QString::fromStdString(kind));
    chooser->setIcon(ControlIcons::icon(ControlIcons::plus(16, QColor::fromRgba(AppColors::brandTeal))));
    // Outlined: the theme's push buttons are filled, which would outweigh the field it sits in.
    const QColor teal = QColor::fromRgba(AppColors::brandTeal);
    chooser->setStyleSheet(
        QStringLiteral("QPushButton { color: %1; background-color: transparent; border: 1px solid %1; "
                       "border-radius: 10px; padding: 6px 14px; min-height: 20px; }"
                       "QPushButton:hover { background-color: %2; }"
                       "QPushButton:disabled { color: %3; border-color: %4; }")
            .arg(teal.name(), AppColors::withOpacity(AppColors::brandTeal, 0.08).name(QColor::HexArgb),
                 QColor::fromRgba(colours.mutedText).name(), QColor::fromRgba(colours.border).name()));
    chooser->setEnabled(_form.canChoose(kind));
    connect(chooser, &QPushButton::clicked, this, [this, kind] { choose(kind); });
    _chooseButtons[kind] = chooser;
    row->addWidget(chooser);
    return box;
}

void ScheduledReportEditor::redrawUnlessBusy() {
    if (_choosing || _saving) {
        _redrawPending = true;
        return;
    }
    rebuildForm();
}

void ScheduledReportEditor::rebuildForm() {
    _redrawPending = false;
    if (_formWidget) {
        _bodyLayout->removeWidget(_formWidget);
        _formWidget->hide();
        _formWidget->deleteLater();
    }
    _includes.clear();
    _chooseButtons.clear();
    _choiceTexts.clear();
    _notes.clear();
    _twoColumns = _scroll->viewport()->width() - 48 > kEditorTwoColumnWidth;

    auto* form = new QWidget(_body);
    _formWidget = form;
    auto* grid = new QGridLayout(form);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setHorizontalSpacing(16);
    grid->setVerticalSpacing(20);
    grid->setColumnStretch(0, 1);
    if (_twoColumns) grid->setColumnStretch(1, 1);
    int row = 0;
    int column = 0;
    const int columns = _twoColumns ? 2 : 1;
    const auto place = [&](QWidget* widget, bool whole = false) {
        widget->setParent(form);
        if (whole && column > 0) {
            ++row;
            column = 0;
        }
        grid->addWidget(widget, row, column, 1, whole ? columns : 1);
        column = whole ? columns : column + 1;
        if (column >= columns) {
            ++row;
            column = 0;
        }
    };

    const Json& values = _form.values();
    _errorLabel = nullptr;
    if (_error) {
        _errorLabel = new QLabel(scheduledErrorText(*_error));
        _errorLabel->setObjectName(QStringLiteral("scheduled-report-editor-error"));
        _errorLabel->setWordWrap(true);
        _errorLabel->setStyleSheet(
            QStringLiteral("color: %1; font-weight: 600;").arg(QColor::fromRgba(AppColors::error).name()));
        place(_errorLabel, true);
    }

    _name = textInput(QString::fromStdString(editorValueText(values["name"])), {},
                      [this](const QString& typed) { _form.setName(typed.toStdString()); });
    _name->setMaxLength(160);
    _name->setObjectName(QStringLiteral("scheduled-report-editor-name"));
    place(field(scheduledText("fields_name"), _name, "name"));
    place(field(scheduledText("fields_report"), choiceBox("savedViews")));
    place(field(scheduledText("fields_libraries"), choiceBox("libraries")));
    place(field(scheduledText("fields_recipients"), choiceBox("recipients")));

    const std::string frequency = editorValueText(_form.recurrence("frequency"));
    _frequency = select(scheduledText("fields_frequency"),
                        {{"daily", scheduledText("frequency_daily")}, {"weekly", scheduledText("frequency_weekly")},
                         {"monthly", scheduledText("frequency_monthly")}},
                        frequency, [this](const std::string& picked) {
                            _form.setFrequency(picked);
                            rebuildForm();
                        });
    place(field(scheduledText("fields_frequency"), _frequency));
    _time = textInput(QString::fromStdString(editorValueText(_form.recurrence("time"))), QStringLiteral("HH:mm"),
                      [this](const QString& typed) { _form.setRecurrence("time", typed.toStdString()); });
    _time->setObjectName(QStringLiteral("scheduled-report-editor-time"));
    place(field(scheduledText("fields_time"), _time, "time"));
    _weekday = nullptr;
    _monthDay = nullptr;
    if (frequency == "weekly") {
        std::vector<AppSelectItem<int>> days;
        for (int day = 1; day <= 7; ++day) days.push_back({day, scheduledText("weekdays_" + std::to_string(day))});
        const Json stored = _form.recurrence("weekday");
        AppSelectFieldOptions options;
        options.hideLabel = true;
        options.label = scheduledText("fields_weekday");
        options.height = 44;
        auto* weekday = new AppSelectField<int>(options, std::move(days), stored.is_number_integer() ? stored.get<int>() : 1, {});
        QPointer<AppSelectField<int>> guard(weekday);
        weekday->setOnChanged([this, guard](std::optional<int> picked) {
            if (!picked) return;
            if (guard) guard->setValue(*picked);
            _form.setRecurrence("weekday", *picked);
            refresh();
        });
        _weekday = weekday;
        place(field(scheduledText("fields_weekday"), weekday));
    } else if (frequency == "monthly") {
        const Json stored = _form.recurrence("monthDay");
        _monthDay = textInput(stored.is_null() ? QStringLiteral("1") : QString::fromStdString(editorValueText(stored)), {},
                              [this](const QString& typed) {
                                  _form.setRecurrence("monthDay", ScheduledReportEditorForm::numberValue(typed.toStdString()));
                              });
        _monthDay->setInputMethodHints(Qt::ImhDigitsOnly);
        _monthDay->setObjectName(QStringLiteral("scheduled-report-editor-month-day"));
        place(field(scheduledText("fields_monthDay"), _monthDay, "monthDay"));
    }

    const std::string mode = editorValueText(_form.period("mode"));
    _periodMode = select(scheduledText("fields_period"),
                         {{"rolling", scheduledText("periodModes_rolling")}, {"fixed", scheduledText("periodModes_fixed")}}, mode,
                         [this](const std::string& picked) {
                             _form.setPeriod("mode", picked);
                             rebuildForm();
                         });
    place(field(scheduledText("fields_period"), _periodMode));
    _preset = nullptr;
    _dateFrom = nullptr;
    _dateTo = nullptr;
    if (mode == "rolling") {
        std::vector<std::pair<std::string, QString>> presets;
        for (const char* preset : {"today", "yesterday", "this_week", "last_week", "this_month", "last_month",
                                   "this_quarter", "last_quarter", "this_year", "last_year"}) {
            presets.emplace_back(preset, scheduledText(std::string("presets_") + preset));
        }
        _preset = select(scheduledText("fields_period"), std::move(presets), editorValueText(_form.period("preset")),
                         [this](const std::string& picked) { _form.setPeriod("preset", picked); });
        place(field(scheduledText("fields_period"), _preset));
    } else if (mode == "fixed") {
        _dateFrom = dateInput("dateFrom");
        _dateFrom->setObjectName(QStringLiteral("scheduled-report-editor-date-from"));
        place(field(scheduledText("fields_dateFrom"), _dateFrom, "dateFrom"));
        _dateTo = dateInput("dateTo");
        _dateTo->setObjectName(QStringLiteral("scheduled-report-editor-date-to"));
        place(field(scheduledText("fields_dateTo"), _dateTo, "dateTo"));
    }

    _format = select(scheduledText("fields_format"),
                     {{"xlsx", scheduledText("formats_xlsx")}, {"pdf", scheduledText("formats_pdf")}, {"docx", scheduledText("formats_docx")}},
                     editorValueText(values["format"]), [this](const std::string& picked) { _form.set("format", picked); });
    place(field(scheduledText("fields_format"), _format));
    std::vector<std::pair<std::string, QString>> deliveries{{"download", scheduledText("delivery_download")}};
    // A schedule that already e-mails keeps its choice while e-mail is not available here.
    if (_emailAvailable || editorValueText(values["delivery"]) == "email") deliveries.emplace_back("email", scheduledText("delivery_email"));
    _delivery = select(scheduledText("fields_delivery"), std::move(deliveries), editorValueText(values["delivery"]),
                       [this](const std::string& picked) { _form.set("delivery", picked); });
    place(field(scheduledText("fields_delivery"), _delivery));
    _retention = textInput(QString::fromStdString(editorValueText(values["retentionDays"])), {}, [this](const QString& typed) {
        _form.set("retentionDays", ScheduledReportEditorForm::numberValue(typed.toStdString()));
    });
    _retention->setInputMethodHints(Qt::ImhDigitsOnly);
    _retention->setObjectName(QStringLiteral("scheduled-report-editor-retention"));
    place(field(scheduledText("fields_retention"), _retention, "retention"));
    _language = select(scheduledText("fields_language"),
                       {{"en", QStringLiteral("English")},
                        {"bn", QString::fromUtf8("বাংলা")},
                        {"ar", QString::fromUtf8("العربية")}},
                       editorValueText(values["locale"]), [this](const std::string& picked) { _form.set("locale", picked); });
    place(field(scheduledText("fields_language"), _language));

    _notes << scheduledText("help_permissions");
    const std::string zone = _repository.backend().timezone ? _repository.backend().timezone() : "UTC";
    _notes << QString::fromStdString(scheduledReportTimeZoneNote(scheduledReportingUiLanguage(), zone));
    if (!_emailAvailable) _notes << scheduledText("help_emailUnavailable");
    if (frequency == "monthly") _notes << scheduledText("help_monthly");
    auto* notes = new QWidget;
    auto* noteColumn = new QVBoxLayout(notes);
    noteColumn->setContentsMargins(0, 0, 0, 0);
    noteColumn->setSpacing(4);
    for (const QString& note : _notes) noteColumn->addWidget(editorNoteLabel(note, notes));
    place(notes, true);

    _paper = select(editorLayoutText("paper"), {{"A4", QStringLiteral("A4")}, {"A3", QStringLiteral("A3")}, {"Letter", QStringLiteral("Letter")}},
                    editorValueText(_form.exportOption("paper")),
                    [this](const std::string& picked) { _form.setExportOption("paper", picked); });
    place(field(editorLayoutText("paper"), _paper));
    _orientation = select(editorLayoutText("orientation"),
                          {{"portrait", editorLayoutText("portrait")}, {"landscape", editorLayoutText("landscape")}},
                          editorValueText(_form.exportOption("orientation")),
                          [this](const std::string& picked) { _form.setExportOption("orientation", picked); });
    place(field(editorLayoutText("orientation"), _orientation));
    for (const char* key : kEditorIncludeKeys) {
        auto* box = new QCheckBox(editorLayoutText(key));
        const Json stored = _form.exportOption(key);
        box->setChecked(!(stored.is_boolean() && !stored.get<bool>()));
        connect(box, &QCheckBox::toggled, this, [this, key = std::string(key)](bool on) {
            _form.setExportOption(key, on);
            refresh();
        });
        _includes[key] = box;
        place(box);
    }
    _enabled = new QCheckBox(scheduledText("fields_enabled"));
    _enabled->setObjectName(QStringLiteral("scheduled-report-editor-enabled"));
    _enabled->setChecked(values["enabled"].is_boolean() && values["enabled"].get<bool>());
    connect(_enabled, &QCheckBox::toggled, this, [this](bool on) {
        _form.set("enabled", on);
        refresh();
    });
    place(field(scheduledText("fields_enabled"), _enabled));

    _bodyLayout->insertWidget(0, form);
    // Shown now, not on the next pass of the event loop, so a redraw never leaves the form blank.
    if (_body->isVisible()) form->show();
    refresh();
}

void ScheduledReportEditor::refresh() {
    _save->setText(scheduledText(_saving ? "actions_saving" : "actions_save"));
    _save->setEnabled(!_saving && _form.dirty());
    _cancel->setEnabled(!_saving);
    _close->setEnabled(!_saving);
    _body->setEnabled(!_saving);
}

void ScheduledReportEditor::loadCapabilities() {
    QPointer<ScheduledReportEditor> self(this);
    runInBackground(
        this, [repository = _repository] { return repository.call("options", Json{{"kind", "savedViews"}, {"perPage", 1}}); },
        [self](Json answer) {
            if (!self) return;
            self->_capabilitiesPending = false;
            const auto email = answer.is_object() ? answer.find("emailAvailable") : answer.end();
            self->_emailAvailable = email != answer.end() && email->is_boolean() && email->get<bool>();
            self->redrawUnlessBusy();
        },
        [self](std::exception_ptr failure) {
            if (!self) return;
            SupportLogger::error(kEditorLogSource, "load scheduled reporting options", failureDetail(failure));
            self->_capabilitiesPending = false;
            self->_error = "help_loadFailed";
            self->redrawUnlessBusy();
        });
}

void ScheduledReportEditor::choose(const std::string& kind) {
    if (_saving || _choosing || !_form.canChoose(kind)) return;
    // The button that opened the picker stays alive while it is open: redraws wait until it closes.
    _choosing = true;
    std::optional<Json> picked;
    try {
        picked = _services.choose(this, _repository, kind, _form.choiceFilters());
    } catch (...) {
        SupportLogger::error(kEditorLogSource, "choose", failureDetail(std::current_exception()));
    }
    _choosing = false;
    // A pick made while the page moved to another library, user or mode belongs nowhere.
    if (picked && picked->is_object() && current()) {
        _form.applyChoice(kind, *picked);
        _redrawPending = true;
    }
    if (_redrawPending) rebuildForm();
}

void ScheduledReportEditor::removeChoice(const std::string& kind, const std::string& id) {
    if (_saving) return;
    _form.removeChoice(kind, id);
    rebuildForm();
}

void ScheduledReportEditor::save() {
    if (_saving || !_form.dirty() || !current()) return;
    _fieldErrors = _form.fieldErrors();
    if (editorValueText(_form.period("mode")) == "fixed") {
        for (const auto& [key, input] : {std::pair{"dateFrom", _dateFrom}, std::pair{"dateTo", _dateTo}}) {
            const std::string typed = input ? input->text().toStdString() : std::string();
            if (ScheduledReportEditorForm::validDate(typed, datePattern())) continue;
            _fieldErrors[key] = typedDateOutsideWindow(typed, datePattern()) ? std::string(kScheduledDateOutsideWindow)
                                                                              : std::string("help_invalidDate");
        }
    }
    if (!_fieldErrors.empty()) {
        rebuildForm();
        return;
    }
    // The store takes both dates or neither: once one is edited, the other is sent as it is shown.
    if (editorValueText(_form.period("mode")) == "fixed") {
        const bool from = !_form.period("dateFrom").is_null();
        const bool to = !_form.period("dateTo").is_null();
        if (from != to) {
            const std::string other = from ? "dateTo" : "dateFrom";
            _form.setPeriod(other, ScheduledReportEditorForm::dateValue(dateField(other)->text().toStdString(), datePattern()));
        }
    }
    if (!_form.choicesComplete()) {
        _error = "help_required";
        rebuildForm();
        return;
    }
    _form.idempotencyKey(_services.newIdempotencyKey);
    _error.reset();
    Json payload;
    try {
        payload = _form.savePayload(scheduledReportExportOptions(_form.report(), _form.values()));
    } catch (...) {
        SupportLogger::error(kEditorLogSource, "build the export options", failureDetail(std::current_exception()));
        _error = "help_saveFailed";
        rebuildForm();
        return;
    }
    _saving = true;
    rebuildForm();
    QPointer<ScheduledReportEditor> self(this);
    runInBackground(
        this, [repository = _repository, payload] { repository.call("save", payload); },
        [self] {
            if (!self) return;
            self->_saving = false;
            if (self->current()) {
                self->done(QDialog::Accepted);
                return;
            }
            if (self->_redrawPending) self->rebuildForm();
            else self->refresh();
        },
        [self](std::exception_ptr failure) {
            if (!self) return;
            SupportLogger::error(kEditorLogSource, "save a schedule", failureDetail(failure));
            std::string key = "help_saveFailed";
            try {
                std::rethrow_exception(failure);
            } catch (const ScheduledReportingException& error) {
                key = scheduledRefusalKey(error.errorCode());
            } catch (...) {
            }
            self->_saving = false;
            self->_error = key;
            self->rebuildForm();
        });
}

void ScheduledReportEditor::requestClose() {
    if (_saving) return;
    if (_form.dirty() && !_services.confirmDiscard(this)) return;
    QDialog::done(QDialog::Rejected);
}

void ScheduledReportEditor::reject() { requestClose(); }

void ScheduledReportEditor::closeEvent(QCloseEvent* event) {
    // The window's own close runs the same question as Close.
    event->ignore();
    requestClose();
}

QString ScheduledReportEditor::errorText() const { return _errorLabel ? _errorLabel->text() : QString(); }

QString ScheduledReportEditor::fieldError(const std::string& field) const {
    const auto found = _fieldErrors.find(field);
    return found == _fieldErrors.end() ? QString() : scheduledFieldErrorText(field, found->second);
}

QCheckBox* ScheduledReportEditor::includeBox(const std::string& key) const {
    const auto found = _includes.find(key);
    return found == _includes.end() ? nullptr : found->second.data();
}

QPushButton* ScheduledReportEditor::chooseButton(const std::string& kind) const {
    const auto found = _chooseButtons.find(kind);
    return found == _chooseButtons.end() ? nullptr : found->second.data();
}

QStringList ScheduledReportEditor::choiceTexts(const std::string& kind) const {
    const auto found = _choiceTexts.find(kind);
    return found == _choiceTexts.end() ? QStringList() : found->second;
}

QStringList ScheduledReportEditor::notes() const { return _notes; }

}  // namespace shelvora

#include "moc_scheduled_report_editor.cpp"
