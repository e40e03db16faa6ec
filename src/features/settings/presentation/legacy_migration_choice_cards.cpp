#include "features/settings/presentation/legacy_migration_choice_cards.h"

#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include <charconv>
#include <numeric>

#include "core/localization/legacy_migration_texts.h"
#include "core/theme/app_colors.h"
#include "core/theme/app_theme.h"
#include "core/widgets/flow_layout.h"
#include "core/widgets/localization_scope.h"
#include "features/settings/presentation/legacy_database_migration_cards.h"

namespace shelvora {
namespace {

using LocalizationScope::text;
using legacy_migration::Json;
using legacy_migration::LegacyMigrationArea;
using Area = LegacyMigrationArea;

constexpr QRgb kLegacySuccessColour = 0xFF15803D;

QLabel* choiceLabel(const QString& value, QWidget* parent, const char* name = nullptr) {
    auto* label = new QLabel(value, parent);
    label->setWordWrap(true);
    AppTheme::setTextRole(label, TextRole::BodyMedium);
    if (name) label->setObjectName(QLatin1String(name));
    return label;
}

QLabel* selectableLine(const QString& value, QWidget* parent, const char* name) {
    auto* label = choiceLabel(value, parent, name);
    label->setTextFormat(Qt::PlainText);
    label->setTextInteractionFlags(Qt::TextSelectableByMouse);
    return label;
}

}  // namespace

std::set<Area> legacyAreasAfterChange(std::set<Area> areas, Area area, bool selected) {
    if (selected) {
        areas.insert(area);
        if (area == Area::circulation) areas.insert({Area::members, Area::collection});
        if (area == Area::payments || area == Area::profileImages) areas.insert(Area::members);
        if (area == Area::coverImages) areas.insert(Area::collection);
        return areas;
    }
    areas.erase(area);
    if (area == Area::members) {
        for (Area dependant : {Area::circulation, Area::payments, Area::profileImages}) areas.erase(dependant);
    }
    if (area == Area::collection) {
        for (Area dependant : {Area::circulation, Area::coverImages}) areas.erase(dependant);
    }
    return areas;
}

std::int64_t legacySumReportCounts(const Json& value) {
    if (!value.is_object()) return 0;
    std::int64_t sum = 0;
    for (const auto& entry : value) {
        const std::string digits = entry.is_string() ? entry.get<std::string>() : entry.dump();
        std::int64_t parsed = 0;
        const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), parsed);
        if (error == std::errc() && end == digits.data() + digits.size()) sum += parsed;
    }
    return sum;
}

LegacyMigrationSelectionCard::LegacyMigrationSelectionCard(const LegacyMigrationTexts& texts, const std::set<Area>& areas,
                                                           bool enabled, QWidget* parent)
    : QFrame(parent) {
    setObjectName(QStringLiteral("legacyMigrationSelectionCard"));
    AppTheme::setCard(this);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(20, 16, 20, 16);
    layout->setSpacing(8);
    auto* title = choiceLabel(text(texts.chooseData), this);
    AppTheme::setTextRole(title, TextRole::TitleMedium);
    layout->addWidget(title);
    layout->addWidget(choiceLabel(text(texts.chooseDataText), this));
    auto* chips = new QWidget(this);
    auto* flow = new FlowLayout(chips, 8, 8);
    flow->setContentsMargins(0, 4, 0, 4);
    const std::pair<Area, std::string_view> entries[] = {
        {Area::members, texts.members},           {Area::collection, texts.collections},
        {Area::circulation, texts.circulationRecords}, {Area::payments, texts.payments},
        {Area::coverImages, texts.coverImages},   {Area::profileImages, texts.profileImages},
    };
    for (const auto& [area, label] : entries) {
        auto* chip = new QPushButton(text(label), chips);
        chip->setObjectName(QStringLiteral("legacyMigrationArea_%1").arg(QString::fromStdString(legacy_migration::areaKey(area))));
        chip->setCheckable(true);
        chip->setChecked(areas.count(area) > 0);
        chip->setEnabled(enabled);
        AppTheme::setButtonVariant(chip, chip->isChecked() ? ButtonVariant::Primary : ButtonVariant::Secondary);
        connect(chip, &QPushButton::toggled, this, [this, area = area](bool on) { emit areaChanged(area, on); });
        flow->addWidget(chip);
    }
    layout->addWidget(chips);
    if (areas.empty()) {
        auto* warning = choiceLabel(text(texts.selectOneArea), this, "legacyMigrationSelectionWarning");
        warning->setStyleSheet(QStringLiteral("color:%1;").arg(QColor::fromRgba(AppColors::error).name()));
        layout->addWidget(warning);
    }
}

