#include "features/collection_manager/presentation/material_types/material_type_field_tabs.h"

#include <QVBoxLayout>

#include "core/widgets/localization_scope.h"
#include "features/collection_manager/domain/material_types_texts.h"
#include "features/collection_manager/presentation/material_types/material_field_config_section.h"

namespace shelvora {

namespace mc = material_config;

MaterialFieldsEditorTab::MaterialFieldsEditorTab(Inputs inputs, std::function<void(const Json&)> onChange,
                                                 QWidget* parent)
    : QWidget(parent), _inputs(std::move(inputs)), _onChange(std::move(onChange)) {
    const MaterialTypesTexts& texts = materialTypesTexts(LocalizationScope::current());
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(12);
    MaterialFieldConfigSection::Callbacks fixed;
    fixed.onUpdate = [this](const std::string& group, int index, const Json& changes) { update(group, index, changes); };
    fixed.onMove = [this](const std::string& group, int index, int delta) { move(group, index, delta); };
    MaterialFieldConfigSection::Callbacks custom = fixed;
    custom.onAdd = [this] { addCustom(); };
    custom.onDelete = [this](int index) { deleteCustom(index); };
    auto add = [&](std::string_view title, const char* group, bool isCustom) {
        auto* section = new MaterialFieldConfigSection(LocalizationScope::text(title), group, isCustom,
                                                       isCustom ? custom : fixed, this);
        column->addWidget(section);
        _sections.push_back(section);
    };
    switch (_inputs.kind) {
        case Kind::DataFields:
            add(texts.basicInformation, "basic", false);
            add(texts.publicationDetails, "publication", false);
            add(texts.additionalInformation, "custom", true);
            break;
        case Kind::Classification:
            add(texts.classificationCallNumber, "classification", false);
            break;
        case Kind::CopyFields:
            add(texts.standardCopyInformation, "standard", false);
            add(texts.customCopyInformation, "custom", true);
            break;
    }
    column->addStretch(1);
    refresh();
}

void MaterialFieldsEditorTab::setInputs(Inputs inputs) {
    _inputs = std::move(inputs);
    refresh();
}

MaterialFieldConfigSection* MaterialFieldsEditorTab::section(const std::string& group) const {
    for (auto* section : _sections) {
        if (section->group() == group) return section;
    }
    return nullptr;
}

void MaterialFieldsEditorTab::refresh() {
    for (auto* section : _sections) {
        const auto it = _inputs.config.find(section->group());
        section->setFields(it == _inputs.config.end() ? Json::array() : *it, _inputs.imageCount);
    }
}

void MaterialFieldsEditorTab::update(const std::string& group, int index, const Json& changes) {
    if (_onChange) _onChange(mc::updateConfiguredField(_inputs.scope, _inputs.config, group, index, changes));
}

void MaterialFieldsEditorTab::move(const std::string& group, int index, int delta) {
    const auto moved = mc::moveConfiguredField(_inputs.scope, _inputs.config, group, index, delta);
    if (moved && _onChange) _onChange(*moved);
}

void MaterialFieldsEditorTab::addCustom() {
    const MaterialTypesTexts& texts = materialTypesTexts(LocalizationScope::current());
    const std::string_view label = _inputs.kind == Kind::CopyFields ? texts.customCopyField : texts.customField;
    if (_onChange) _onChange(mc::addCustomConfiguredField(_inputs.scope, _inputs.config, _inputs.otherKeys, label));
}

void MaterialFieldsEditorTab::deleteCustom(int index) {
    if (_onChange) _onChange(mc::deleteCustomConfiguredField(_inputs.scope, _inputs.config, index));
}

}  // namespace shelvora

#include "moc_material_type_field_tabs.cpp"
