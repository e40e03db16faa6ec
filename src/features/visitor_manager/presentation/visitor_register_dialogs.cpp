#include "features/visitor_manager/presentation/visitor_register_dialogs.h"

#include <QCalendarWidget>
#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QTimeEdit>
#include <QVBoxLayout>

#include "core/localization/visitor_desk_texts.h"
#include "core/localization/visitor_register_texts.h"
#include "core/theme/app_theme.h"
#include "core/utils/clock.h"
#include "core/utils/date_formatter.h"
#include "core/utils/text.h"
#include "core/utils/zone_time.h"
#include "core/widgets/control_icons.h"
#include "core/widgets/field_limits.h"
#include "core/widgets/in_place_save.h"
#include "core/widgets/localization_scope.h"
#include "core/widgets/required_field_label.h"

namespace shelvora {
namespace {

using Json = nlohmann::ordered_json;

const VisitorRegisterTexts& registerDialogTexts() { return visitorRegisterTexts(LocalizationScope::current().language()); }
const VisitorDeskTexts& registerDeskTexts() { return visitorDeskTexts(LocalizationScope::current().language()); }
QString registerText(std::string_view text) { return LocalizationScope::text(text); }
QString registerQs(const std::string& text) { return QString::fromStdString(text); }

QPlainTextEdit* registerLinesField(int lines, QWidget* parent) {
    auto* field = new QPlainTextEdit(parent);
    field_limits::limitField(field, field_bounds::TextKind::Notes);
    field->setTabChangesFocus(true);
    field->setFixedHeight(field->fontMetrics().lineSpacing() * lines + 18);
    return field;
}

QLabel* registerHeading(const QString& text, QWidget* parent) {
    auto* label = new QLabel(text, parent);
    label->setWordWrap(true);
    AppTheme::setTextRole(label, TextRole::TitleLarge);
    return label;
}

// Cancel at the start, the action at the end; Enter belongs to the fields, not to a default button.
std::pair<QPushButton*, QPushButton*> registerActionRow(QVBoxLayout* column, const QString& confirm, QWidget* parent) {
    auto* row = new QHBoxLayout;
    row->setContentsMargins(0, 12, 0, 0);
    row->addStretch(1);
    auto* cancel = new QPushButton(registerText(registerDeskTexts().cancel), parent);
    AppTheme::setButtonVariant(cancel, ButtonVariant::Text);
    auto* action = new QPushButton(confirm, parent);
    for (QPushButton* button : {cancel, action}) {
        button->setAutoDefault(false);
        button->setDefault(false);
        row->addWidget(button);
    }
    column->addLayout(row);
    return {cancel, action};
}

}  // namespace

void paintVisitorOutlineButton(QPushButton* button) {
    const bool dark = AppTheme::isDarkActive();
    button->setStyleSheet(QStringLiteral("QPushButton { background: transparent; color: %1; border: 1px solid #14B8A6; "
                                         "border-radius: 10px; padding: 8px 8px; font-weight: 500; }"
                                         "QPushButton:hover { background: rgba(20,184,166,0.10); }"
                                         "QPushButton:disabled { color: #64748B; border-color: #94A3B8; }")
                              .arg(dark ? QStringLiteral("#2DD4BF") : QStringLiteral("#0F766E")));
}

std::optional<QDate> pickVisitorDate(QWidget* parent, const QDate& initial) {
    QDialog dialog(parent);
    dialog.setObjectName(QStringLiteral("visitor-date-picker"));
    dialog.setWindowTitle(registerText(registerDialogTexts().pickDate));
    auto* column = new QVBoxLayout(&dialog);
    auto* calendar = new QCalendarWidget(&dialog);
    calendar->setDateRange(kVisitorPickFirst, kVisitorPickLast);
    calendar->setSelectedDate(initial.isValid() ? initial : QDate::currentDate());
    calendar->setGridVisible(false);
    column->addWidget(calendar);
    auto [cancel, ok] = registerActionRow(column, registerText(registerDialogTexts().ok), &dialog);
    QObject::connect(cancel, &QPushButton::clicked, &dialog, &QDialog::reject);
    QObject::connect(ok, &QPushButton::clicked, &dialog, &QDialog::accept);
    QObject::connect(calendar, &QCalendarWidget::activated, &dialog, &QDialog::accept);
    if (dialog.exec() != QDialog::Accepted) return std::nullopt;
    return calendar->selectedDate();
}

std::optional<std::pair<int, int>> pickVisitorTime(QWidget* parent, int hour, int minute) {
    QDialog dialog(parent);
    dialog.setObjectName(QStringLiteral("visitor-time-picker"));
    dialog.setWindowTitle(registerText(registerDialogTexts().pickTime));
    auto* column = new QVBoxLayout(&dialog);
    auto* time = new QTimeEdit(QTime(hour, minute), &dialog);
    time->setDisplayFormat(QStringLiteral("HH:mm"));
    time->setLayoutDirection(Qt::LeftToRight);
    column->addWidget(time);
    auto [cancel, ok] = registerActionRow(column, registerText(registerDialogTexts().ok), &dialog);
    QObject::connect(cancel, &QPushButton::clicked, &dialog, &QDialog::reject);
    QObject::connect(ok, &QPushButton::clicked, &dialog, &QDialog::accept);
    if (dialog.exec() != QDialog::Accepted) return std::nullopt;
    return std::make_pair(time->time().hour(), time->time().minute());
}

VisitorDeleteDialog::VisitorDeleteDialog(QWidget* parent) : QDialog(parent) {
    const VisitorRegisterTexts& t = registerDialogTexts();
    setObjectName(QStringLiteral("visitor-delete-dialog"));
    setWindowTitle(registerText(t.deleteRecord));
    setMinimumWidth(420);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(20, 18, 20, 14);
    column->addWidget(registerHeading(registerText(t.deleteRecord), this));
    column->addWidget(new RequiredFieldLabel(registerText(t.reason), true, this));
    _field = registerLinesField(3, this);
    _field->setObjectName(QStringLiteral("visitor-delete-reason"));
    column->addWidget(_field);
    auto [cancel, action] = registerActionRow(column, registerText(t.deleteRecord), this);
    _delete = action;
    _delete->setObjectName(QStringLiteral("visitor-delete-confirm"));
    AppTheme::setButtonVariant(_delete, ButtonVariant::Error);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(_delete, &QPushButton::clicked, this, &VisitorDeleteDialog::submit);
    _field->setFocus();
}

void VisitorDeleteDialog::submit() {
    _reason = visitor_register::deleteReason(_field->toPlainText().toStdString());
    if (_reason) accept();
}

VisitorExitAllDialog::VisitorExitAllDialog(long long openVisits, std::string code, QWidget* parent)
    : QDialog(parent), _code(std::move(code)) {
    const VisitorRegisterTexts& t = registerDialogTexts();
    setObjectName(QStringLiteral("visitor-exit-all-dialog"));
    setWindowTitle(registerText(t.exitAllTitle));
    setMinimumWidth(440);
    setMaximumWidth(560);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(20, 18, 20, 14);
    column->setSpacing(10);
    column->addWidget(registerHeading(registerText(t.exitAllTitle), this));
    auto* message = new QLabel(registerText(t.exitAllMessage).arg(openVisits).arg(registerQs(_code)), this);
    message->setObjectName(QStringLiteral("visitor-exit-all-message"));
    message->setWordWrap(true);
    column->addWidget(message);
    column->addWidget(new QLabel(registerText(t.confirmationCode), this));
    _field = new QLineEdit(this);
    field_limits::limitField(_field, "Confirmation", field_bounds::TextKind::Name);
    _field->setObjectName(QStringLiteral("visitor-exit-all-code"));
    // Digits read the same in every language: the field runs left to right.
    _field->setLayoutDirection(Qt::LeftToRight);
    _field->setInputMethodHints(Qt::ImhDigitsOnly);
    column->addWidget(_field);
    auto [cancel, action] = registerActionRow(column, registerText(t.exitAll), this);
    _exit = action;
    _exit->setObjectName(QStringLiteral("visitor-exit-all-confirm"));
    AppTheme::setButtonVariant(_exit, ButtonVariant::Error);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(_exit, &QPushButton::clicked, this, &VisitorExitAllDialog::confirm);
    connect(_field, &QLineEdit::returnPressed, this, &VisitorExitAllDialog::confirm);
    connect(_field, &QLineEdit::textChanged, this, [this](const QString& text) {
        _exit->setEnabled(visitor_register::exitAllCodeMatches(text.toStdString(), _code));
    });
    _exit->setEnabled(false);
    _field->setFocus();
}

void VisitorExitAllDialog::confirm() {
    if (visitor_register::exitAllCodeMatches(_field->text().toStdString(), _code)) accept();
}

void VisitorExitAllDialog::keyPressEvent(QKeyEvent* event) {
    // Enter is answered by the code field alone; QDialog would otherwise press a button.
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        confirm();
        return;
    }
    QDialog::keyPressEvent(event);
}

