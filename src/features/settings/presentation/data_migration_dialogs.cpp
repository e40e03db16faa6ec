#include "features/settings/presentation/data_migration_dialogs.h"

#include <QDialog>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

#include "core/localization/data_migration_texts.h"
#include "core/localization/database_backup_texts.h"
#include "core/models/model_value_readers.h"
#include "core/theme/app_theme.h"
#include "core/widgets/localization_scope.h"
#include "core/widgets/window_overlay_dialog.h"
#include "features/settings/presentation/data_migration_view_parts.h"

namespace shelvora {
namespace data_migration_dialog_parts {

using data_migration_view::qs;
using data_migration_view::texts;
using model_values::readText;

const DatabaseBackupTexts& platformTexts() { return databaseBackupTexts(LocalizationScope::current().language()); }

QLabel* line(const QString& value, QWidget* parent, bool bold = false) {
    auto* label = new QLabel(value, parent);
    label->setWordWrap(true);
    if (bold) label->setStyleSheet(QStringLiteral("font-weight: 700;"));
    return label;
}

// A scrolling column at most `width` wide.
QVBoxLayout* scrollingContent(QWidget* parent, QVBoxLayout* outer, int width) {
    auto* scroll = new QScrollArea(parent);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setMaximumWidth(width);
    auto* content = new QWidget(scroll);
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(4);
    scroll->setWidget(content);
    outer->addWidget(scroll, 1);
    return column;
}

}  // namespace data_migration_dialog_parts

namespace dmdlg = data_migration_dialog_parts;


void openMigrationPreviewDialog(QWidget* parent, bool standaloneToCloud, const data_migration::PreviewTotals& totals,
                                std::function<void(bool)> answer) {
    const DataMigrationTexts& t = dmdlg::texts();
    auto* dialog = new QDialog(parent);
    dialog->setObjectName(QStringLiteral("migration-preview-dialog"));
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setWindowTitle(dmdlg::qs(t.stepReview));
    dialog->setModal(true);
    auto* outer = new QVBoxLayout(dialog);
    outer->setContentsMargins(24, 20, 24, 16);
    outer->setSpacing(12);
    auto* title = dmdlg::line(dmdlg::qs(t.stepReview), dialog);
    AppTheme::setTextRole(title, TextRole::TitleLarge);
    outer->addWidget(title);
    QVBoxLayout* column = dmdlg::scrollingContent(dialog, outer, 560);
    QWidget* content = column->parentWidget();
    QLabel* total = dmdlg::line(dmdlg::qs(standaloneToCloud ? t.standaloneToCloud : t.cloudToStandalone) + QStringLiteral(": ") +
                             QString::number(totals.records) + dmdlg::qs(t.recordsAcross) +
                             QString::number(totals.tables.size()) + dmdlg::qs(t.dataSets),
                         content);
    total->setObjectName(QStringLiteral("migration-preview-total"));
    column->addWidget(total);
    column->addSpacing(8);
    for (const auto& [table, records] : totals.tables) {
        column->addWidget(dmdlg::line(dmdlg::qs(table) + QStringLiteral(": ") + dmdlg::qs(records), content));
    }
    if (!totals.warnings.empty()) {
        column->addSpacing(8);
        column->addWidget(dmdlg::line(dmdlg::qs(t.warnings), content, true));
        for (const auto& warning : totals.warnings) column->addWidget(dmdlg::line(QStringLiteral("• ") + dmdlg::qs(warning), content));
    }
    column->addSpacing(8);
    column->addWidget(dmdlg::line(dmdlg::qs(t.reviewText), content));
    column->addStretch(1);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    auto* cancel = new QPushButton(dmdlg::qs(dmdlg::platformTexts().cancel), dialog);
    cancel->setObjectName(QStringLiteral("migration-preview-cancel"));
    AppTheme::setButtonVariant(cancel, ButtonVariant::Text);
    auto* confirm = new QPushButton(dmdlg::qs(t.confirmAndStart), dialog);
    confirm->setObjectName(QStringLiteral("migration-preview-confirm"));
    AppTheme::setButtonVariant(confirm, ButtonVariant::Primary);
    buttons->addWidget(cancel);
    buttons->addWidget(confirm);
    outer->addLayout(buttons);
    QObject::connect(cancel, &QPushButton::clicked, dialog, &QDialog::reject);
    QObject::connect(confirm, &QPushButton::clicked, dialog, &QDialog::accept);
    QObject::connect(dialog, &QDialog::finished, dialog,
                     [answer = std::move(answer)](int result) { answer(result == QDialog::Accepted); });
    dialog->resize(600, 420);
    dialog->open();
}

void openMigrationRunReport(QWidget* parent, const nlohmann::ordered_json& run) {
    const DataMigrationTexts& t = dmdlg::texts();
    auto* dialog = new WindowOverlayDialog(parent, 48);
    dialog->setObjectName(QStringLiteral("migration-report-dialog"));
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    auto* card = new QFrame;
    AppTheme::setCard(card);
    auto* outer = new QVBoxLayout(card);
    outer->setContentsMargins(24, 20, 24, 16);
    outer->setSpacing(12);
    auto* title = dmdlg::line(dmdlg::qs(t.historyTitle), card);
    AppTheme::setTextRole(title, TextRole::TitleLarge);
    outer->addWidget(title);
    QVBoxLayout* column = dmdlg::scrollingContent(card, outer, 520);
    QWidget* content = column->parentWidget();
    auto* id = dmdlg::line(dmdlg::qs(t.idPrefix) + dmdlg::qs(data_migration::runReportId(run)), content);
    id->setObjectName(QStringLiteral("migration-report-id"));
    id->setTextInteractionFlags(Qt::TextSelectableByMouse);
    column->addWidget(id);
    column->addSpacing(4);
    column->addWidget(dmdlg::line(dmdlg::qs(dmdlg::readText(run, "direction")) + QStringLiteral(" · ") + dmdlg::qs(dmdlg::readText(run, "status")), content));
    column->addWidget(dmdlg::line(dmdlg::qs(dmdlg::readText(run, "created_at")), content));
    auto* divider = new QFrame(content);
    divider->setFrameShape(QFrame::HLine);
    column->addWidget(divider);
    column->addWidget(dmdlg::line(dmdlg::qs(data_migration::runCountersLine(run)), content));
    if (const auto passed = data_migration::runValidationPassed(run)) {
        column->addSpacing(8);
        auto* outcome = dmdlg::line(dmdlg::qs(*passed ? t.migrationCompleted : t.migrationNotCompleted), content, true);
        outcome->setObjectName(QStringLiteral("migration-report-validation"));
        column->addWidget(outcome);
    }
    const std::string failure = dmdlg::readText(run, "failure_message");
    if (!failure.empty()) {
        column->addSpacing(8);
        auto* message = dmdlg::line(dmdlg::qs(failure), content);
        message->setObjectName(QStringLiteral("migration-report-failure"));
        column->addWidget(message);
    }
    column->addStretch(1);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    auto* close = new QPushButton(dmdlg::qs(dmdlg::platformTexts().close), card);
    close->setObjectName(QStringLiteral("migration-report-close"));
    AppTheme::setButtonVariant(close, ButtonVariant::Text);
    buttons->addWidget(close);
    outer->addLayout(buttons);
    QObject::connect(close, &QPushButton::clicked, dialog, &QDialog::accept);
    const QSize room = dialog->room();
    card->setMinimumWidth(std::min(568, room.width()));
    card->setMaximumSize(std::min(568, room.width()), room.height());
    card->adjustSize();
    dialog->setCard(card);
    dialog->open();
}

}  // namespace shelvora
