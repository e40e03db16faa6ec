#include "features/collection_manager/presentation/periodical_register/periodical_register_dialogs.h"

#include <QDateTime>
#include <QEvent>
#include <QFrame>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

#include "core/theme/app_colors.h"
#include "core/theme/app_theme.h"
#include "core/utils/date_formatter.h"
#include "core/utils/support_logger.h"
#include "core/widgets/control_icons.h"
#include "core/widgets/flow_layout.h"
#include "core/widgets/busy_spinner.h"
#include "core/widgets/localization_scope.h"
#include "core/widgets/reading_side.h"
#include "features/collection_manager/domain/periodical_register_rules.h"
#include "features/collection_manager/domain/periodical_register_texts.h"
#include "features/collection_manager/presentation/entry_forms/controlled_entry_text_field.h"
#include "core/widgets/field_limits.h"

namespace shelvora {

namespace {

using Json = nlohmann::ordered_json;
namespace reg = periodical_register;

constexpr const char* kRegisterDialogSource = "PeriodicalRegisterPage";

const PeriodicalRegisterTexts& registerDialogTexts() { return periodicalRegisterTexts(LocalizationScope::current()); }
QString registerDialogText(std::string_view text) { return LocalizationScope::text(text); }
QString dialogString(const std::string& text) { return QString::fromStdString(text); }

QLabel* dialogLabel(const QString& text, const QString& style = {}) {
    auto* label = new QLabel(text);
    label->setWordWrap(true);
    label->setAlignment(readingSideAlignment());
    if (!style.isEmpty()) label->setStyleSheet(style);
    return label;
}

// The red line under the fields that carries a failure.
QLabel* dialogErrorLabel() {
    QLabel* label = dialogLabel({}, QStringLiteral("color:#EF4444;font-weight:700"));
    label->setObjectName(QStringLiteral("periodical-register-dialog-error"));
    label->hide();
    return label;
}

// A line of bold text that can be selected and copied (the number a report or delete is about).
QLabel* selectableHeavyLabel(const QString& text) {
    QLabel* label = dialogLabel(text, QStringLiteral("font-size:15px;font-weight:900"));
    label->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    return label;
}

}  // namespace

// --- Frame ----------------------------------------------------------------------------------

PeriodicalRegisterDialogFrame::PeriodicalRegisterDialogFrame(const QString& title, const QString& icon, QWidget* parent,
                                                             int maxWidth)
    : QDialog(parent), _maxWidth(maxWidth) {
    setWindowTitle(title);
    setModal(true);
    const bool dark = AppTheme::isDarkActive();
    const auto& colors = AppColors::forTheme(dark);
    setObjectName(QStringLiteral("periodicalRegisterDialog"));
    setStyleSheet(QStringLiteral("QDialog#periodicalRegisterDialog{background:%1;border:1px solid %2;border-radius:28px}")
                      .arg(QColor::fromRgb(dark ? 0x161F33 : 0xFFFFFF).name(),
                           QColor::fromRgb(dark ? 0x2E394D : 0xE2E8F0).name()));
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);
    auto* head = new QHBoxLayout;
    head->setContentsMargins(20, 18, 12, 18);
    head->setSpacing(12);
    auto* tile = new QLabel(icon);
    tile->setFixedSize(44, 44);
    tile->setAlignment(Qt::AlignCenter);
    tile->setStyleSheet(QStringLiteral("color:#14B8A6;background:rgba(20,184,166,0.10);border-radius:16px;"
                                       "font-size:20px;font-weight:900"));
    auto* heading = new QLabel(title);
    heading->setObjectName(QStringLiteral("periodical-register-dialog-title"));
    heading->setStyleSheet(QStringLiteral("font-size:20px;font-weight:900"));
    heading->setWordWrap(true);
    _close = new QToolButton;
    _close->setObjectName(QStringLiteral("periodical-register-dialog-close"));
    _close->setIcon(ControlIcons::icon(ControlIcons::close(18, QColor::fromRgba(colors.mutedText))));
    _close->setAutoRaise(true);
    _close->setToolTip(registerDialogText(registerDialogTexts().close));
    _close->setAccessibleName(registerDialogText(registerDialogTexts().close));
    connect(_close, &QToolButton::clicked, this, &PeriodicalRegisterDialogFrame::reject);
    head->addWidget(tile);
    head->addWidget(heading, 1);
    head->addWidget(_close);
    outer->addLayout(head);
    auto divider = [] {
        auto* line = new QFrame;
        line->setFrameShape(QFrame::HLine);
        line->setStyleSheet(QStringLiteral("color:rgba(100,116,139,0.3)"));
        return line;
    };
    outer->addWidget(divider());
    auto* scroll = new QScrollArea;
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    _scroll = scroll;
    _content = new QWidget;
    _body = new QVBoxLayout(_content);
    _body->setContentsMargins(20, 20, 20, 20);
    _body->setSpacing(12);
    scroll->setWidget(_content);
    outer->addWidget(scroll, 1);
    _actions = new QWidget;
    auto* actions = new QHBoxLayout(_actions);
    actions->setContentsMargins(16, 12, 16, 16);
    actions->setSpacing(8);
    actions->addStretch(1);
    _actions->hide();
    outer->addWidget(_actions);
}

