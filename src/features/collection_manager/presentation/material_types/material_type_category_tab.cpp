#include "features/collection_manager/presentation/material_types/material_type_category_tab.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QStyle>
#include <QToolButton>
#include <QVBoxLayout>

#include "core/theme/app_colors.h"
#include "core/theme/app_theme.h"
#include "core/widgets/app_select_field.h"
#include "core/widgets/control_icons.h"
#include "core/widgets/localization_scope.h"
#include "core/widgets/table_icons.h"
#include "core/domain/collection/material_json_values.h"
#include "features/collection_manager/domain/material_type_configuration_settings.h"
#include "features/collection_manager/domain/material_type_editor_edits.h"
#include "features/collection_manager/domain/material_types_texts.h"
#include "features/collection_manager/presentation/material_types/material_type_editor_controls.h"
#include "features/collection_manager/presentation/material_types/material_type_glyphs.h"

namespace shelvora {
namespace {

namespace mc = material_config;
using Json = nlohmann::ordered_json;


}  // namespace

MaterialTypeCategoryTab::MaterialTypeCategoryTab(const Json& config, std::function<void(const Json&)> onChange,
                                                 QWidget* parent)
    : QWidget(parent), _config(config), _onChange(std::move(onChange)) {
    const MaterialTypesTexts& texts = materialTypesTexts(LocalizationScope::current());
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(12);
    _header = new MaterialTabSettingHeader(editorText(texts.useCategory), editorText(texts.enabled), editorText(texts.disabled), true,
                                           [this](bool on) {
                                               if (_onChange) _onChange(mc::withCategoryEntry(_config, "enabled", on));
                                           }, this);
    column->addWidget(_header);
    _label = new MaterialInlineTextField(editorText(texts.categoryFieldLabel), QString(), 1, 1, [this](const QString& text) {
        if (_onChange) _onChange(mc::withCategoryEntry(_config, "label", text.toStdString()));
    }, this);
    column->addWidget(_label);
    column->addWidget(makeMaterialHeading(editorText(texts.categoryValues), this));

    auto* table = new MaterialBoxFrame(MaterialBoxStyle::Outlined, this);
    auto* tableColumn = new QVBoxLayout(table);
    tableColumn->setContentsMargins(12, 10, 12, 10);
    auto* headLine = new QHBoxLayout();
    auto* codeHead = makeMaterialHeading(editorText(texts.code), table);
    codeHead->setFixedWidth(140);
    headLine->addWidget(codeHead);
    headLine->addWidget(makeMaterialHeading(editorText(texts.categoryName), table), 1);
    headLine->addSpacing(36);
    tableColumn->addLayout(headLine);
    _rowsLayout = new QVBoxLayout();
    _rowsLayout->setSpacing(6);
    tableColumn->addLayout(_rowsLayout);
    column->addWidget(table);

    _add = new QPushButton(editorText(texts.addCategory), this);
    _add->setIcon(materialPlusIcon(18, QColor::fromRgba(AppColors::brandTeal)));
    AppTheme::setButtonVariant(_add, ButtonVariant::Text);
    column->addWidget(_add, 0, Qt::AlignLeading);
    connect(_add, &QPushButton::clicked, this, [this] {
        if (_onChange) _onChange(mc::withCategoryRowAdded(_config));
    });
    column->addStretch(1);
    refresh();
}

void MaterialTypeCategoryTab::setConfig(const Json& config) {
    _config = config;
    refresh();
}

void MaterialTypeCategoryTab::refresh() {
    const MaterialTypesTexts& texts = materialTypesTexts(LocalizationScope::current());
    _header->setOn(material_json::member(_config, "enabled") != Json(false));
    const Json& label = material_json::member(_config, "label");
    _label->setText(label.is_null() ? QStringLiteral("Category") : QString::fromStdString(material_json::textForm(label).value_or("")));
    const Json rows = mc::categoryTabRows(_config);
    const int count = static_cast<int>(rows.size());
    if (static_cast<int>(_rows.size()) != count) {
        for (auto& row : _rows) {
            row.line->hide();
            row.line->deleteLater();
        }
        _rows.clear();
        for (int i = 0; i < count; ++i) {
            Row row;
            row.line = new QWidget(this);
            auto* line = new QHBoxLayout(row.line);
            line->setContentsMargins(0, 0, 0, 0);
            row.code = new MaterialInlineTextField(editorText(texts.code), QString(), 1, 1, [this, i](const QString& text) {
                if (!_onChange) return;
                _onChange(mc::withCategoryRowChanged(_config, i, Json{{"code", mc::sanitizeCategoryCode(text.toStdString())}}));
            }, row.line);
            row.code->setFixedWidth(140);
            row.name = new MaterialInlineTextField(editorText(texts.categoryName), QString(), 1, 1, [this, i](const QString& text) {
                if (_onChange) _onChange(mc::withCategoryRowChanged(_config, i, Json{{"name", text.toStdString()}}));
            }, row.line);
            row.remove = new QToolButton(row.line);
            row.remove->setIcon(ControlIcons::icon(TableIcons::deleteBin(18, QColor::fromRgba(AppColors::error))));
            row.remove->setToolTip(editorText(texts.removeCategory));
            row.remove->setAccessibleName(editorText(texts.removeCategory));
            row.remove->setAutoRaise(true);
            connect(row.remove, &QToolButton::clicked, this, [this, i] {
                if (_onChange) _onChange(mc::withCategoryRowRemoved(_config, i));
            });
            row.code->hideCaption();
            row.name->hideCaption();
            line->addWidget(row.code);
            line->addWidget(row.name, 1);
            line->addWidget(row.remove, 0, Qt::AlignVCenter);
            _rowsLayout->addWidget(row.line);
            if (isVisible()) row.line->show();
            _rows.push_back(row);
        }
    }
    for (int i = 0; i < count; ++i) {
        const Json& row = rows[static_cast<std::size_t>(i)];
        Row& shown = _rows[static_cast<std::size_t>(i)];
        shown.code->replaceText(QString::fromStdString(row["code"].get<std::string>()));
        shown.name->setText(QString::fromStdString(mc::localizedCategoryName(LocalizationScope::current(), row)));
    }
}

MaterialTypeCatalogingTab::MaterialTypeCatalogingTab(const Json& config, std::function<void(const Json&)> onChange,
                                                     QWidget* parent)
    : QWidget(parent), _config(config), _onChange(std::move(onChange)) {
    const MaterialTypesTexts& texts = materialTypesTexts(LocalizationScope::current());
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    AppSelectFieldOptions options;
    options.label = editorText(texts.catalogingMethod);
    options.labelAbove = true;
    auto* method = new AppSelectField<std::string>(
        options, {{"simple", editorText(texts.simpleRecommended)}, {"advanced", QStringLiteral("MARC")}}, std::nullopt,
        [this](std::optional<std::string> chosen) {
            if (_onChange) _onChange(mc::nextCatalogingConfig(_config, chosen.value_or("simple")));
        },
        this);
    method->setObjectName(QStringLiteral("material-type-cataloging-method"));
    _method = method;
    column->addWidget(method);
    column->addStretch(1);
    setConfig(config);
}

void MaterialTypeCatalogingTab::setConfig(const Json& config) {
    _config = config;
    const bool advanced = material_json::textForm(material_json::member(config, "method")).value_or("") == "advanced";
    static_cast<AppSelectField<std::string>*>(_method)->setValue(std::string(advanced ? "advanced" : "simple"));
}

}  // namespace shelvora

#include "moc_material_type_category_tab.cpp"
