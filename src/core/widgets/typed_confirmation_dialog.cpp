#include "core/widgets/typed_confirmation_dialog.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

#include "core/theme/app_colors.h"
#include "core/theme/app_theme.h"
#include "core/widgets/keyboard_scopes.h"
#include "core/widgets/localization_scope.h"
#include "core/widgets/field_limits.h"

namespace shelvora {

namespace {

QLabel* wrappedLabel(const QString& text, TextRole role, QWidget* parent) {
    auto* label = new QLabel(text, parent);
    label->setWordWrap(true);
    label->setTextFormat(Qt::PlainText);
    AppTheme::setTextRole(label, role);
    return label;
}

}  // namespace

TypedConfirmationDialog::TypedConfirmationDialog(TypedConfirmationTexts texts, QWidget* parent)
    : QDialog(parent), _texts(std::move(texts)) {
    setObjectName(QStringLiteral("typedConfirmationDialog"));
    setWindowTitle(_texts.title);
    setModal(true);
    setMinimumWidth(400);
    setMaximumWidth(560);

    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(24, 24, 24, 20);
    outer->setSpacing(16);

    auto* body = new QWidget;
    auto* column = new QVBoxLayout(body);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(10);
    auto* title = wrappedLabel(_texts.title, TextRole::TitleLarge, body);
    title->setObjectName(QStringLiteral("typedConfirmationTitle"));
    column->addWidget(title);
    column->addWidget(wrappedLabel(_texts.message, TextRole::BodyMedium, body));
    column->addSpacing(4);

    auto* caption = new QLabel(LocalizationScope::text(LocalizationScope::current().controls_typeExactlyToConfirm()), body);
    caption->setFont(AppTheme::textFont(12, QFont::ExtraBold));
    caption->setStyleSheet(QStringLiteral("color: %1;").arg(QColor::fromRgba(AppColors::forTheme(AppTheme::isDarkActive()).mutedText).name()));
    column->addWidget(caption);

    // Shown as given, blanks included, so the user sees exactly what to type.
    auto* required = new QLabel(_texts.confirmationText, body);
    required->setObjectName(QStringLiteral("typedConfirmationRequired"));
    required->setTextFormat(Qt::PlainText);
    required->setWordWrap(true);
    required->setTextInteractionFlags(Qt::TextSelectableByMouse);
    required->setFont(AppTheme::textFont(15, QFont::ExtraBold));
    const bool dark = AppTheme::isDarkActive();
    required->setStyleSheet(QStringLiteral("QLabel#typedConfirmationRequired { background-color: %1; color: %2; "
                                           "border-radius: 12px; padding: 10px 14px; }")
                                .arg(dark ? QStringLiteral("#1E293B") : QStringLiteral("#F1F5F9"),
                                     QColor::fromRgba(AppColors::forTheme(dark).text).name()));
    column->addWidget(required);

    QLabel* fieldLabel = nullptr;
    if (!_texts.inputLabel.isEmpty()) {
        fieldLabel = wrappedLabel(_texts.inputLabel, TextRole::BodyMedium, body);
        fieldLabel->setObjectName(QStringLiteral("typedConfirmationInputLabel"));
        fieldLabel->setStyleSheet(QStringLiteral("font-weight: 600;"));
        column->addSpacing(4);
        column->addWidget(fieldLabel);
    }
    _input = new QLineEdit(body);
    field_limits::limitField(_input, field_bounds::TextKind::Name);
    if (fieldLabel) fieldLabel->setBuddy(_input);
    _input->setObjectName(QStringLiteral("typedConfirmationInput"));
    _input->setAccessibleName(_texts.inputLabel.isEmpty() ? caption->text() : _texts.inputLabel);
    column->addWidget(_input);

    auto* scroll = new QScrollArea(this);
    scroll->setWidget(body);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setStyleSheet(QStringLiteral("QScrollArea, QScrollArea > QWidget > QWidget { background: transparent; border: none; }"));
    outer->addWidget(scroll, 1);

    auto* actions = new QHBoxLayout;
    actions->addStretch(1);
    _cancel = new QPushButton(_texts.cancelLabel, this);
    _cancel->setObjectName(QStringLiteral("typedConfirmationCancel"));
    AppTheme::setButtonVariant(_cancel, ButtonVariant::Text);
    _confirm = new QPushButton(_texts.confirmLabel, this);
    _confirm->setObjectName(QStringLiteral("typedConfirmationConfirm"));
    AppTheme::setButtonVariant(_confirm, ButtonVariant::Error);
    // Enter belongs to the keyboard scope, never to a default button.
    for (QPushButton* button : {_cancel, _confirm}) {
        button->setAutoDefault(false);
        button->setDefault(false);
    }
    actions->addWidget(_cancel);
    actions->addWidget(_confirm);
    outer->addLayout(actions);

    connect(_cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(_confirm, &QPushButton::clicked, this, &TypedConfirmationDialog::confirmStep);
    connect(_input, &QLineEdit::textChanged, this, &TypedConfirmationDialog::refreshConfirm);
    connect(_input, &QLineEdit::returnPressed, this, &TypedConfirmationDialog::confirmStep);

    _keys = new DialogKeyboardScope(this, {.onConfirm = [this] { confirmStep(); }, .onCancel = [this] { reject(); }});
    _input->setFocus(Qt::OtherFocusReason);
    refreshConfirm();
    // The body's natural height at the narrowest width the dialog takes (wrapped lines make it
    // taller there), up to most of the screen; taller messages scroll.
    body->ensurePolished();
    const QMargins margins = outer->contentsMargins();
    const int narrowest = minimumWidth() - margins.left() - margins.right();
    const int natural = body->hasHeightForWidth() ? body->heightForWidth(narrowest) : body->sizeHint().height();
    scroll->setMinimumHeight(qMin(natural, 480));
}

bool TypedConfirmationDialog::ask(QWidget* parent, TypedConfirmationTexts texts) {
    TypedConfirmationDialog dialog(std::move(texts), parent);
    return dialog.exec() == QDialog::Accepted;
}

bool TypedConfirmationDialog::matches(const QString& input, const QString& confirmationText) {
    return input.trimmed() == confirmationText.trimmed();
}

void TypedConfirmationDialog::refreshConfirm() {
    const bool ok = matches(_input->text(), _texts.confirmationText);
    _confirm->setEnabled(ok);
    _keys->setConfirmEnabled(ok);
}

void TypedConfirmationDialog::confirmStep() {
    if (_submitted || !matches(_input->text(), _texts.confirmationText)) return;
    _submitted = true;
    ++_confirmCount;
    accept();
}

}  // namespace shelvora

#include "moc_typed_confirmation_dialog.cpp"
