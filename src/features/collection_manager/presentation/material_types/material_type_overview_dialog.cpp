#include "features/collection_manager/presentation/material_types/material_type_overview_dialog.h"

#include <QBoxLayout>
#include <QGridLayout>
#include <QLabel>
#include <QPointer>
#include <QScrollArea>
#include <QToolButton>

#include <nlohmann/json.hpp>

#include "core/theme/app_colors.h"
#include "core/theme/app_theme.h"
#include "core/widgets/control_icons.h"
#include "core/widgets/flow_layout.h"
#include "core/widgets/localization_scope.h"
#include "core/widgets/width_watch.h"
#include "core/widgets/window_overlay_dialog.h"
#include "features/collection_manager/domain/entry_helpers.h"
#include "features/collection_manager/domain/material_config_defaults.h"
#include "features/collection_manager/domain/material_type_configuration_builder.h"
#include "features/collection_manager/domain/material_types_page_rules.h"
#include "features/collection_manager/domain/material_types_page_texts.h"
#include "features/collection_manager/domain/material_types_texts.h"
#include "features/collection_manager/presentation/material_types/material_types_page_controls.h"

namespace shelvora {
namespace {

using Json = nlohmann::ordered_json;

// The defaults with every stored entry written over them, not normalised.
Json overlaid(Json defaults, const SharedJsonObject& stored) {
    if (stored && stored->is_object()) {
        for (const auto& [key, value] : stored->items()) defaults[key] = value;
    }
    return defaults;
}

QString valueText(const Json& value) {
    if (value.is_null()) return {};
    if (value.is_string()) return QString::fromStdString(value.get<std::string>());
    return QString::fromStdString(value.dump());
}

QWidget* tile(const QString& label, const QString& value) {
    auto* box = new QFrame;
    box->setObjectName(QStringLiteral("material-360-tile"));
    box->setStyleSheet(QStringLiteral("QFrame#material-360-tile{border:1px solid %1;border-radius:12px;}")
                           .arg(QColor::fromRgba(AppColors::forTheme(AppTheme::isDarkActive()).border).name()));
    auto* column = new QVBoxLayout(box);
    column->setContentsMargins(12, 10, 12, 10);
    column->setSpacing(4);
    auto* caption = new QLabel(label.toUpper(), box);
    AppTheme::setTextRole(caption, TextRole::LabelSmall);
    auto* shown = new QLabel(value.trimmed().isEmpty() ? QStringLiteral("-") : value, box);
    shown->setObjectName(QStringLiteral("material-360-tile-value"));
    shown->setWordWrap(true);
    shown->setStyleSheet(QStringLiteral("font-weight:700;"));
    column->addWidget(caption);
    column->addWidget(shown);
    return box;
}

QWidget* group(const QString& title, const std::vector<QString>& pills, const QString& name) {
    auto* box = new QWidget;
    box->setObjectName(name);
    box->setFixedWidth(320);
    auto* column = new QVBoxLayout(box);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(8);
    auto* caption = new QLabel(title.toUpper(), box);
    AppTheme::setTextRole(caption, TextRole::LabelSmall);
    column->addWidget(caption);
    auto* holder = new QWidget(box);
    auto* flow = new FlowLayout(holder, 6, 6);
    flow->setContentsMargins(0, 0, 0, 0);
    for (const auto& pill : pills) flow->addWidget(makeMaterialTypePill(pill));
    column->addWidget(holder);
    return box;
}

}  // namespace

MaterialTypeOverviewCard::MaterialTypeOverviewCard(const CollectionMaterialTypePreset& type,
                                                   const CollectionMaterialTypeSettings& settings, QWidget* parent)
    : QFrame(parent) {
    setObjectName(QStringLiteral("material-type-360"));
    AppTheme::setCard(this);
    const AppLocalizations& localizations = LocalizationScope::current();
    const auto& t = materialTypesPageTexts(localizations);
    const auto text = [](std::string_view value) { return LocalizationScope::text(value); };
    const QString label = QString::fromStdString(materialTypeNameLabel(localizations, type));
    const Json cataloging = overlaid(defaultMaterialTypeCatalogingConfig(), type.catalogingConfig);
    const Json advanced = overlaid(defaultMaterialTypeAdvancedConfig(type.recordFlow(), type.nature), type.advancedConfig);

    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);
    auto* header = new QHBoxLayout;
    header->setContentsMargins(20, 16, 14, 14);
    header->setSpacing(12);
    QLabel* icon = makeMaterialIconTile(material_config::iconKeyForMaterialType(&type), this);
    icon->setStyleSheet(materialTypesPageStyleSheet());
    header->addWidget(icon);
    auto* titles = new QVBoxLayout;
    titles->setSpacing(2);
    auto* title = new QLabel(text(t.overviewTitle), this);
    AppTheme::setTextRole(title, TextRole::TitleMedium);
    auto* subtitle = new QLabel(label, this);
    subtitle->setObjectName(QStringLiteral("material-360-subtitle"));
    subtitle->setStyleSheet(QStringLiteral("color:%1;").arg(QColor::fromRgba(AppColors::forTheme(AppTheme::isDarkActive()).mutedText).name()));
    subtitle->setMinimumWidth(0);
    subtitle->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    titles->addWidget(title);
    titles->addWidget(subtitle);
    header->addLayout(titles, 1);
    _close = new QToolButton(this);
    _close->setObjectName(QStringLiteral("material-360-close"));
    _close->setAutoRaise(true);
    _close->setToolTip(text(t.close));
    _close->setAccessibleName(text(t.close));
    _close->setIcon(QIcon(ControlIcons::close(18, QColor::fromRgba(AppColors::forTheme(AppTheme::isDarkActive()).text))));
    header->addWidget(_close, 0, Qt::AlignTop);
    outer->addLayout(header);
    auto* separator = new QFrame(this);
    separator->setFrameShape(QFrame::HLine);
    separator->setStyleSheet(QStringLiteral("color:%1;").arg(QColor::fromRgba(AppColors::forTheme(AppTheme::isDarkActive()).border).name()));
    outer->addWidget(separator);

