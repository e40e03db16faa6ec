#include "features/settings/presentation/recovery_copies_card.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

#include "core/localization/recovery_copy_texts.h"
#include "core/theme/app_theme.h"
#include "core/utils/support_logger.h"
#include "core/widgets/async_task.h"
#include "core/widgets/localization_scope.h"
#include "core/widgets/snack_bar.h"
#include "features/settings/domain/database_backup_labels.h"

namespace shelvora {
namespace {

using LocalizationScope::text;
constexpr const char* kRecoveryCopiesSource = "DatabaseBackupPage";

const RecoveryCopyTexts& activeRecoveryCopyTexts() { return recoveryCopyTexts(LocalizationScope::current().language()); }

std::string_view recoveryCopyKindText(RecoveryCopy::Kind kind, const RecoveryCopyTexts& t) {
    switch (kind) {
        case RecoveryCopy::Kind::PreviousData: return t.previousData;
        case RecoveryCopy::Kind::InterruptedRestore: return t.interruptedRestore;
        case RecoveryCopy::Kind::SetAsideRestore: break;
    }
    return t.setAsideRestore;
}

}  // namespace

RecoveryCopiesCard::RecoveryCopiesCard(std::shared_ptr<RecoveryCopies> copies, Actions actions, QWidget* parent)
    : QFrame(parent), _copiesStore(std::move(copies)), _actions(std::move(actions)) {
    setObjectName(QStringLiteral("recovery-copies-card"));
    AppTheme::setCard(this);
    const auto& t = activeRecoveryCopyTexts();
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(20, 16, 20, 16);
    layout->setSpacing(12);
    auto* title = new QLabel(text(t.title), this);
    AppTheme::setTextRole(title, TextRole::TitleMedium);
    auto* intro = new QLabel(text(t.intro), this);
    intro->setWordWrap(true);
    AppTheme::setTextRole(intro, TextRole::BodyMedium);
    layout->addWidget(title);
    layout->addWidget(intro);
    _rows = new QVBoxLayout;
    _rows->setSpacing(8);
    layout->addLayout(_rows);
    setVisible(false);
    reload();
}

void RecoveryCopiesCard::reload() {
    if (!_copiesStore) return;
    _loading = true;
    QPointer<RecoveryCopiesCard> self(this);
    auto store = _copiesStore;
    runInBackground(
        this, [store] { return store->list(); },
        [self](std::vector<RecoveryCopy> copies) {
            if (!self) return;
            self->_loading = false;
            self->showCopies(std::move(copies));
        },
        [self](std::exception_ptr failure) {
            SupportLogger::error(kRecoveryCopiesSource, "listRecoveryCopies", failureLogText(failure));
            if (!self) return;
            self->_loading = false;
            self->showCopies({});
        });
}

void RecoveryCopiesCard::showCopies(std::vector<RecoveryCopy> copies) {
    _copies = std::move(copies);
    while (QLayoutItem* item = _rows->takeAt(0)) {
        if (QWidget* widget = item->widget()) widget->deleteLater();
        delete item;
    }
    const auto& t = activeRecoveryCopyTexts();
    for (const RecoveryCopy& copy : _copies) _rows->addWidget(row(copy, t));
    setVisible(!_copies.empty());
}

QWidget* RecoveryCopiesCard::row(const RecoveryCopy& copy, const RecoveryCopyTexts& t) {
    auto* line = new QFrame(this);
    line->setObjectName(QStringLiteral("recovery-copy-row"));
    line->setProperty("copyName", QString::fromStdString(copy.name));
    auto* layout = new QHBoxLayout(line);
    layout->setContentsMargins(0, 4, 0, 4);
    layout->setSpacing(10);
    auto* words = new QVBoxLayout;
    words->setSpacing(2);
    auto* kind = new QLabel(text(recoveryCopyKindText(copy.kind, t)), line);
    kind->setObjectName(QStringLiteral("recovery-copy-kind"));
    kind->setStyleSheet(QStringLiteral("font-weight: 700;"));
    const QString when = _actions.dateText ? _actions.dateText(copy.madeAt) : QString();
    const QString size = QString::fromStdString(database_backup_labels::size(static_cast<std::int64_t>(copy.sizeBytes)));
    auto* detail = new QLabel(when.isEmpty() ? size : when + QStringLiteral(" · ") + size, line);
    detail->setObjectName(QStringLiteral("recovery-copy-detail"));
    AppTheme::setTextRole(detail, TextRole::BodyMedium);
    words->addWidget(kind);
    words->addWidget(detail);
    layout->addLayout(words, 1);

    if (!copy.deletable) {
        auto* kept = new QLabel(text(t.kept), line);
        kept->setObjectName(QStringLiteral("recovery-copy-kept"));
        kept->setToolTip(text(t.keptHint));
        AppTheme::setTextRole(kept, TextRole::LabelSmall);
        layout->addWidget(kept, 0, Qt::AlignVCenter);
    }
    auto* open = new QPushButton(text(t.openFolder), line);
    open->setObjectName(QStringLiteral("recovery-copy-open"));
    AppTheme::setButtonVariant(open, ButtonVariant::Secondary);
    layout->addWidget(open, 0, Qt::AlignVCenter);
    const std::string name = copy.name;
    connect(open, &QPushButton::clicked, this, [this, name] {
        SupportLogger::action(kRecoveryCopiesSource, "openRecoveryCopyFolder");
        QString folder;
        try {
            folder = QString::fromStdString(_copiesStore->folderOf(name).string());
        } catch (const std::exception& error) {
            SupportLogger::error(kRecoveryCopiesSource, "openRecoveryCopyFolder", error.what());
            reload();
            return;
        }
        if (!_actions.openFolder || !_actions.openFolder(folder)) {
            SupportLogger::error(kRecoveryCopiesSource, "openRecoveryCopyFolder", "the file manager did not open the folder");
        }
    });
    if (copy.deletable) {
        auto* remove = new QPushButton(text(t.remove), line);
        remove->setObjectName(QStringLiteral("recovery-copy-delete"));
        AppTheme::setButtonVariant(remove, ButtonVariant::Error);
        remove->setEnabled(!_deleting);
        layout->addWidget(remove, 0, Qt::AlignVCenter);
        connect(remove, &QPushButton::clicked, this, [this, copy] { confirmRemove(copy); });
    }
    return line;
}

void RecoveryCopiesCard::confirmRemove(const RecoveryCopy& copy) {
    if (_deleting || !copy.deletable) return;
    SupportLogger::action(kRecoveryCopiesSource, "openDeleteRecoveryCopyDialog");
    auto* dialog = new RecoveryCopyDeleteDialog(activeRecoveryCopyTexts(), this);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    connect(dialog, &QDialog::accepted, this, [this, copy] { remove(copy); });
    dialog->open();
}

void RecoveryCopiesCard::remove(const RecoveryCopy& copy) {
    if (_deleting) return;
    _deleting = true;
    for (auto* button : findChildren<QPushButton*>(QStringLiteral("recovery-copy-delete"))) button->setEnabled(false);
    QPointer<RecoveryCopiesCard> self(this);
    auto store = _copiesStore;
    const std::string name = copy.name;
    runInBackground(
        this, [store, name] { store->remove(name); },
        [self] {
            SupportLogger::action(kRecoveryCopiesSource, "deleteRecoveryCopySuccess");
            if (!self) return;
            self->_deleting = false;
            showAppNotification(self, text(activeRecoveryCopyTexts().removed), AppNotificationType::success);
            self->reload();
        },
        [self](std::exception_ptr failure) {
            SupportLogger::error(kRecoveryCopiesSource, "deleteRecoveryCopy", failureLogText(failure));
            if (!self) return;
            self->_deleting = false;
            showAppNotification(self, text(activeRecoveryCopyTexts().removeFailed), AppNotificationType::error);
            self->reload();
        });
}

RecoveryCopyDeleteDialog::RecoveryCopyDeleteDialog(const RecoveryCopyTexts& texts, QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("recovery-copy-delete-dialog"));
    setWindowTitle(text(texts.removeTitle));
    setMinimumWidth(420);
    setMaximumWidth(480);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(24, 20, 24, 20);
    auto* title = new QLabel(text(texts.removeTitle), this);
    AppTheme::setTextRole(title, TextRole::TitleLarge);
    auto* question = new QLabel(text(texts.removeQuestion), this);
    question->setWordWrap(true);
    layout->addWidget(title);
    layout->addWidget(question);
    layout->addSpacing(12);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    auto* cancel = new QPushButton(text(texts.cancel), this);
    cancel->setObjectName(QStringLiteral("cancelButton"));
    AppTheme::setButtonVariant(cancel, ButtonVariant::Secondary);
    auto* accept = new QPushButton(text(texts.remove), this);
    accept->setObjectName(QStringLiteral("acceptButton"));
    AppTheme::setButtonVariant(accept, ButtonVariant::Error);
    // A deletion is never the answer to Enter.
    cancel->setDefault(true);
    buttons->addWidget(cancel);
    buttons->addWidget(accept);
    layout->addLayout(buttons);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(accept, &QPushButton::clicked, this, &QDialog::accept);
}

}  // namespace shelvora

#include "moc_recovery_copies_card.cpp"