QPushButton* PeriodicalRegisterDialogFrame::addAction(const QString& text) {
    auto* button = new QPushButton(text);
    button->setMinimumHeight(40);
    _actions->layout()->addWidget(button);
    _actions->show();
    return button;
}

void PeriodicalRegisterDialogFrame::setBusy(bool busy) {
    _busy = busy;
    _close->setEnabled(!busy);
}

void PeriodicalRegisterDialogFrame::reject() {
    // Work under way cannot be walked away from.
    if (_busy) return;
    QDialog::reject();
}

void PeriodicalRegisterDialogFrame::showEvent(QShowEvent* event) {
    // 24 inside the window, at most the frame's width and 88 % of the window's height.
    QWidget* window = parentWidget() ? parentWidget()->window() : nullptr;
    const QSize room = window ? window->size() : (screen() ? screen()->availableSize() : QSize(1280, 800));
    const int width = std::max(280, std::min(_maxWidth, room.width() - 48));
    const int height = std::max(200, std::min(static_cast<int>(room.height() * 0.88), room.height() - 48));
    setMaximumSize(width, height);
    // As tall as the body needs at that width, within the room; beyond it the body scrolls.
    const int inner = width - 24;
    const int body = _content->hasHeightForWidth() ? _content->heightForWidth(inner) : _content->sizeHint().height();
    const int chrome = layout()->sizeHint().height() - _scroll->sizeHint().height();
    resize(width, std::clamp(chrome + body + 4, 200, height));
    QDialog::showEvent(event);
}

QWidget* makePeriodicalRegisterFact(const QString& label, const QString& value, int width) {
    const bool dark = AppTheme::isDarkActive();
    auto* box = new QFrame;
    box->setObjectName(QStringLiteral("periodicalRegisterFact"));
    box->setStyleSheet(QStringLiteral("QFrame#periodicalRegisterFact{background:%1;border:1px solid %2;border-radius:16px}")
                           .arg(QColor::fromRgb(dark ? 0x1E293B : 0xF8FAFC).name(),
                                QColor::fromRgb(dark ? 0x2E394D : 0xE2E8F0).name()));
    if (width > 0) box->setFixedWidth(width);
    auto* column = new QVBoxLayout(box);
    column->setContentsMargins(14, 12, 14, 12);
    column->setSpacing(4);
    QLabel* caption = dialogLabel(label, QStringLiteral("color:#64748B;font-size:12px;font-weight:800"));
    caption->setObjectName(QStringLiteral("periodical-register-fact-label"));
    const QString shown = value.trimmed().isEmpty() ? registerDialogText(registerDialogTexts().notAvailable) : value;
    QLabel* text = dialogLabel(shown, QStringLiteral("font-weight:700"));
    text->setObjectName(QStringLiteral("periodical-register-fact-value"));
    text->setTextInteractionFlags(Qt::TextSelectableByMouse);
    column->addWidget(caption);
    column->addWidget(text);
    return box;
}

// --- Views ----------------------------------------------------------------------------------

