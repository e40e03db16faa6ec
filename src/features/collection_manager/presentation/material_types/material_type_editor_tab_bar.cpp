#include "features/collection_manager/presentation/material_types/material_type_editor_tab_bar.h"

#include <QHBoxLayout>
#include <QScrollBar>

#include "core/widgets/localization_scope.h"
#include "features/collection_manager/domain/material_types_texts.h"
#include "features/collection_manager/presentation/material_types/material_type_editor_controls.h"

namespace shelvora {

MaterialTypeEditorTabBar::MaterialTypeEditorTabBar(const std::string& selected,
                                                   std::function<void(const std::string&)> onChosen, QWidget* parent)
    : QScrollArea(parent), _onChosen(std::move(onChosen)) {
    setObjectName(QStringLiteral("material-type-editor-tabs"));
    setFrameShape(QFrame::NoFrame);
    setWidgetResizable(true);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto* strip = new QWidget(this);
    auto* row = new QHBoxLayout(strip);
    row->setContentsMargins(0, 2, 0, 6);
    row->setSpacing(8);
    const AppLocalizations& localizations = LocalizationScope::current();
    for (const auto key : materialTypeEditorTabKeys()) {
        const std::string tab(key);
        const QString label = QString::fromStdString(materialTypeEditorTabLabel(localizations, key));
        auto* chip = new MaterialEditorChip(QString(), strip);
        chip->setObjectName(QStringLiteral("material-type-editor-tab-%1").arg(QString::fromStdString(tab)));
        chip->setMinimumWidth(132);
        chip->setMaximumWidth(220);
        chip->setText(chip->fontMetrics().elidedText(label, Qt::ElideRight, 220 - 30));
        chip->setToolTip(label);
        connect(chip, &QPushButton::clicked, this, [this, tab] {
            if (_onChosen) _onChosen(tab);
        });
        row->addWidget(chip);
        _chips.emplace_back(tab, chip);
    }
    row->addStretch(1);
    setWidget(strip);
    setFixedHeight(strip->sizeHint().height() + horizontalScrollBar()->sizeHint().height() + 4);
    setSelected(selected);
}

void MaterialTypeEditorTabBar::setSelected(const std::string& key) {
    for (auto& [tab, chip] : _chips) chip->setSelected(tab == key);
}

MaterialEditorChip* MaterialTypeEditorTabBar::chip(const std::string& key) const {
    for (const auto& [tab, chip] : _chips) {
        if (tab == key) return chip;
    }
    return nullptr;
}

}  // namespace shelvora

#include "moc_material_type_editor_tab_bar.cpp"
