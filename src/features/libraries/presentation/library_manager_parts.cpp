#include "features/libraries/presentation/library_manager_parts.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "core/theme/app_theme.h"
#include "core/widgets/localization_scope.h"
#include "core/widgets/reading_side.h"
#include "features/member_types/presentation/member_catalogue_ui.h"

namespace shelvora {

const LibraryManagerTexts& libraryManagerTexts() { return libraryManagerTexts(LocalizationScope::current().language()); }

QString libraryText(std::string_view LibraryManagerTexts::*text) {
    return LocalizationScope::text(libraryManagerTexts().*text);
}

libraries::LibraryListTexts libraryListTexts() {
    const auto& t = libraryManagerTexts();
    return {std::string(t.notAvailable), std::string(t.mainLibraryFor), std::string(t.thisOrganization)};
}

DeleteLibraryDialog::DeleteLibraryDialog(const Library& library, QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("library-delete"));
    setWindowTitle(libraryText(&LibraryManagerTexts::deleteTitle));
    setModal(true);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(24, 22, 24, 18);
    column->setSpacing(14);
    auto* title = new QLabel(libraryText(&LibraryManagerTexts::deleteTitle), this);
    AppTheme::setTextRole(title, TextRole::TitleMedium);
    column->addWidget(title);
    auto* message =
        new QLabel(libraryText(&LibraryManagerTexts::deleteMessage).arg(QString::fromStdString(library.name)), this);
    message->setObjectName(QStringLiteral("library-delete-message"));
    message->setTextFormat(Qt::PlainText);
    message->setWordWrap(true);
    message->setMinimumWidth(380);
    message->setAlignment(readingSideAlignment());
    column->addWidget(message);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    _cancel = new QPushButton(libraryText(&LibraryManagerTexts::cancel), this);
    _cancel->setObjectName(QStringLiteral("library-delete-cancel"));
    AppTheme::setButtonVariant(_cancel, ButtonVariant::Text);
    connect(_cancel, &QPushButton::clicked, this, &QDialog::reject);
    buttons->addWidget(_cancel);
    _delete = new QPushButton(libraryText(&LibraryManagerTexts::deleteAction), this);
    _delete->setObjectName(QStringLiteral("library-delete-confirm"));
    _delete->setStyleSheet(QStringLiteral("QPushButton{background:#EF4444;color:white;border:none;border-radius:10px;"
                                          "padding:8px 18px;font-weight:700;}QPushButton:hover{background:#DC2626;}"));
    connect(_delete, &QPushButton::clicked, this, &QDialog::accept);
    buttons->addWidget(_delete);
    column->addLayout(buttons);
}

bool DeleteLibraryDialog::ask(QWidget* parent, const Library& library) {
    DeleteLibraryDialog dialog(library, parent);
    return dialog.exec() == QDialog::Accepted;
}

QWidget* makeLibraryIdentity(const Library& library) {
    auto* cell = new QWidget;
    cell->setObjectName(QStringLiteral("library-identity"));
    auto* row = new QHBoxLayout(cell);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(12);
    auto* tile = new QLabel(QString::fromStdString(libraries::libraryInitial(library)), cell);
    tile->setObjectName(QStringLiteral("library-initial"));
    tile->setFixedSize(36, 36);
    tile->setAlignment(Qt::AlignCenter);
    tile->setStyleSheet(QStringLiteral("QLabel#library-initial{background:rgba(20,184,166,0.14);color:%1;"
                                       "border-radius:10px;font-weight:800;font-size:15px;}")
                            .arg(AppTheme::isDarkActive() ? QStringLiteral("#5eead4") : QStringLiteral("#0f766e")));
    row->addWidget(tile, 0, Qt::AlignVCenter);
    const QString main = library.isMain ? libraryText(&LibraryManagerTexts::mainLibrary) : QString();
    row->addWidget(makeCatalogueIdentity(QString::fromStdString(library.name), main), 1);
    return cell;
}

}  // namespace shelvora

#include "moc_library_manager_parts.cpp"
