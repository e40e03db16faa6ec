#include "features/startup/presentation/store_failure_panel.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

#include "core/theme/app_colors.h"
#include "core/theme/app_theme.h"
#include "core/widgets/localization_scope.h"
#include "core/widgets/status_icons.h"

namespace shelvora {

namespace {

using Kind = StoreOpenFailure::Kind;
using LocalizationScope::text;

QLabel* wrapped(const QString& value, const QString& name, QWidget* parent) {
    auto* label = new QLabel(value, parent);
    label->setObjectName(name);
    label->setWordWrap(true);
    return label;
}

QString muted() { return QColor::fromRgba(AppColors::forTheme(AppTheme::isDarkActive()).mutedText).name(); }

}  // namespace

QString StoreFailurePanel::reason(Kind kind) {
    const AppLocalizations& l = LocalizationScope::current();
    switch (kind) {
        case Kind::Unreadable: return text(l.repair_databaseUnreadable());
        case Kind::Damaged: return text(l.repair_databaseDamaged());
        case Kind::NewerSchema: return text(l.repair_databaseNewerSchema());
        case Kind::MigrationFailed: return text(l.repair_databaseMigrationFailed());
        case Kind::Other: break;
    }
    return text(l.repair_databaseOther());
}

QStringList StoreFailurePanel::advice(Kind kind) {
    const AppLocalizations& l = LocalizationScope::current();
    const QString checkKey = text(l.repair_databaseCheckKey());
    const QString restore = text(l.repair_databaseRestoreBackup());
    const QString support = text(l.repair_databaseContactSupport());
    switch (kind) {
        case Kind::Unreadable: return {checkKey, restore, support};
        case Kind::Damaged: return {restore, support};
        case Kind::NewerSchema: return {text(l.repair_databaseInstallNewer()), support};
        case Kind::MigrationFailed: return {support, restore};
        case Kind::Other: break;
    }
    return {checkKey, restore, support};
}

StoreFailurePanel::StoreFailurePanel(const StoreOpenFailure& failure, QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("storeFailurePanel"));
    const AppLocalizations& l = LocalizationScope::current();
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(8);

    // The reason, on a tile in the error tone like a missing requirement's.
    auto* tile = new QWidget(this);
    tile->setObjectName(QStringLiteral("storeFailureTile"));
    tile->setAttribute(Qt::WA_StyledBackground);
    const QColor fill = AppColors::withOpacity(AppColors::error, 0.08);
    const QColor border = AppColors::withOpacity(AppColors::error, 0.45);
    tile->setStyleSheet(QStringLiteral("#storeFailureTile { background-color: rgba(%1, %2, %3, %4); "
                                       "border: 1px solid rgba(%5, %6, %7, %8); border-radius: 12px; }")
                            .arg(fill.red()).arg(fill.green()).arg(fill.blue()).arg(fill.alpha())
                            .arg(border.red()).arg(border.green()).arg(border.blue()).arg(border.alpha()));
    auto* tileLayout = new QHBoxLayout(tile);
    tileLayout->setContentsMargins(14, 10, 14, 10);
    tileLayout->setSpacing(12);
    auto* icon = new QLabel(tile);
    icon->setPixmap(StatusIcons::errorCircle(26, QColor::fromRgba(AppColors::error)));
    tileLayout->addWidget(icon, 0, Qt::AlignTop);
    auto* texts = new QVBoxLayout;
    texts->setSpacing(4);
    auto* reasonLabel = wrapped(reason(failure.kind), QStringLiteral("storeFailureReason"), tile);
    reasonLabel->setStyleSheet(QStringLiteral("font-weight: 700; font-size: 14px;"));
    texts->addWidget(reasonLabel);
    // Only these refusals happen before anything is written to the file.
    if (failure.kind == Kind::Unreadable || failure.kind == Kind::Damaged || failure.kind == Kind::NewerSchema) {
        auto* untouched = wrapped(text(l.repair_databaseUntouched()), QStringLiteral("storeFailureUntouched"), tile);
        untouched->setStyleSheet(QStringLiteral("color: %1; font-size: 12px;").arg(muted()));
        texts->addWidget(untouched);
    }
    tileLayout->addLayout(texts, 1);
    layout->addWidget(tile);

    auto* whatToDo = wrapped(text(l.repair_databaseWhatToDo()), QStringLiteral("storeFailureWhatToDo"), this);
    whatToDo->setStyleSheet(QStringLiteral("font-weight: 700;"));
    layout->addSpacing(4);
    layout->addWidget(whatToDo);
    QStringList steps;
    for (const QString& step : advice(failure.kind)) steps << QStringLiteral("\u2022 ") + step;
    auto* stepsLabel = wrapped(steps.join(QLatin1Char('\n')), QStringLiteral("storeFailureAdvice"), this);
    AppTheme::setTextRole(stepsLabel, TextRole::BodyMedium);
    layout->addWidget(stepsLabel);

    // The engine's own words, for support; selectable so they can also be copied by hand.
    // The message is English: isolated, so a right-to-left page does not reorder its punctuation.
    auto* details = wrapped(text(l.repair_databaseDetails()) + QStringLiteral(": \u2068") +
                                QString::fromStdString(failure.message) + QStringLiteral("\u2069"),
                            QStringLiteral("storeFailureDetails"), this);
    details->setTextInteractionFlags(Qt::TextSelectableByMouse);
    details->setStyleSheet(QStringLiteral("color: %1; font-size: 11px;").arg(muted()));
    layout->addSpacing(4);
    layout->addWidget(details);
}

QString storeFailureReport(const StoreOpenFailure& failure, const QString& applicationVersion,
                           const QDateTime& nowUtc) {
    QStringList lines{
        QStringLiteral("Shelvora start-up report"),
        QStringLiteral("Problem: ") + QString::fromLatin1(StoreOpenFailure::code(failure.kind).data(),
                                                         static_cast<qsizetype>(StoreOpenFailure::code(failure.kind).size())),
        QStringLiteral("Message: ") + QString::fromStdString(failure.message),
    };
    if (failure.migrationId) lines << QStringLiteral("Failed update step: ") + QString::fromStdString(*failure.migrationId);
    if (failure.databasePath) {
        lines << QStringLiteral("Database file: ") + QString::fromStdString(failure.databasePath->string());
    }
    lines << QStringLiteral("Application version: ") + (applicationVersion.isEmpty() ? QStringLiteral("unknown") : applicationVersion);
    lines << QStringLiteral("Time (UTC): ") + nowUtc.toUTC().toString(Qt::ISODate);
    return lines.join(QLatin1Char('\n')) + QLatin1Char('\n');
}

}  // namespace shelvora

#include "moc_store_failure_panel.cpp"
