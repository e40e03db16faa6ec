#include "features/collection_manager/presentation/material_types/material_type_behaviors_tab.h"

#include <QLineEdit>
#include <QVBoxLayout>

#include <algorithm>

#include "core/widgets/flow_layout.h"
#include "core/widgets/localization_scope.h"
#include "features/collection_manager/domain/material_type_editor_edits.h"
#include "features/collection_manager/domain/material_types_texts.h"
#include "features/collection_manager/presentation/material_types/material_type_editor_controls.h"

namespace shelvora {

MaterialFieldGroupSelector::MaterialFieldGroupSelector(const std::vector<std::string>& groups,
                                                       std::function<void(const std::vector<std::string>&)> onChange,
                                                       QWidget* parent)
    : QWidget(parent), _onChange(std::move(onChange)) {
    const AppLocalizations& localizations = LocalizationScope::current();
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(8);
    column->addWidget(makeMaterialHeading(LocalizationScope::text(materialTypesTexts(localizations).fieldGroups), this));
    auto* chips = new QWidget(this);
    auto* flow = new FlowLayout(chips, 8, 8);
    for (const auto key : materialTypeFieldGroupKeys()) {
        const std::string group(key);
        auto* chip = new MaterialEditorChip(QString::fromStdString(fieldGroupLabel(localizations, key)), chips);
        chip->setObjectName(QStringLiteral("material-field-group-%1").arg(QString::fromStdString(group)));
        connect(chip, &QPushButton::clicked, this, [this, group, chip] {
            if (_onChange) _onChange(material_config::toggledFieldGroups(_groups, group, !chip->isSelected()));
        });
        flow->addWidget(chip);
        _chips.emplace_back(group, chip);
    }
    column->addWidget(chips);
    setGroups(groups);
}

void MaterialFieldGroupSelector::setGroups(const std::vector<std::string>& groups) {
    _groups = groups;
    for (auto& [group, chip] : _chips) {
        chip->setSelected(std::find(groups.begin(), groups.end(), group) != groups.end());
    }
}

MaterialEditorChip* MaterialFieldGroupSelector::chip(const std::string& group) const {
    for (const auto& [key, chip] : _chips) {
        if (key == group) return chip;
    }
    return nullptr;
}

MaterialTypeBehaviorsTab::MaterialTypeBehaviorsTab(const std::string& behavior, const std::vector<std::string>& groups,
                                                   std::function<void(const std::string&)> onBehavior,
                                                   std::function<void(const std::vector<std::string>&)> onGroups,
                                                   QWidget* parent)
    : QWidget(parent) {
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(16);
    auto* field = new MaterialEditorTextField(
        LocalizationScope::text(materialTypesTexts(LocalizationScope::current()).behavior),
        QString::fromStdString(behavior), false, true, this);
    _behavior = field->lineEdit();
    connect(_behavior, &QLineEdit::textEdited, this, [onBehavior = std::move(onBehavior)](const QString& text) {
        if (onBehavior) onBehavior(text.toStdString());
    });
    column->addWidget(field);
    _selector = new MaterialFieldGroupSelector(groups, std::move(onGroups), this);
    column->addWidget(_selector);
    column->addStretch(1);
}

}  // namespace shelvora

#include "moc_material_type_behaviors_tab.cpp"