PeriodicalRegisterDialogFrame* makePeriodicalRegisterDetailDialog(const Json& row, const std::string& datePattern,
                                                                  QWidget* parent) {
    const auto& t = registerDialogTexts();
    auto* dialog = new PeriodicalRegisterDialogFrame(registerDialogText(t.viewDetails), QStringLiteral("\u2139"), parent);
    dialog->setObjectName(QStringLiteral("periodical-register-details"));
    const auto dateValue = [&](const char* key) {
        const std::string value = reg::text(row, key);
        return value.empty() ? std::string() : DateFormatter::formatDateOnly(value, datePattern);
    };
    const std::pair<std::string_view, std::string> facts[] = {
        {t.factTitle, reg::text(row, "title")},
        {t.volumeNumber, reg::text(row, "volumeNumber")},
        {t.issue, reg::text(row, "issueNumber")},
        {t.issueDate, dateValue("issueDate")},
        {t.publicationDate, dateValue("publicationDate")},
        {t.columnReceivedDate, dateValue("arrivalDate")},
        {t.columnCopies, reg::copyCountText(row)},
        {t.library, reg::text(row, "libraryName")},
        {t.acquisitionSource, reg::text(row, "acquisitionSource")},
        {t.vendor, reg::text(row, "vendor")},
        {t.pricePerCopy, reg::text(row, "pricePerCopy")},
        {t.columnStatus, std::string(t.statusReceived)}};
    auto* wrap = new QWidget;
    auto* flow = new FlowLayout(wrap, 12, 12);
    for (const auto& [label, value] : facts) flow->addWidget(makePeriodicalRegisterFact(registerDialogText(label), dialogString(value), 330));
    dialog->body()->addWidget(wrap);
    dialog->body()->addStretch(1);
    return dialog;
}

PeriodicalRegisterDialogFrame* makePeriodicalRegisterTimelineDialog(const QString& heading, const Json& events,
                                                                    QWidget* parent) {
    const auto& t = registerDialogTexts();
    auto* dialog = new PeriodicalRegisterDialogFrame(registerDialogText(t.viewIssueHistory), QStringLiteral("\u23F2"), parent);
    dialog->setObjectName(QStringLiteral("periodical-register-history"));
    QLabel* title = dialogLabel(heading, QStringLiteral("color:#14B8A6;background:rgba(20,184,166,0.10);"
                                                       "border-radius:12px;padding:8px 12px;font-weight:900"));
    title->setObjectName(QStringLiteral("periodical-register-history-heading"));
    dialog->body()->addWidget(title);
    const bool any = events.is_array() && !events.empty();
    if (!any) {
        QLabel* none = dialogLabel(registerDialogText(t.noActivity));
        none->setObjectName(QStringLiteral("periodical-register-history-empty"));
        dialog->body()->addWidget(none);
    } else {
        auto* list = new QVBoxLayout;
        list->setSpacing(10);
        for (const auto& event : events) {
            std::string label = reg::text(event, "label");
            if (label.empty()) label = reg::text(event, "eventType");
            if (label.empty()) label = "-";
            std::vector<std::string> parts;
            for (const char* key : {"occurredAt", "actor", "source"}) {
                std::string value = reg::text(event, key);
                if (!value.empty()) parts.push_back(std::move(value));
            }
            std::string value;
            for (const auto& part : parts) value += (value.empty() ? "" : " | ") + part;
            list->addWidget(makePeriodicalRegisterFact(dialogString(label), dialogString(value)));
        }
        dialog->body()->addLayout(list);
    }
    dialog->body()->addStretch(1);
    return dialog;
}

PeriodicalRegisterDialogFrame* makePeriodicalRegisterCopiesDialog(const Json& row, QWidget* parent) {
    const auto& t = registerDialogTexts();
    auto* dialog = new PeriodicalRegisterDialogFrame(registerDialogText(t.copyInformation), QStringLiteral("\u2116"), parent);
    dialog->setObjectName(QStringLiteral("periodical-register-copies"));
    const auto numbers = reg::accessions(row);
    if (numbers.empty()) {
        dialog->body()->addWidget(dialogLabel(registerDialogText(t.noAccessionToCopy)));
    } else {
        auto* list = new QVBoxLayout;
        list->setSpacing(10);
        for (const auto& number : numbers) list->addWidget(makePeriodicalRegisterFact(registerDialogText(t.accessionNumber), dialogString(number)));
        dialog->body()->addLayout(list);
    }
    dialog->body()->addStretch(1);
    return dialog;
}