LegacyMigrationResultCard::LegacyMigrationResultCard(const LegacyMigrationTexts& texts,
                                                     const legacy_migration::LegacyMigrationResult& result, QWidget* parent)
    : QFrame(parent) {
    setObjectName(QStringLiteral("legacyMigrationResultCard"));
    const QColor colour = QColor::fromRgba(kLegacySuccessColour);
    setStyleSheet(QStringLiteral("#legacyMigrationResultCard{border:1px solid %1;border-radius:12px;background:rgba(%2,%3,%4,0.08);}")
                      .arg(colour.name())
                      .arg(colour.red())
                      .arg(colour.green())
                      .arg(colour.blue()));
    setAccessibleName(text(texts.completedText));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(20, 16, 20, 16);
    layout->setSpacing(8);
    auto* title = choiceLabel(QStringLiteral("\u2714  ") + text(texts.completedTitle), this, "legacyMigrationResultTitle");
    AppTheme::setTextRole(title, TextRole::TitleMedium);
    title->setStyleSheet(QStringLiteral("color:%1;").arg(colour.name()));
    layout->addWidget(title);
    layout->addWidget(choiceLabel(text(texts.completedText), this));
    const std::pair<std::string_view, std::int64_t> images[] = {{texts.imagesDetected, result.mediaDetected},
                                                                {texts.imagesExported, result.mediaExported},
                                                                {texts.imagesImported, result.mediaImported}};
    for (const auto& [label, value] : images) layout->addWidget(choiceLabel(text(label) + QStringLiteral(": ") + QString::number(value), this));
    const std::int64_t records = std::accumulate(result.migratedCounts.begin(), result.migratedCounts.end(), std::int64_t{0},
                                                 [](std::int64_t sum, const auto& entry) { return sum + entry.second; });
    layout->addWidget(choiceLabel(text(texts.sourceRecords) + QStringLiteral(": ") + QString::number(records), this,
                                  "legacyMigrationResultRecords"));
    const Json& report = result.report;
    const bool merge = report.value("merge", false) == true;
    const auto counts = [&](const char* key) { return report.contains(key) ? report[key] : Json(); };
    if (merge) {
        layout->addWidget(choiceLabel(text(texts.mergeCounts)
                                          .arg(legacySumReportCounts(counts("imported_counts")))
                                          .arg(legacySumReportCounts(counts("skipped_counts")))
                                          .arg(legacySumReportCounts(counts("conflict_counts"))),
                                      this, "legacyMigrationResultMerge"));
    }
    layout->addWidget(choiceLabel(text(texts.needAttention).arg(result.warningCount), this, "legacyMigrationResultWarnings"));
    if (report.contains("recovery_backup_path") && report["recovery_backup_path"].is_string()) {
        layout->addWidget(selectableLine(text(texts.backupSaved) + QStringLiteral(": ") +
                                             QString::fromStdString(report["recovery_backup_path"].get<std::string>()),
                                         this, "legacyMigrationResultBackup"));
    }
    Json details = Json::object();
    details["validation"] = counts("post_migration_validation");
    details["counts"] = counts("target_counts");
    details["warnings"] = counts("completion_warnings");
    if (merge) {
        details["imported_by_entity"] = counts("imported_counts");
        details["skipped_by_entity"] = counts("skipped_counts");
        details["conflicts_by_entity"] = counts("conflict_counts");
        details["merge_conflicts"] = counts("conflict_details");
    }
    layout->addWidget(new LegacyMigrationDetails(texts, details, this));
    if (result.reportPath) {
        layout->addWidget(selectableLine(text(texts.reportSaved) + QStringLiteral(": ") + QString::fromStdString(*result.reportPath),
                                         this, "legacyMigrationResultReport"));
    }
}

}  // namespace shelvora

#include "moc_legacy_migration_choice_cards.cpp"
