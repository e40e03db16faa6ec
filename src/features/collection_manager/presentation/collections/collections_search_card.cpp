#include "features/collection_manager/presentation/collections/collections_search_card.h"

#include <QComboBox>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalBlocker>
#include <QToolButton>
#include <QVBoxLayout>

#include "core/widgets/localization_scope.h"
#include "features/collection_manager/domain/collections_page_texts.h"
#include "features/collection_manager/presentation/collections/category_filter_field.h"

namespace shelvora {

namespace {

const CollectionsPageTexts& searchTexts() { return collectionsPageTexts(LocalizationScope::current()); }
QString searchText(std::string_view text) { return LocalizationScope::text(text); }

std::string comboValue(const QComboBox* combo) { return combo->currentData().toString().toStdString(); }

void selectComboValue(QComboBox* combo, const std::string& value) {
    const int index = combo->findData(QString::fromStdString(value));
    combo->setCurrentIndex(index < 0 ? 0 : index);
}

}  // namespace

CollectionsSearchCard::CollectionsSearchCard(Callbacks callbacks, QWidget* parent)
    : QFrame(parent), _callbacks(std::move(callbacks)) {
    setObjectName(QStringLiteral("collections-search-card"));
    build();
    retranslate();
}

void CollectionsSearchCard::build() {
    auto* layout = new QVBoxLayout(this);
    auto* row = new QHBoxLayout;
    _field = new QComboBox;
    _field->setObjectName(QStringLiteral("collections-search-field"));
    _field->setMinimumWidth(190);
    _match = new QComboBox;
    _match->setObjectName(QStringLiteral("collections-search-match"));
    _searchBox = new QLineEdit;
    _searchBox->setObjectName(QStringLiteral("collections-search-box"));
    _searchBox->setMinimumWidth(320);
    _clear = new QToolButton;
    _clear->setText(QStringLiteral("\u2715"));
    _searchButton = new QPushButton;
    _smartListButton = new QPushButton;
    _smartListButton->setCheckable(true);
    _filtersButton = new QPushButton;
    _filtersButton->setCheckable(true);
    for (QWidget* widget : std::initializer_list<QWidget*>{_field, _match, _searchBox, _clear, _searchButton, _smartListButton,
                                                           _filtersButton}) {
        row->addWidget(widget, widget == _searchBox ? 1 : 0);
    }
    layout->addLayout(row);

    _smartBar = new QFrame;
    _smartBar->setObjectName(QStringLiteral("collections-smart-list-bar"));
    auto* smartRow = new QHBoxLayout(_smartBar);
    for (const auto& key : collectionSmartListKeys()) {
        auto* chip = new QPushButton;
        chip->setCheckable(true);
        chip->setProperty("smartList", QString::fromStdString(key));
        connect(chip, &QPushButton::clicked, this, [this, key] {
            if (_callbacks.smartList) _callbacks.smartList(key);
        });
        smartRow->addWidget(chip);
        _chips.push_back(chip);
    }
    smartRow->addStretch(1);
    _clearSmart = new QPushButton;
    _smartDone = new QPushButton;
    smartRow->addWidget(_clearSmart);
    smartRow->addWidget(_smartDone);
    _smartBar->hide();
    layout->addWidget(_smartBar);

    _filterPanel = new QFrame;
    _filterPanel->setObjectName(QStringLiteral("collections-filter-panel"));
    auto* filterRow = new QHBoxLayout(_filterPanel);
    _materialType = new QComboBox;
    _materialType->setFixedWidth(210);
    _category = new CategoryFilterField(
        [this]() -> CategoryPageLoader { return _callbacks.categoryLoader ? _callbacks.categoryLoader() : CategoryPageLoader(); },
        [this](const std::string& value) {
            if (_callbacks.category) _callbacks.category(value);
        });
    _category->setFixedWidth(220);
    _library = new QComboBox;
    _library->setFixedWidth(220);
    _identifier = new QComboBox;
    _identifier->setFixedWidth(220);
    _clearFilters = new QPushButton;
    _filtersDone = new QPushButton;
    for (QWidget* widget : std::initializer_list<QWidget*>{_materialType, _category, _library, _identifier}) filterRow->addWidget(widget);
    filterRow->addStretch(1);
    filterRow->addWidget(_clearFilters);
    filterRow->addWidget(_filtersDone);
    _filterPanel->hide();
    layout->addWidget(_filterPanel);

    connect(_searchBox, &QLineEdit::returnPressed, this, [this] {
        if (_callbacks.search) _callbacks.search();
    });
    connect(_searchButton, &QPushButton::clicked, this, [this] {
        if (_callbacks.search) _callbacks.search();
    });
    connect(_searchBox, &QLineEdit::textChanged, this, [this] { showQuery(_shown, {}, {}); });
    connect(_clear, &QToolButton::clicked, this, [this] {
        if (_callbacks.clear) _callbacks.clear();
    });
    auto onCombo = [this](QComboBox* combo, const std::function<void(const std::string&)>* callback) {
        connect(combo, &QComboBox::activated, this, [this, combo, callback] {
            if (!_filling && *callback) (*callback)(comboValue(combo));
        });
    };
    onCombo(_field, &_callbacks.searchField);
    onCombo(_match, &_callbacks.searchMatch);
    onCombo(_materialType, &_callbacks.materialType);
    onCombo(_library, &_callbacks.library);
    onCombo(_identifier, &_callbacks.identifierState);
    connect(_smartListButton, &QPushButton::clicked, this, [this] {
        _smartBar->setVisible(!_smartBar->isVisible());
        showQuery(_shown, {}, {});
    });
    connect(_filtersButton, &QPushButton::clicked, this, [this] {
        _filterPanel->setVisible(!_filterPanel->isVisible());
        showQuery(_shown, {}, {});
    });
    connect(_smartDone, &QPushButton::clicked, this, [this] {
        _smartBar->hide();
        showQuery(_shown, {}, {});
    });
    connect(_filtersDone, &QPushButton::clicked, this, [this] {
        _filterPanel->hide();
        showQuery(_shown, {}, {});
    });
    connect(_clearSmart, &QPushButton::clicked, this, [this] {
        if (_callbacks.smartList) _callbacks.smartList("all");
    });
    connect(_clearFilters, &QPushButton::clicked, this, [this] {
        if (_callbacks.clearFilters) _callbacks.clearFilters();
    });
}

void CollectionsSearchCard::retranslate() {
    const auto& texts = searchTexts();
    const QSignalBlocker blockField(_field);
    const QSignalBlocker blockMatch(_match);
    _field->clear();
    const std::vector<std::string_view> fieldLabels{texts.fieldAll,    texts.fieldTitle,      texts.fieldAuthor,
                                                    texts.fieldIsbn13, texts.fieldIsbn10,     texts.fieldIdentifier,
                                                    texts.fieldAccession, texts.fieldBarcode};
    for (std::size_t i = 0; i < fieldLabels.size(); ++i) {
        _field->addItem(searchText(fieldLabels[i]), QString::fromStdString(collectionSearchFieldKeys()[i]));
    }
    _field->setToolTip(searchText(texts.searchBy));
    _match->clear();
    _match->addItem(searchText(texts.matchContains), QStringLiteral("contains"));
    _match->addItem(searchText(texts.matchStarts), QStringLiteral("starts"));
    _match->addItem(searchText(texts.matchExact), QStringLiteral("exact"));
    _match->setToolTip(searchText(texts.matchMode));
    _searchBox->setPlaceholderText(searchText(texts.searchHint));
    _clear->setToolTip(searchText(texts.clearSearch));
    _searchButton->setText(searchText(texts.search));
    const std::vector<std::string_view> chipLabels{texts.smartAll,          texts.smartMissingIdentifiers, texts.smartMissingCover,
                                                   texts.smartNoCopies,     texts.smartNeedsAttention,     texts.smartRestrictedLending,
                                                   texts.smartRecent};
    for (std::size_t i = 0; i < _chips.size(); ++i) _chips[i]->setText(searchText(chipLabels[i]));
    _clearSmart->setText(searchText(texts.clearSmartList));
    _smartDone->setText(searchText(texts.done));
    _filtersDone->setText(searchText(texts.done));
    _clearFilters->setText(searchText(texts.clearFilters));
    _identifier->clear();
    _identifier->addItem(searchText(texts.allIdentifiers), QString());
    _identifier->addItem(searchText(texts.missingCatalogIdentifier), QStringLiteral("missing_catalog_identifier"));
    _identifier->addItem(searchText(texts.missingCopyIdentifier), QStringLiteral("missing_copy_identifier"));
    _identifier->setToolTip(searchText(texts.identifier));
}

QPushButton* CollectionsSearchCard::smartListChip(const std::string& key) const {
    for (QPushButton* chip : _chips) {
        if (chip->property("smartList").toString().toStdString() == key) return chip;
    }
    return nullptr;
}

void CollectionsSearchCard::showQuery(const CollectionsQuery& query, const std::vector<CollectionMaterialTypePreset>& types,
                                      const std::vector<Library>& libraries) {
    _shown = query;
    _filling = true;
    const auto& texts = searchTexts();
    selectComboValue(_field, query.searchField);
    selectComboValue(_match, query.searchMatch);
    if (!types.empty() || _materialType->count() == 0) {
        _materialType->clear();
        _materialType->addItem(searchText(texts.allTypes), QString());
        for (const auto& type : types) _materialType->addItem(QString::fromStdString(type.name), QString::fromStdString(type.key));
    }
    selectComboValue(_materialType, query.materialType);
    if (!libraries.empty() || _library->count() == 0) {
        _library->clear();
        _library->addItem(searchText(texts.allLibraries), QString());
        for (const auto& library : libraries) _library->addItem(QString::fromStdString(library.name), QString::fromStdString(library.id));
    }
    selectComboValue(_library, query.libraryId);
    selectComboValue(_identifier, query.identifierState);
    _category->setState(query.materialType, query.category);
    _filling = false;

    _clear->setVisible(!_searchBox->text().trimmed().isEmpty() || query.searchField != "all" || query.searchMatch != "contains");
    const bool smartActive = query.smartList != "all";
    _smartListButton->setText(searchText(texts.smartList) + (smartActive ? QStringLiteral(" (1)") : QString()));
    _smartListButton->setChecked(_smartBar->isVisible() || smartActive);
    for (QPushButton* chip : _chips) chip->setChecked(chip->property("smartList").toString().toStdString() == query.smartList);
    _clearSmart->setEnabled(smartActive);
    const int filters = collectionActiveFilterCount(query);
    _filtersButton->setText(filters > 0 ? searchText(texts.filters) + QStringLiteral(" (%1)").arg(filters) : searchText(texts.filters));
    _filtersButton->setChecked(_filterPanel->isVisible() || filters > 0);
    _clearFilters->setEnabled(filters > 0);
}

void CollectionsSearchCard::changeEvent(QEvent* event) {
    QFrame::changeEvent(event);
    if (event->type() == QEvent::LanguageChange) {
        retranslate();
        showQuery(_shown, {}, {});
    }
}

}  // namespace shelvora
