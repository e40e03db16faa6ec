#include "features/settings/presentation/software_update_dialogs.h"

#include <QCoreApplication>
#include <QDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

#include <memory>

#include "core/theme/app_design_tokens.h"
#include "core/theme/app_theme.h"
#include "core/widgets/localization_scope.h"
#include "features/settings/presentation/software_release_notes_list.h"
#include "features/settings/presentation/software_update_visuals.h"

namespace shelvora {

namespace {

using LocalizationScope::text;

constexpr int kNotesDialogWidth = 520;

QDialog* makeDialog(QWidget* parent, const QString& objectName, const QString& title) {
    auto* dialog = new QDialog(parent);
    dialog->setObjectName(objectName);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setWindowModality(Qt::WindowModal);
    dialog->setWindowTitle(title);
    return dialog;
}

QLabel* dialogTitle(QDialog* dialog, const QString& title) {
    auto* heading = new QLabel(title, dialog);
    heading->setObjectName(QStringLiteral("dialogTitle"));
    heading->setWordWrap(true);
    AppTheme::setTextRole(heading, TextRole::TitleLarge);
    return heading;
}

QPushButton* textButton(const QString& label, const QString& objectName, QWidget* parent) {
    auto* button = new QPushButton(label, parent);
    button->setObjectName(objectName);
    AppTheme::setButtonVariant(button, ButtonVariant::Text);
    button->setCursor(Qt::PointingHandCursor);
    return button;
}

}  // namespace

QDialog* confirmSoftwareUpdate(QWidget* parent, std::function<void(bool confirmed)> onAnswer) {
    const AppLocalizations& l = LocalizationScope::current();
    QDialog* dialog = makeDialog(parent, QStringLiteral("confirmSoftwareUpdateDialog"), text(l.softwareUpdate_confirmTitle()));
    dialog->setMinimumWidth(420);
    dialog->setMaximumWidth(kNotesDialogWidth);

    auto* layout = new QVBoxLayout(dialog);
    layout->setContentsMargins(24, 24, 24, 20);
    layout->setSpacing(12);
    layout->addWidget(dialogTitle(dialog, text(l.softwareUpdate_confirmTitle())));
    auto* message = new QLabel(text(l.softwareUpdate_confirmMessage()), dialog);
    message->setObjectName(QStringLiteral("confirmMessage"));
    message->setWordWrap(true);
    AppTheme::setTextRole(message, TextRole::BodyMedium);
    layout->addWidget(message);
    layout->addSpacing(8);

    auto* buttons = new QHBoxLayout;
    buttons->setSpacing(8);
    buttons->addStretch();
    QPushButton* cancel = textButton(text(l.softwareUpdate_cancel()), QStringLiteral("cancelButton"), dialog);
    buttons->addWidget(cancel);
    BrandButton* update = AppDesignTokens::tealGradientButton(
        text(l.softwareUpdate_updateNow()), [dialog] { dialog->accept(); },
        updateButtonOptions(44, QStringLiteral("updateNowButton")), dialog);
    update->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    buttons->addWidget(update);
    layout->addLayout(buttons);
    QObject::connect(cancel, &QPushButton::clicked, dialog, &QDialog::reject);

    // Answered once, whichever way the dialog ends (Escape and the window's close button reject).
    // The answer is posted to the parent: a dialog that ends because its parent is being deleted
    // then answers nobody.
    auto answer = std::make_shared<std::function<void(bool)>>(std::move(onAnswer));
    QPointer<QObject> context = parent ? static_cast<QObject*>(parent) : QCoreApplication::instance();
    QObject::connect(dialog, &QDialog::finished, dialog, [answer, context](int result) {
        if (!*answer || !context) return;
        auto callback = std::move(*answer);
        *answer = nullptr;
        const bool confirmed = result == QDialog::Accepted;
        QMetaObject::invokeMethod(
            context.data(), [callback = std::move(callback), confirmed] { callback(confirmed); }, Qt::QueuedConnection);
    });
    dialog->open();
    update->setFocus();
    return dialog;
}

QDialog* showSoftwareReleaseNotes(QWidget* parent, const SoftwareReleaseInfo& release) {
    const AppLocalizations& l = LocalizationScope::current();
    QDialog* dialog = makeDialog(parent, QStringLiteral("softwareReleaseNotesDialog"), text(l.softwareUpdate_whatsNew()));
    dialog->setFixedWidth(kNotesDialogWidth);

    auto* layout = new QVBoxLayout(dialog);
    layout->setContentsMargins(24, 24, 24, 16);
    layout->setSpacing(16);
    layout->addWidget(dialogTitle(dialog, text(l.softwareUpdate_whatsNew())));
    layout->addWidget(new SoftwareReleaseNotesList(release, dialog));

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    QPushButton* close = textButton(text(l.softwareUpdate_close()), QStringLiteral("closeButton"), dialog);
    close->setDefault(true);
    QObject::connect(close, &QPushButton::clicked, dialog, &QDialog::accept);
    buttons->addWidget(close);
    layout->addLayout(buttons);
    dialog->open();
    return dialog;
}

}  // namespace shelvora