VisitorCorrectionDialog::VisitorCorrectionDialog(Json visit, VisitorDetailsDialog::Display display, PickDateTime pick,
                                                 QWidget* parent)
    : QDialog(parent), _visit(std::move(visit)), _display(std::move(display)), _pick(std::move(pick)) {
    const VisitorRegisterTexts& t = registerDialogTexts();
    const VisitorDeskTexts& d = registerDeskTexts();
    _draft = visitor_register::correctionDraft(_visit);
    if (!_pick) {
        _pick = [zone = _display.timezone](QWidget* owner, Instant initial) { return pickInZone(owner, initial, zone); };
    }
    setObjectName(QStringLiteral("visitor-correction-dialog"));
    setWindowTitle(registerText(t.correctRecord));
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(20, 18, 20, 14);
    outer->addWidget(registerHeading(registerText(t.correctRecord), this));

    auto* scroll = new QScrollArea(this);
    scroll->setObjectName(QStringLiteral("visitor-correction-scroll"));
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    auto* content = new QWidget(scroll);
    content->setFixedWidth(480);
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 8, 0);
    column->setSpacing(8);

    if (visitor_register::isGuestVisit(_visit)) {
        column->addWidget(new RequiredFieldLabel(registerText(d.guestName), true, content));
        _guestName = new QLineEdit(registerQs(_draft.guestName), content);
        _guestName->setObjectName(QStringLiteral("visitor-correction-guest-name"));
        field_limits::limitField(_guestName, "Guest name", field_bounds::TextKind::Name);
        column->addWidget(_guestName);
        column->addWidget(new QLabel(registerText(d.phoneOptional), content));
        _guestPhone = new QLineEdit(registerQs(_draft.guestPhone), content);
        _guestPhone->setObjectName(QStringLiteral("visitor-correction-guest-phone"));
        field_limits::limitField(_guestPhone, "Guest phone", field_bounds::TextKind::Phone);
        column->addWidget(_guestPhone);
    }

    AppSelectFieldOptions purpose;
    purpose.label = registerText(d.purpose);
    purpose.labelAbove = true;
    _purposeField = new AppSelectField<std::string>(purpose, visitorPurposeItems(), _draft.purpose,
                                                    [this](std::optional<std::string> value) {
                                                        _draft.purpose = value && !value->empty() ? *value : "other";
                                                        _purposeField->setValue(_draft.purpose);
                                                        refresh();
                                                    },
                                                    content);
    _purposeField->setObjectName(QStringLiteral("visitor-correction-purpose"));
    column->addWidget(_purposeField);

    auto* times = new QHBoxLayout;
    times->setSpacing(8);
    _entry = new QPushButton(content);
    _entry->setObjectName(QStringLiteral("visitor-correction-entry"));
    _exit = new QPushButton(content);
    _exit->setObjectName(QStringLiteral("visitor-correction-exit"));
    for (QPushButton* button : {_entry, _exit}) {
        paintVisitorOutlineButton(button);
        button->setIcon(ControlIcons::icon(ControlIcons::calendar(16, QColor(0x0F, 0x76, 0x6E))));
        button->setAutoDefault(false);
        times->addWidget(button, 1);
    }
    column->addLayout(times);
    auto* clearRow = new QHBoxLayout;
    clearRow->addStretch(1);
    _clearExit = new QPushButton(registerText(t.clearExit), content);
    _clearExit->setObjectName(QStringLiteral("visitor-correction-clear-exit"));
    _clearExit->setAutoDefault(false);
    AppTheme::setButtonVariant(_clearExit, ButtonVariant::Text);
    clearRow->addWidget(_clearExit);
    column->addLayout(clearRow);

    column->addWidget(new QLabel(registerText(d.notesOptional), content));
    _notes = registerLinesField(2, content);
    _notes->setObjectName(QStringLiteral("visitor-correction-notes"));
    _notes->setPlainText(registerQs(_draft.notes));
    column->addWidget(_notes);
    column->addWidget(new RequiredFieldLabel(registerText(t.reason), true, content));
    _reason = registerLinesField(2, content);
    _reason->setObjectName(QStringLiteral("visitor-correction-reason"));
    column->addWidget(_reason);
    column->addStretch(1);
    scroll->setWidget(content);
    content->adjustSize();
    const int windowHeight = parent && parent->window() ? parent->window()->height()
                                                        : (screen() ? screen()->availableGeometry().height() : 800);
    scroll->setFixedWidth(480 + scroll->verticalScrollBar()->sizeHint().width() + 4);
    scroll->setFixedHeight(std::min(content->sizeHint().height() + 4, std::max(240, windowHeight * 58 / 100)));
    outer->addWidget(scroll, 1);

    _refusal = new QLabel(this);
    _refusal->setObjectName(QStringLiteral("visitor-correction-refusal"));
    _refusal->setStyleSheet(QStringLiteral("color: #EF4444;"));
    _refusal->hide();
    outer->addWidget(_refusal);

    auto [cancel, save] = registerActionRow(outer, registerText(t.save), this);
    _save = save;
    _save->setObjectName(QStringLiteral("visitor-correction-save"));
    _saver = new InPlaceSave(this, _refusal, {_save, cancel},
                             LocalizationScope::text(registerDeskTexts().recordFailed));
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(_save, &QPushButton::clicked, this, [this] {
        readFields();
        if (!visitor_register::canSaveCorrection(_visit, _draft) || _saver->isSaving()) return;
        if (!_saveCall) return accept();
        const Result changes = result();
        _saver->run([this, changes](InPlaceSave::Reply reply) { _saveCall(changes, std::move(reply)); });
    });
    connect(_entry, &QPushButton::clicked, this, &VisitorCorrectionDialog::pickEntry);
    connect(_exit, &QPushButton::clicked, this, &VisitorCorrectionDialog::pickExit);
    connect(_clearExit, &QPushButton::clicked, this, &VisitorCorrectionDialog::clearExit);
    for (QLineEdit* field : {_guestName, _guestPhone}) {
        if (field) connect(field, &QLineEdit::textChanged, this, &VisitorCorrectionDialog::refresh);
    }
    for (QPlainTextEdit* field : {_notes, _reason}) connect(field, &QPlainTextEdit::textChanged, this, &VisitorCorrectionDialog::refresh);
    _reason->setFocus();
    refresh();
}