bool askPeriodicalRegisterQuestion(QWidget* parent, const QString& title, const QString& text, const QString& detail,
                                   const QString& cancel, const QString& accept) {
    PeriodicalRegisterDialogFrame dialog(title, QStringLiteral("\u26A0"), parent, 520);
    dialog.setObjectName(QStringLiteral("periodical-register-question"));
    dialog.body()->addWidget(dialogLabel(text));
    if (!detail.isEmpty()) dialog.body()->addWidget(selectableHeavyLabel(detail));
    QPushButton* no = dialog.addAction(cancel);
    QPushButton* yes = dialog.addAction(accept);
    yes->setIcon(ControlIcons::icon(ControlIcons::warningTriangle(16, QColor::fromRgba(AppColors::error))));
    QObject::connect(no, &QPushButton::clicked, &dialog, &QDialog::reject);
    QObject::connect(yes, &QPushButton::clicked, &dialog, &QDialog::accept);
    return dialog.exec() == QDialog::Accepted;
}

// --- Date field -----------------------------------------------------------------------------

PeriodicalRegisterDateField::PeriodicalRegisterDateField(const QString& label, std::string datePattern, QWidget* parent)
    : QWidget(parent), _datePattern(std::move(datePattern)) {
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(4);
    column->addWidget(dialogLabel(label, QStringLiteral("font-weight:700")));
    auto* line = new QHBoxLayout;
    line->setSpacing(6);
    _display = new QLineEdit;
    _display->setReadOnly(true);
    _display->setAccessibleName(label);
    _display->setMinimumHeight(40);
    _display->installEventFilter(this);
    _button = new QToolButton;
    _button->setIcon(ControlIcons::icon(ControlIcons::calendar(18, QColor::fromRgba(AppColors::brandTeal))));
    _button->setToolTip(label);
    _button->setAccessibleName(label);
    _button->setMinimumSize(40, 40);
    connect(_button, &QToolButton::clicked, this, &PeriodicalRegisterDateField::pick);
    line->addWidget(_display, 1);
    line->addWidget(_button);
    column->addLayout(line);
    pickDate = showAppDatePicker;
}

QDate PeriodicalRegisterDateField::firstDate() { return QDate(1900, 1, 1); }
QDate PeriodicalRegisterDateField::lastDate() { return QDate(2200, 1, 1); }

void PeriodicalRegisterDateField::setValue(const std::string& value) {
    _value = value;
    _display->setText(value.empty() ? QString() : dialogString(DateFormatter::formatDateOnly(value, _datePattern)));
}

QDate PeriodicalRegisterDateField::initialDate() const {
    const QDate stored = QDate::fromString(dialogString(_value.substr(0, 10)), Qt::ISODate);
    if (stored.isValid() && stored >= firstDate() && stored <= lastDate()) return stored;
    if (_today.isValid()) return _today;
    return QDateTime::currentDateTimeUtc().date();
}

void PeriodicalRegisterDateField::pick() {
    if (!isEnabled() || !pickDate) return;
    const std::optional<QDate> chosen = pickDate(this, firstDate(), initialDate(), lastDate());
    if (!chosen || !chosen->isValid()) return;
    const std::string picked = chosen->toString(QStringLiteral("yyyy-MM-dd")).toStdString();
    setValue(picked);
    emit changed(picked);
}

bool PeriodicalRegisterDateField::eventFilter(QObject* watched, QEvent* event) {
    if (watched == _display && event->type() == QEvent::MouseButtonRelease) pick();
    return QWidget::eventFilter(watched, event);
}

// --- Edit -----------------------------------------------------------------------------------

