#include "features/migration_remap/presentation/migration_remap_mapping_review.h"

#include <QGridLayout>
#include <QLabel>
#include <QVBoxLayout>

#include "core/localization/migration_remap_texts.h"
#include "core/theme/app_theme.h"
#include "core/widgets/app_select_field.h"
#include "core/widgets/localization_scope.h"
#include "core/widgets/workspace_section_tabs.h"
#include "features/migration_remap/application/migration_remap_coordinator.h"

namespace shelvora {
namespace {


std::string remapMappingText(const nlohmann::ordered_json& mapping, const char* key) {
    const auto it = mapping.find(key);
    return it != mapping.end() && it->is_string() ? it->get<std::string>() : std::string();
}

AppLanguage remapMappingLanguage() { return LocalizationScope::current().language(); }

}  // namespace

QString MigrationRemapMappingReview::rowLabel(const Json& mapping) {
    const auto& texts = migrationRemapTexts(remapMappingLanguage());
    const std::string table = remapMappingText(mapping, "target_table");
    if (table == "member_types") return LocalizationScope::text(texts.memberTypes);
    if (table == "membership_plans") return LocalizationScope::text(texts.membershipPlans);
    return LocalizationScope::text(remapFieldText(remapMappingLanguage(), remapMappingText(mapping, "target_field")));
}

QString MigrationRemapMappingReview::suggestedLabel(const Json& mapping) {
    const auto& texts = migrationRemapTexts(remapMappingLanguage());
    const std::string suggested = remapMappingText(mapping, "suggested_source_field");
    if (suggested.empty()) return LocalizationScope::text(texts.suggestedMapping);
    return LocalizationScope::text(texts.suggestedMapping) + QStringLiteral(": ") +
           QString::fromStdString(MigrationRemapCoordinator::sourceColumnLabel(mapping, suggested));
}

MigrationRemapMappingReview::MigrationRemapMappingReview(const MigrationRemapCoordinator& coordinator,
                                                         const MigrationRemapState& state, QString tab,
                                                         std::function<void(QString)> onTab, Choose choose,
                                                         QWidget* parent)
    : QFrame(parent) {
    setObjectName(QStringLiteral("migration-remap-mapping-review"));
    const auto& texts = migrationRemapTexts(remapMappingLanguage());
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 8, 0, 0);
    layout->setSpacing(10);
    auto* heading = new QLabel(LocalizationScope::text(texts.mappingHeading), this);
    AppTheme::setTextRole(heading, TextRole::TitleMedium);
    heading->setStyleSheet(QStringLiteral("font-weight: 600;"));
    layout->addWidget(heading);
    auto* help = new QLabel(LocalizationScope::text(texts.mappingText), this);
    help->setWordWrap(true);
    layout->addWidget(help);
    if (tab != QStringLiteral("member")) tab = QStringLiteral("collection");
    auto* tabs = new WorkspaceSectionTabs(LocalizationScope::text(texts.mappingHeading),
                                          {{QStringLiteral("collection"), LocalizationScope::text(texts.collection)},
                                           {QStringLiteral("member"), LocalizationScope::text(texts.member)}},
                                          tab, std::move(onTab), this);
    tabs->setObjectName(QStringLiteral("migration-remap-mapping-tabs"));
    layout->addWidget(tabs);

    auto* grid = new QGridLayout;
    grid->setHorizontalSpacing(16);
    grid->setVerticalSpacing(8);
    grid->setColumnStretch(1, 1);
    const bool locked = state.busy() || !state.run.is_null();
    int row = 0;
    for (const Json& mapping : coordinator.mappingsFor(tab.toStdString())) {
        auto* label = new QLabel(rowLabel(mapping), this);
        label->setObjectName(QStringLiteral("migration-remap-mapping-label"));
        grid->addWidget(label, row, 0);
        if (MigrationRemapCoordinator::isConfigurableMapping(mapping)) {
            std::vector<AppSelectItem<std::string>> items{{std::string(), suggestedLabel(mapping)}};
            const Json labels = mapping.value("source_field_labels", Json::object());
            for (const std::string& column : MigrationRemapCoordinator::safeColumns(mapping)) {
                std::string shown = column;
                if (labels.is_object() && labels.contains(column) && labels[column].is_string()) {
                    const QString trimmed = QString::fromStdString(labels[column].get<std::string>()).trimmed();
                    if (!trimmed.isEmpty()) shown = trimmed.toStdString();
                }
                items.push_back({column, QString::fromStdString(shown)});
            }
            std::string chosen;
            const Json group = state.mappingChoices.value(MigrationRemapCoordinator::mappingGroup(mapping), Json::object());
            const std::string field = remapMappingText(mapping, "target_field");
            if (group.is_object() && group.contains(field) && group[field].is_string()) chosen = group[field].get<std::string>();
            AppSelectFieldOptions options;
            options.label = LocalizationScope::text(texts.sourceColumn);
            options.dense = true;
            auto* select = new AppSelectField<std::string>(
                std::move(options), std::move(items), chosen,
                [choose, mapping](std::optional<std::string> column) {
                    if (choose && column) choose(mapping, *column);
                },
                this);
            select->setObjectName(QStringLiteral("migration-remap-mapping-select"));
            select->setEnabled(!locked);
            grid->addWidget(select, row, 1);
        } else {
            const std::string suggested = remapMappingText(mapping, "suggested_source_field");
            auto* plain = new QLabel(suggested.empty() ? LocalizationScope::text(texts.suggestedMapping) : QString::fromStdString(suggested),
                                     this);
            plain->setObjectName(QStringLiteral("migration-remap-mapping-text"));
            plain->setTextInteractionFlags(Qt::TextSelectableByMouse);
            // A column name is Latin text: beside its label in either direction.
            plain->setAlignment(Qt::AlignAbsolute | Qt::AlignVCenter | (isRightToLeft() ? Qt::AlignRight : Qt::AlignLeft));
            grid->addWidget(plain, row, 1);
        }
        ++row;
    }
    layout->addLayout(grid);
}

}  // namespace shelvora

#include "moc_migration_remap_mapping_review.cpp"