void VisitorCorrectionDialog::readFields() {
    _draft.notes = _notes->toPlainText().toStdString();
    _draft.reason = _reason->toPlainText().toStdString();
    if (_guestName) _draft.guestName = _guestName->text().toStdString();
    if (_guestPhone) _draft.guestPhone = _guestPhone->text().toStdString();
}

QString VisitorCorrectionDialog::shown(const std::optional<Instant>& instant) const {
    if (!instant) return QStringLiteral("—");
    return registerQs(DateFormatter::formatIsoStringWithSettings(visitor_register::isoText(*instant), _display.timePattern,
                                                         _display.timezone, _display.datePattern));
}

void VisitorCorrectionDialog::refresh() {
    readFields();
    const VisitorDeskTexts& d = registerDeskTexts();
    _entry->setText(registerText(d.entry) + QStringLiteral(": ") + shown(_draft.enteredAt));
    _exit->setText(registerText(d.exit) + QStringLiteral(": ") + shown(_draft.exitedAt));
    _clearExit->setVisible(_draft.exitedAt.has_value());
    _save->setEnabled(visitor_register::canSaveCorrection(_visit, _draft));
}

void VisitorCorrectionDialog::pickEntry() {
    QPointer<VisitorCorrectionDialog> self(this);
    const auto picked = _pick(this, _draft.enteredAt.value_or(systemClockInstance().now()));
    if (!self || !picked) return;
    _draft.enteredAt = *picked;
    refresh();
}

