#include "features/collection_manager/presentation/collections/collections_batch_bar.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>

#include "core/widgets/localization_scope.h"
#include "features/collection_manager/domain/collections_page_texts.h"

namespace shelvora {

CollectionsBatchBar::CollectionsBatchBar(Callbacks callbacks, QWidget* parent) : QFrame(parent) {
    setObjectName(QStringLiteral("collections-batch-bar"));
    auto* layout = new QHBoxLayout(this);
    _count = new QLabel;
    _count->setObjectName(QStringLiteral("collections-batch-count"));
    layout->addWidget(_count);
    layout->addStretch(1);
    auto button = [&](const char* name, std::function<void()> action) {
        auto* b = new QPushButton;
        b->setObjectName(QString::fromLatin1(name));
        b->setFixedHeight(36);
        connect(b, &QPushButton::clicked, this, [action = std::move(action)] {
            if (action) action();
        });
        layout->addWidget(b);
        return b;
    };
    _selectAll = button("collections-batch-select-all", std::move(callbacks.selectAll));
    const bool offersLabels = static_cast<bool>(callbacks.labels);
    _labels = button("collections-batch-labels", std::move(callbacks.labels));
    _labels->setVisible(offersLabels);
    _transfer = button("collections-batch-transfer", std::move(callbacks.transfer));
    _update = button("collections-batch-update", std::move(callbacks.update));
    _covers = button("collections-batch-covers", std::move(callbacks.covers));
    _delete = button("collections-batch-delete", std::move(callbacks.remove));
    _delete->setProperty("destructive", true);
    _clear = button("collections-batch-clear", std::move(callbacks.clear));
}

void CollectionsBatchBar::showState(long long selected, long long total, bool busy, bool selectingAll) {
    const auto& texts = collectionsPageTexts(LocalizationScope::current());
    auto text = [](std::string_view pattern, long long count) {
        return QString::fromStdString(fillCollectionsText(pattern, {{"count", std::to_string(count)}}));
    };
    _count->setText(text(texts.selectedCount, selected));
    _selectAll->setVisible(selected < total);
    _selectAll->setText(selectingAll ? LocalizationScope::text(texts.selecting) : text(texts.selectAll, total));
    _labels->setText(LocalizationScope::text(texts.createLabelList));
    _transfer->setText(LocalizationScope::text(texts.transferCopies));
    _update->setText(LocalizationScope::text(texts.batchUpdate));
    _covers->setText(LocalizationScope::text(texts.fetchCover));
    _delete->setText(LocalizationScope::text(texts.deleteSelected));
    _clear->setText(LocalizationScope::text(texts.clear));
    for (QPushButton* b : {_selectAll, _labels, _transfer, _update, _covers, _delete, _clear}) b->setEnabled(!busy && !selectingAll);
}

}  // namespace shelvora

#include "moc_collections_batch_bar.cpp"
