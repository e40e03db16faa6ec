#include "features/settings/presentation/notifications/notification_template_editor.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

#include <stdexcept>

#include "core/config/app_config.h"
#include "core/services/interfaces/notification_management_service.h"
#include "core/theme/app_colors.h"
#include "core/theme/app_theme.h"
#include "core/utils/support_logger.h"
#include "core/utils/text.h"
#include "core/widgets/async_task.h"
#include "core/widgets/busy_spinner.h"
#include "core/widgets/flow_layout.h"
#include "core/widgets/snack_bar.h"
#include "features/settings/presentation/notifications/notification_channel_choice_chip.h"
#include "features/settings/presentation/notifications/notification_management_page.h"
#include "features/settings/presentation/notifications/notification_page_texts.h"
#include "core/widgets/field_limits.h"

namespace shelvora {
namespace {

using namespace notification_management;

constexpr const char* kEditorSource = "NotificationManagement";
constexpr int kContentWidth = 720;

QString qtext(const std::string& text) { return QString::fromStdString(text); }

QLabel* fieldLabel(QWidget* parent, std::string_view text) {
    auto* label = new QLabel(notificationText(text), parent);
    label->setStyleSheet(QStringLiteral("font-weight: 600;"));
    return label;
}

// A plain text box about `lines` lines high.
QPlainTextEdit* textBox(QWidget* parent, const QString& text, int lines) {
    auto* box = new QPlainTextEdit(text, parent);
    field_limits::limitField(box, field_bounds::TextKind::Notes);
    box->setTabChangesFocus(true);
    const int line = box->fontMetrics().lineSpacing();
    box->setFixedHeight(line * lines + 18);
    return box;
}

}  // namespace

NotificationTemplateEditor* NotificationTemplateEditor::open(NotificationManagementPage& page,
                                                             const Map& notificationTemplate) {
    auto* editor = new NotificationTemplateEditor(page, notificationTemplate, &page);
    editor->setAttribute(Qt::WA_DeleteOnClose);
    editor->QDialog::open();
    return editor;
}

NotificationTemplateEditor::NotificationTemplateEditor(NotificationManagementPage& page, Map notificationTemplate,
                                                       QWidget* parent)
    : QDialog(parent), _page(&page), _template(std::move(notificationTemplate)) {
    setObjectName(QStringLiteral("notification-template-editor"));
    _variables = eventVariables(listAt(page.overview(), "events"), textAt(_template, "event_key"));
    build();
    refresh();
}

NotificationTemplateEditor::~NotificationTemplateEditor() = default;

std::string NotificationTemplateEditor::channel() const { return textAt(_template, "channel"); }

void NotificationTemplateEditor::build() {
    const NotificationManagementTexts& t = notificationTexts();
    const TemplateFormValues opened = formValuesOf(_template);
    const std::string kind = channel();
    QVBoxLayout* column = makeNotificationDialogForm(this, notificationText(t.editTemplate), kContentWidth, 8);
    QWidget* content = column->parentWidget();
    auto* outer = static_cast<QVBoxLayout*>(layout());

    auto* chip = new QLabel(notificationChannelGlyph(kind) + QStringLiteral("  ") + notificationChannelLabel(kind), content);
    chip->setObjectName(QStringLiteral("notification-editor-channel"));
    chip->setStyleSheet(QStringLiteral("background: %1; color: #0F766E; border-radius: 12px; padding: 4px 12px; font-weight: 700;")
                            .arg(AppColors::withOpacity(AppColors::brandTeal, 0.14).name(QColor::HexArgb)));
    column->addWidget(chip, 0, Qt::AlignLeading);

    const auto onEdit = [this] { refresh(); };
    column->addWidget(fieldLabel(content, t.templateName));
    _name = new QLineEdit(qtext(opened.name), content);
    field_limits::limitField(_name, "Template name", field_bounds::TextKind::Name);
    _name->setObjectName(QStringLiteral("notification-editor-name"));
    _name->setAccessibleName(notificationText(t.templateName));
    connect(_name, &QLineEdit::textChanged, this, onEdit);
    column->addWidget(_name);

    AppSelectFieldOptions statusOptions;
    statusOptions.label = notificationText(t.status);
    statusOptions.labelAbove = true;
    _status = new AppSelectField<std::string>(
        statusOptions, {{"active", notificationText(t.active)}, {"inactive", notificationText(t.inactive)}}, opened.status,
        {}, content);
    _status->setObjectName(QStringLiteral("notification-editor-status"));
    _status->setOnChanged([this](std::optional<std::string> value) {
        if (!value) return;
        _status->setValue(*value);
        refresh();
    });
    column->addWidget(_status);

    column->addWidget(fieldLabel(content, t.description));
    _description = textBox(content, qtext(opened.description), 2);
    _description->setObjectName(QStringLiteral("notification-editor-description"));
    _description->setAccessibleName(notificationText(t.description));
    connect(_description, &QPlainTextEdit::textChanged, this, onEdit);
    column->addWidget(_description);

    if (kind == "email" || kind == "app") {
        const std::string_view label = kind == "email" ? t.subject : t.heading;
        column->addWidget(fieldLabel(content, label));
        _subject = new QLineEdit(qtext(opened.subject), content);
        field_limits::limitField(_subject, "Subject", field_bounds::TextKind::Title);
        _subject->setObjectName(QStringLiteral("notification-editor-subject"));
        _subject->setAccessibleName(notificationText(label));
        connect(_subject, &QLineEdit::textChanged, this, onEdit);
        column->addWidget(_subject);
    }
    if (kind == "app") {
        column->addWidget(fieldLabel(content, t.actionLink));
        _actionUrl = new QLineEdit(qtext(opened.actionUrl), content);
        field_limits::limitField(_actionUrl, "Action link", field_bounds::TextKind::WebAddress);
        _actionUrl->setObjectName(QStringLiteral("notification-editor-action"));
        _actionUrl->setPlaceholderText(QStringLiteral("/account/loans"));
        _actionUrl->setAccessibleName(notificationText(t.actionLink));
        connect(_actionUrl, &QLineEdit::textChanged, this, onEdit);
        column->addWidget(_actionUrl);
    }

    column->addWidget(fieldLabel(content, t.message));
    _message = textBox(content, qtext(opened.body), 8);
    _message->setObjectName(QStringLiteral("notification-editor-message"));
    _message->setAccessibleName(notificationText(t.message));
    connect(_message, &QPlainTextEdit::textChanged, this, onEdit);
    column->addWidget(_message);

    if (!_variables.empty()) {
        auto* chips = new QWidget(content);
        chips->setAccessibleName(notificationText(t.placeholders));
        auto* flow = new FlowLayout(chips, 6, 6);
        for (const std::string& variable : _variables) {
            auto* placeholder = new QPushButton(qtext("{" + variable + "}"), chips);
            placeholder->setObjectName(QStringLiteral("notification-editor-placeholder"));
            placeholder->setCursor(Qt::PointingHandCursor);
            const auto& colours = AppColors::forTheme(AppTheme::isDarkActive());
            placeholder->setStyleSheet(QStringLiteral("QPushButton { border: 1px solid %1; border-radius: 12px; padding: 3px 10px;"
                                                      " background: %2; color: %3; font-weight: 600; }"
                                                      " QPushButton:hover { border-color: #14B8A6; }"
                                                      " QPushButton:disabled { color: %4; }")
                                           .arg(QColor::fromRgba(colours.border).name(), QColor::fromRgba(colours.raisedSurface).name(),
                                                QColor::fromRgba(colours.text).name(), QColor::fromRgba(colours.mutedText).name()));
            connect(placeholder, &QPushButton::clicked, this, [this, variable] { insertPlaceholder(variable); });
            flow->addWidget(placeholder);
            _chips.push_back(placeholder);
        }
        column->addWidget(chips);
    }

    if (kind == "sms") {
        _counter = new QLabel(content);
        _counter->setObjectName(QStringLiteral("notification-editor-counter"));
        AppTheme::setTextRole(_counter, TextRole::LabelSmall);
        column->addWidget(_counter);
    }

    if (kind != "app") {
        auto* testRow = new QHBoxLayout();
        testRow->setSpacing(8);
        _testRecipient = new QLineEdit(content);
        field_limits::limitField(_testRecipient, "Test recipient", field_bounds::TextKind::Email);
        _testRecipient->setObjectName(QStringLiteral("notification-editor-test-recipient"));
        const std::string_view label = kind == "email" ? t.testEmail : t.testMobile;
        _testRecipient->setPlaceholderText(notificationText(label));
        _testRecipient->setAccessibleName(notificationText(label));
        _sendTest = new QPushButton(QStringLiteral("➤  ") + notificationText(t.sendTest), content);
        _sendTest->setObjectName(QStringLiteral("notification-editor-send-test"));
        AppTheme::setButtonVariant(_sendTest, ButtonVariant::Secondary);
        connect(_sendTest, &QPushButton::clicked, this, &NotificationTemplateEditor::sendTest);
        testRow->addWidget(_testRecipient, 1);
        testRow->addWidget(_sendTest);
        column->addLayout(testRow);
    }

    _previewBox = new QFrame(content);
    _previewBox->setObjectName(QStringLiteral("notification-editor-preview"));
    _previewBox->setStyleSheet(QStringLiteral("#notification-editor-preview { border: 1px solid %1; border-radius: 10px; }")
                                   .arg(QColor::fromRgba(AppColors::forTheme(AppTheme::isDarkActive()).border).name()));
    auto* previewColumn = new QVBoxLayout(_previewBox);
    previewColumn->setContentsMargins(14, 12, 14, 12);
    _previewSubject = new QLabel(_previewBox);
    _previewSubject->setWordWrap(true);
    _previewSubject->setStyleSheet(QStringLiteral("font-weight: 700;"));
    _previewBody = new QLabel(_previewBox);
    _previewBody->setWordWrap(true);
    _previewBody->setTextFormat(Qt::PlainText);
    _previewSubject->setTextFormat(Qt::PlainText);
    _previewBody->setTextInteractionFlags(Qt::TextSelectableByMouse);
    previewColumn->addWidget(_previewSubject);
    previewColumn->addWidget(_previewBody);
    _previewBox->hide();
    column->addWidget(_previewBox);
    column->addStretch(1);

    auto* buttons = new QHBoxLayout();
    buttons->setContentsMargins(24, 10, 24, 18);
    buttons->setSpacing(8);
    _preview = new QPushButton(notificationText(t.preview), this);
    _preview->setObjectName(QStringLiteral("notification-editor-preview-button"));
    AppTheme::setButtonVariant(_preview, ButtonVariant::Text);
    connect(_preview, &QPushButton::clicked, this, &NotificationTemplateEditor::preview);
    buttons->addWidget(_preview);
    if (textOf(fieldOf(_template, "id"))) {
        _restore = new QPushButton(notificationText(t.restoreDefault), this);
        _restore->setObjectName(QStringLiteral("notification-editor-restore"));
        AppTheme::setButtonVariant(_restore, ButtonVariant::Text);
        connect(_restore, &QPushButton::clicked, this, &NotificationTemplateEditor::restoreDefault);
        buttons->addWidget(_restore);
    }
    buttons->addStretch(1);
    _cancel = new QPushButton(notificationText(t.cancel), this);
    AppTheme::setButtonVariant(_cancel, ButtonVariant::Text);
    connect(_cancel, &QPushButton::clicked, this, &QDialog::reject);
    _save = new QPushButton(notificationText(t.save), this);
    _save->setObjectName(QStringLiteral("notification-editor-save"));
    _save->setMinimumWidth(96);
    AppTheme::setButtonVariant(_save, ButtonVariant::Primary);
    connect(_save, &QPushButton::clicked, this, &NotificationTemplateEditor::save);
    buttons->addWidget(_cancel);
    buttons->addWidget(_save);
    outer->addLayout(buttons);
    resize(kContentWidth + 40, 780);
}

TemplateFormValues NotificationTemplateEditor::values() const {
    TemplateFormValues values;
    values.name = _name->text().toStdString();
    values.subject = _subject ? _subject->text().toStdString() : formValuesOf(_template).subject;
    values.body = _message->toPlainText().toStdString();
    values.description = _description->toPlainText().toStdString();
    values.actionUrl = _actionUrl ? _actionUrl->text().toStdString() : formValuesOf(_template).actionUrl;
    values.status = _status->value().value_or("active");
    return values;
}

bool NotificationTemplateEditor::isDirty() const { return notification_management::isDirty(_template, values()); }

void NotificationTemplateEditor::refresh() {
    const NotificationManagementTexts& t = notificationTexts();
    if (_counter) {
        const std::string body = _message->toPlainText().toStdString();
        _counter->setText(notificationText(t.characters) + QString::number(userPerceivedCharacters(body)) +
                          notificationText(t.smsParts) + QString::number(smsParts(body)));
    }
    const bool mayTest = _page && _page->config().hasPermission("notifications.tests.send");
    for (QPushButton* chip : _chips) chip->setEnabled(!_busy);
    if (_testRecipient) _testRecipient->setEnabled(!_busy);
    if (_sendTest) _sendTest->setEnabled(!_busy && mayTest);
    _preview->setEnabled(!_busy);
    if (_restore) _restore->setEnabled(!_busy);
    _cancel->setEnabled(!_busy);
    _save->setEnabled(!_busy && isDirty());
}

void NotificationTemplateEditor::setBusy(bool busy) {
    _busy = busy;
    if (busy) {
        _save->setText(QString());
        _saveSpinner = std::make_unique<ButtonIconSpinner>(_save, QColor(Qt::white));
    } else {
        _saveSpinner.reset();
        _save->setText(notificationText(notificationTexts().save));
    }
    refresh();
}

void NotificationTemplateEditor::insertPlaceholder(const std::string& variable) {
    if (_busy) return;
    _message->setPlainText(qtext(withPlaceholder(_message->toPlainText().toStdString(), variable)));
    _message->moveCursor(QTextCursor::End);
    _message->setFocus();
}

void NotificationTemplateEditor::save() {
    if (_busy || !_page || !_page->tenantId()) return;
    const Map payload = savePayload(_template, values());
    SupportLogger::action(kEditorSource, "save template", textAt(payload, "eventKey") + ":" + textAt(payload, "channel"));
    writeAndClose([payload](NotificationManagementService& service, const std::string& tenantId) {
        return service.saveTemplate(tenantId, payload);
    });
}

void NotificationTemplateEditor::writeAndClose(Write write) {
    setBusy(true);
    auto service = _page->notificationService();
    const std::string tenantId = *_page->tenantId();
    QPointer<NotificationTemplateEditor> self(this);
    // The page owns the call: a write that ends after the editor was dismissed still reloads it.
    runInBackground(
        _page.data(),
        [service, tenantId, write] {
            if (!service) throw std::runtime_error("no notification service");
            return write(*service, tenantId);
        },
        [self, page = _page](const Map&) {
            if (self) self->accept();
            if (page) page->load();
        },
        [self](std::exception_ptr failure) {
            if (!self) return;
            showNotificationFailure(self, failure);
            self->setBusy(false);
        });
}

void NotificationTemplateEditor::preview() {
    if (_busy || !_page || !_page->tenantId()) return;
    if (_previewShown) {
        _previewShown = false;
        _previewBox->hide();
        return;
    }
    setBusy(true);
    auto service = _page->notificationService();
    const std::string tenantId = *_page->tenantId();
    const Map payload = previewPayload(_template, values());
    runInBackground(
        this,
        [service, tenantId, payload] {
            if (!service) throw std::runtime_error("no notification service");
            return service->previewTemplate(tenantId, payload);
        },
        [this](Map result) {
            _previewResult = std::move(result);
            _previewShown = true;
            showPreview();
            setBusy(false);
        },
        [this](std::exception_ptr failure) {
            showNotificationFailure(this, failure);
            setBusy(false);
        });
}

void NotificationTemplateEditor::showPreview() {
    const Map result = _previewResult.value_or(Map::object());
    const std::string subject = _subject ? _subject->text().toStdString() : std::string();
    if (!subject.empty()) {
        const auto shown = textOf(fieldOf(result, "subject"));
        const auto title = textOf(fieldOf(result, "title"));
        _previewSubject->setText(qtext(shown ? *shown : title ? *title : previewText(subject, _variables)));
        _previewSubject->show();
    } else {
        _previewSubject->clear();
        _previewSubject->hide();
    }
    const auto body = textOf(fieldOf(result, "body"));
    _previewBody->setText(qtext(body ? *body : previewText(_message->toPlainText().toStdString(), _variables)));
    _previewBox->show();
}

QString NotificationTemplateEditor::previewSubjectText() const { return _previewSubject->text(); }
QString NotificationTemplateEditor::previewBodyText() const { return _previewBody->text(); }

QMessageBox* NotificationTemplateEditor::restoreConfirmation() const { return _confirmation.data(); }

void NotificationTemplateEditor::restoreDefault() {
    if (_busy || !_restore) return;
    const NotificationManagementTexts& t = notificationTexts();
    auto* box = new QMessageBox(QMessageBox::NoIcon, notificationText(t.restoreDefault), notificationText(t.restoreConfirm),
                                QMessageBox::NoButton, this);
    box->setObjectName(QStringLiteral("notification-restore-confirmation"));
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->addButton(notificationText(t.cancel), QMessageBox::RejectRole);
    QPushButton* restore = box->addButton(notificationText(t.restore), QMessageBox::AcceptRole);
    AppTheme::setButtonVariant(restore, ButtonVariant::Primary);
    box->setDefaultButton(restore);
    _confirmation = box;
    connect(box, &QMessageBox::finished, this, [this, box, restore] {
        if (box->clickedButton() != restore || !_page || !_page->tenantId()) return;
        const std::string templateId = textAt(_template, "id");
        SupportLogger::action(kEditorSource, "restore template", templateId);
        writeAndClose([templateId](NotificationManagementService& service, const std::string& tenantId) {
            return service.restoreTemplate(tenantId, templateId);
        });
    });
    box->open();
}

void NotificationTemplateEditor::sendTest() {
    if (_busy || !_testRecipient || !_page || !_page->tenantId()) return;
    const std::string recipient = trim(_testRecipient->text().toStdString());
    if (recipient.empty()) return;
    setBusy(true);
    auto service = _page->notificationService();
    const std::string tenantId = *_page->tenantId();
    const std::string kind = channel();
    const Map payload = testPayload(_template, values());
    runInBackground(
        this,
        [service, tenantId, kind, recipient, payload] {
            if (!service) throw std::runtime_error("no notification service");
            return service->sendGatewayTest(tenantId, kind, recipient, payload);
        },
        [this](const Map& result) {
            SnackBar::showMessage(this, qtext(textAt(result, "message")));
            setBusy(false);
        },
        [this](std::exception_ptr failure) {
            showNotificationFailure(this, failure);
            setBusy(false);
        });
}

}  // namespace shelvora

#include "moc_notification_template_editor.cpp"