    auto* scroll = new QScrollArea(this);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto* body = new QWidget;
    body->setObjectName(QStringLiteral("material-360-body"));
    body->setStyleSheet(materialTypesPageStyleSheet());
    auto* column = new QVBoxLayout(body);
    column->setContentsMargins(20, 16, 20, 20);
    column->setSpacing(14);

    auto* pills = new QHBoxLayout;
    pills->setSpacing(8);
    const bool isDefault = settings.defaultKey == type.key;
    const bool visible = material_page::hasKey(settings.visibleKeys, type.key);
    pills->addWidget(makeMaterialStatusPill(isDefault ? text(t.defaultWord) : QStringLiteral("-"), isDefault));
    pills->addWidget(makeMaterialStatusPill(text(visible ? t.visible : t.hidden), visible));
    pills->addWidget(makeMaterialTypePill(text(type.userDefined ? t.userDefined : t.builtIn)));
    pills->addStretch(1);
    column->addLayout(pills);

    const std::vector<std::pair<QString, QString>> tiles{
        {text(t.tileMaterialType), label},
        {text(t.tileNature), QString::fromStdString(materialNatureLabel(localizations, type.nature))},
        {text(t.tileRecordType), text(type.isPeriodical() ? t.periodical : t.nonPeriodical)},
        {text(t.tileFormat), QString::fromStdString(type.format)},
        {text(t.tileIdentifiers), QString::fromStdString(type.identifiers)},
        {text(t.tileWorkflow), QString::fromStdString(type.workflow)},
        {text(t.tileCatalogingMethod),
         cataloging.contains("method") ? valueText(cataloging["method"]) : QStringLiteral("simple")},
        {text(t.tileDefaultStatus), advanced.contains("defaultStatus") ? valueText(advanced["defaultStatus"]) : QString()},
    };
    auto* tileHost = new QWidget(body);
    auto* grid = new QGridLayout(tileHost);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setHorizontalSpacing(10);
    grid->setVerticalSpacing(10);
    std::vector<QWidget*> tileWidgets;
    for (const auto& [caption, value] : tiles) tileWidgets.push_back(tile(caption, value));
    QPointer<QWidget> host(tileHost);
    WidthWatch::follow(tileHost, [grid, tileWidgets, host](int width) {
        if (!host) return;
        const int perRow = width >= 560 ? 2 : 1;
        for (std::size_t index = 0; index < tileWidgets.size(); ++index) {
            grid->removeWidget(tileWidgets[index]);
            grid->addWidget(tileWidgets[index], static_cast<int>(index) / perRow, static_cast<int>(index) % perRow);
        }
    });
    for (std::size_t index = 0; index < tileWidgets.size(); ++index) {
        grid->addWidget(tileWidgets[index], static_cast<int>(index) / 2, static_cast<int>(index) % 2);
    }
    column->addWidget(tileHost);

    std::vector<QString> behaviour;
    for (const auto& tag : type.behavior) behaviour.push_back(QString::fromStdString(tag));
    std::vector<QString> groups;
    for (const auto& key : type.effectiveFieldGroups()) {
        groups.push_back(QString::fromStdString(material_page::overviewFieldGroupLabel(localizations, key)));
    }
    auto* groupHost = new QWidget(body);
    auto* groupFlow = new FlowLayout(groupHost, 16, 16);
    groupFlow->setContentsMargins(0, 0, 0, 0);
    groupFlow->addWidget(group(text(t.behavior), behaviour, QStringLiteral("material-360-behavior")));
    groupFlow->addWidget(group(text(t.fieldGroups), groups, QStringLiteral("material-360-field-groups")));
    column->addWidget(groupHost);
    column->addStretch(1);
    scroll->setWidget(body);
    outer->addWidget(scroll, 1);
}

void showMaterialTypeOverview(QWidget* context, const CollectionMaterialTypePreset& type,
                              const CollectionMaterialTypeSettings& settings) {
    WindowOverlayDialog dialog(context, 20);
    auto* card = new MaterialTypeOverviewCard(type, settings);
    const QSize room = dialog.room();
    card->resize(std::min(760, room.width()), std::min(680, room.height()));
    QObject::connect(card->closeButton(), &QToolButton::clicked, &dialog, &QDialog::reject);
    dialog.setCard(card);
    dialog.exec();
}

}  // namespace shelvora

#include "moc_material_type_overview_dialog.cpp"