void VisitorCorrectionDialog::pickExit() {
    QPointer<VisitorCorrectionDialog> self(this);
    const auto picked = _pick(this, _draft.exitedAt.value_or(systemClockInstance().now()));
    if (!self || !picked) return;
    _draft.exitedAt = _draft.enteredAt ? visitor_register::normalizeVisitorCorrectionExit(*_draft.enteredAt, *picked) : *picked;
    refresh();
}

void VisitorCorrectionDialog::clearExit() {
    _draft.exitedAt.reset();
    refresh();
}

VisitorCorrectionDialog::Result VisitorCorrectionDialog::result() const {
    return visitor_register::correctionResult(_visit, _draft);
}

std::optional<VisitorCorrectionDialog::Instant> VisitorCorrectionDialog::pickInZone(QWidget* parent, Instant initial,
                                                                                    const std::string& zoneName) {
    const auto zone = zone_time::createZone(visitor_register::visitorLocation(zoneName));
    if (!zone) return std::nullopt;
    const auto moment = std::chrono::time_point_cast<std::chrono::microseconds>(initial);
    const auto fields = zone_time::fieldsAt(*zone, moment);
    QPointer<QWidget> owner(parent);
    const auto date = pickVisitorDate(parent, QDate(fields.year, fields.month, fields.day));
    if (!date || !owner) return std::nullopt;
    const auto time = pickVisitorTime(parent, fields.hour, fields.minute);
    if (!time || !owner) return std::nullopt;
    const auto wall = std::chrono::sys_days{std::chrono::year_month_day{
                          std::chrono::year{date->year()}, std::chrono::month{static_cast<unsigned>(date->month())},
                          std::chrono::day{static_cast<unsigned>(date->day())}}} +
                      std::chrono::hours{time->first} + std::chrono::minutes{time->second};
    try {
        return std::chrono::time_point_cast<std::chrono::system_clock::duration>(zone_time::instantOfWallClock(*zone, std::chrono::time_point_cast<std::chrono::microseconds>(wall)));
    } catch (const std::exception&) {
        return std::nullopt;
    }
}

QString VisitorCorrectionDialog::refusalText() const { return _saver ? _saver->refusal() : QString(); }

}  // namespace shelvora

#include "moc_visitor_register_dialogs.cpp"