PeriodicalRegisterEditDialog::PeriodicalRegisterEditDialog(const Json& row, std::string datePattern, Save save,
                                                           QDate today, QWidget* parent)
    : PeriodicalRegisterDialogFrame(registerDialogText(registerDialogTexts().editCopyDetails), QStringLiteral("\u270E"), parent, 600),
      _opened(reg::openedIssueValues(row)),
      _datePattern(std::move(datePattern)),
      _save(std::move(save)) {
    setObjectName(QStringLiteral("periodical-register-edit"));
    const auto& t = registerDialogTexts();
    auto* content = new QWidget;
    content->setMaximumWidth(520);
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(12);
    const std::pair<const char*, std::string_view> texts[] = {{"volumeNumber", t.volumeNumber},
                                                              {"issueNumber", t.issueNumber},
                                                              {"acquisitionSource", t.acquisitionSource},
                                                              {"vendor", t.vendor},
                                                              {"pricePerCopy", t.pricePerCopy}};
    for (const auto& [key, label] : texts) {
        column->addWidget(dialogLabel(registerDialogText(label), QStringLiteral("font-weight:700")));
        auto* edit = new QLineEdit;
        field_limits::limitField(edit, field_bounds::TextKind::Name);
        edit->setObjectName(QStringLiteral("periodical-register-edit-") + QString::fromLatin1(key));
        edit->setAccessibleName(registerDialogText(label));
        edit->setMinimumHeight(40);
        // The field holds the stored text as it is; only the comparison and the save trim it.
        const auto stored = row.is_object() ? row.find(key) : row.end();
        edit->setText(stored != row.end() && stored->is_string() ? dialogString(stored->get<std::string>())
                                                                 : dialogString(reg::text(row, key)));
        connect(edit, &QLineEdit::textChanged, this, &PeriodicalRegisterEditDialog::refresh);
        column->addWidget(edit);
        _fields.emplace_back(key, edit);
    }
    _issueDate = new PeriodicalRegisterDateField(registerDialogText(t.issueDate), _datePattern);
    _issueDate->setObjectName(QStringLiteral("periodical-register-edit-issueDate"));
    _issueDate->setValue(reg::dateInput(row, "issueDate"));
    _publicationDate = new PeriodicalRegisterDateField(registerDialogText(t.publicationDate), _datePattern);
    _publicationDate->setObjectName(QStringLiteral("periodical-register-edit-publicationDate"));
    _publicationDate->setValue(reg::dateInput(row, "publicationDate"));
    for (auto* field : {_issueDate, _publicationDate}) {
        field->setToday(today);
        connect(field, &PeriodicalRegisterDateField::changed, this, &PeriodicalRegisterEditDialog::refresh);
        column->addWidget(field);
    }
    _error = dialogErrorLabel();
    column->addWidget(_error);
    body()->addWidget(content);
    body()->addStretch(1);
    _cancel = addAction(registerDialogText(t.cancel));
    connect(_cancel, &QPushButton::clicked, this, &PeriodicalRegisterEditDialog::reject);
    _update = addAction(registerDialogText(t.update));
    _update->setObjectName(QStringLiteral("periodical-register-edit-update"));
    _update->setDefault(true);
    connect(_update, &QPushButton::clicked, this, &PeriodicalRegisterEditDialog::submit);
    refresh();
}

Json PeriodicalRegisterEditDialog::currentValues() const {
    Json values = Json::object();
    for (const auto& [key, edit] : _fields) values[key] = edit->text().trimmed().toStdString();
    values["issueDate"] = QString::fromStdString(_issueDate->value()).trimmed().toStdString();
    values["publicationDate"] = QString::fromStdString(_publicationDate->value()).trimmed().toStdString();
    return values;
}

bool PeriodicalRegisterEditDialog::dirty() const {
    return periodicalRegisterIssueDraftChanged(_opened, currentValues(), _datePattern);
}

QLineEdit* PeriodicalRegisterEditDialog::field(const std::string& key) const {
    for (const auto& [name, edit] : _fields) {
        if (name == key) return edit;
    }
    return nullptr;
}

PeriodicalRegisterDateField* PeriodicalRegisterEditDialog::dateField(const std::string& key) const {
    if (key == "issueDate") return _issueDate;
    if (key == "publicationDate") return _publicationDate;
    return nullptr;
}

void PeriodicalRegisterEditDialog::refresh() {
    const auto& t = registerDialogTexts();
    for (const auto& entry : _fields) entry.second->setEnabled(!_saving);
    _issueDate->setEnabled(!_saving);
    _publicationDate->setEnabled(!_saving);
    _cancel->setEnabled(!_saving);
    _update->setEnabled(!_saving && dirty());
    setButtonBusy(_update, _saving, registerDialogText(t.update), registerDialogText(t.update));
    _error->setVisible(_saveError.has_value());
    _error->setText(_saveError.value_or(QString()));
    setBusy(_saving);
}

