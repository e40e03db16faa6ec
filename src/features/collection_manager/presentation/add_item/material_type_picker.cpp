#include "features/collection_manager/presentation/add_item/material_type_picker.h"

#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QStyle>
#include <QVBoxLayout>

#include "core/widgets/localization_scope.h"
#include "features/collection_manager/domain/add_item_dialog_texts.h"
#include "features/collection_manager/domain/entry_helpers.h"

namespace shelvora {

MaterialTypePicker::MaterialTypePicker(const std::vector<CollectionMaterialTypePreset>& types,
                                       std::function<void(const QString&)> onPick, QWidget* parent)
    : QWidget(parent) {
    setObjectName(QStringLiteral("materialTypePicker"));
    const AddItemDialogTexts& texts = addItemDialogTexts(LocalizationScope::current());
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(12, 12, 12, 12);
    auto* heading = new QLabel(QString::fromUtf8(texts.selectMaterialType.data(), qsizetype(texts.selectMaterialType.size())));
    QFont bold = heading->font();
    bold.setBold(true);
    heading->setFont(bold);
    outer->addWidget(heading);
    auto* scroll = new QScrollArea();
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    auto* list = new QWidget();
    auto* column = new QVBoxLayout(list);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(6);
    for (const CollectionMaterialTypePreset& type : types) {
        const QString key = QString::fromStdString(type.key);
        auto* button = new QPushButton(QString::fromStdString(materialTypeNameLabel(LocalizationScope::current(), type)));
        button->setObjectName(QStringLiteral("add-item-material-type-") + key);
        button->setCheckable(true);
        button->setMinimumHeight(52);
        button->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        button->setProperty("materialTypeKey", key);
        connect(button, &QPushButton::clicked, this, [this, key, onPick] {
            // A click never unchecks the selected type; the dialog decides what is selected.
            if (onPick) onPick(key);
        });
        column->addWidget(button);
        _buttons.push_back(button);
    }
    column->addStretch(1);
    scroll->setWidget(list);
    outer->addWidget(scroll, 1);
}

void MaterialTypePicker::setSelectedKey(const QString& key) {
    for (QPushButton* button : _buttons) {
        const bool selected = button->property("materialTypeKey").toString() == key;
        button->setChecked(selected);
        button->setIcon(selected ? style()->standardIcon(QStyle::SP_DialogApplyButton) : QIcon());
        // Only the chosen type is filled; the others read as a list of choices.
        button->setProperty("variant", selected ? QVariant() : QVariant(QStringLiteral("text")));
        button->style()->unpolish(button);
        button->style()->polish(button);
    }
}

QPushButton* MaterialTypePicker::button(const QString& key) const {
    for (QPushButton* button : _buttons) {
        if (button->property("materialTypeKey").toString() == key) return button;
    }
    return nullptr;
}

}  // namespace shelvora

#include "moc_material_type_picker.cpp"