void PeriodicalRegisterEditDialog::submit() {
    if (_saving || !dirty() || !_save) return;
    _saving = true;
    _saveError.reset();
    refresh();
    const Json changed = reg::changedIssueValues(_opened, currentValues(), _datePattern);
    QPointer<PeriodicalRegisterEditDialog> self(this);
    _save(
        changed,
        [self](Json result) {
            if (!self) return;
            self->_saving = false;
            self->_result = std::move(result);
            self->setBusy(false);
            self->accept();
        },
        [self](const QString& error) {
            SupportLogger::error(kRegisterDialogSource, "editIssue", error.toStdString());
            if (!self) return;
            self->_saving = false;
            self->_saveError = error;
            self->refresh();
        });
}

// --- Delete ---------------------------------------------------------------------------------

PeriodicalRegisterDeleteDialog::PeriodicalRegisterDeleteDialog(std::string confirmText, Confirm confirm, QWidget* parent)
    : PeriodicalRegisterDialogFrame(registerDialogText(registerDialogTexts().deleteEntry), QStringLiteral("\u2716"), parent, 600),
      _confirmText(std::move(confirmText)),
      _confirm(std::move(confirm)) {
    setObjectName(QStringLiteral("periodical-register-delete"));
    const auto& t = registerDialogTexts();
    auto* content = new QWidget;
    content->setMaximumWidth(520);
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(8);
    column->addWidget(dialogLabel(registerDialogText(t.typeToConfirm)));
    QLabel* word = selectableHeavyLabel(dialogString(_confirmText));
    word->setObjectName(QStringLiteral("periodical-register-delete-word"));
    column->addWidget(word);
    _input = new QLineEdit;
    field_limits::limitField(_input, "Confirmation", field_bounds::TextKind::Name);
    _input->setObjectName(QStringLiteral("periodical-register-delete-input"));
    _input->setAccessibleName(registerDialogText(t.typeToConfirm));
    _input->setMinimumHeight(40);
    connect(_input, &QLineEdit::textChanged, this, &PeriodicalRegisterDeleteDialog::refresh);
    connect(_input, &QLineEdit::returnPressed, this, &PeriodicalRegisterDeleteDialog::submit);
    column->addWidget(_input);
    _error = dialogErrorLabel();
    column->addWidget(_error);
    body()->addWidget(content);
    body()->addStretch(1);
    _cancel = addAction(registerDialogText(t.cancel));
    _cancel->setAutoDefault(false);
    connect(_cancel, &QPushButton::clicked, this, &PeriodicalRegisterDeleteDialog::reject);
    _delete = addAction(registerDialogText(t.deleteAction));
    _delete->setObjectName(QStringLiteral("periodical-register-delete-confirm"));
    _delete->setAutoDefault(false);
    _delete->setStyleSheet(QStringLiteral("QPushButton{color:white;background:#EF4444;border-radius:10px;padding:0 16px;"
                                          "font-weight:800}QPushButton:disabled{background:rgba(239,68,68,0.4)}"));
    connect(_delete, &QPushButton::clicked, this, &PeriodicalRegisterDeleteDialog::submit);
    _input->setFocus();
    refresh();
}

bool PeriodicalRegisterDeleteDialog::matched() const {
    return reg::deleteConfirmMatches(_confirmText, _input->text().toStdString());
}

void PeriodicalRegisterDeleteDialog::refresh() {
    const auto& t = registerDialogTexts();
    _input->setEnabled(!_deleting);
    _cancel->setEnabled(!_deleting);
    _delete->setEnabled(!_deleting && matched());
    setButtonBusy(_delete, _deleting, QStringLiteral("\U0001F5D1 ") + registerDialogText(t.deleteAction), registerDialogText(t.deleting));
    _error->setVisible(_deleteError.has_value());
    _error->setText(_deleteError.value_or(QString()));
    setBusy(_deleting);
}

void PeriodicalRegisterDeleteDialog::submit() {
    if (_deleting || !matched() || !_confirm) return;
    _deleting = true;
    _deleteError.reset();
    refresh();
    QPointer<PeriodicalRegisterDeleteDialog> self(this);
    _confirm(
        [self](Json result) {
            if (!self) return;
            self->_deleting = false;
            self->_result = std::move(result);
            self->setBusy(false);
            self->accept();
        },
        [self](const QString& error) {
            SupportLogger::error(kRegisterDialogSource, "deleteIssue", error.toStdString());
            if (!self) return;
            self->_deleting = false;
            self->_deleteError = error;
            self->refresh();
        });
}

}  // namespace shelvora

#include "moc_periodical_register_dialogs.cpp"
