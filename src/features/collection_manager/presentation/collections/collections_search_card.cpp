#include "features/collection_manager/presentation/collections/collections_search_card.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

#include "core/widgets/app_select_field.h"
#include "core/widgets/field_limits.h"
#include "core/widgets/flow_layout.h"
#include "core/widgets/localization_scope.h"
#include "core/widgets/width_watch.h"
#include "features/collection_manager/domain/collections_page_texts.h"
#include "features/collection_manager/presentation/collections/category_filter_field.h"

namespace shelvora {

namespace {

const CollectionsPageTexts& searchTexts() { return collectionsPageTexts(LocalizationScope::current()); }
QString searchText(std::string_view text) { return LocalizationScope::text(text); }

CollectionsSelect* collectionsSearchSelect(const char* name) {
    AppSelectFieldOptions options;
    options.hideLabel = true;
    options.dense = true;
    auto* select = new CollectionsSelect(std::move(options), {}, std::nullopt, {});
    select->setObjectName(QString::fromLatin1(name));
    return select;
}

AppSelectItem<std::string> collectionsSelectItem(const std::string& value, const QString& label) {
    AppSelectItem<std::string> item;
    item.value = value;
    item.label = label;
    return item;
}

// The chips' strip scrolls sideways when they do not fit; dragging it with the mouse scrolls too.
class CollectionsChipStrip final : public QScrollArea {
public:
    explicit CollectionsChipStrip(QWidget* row) {
        setObjectName(QStringLiteral("collections-smart-list-strip"));
        setFrameShape(QFrame::NoFrame);
        setWidgetResizable(true);
        setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
        setWidget(row);
        viewport()->setCursor(Qt::OpenHandCursor);
        viewport()->installEventFilter(this);
    }
    QSize sizeHint() const override {
        const QSize row = widget()->sizeHint();
        return {row.width(), row.height() + horizontalScrollBar()->sizeHint().height() + 8};
    }
    QSize minimumSizeHint() const override { return {0, sizeHint().height()}; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched == viewport() && event->type() == QEvent::MouseButtonPress) {
            _dragFrom = static_cast<QMouseEvent*>(event)->position().x();
            _dragStart = horizontalScrollBar()->value();
        }
        if (watched == viewport() && event->type() == QEvent::MouseMove && _dragFrom >= 0) {
            const double moved = static_cast<QMouseEvent*>(event)->position().x() - _dragFrom;
            horizontalScrollBar()->setValue(_dragStart - static_cast<int>(moved));
        }
        if (watched == viewport() && event->type() == QEvent::MouseButtonRelease) _dragFrom = -1;
        return QScrollArea::eventFilter(watched, event);
    }

private:
    double _dragFrom = -1;
    int _dragStart = 0;
};

}  // namespace

CollectionsSearchCard::CollectionsSearchCard(Callbacks callbacks, QWidget* parent)
    : QFrame(parent), _callbacks(std::move(callbacks)) {
    setObjectName(QStringLiteral("collections-search-card"));
    // The card narrows past its wide arrangement's minimum, so it can reach the narrow one.
    setMinimumWidth(1);
    build();
    retranslate();
}

void CollectionsSearchCard::build() {
    auto* layout = new QVBoxLayout(this);
    auto* flow = new FlowLayout(nullptr, 12, 10);
    _field = collectionsSearchSelect("collections-search-field");
    _match = collectionsSearchSelect("collections-search-match");
    _searchGroup = new QWidget;
    auto* searchRow = new QHBoxLayout(_searchGroup);
    searchRow->setContentsMargins(0, 0, 0, 0);
    searchRow->setSpacing(8);
    _searchBox = new QLineEdit;
    field_limits::limitSearchField(_searchBox);
    _searchBox->setObjectName(QStringLiteral("collections-search-box"));
    _searchBox->setClearButtonEnabled(false);
    _clear = new QToolButton;
    _clear->setObjectName(QStringLiteral("collections-search-clear"));
    _clear->setText(QStringLiteral("\u2715"));
    _searchButton = new QPushButton;
    _searchButton->setObjectName(QStringLiteral("collections-search-button"));
    searchRow->addWidget(_searchBox, 1);
    searchRow->addWidget(_clear);
    searchRow->addWidget(_searchButton);
    _smartListButton = new QPushButton;
    _smartListButton->setObjectName(QStringLiteral("collections-smart-list-button"));
    _smartListButton->setCheckable(true);
    _filtersButton = new QPushButton;
    _filtersButton->setObjectName(QStringLiteral("collections-filters-button"));
    _filtersButton->setCheckable(true);
    for (QWidget* widget : std::initializer_list<QWidget*>{_field, _match, _searchGroup, _smartListButton, _filtersButton}) {
        flow->addWidget(widget);
    }
    // The search box's group takes the rest of its line (see applyWidths).
    _searchGroup->setMaximumWidth(QWIDGETSIZE_MAX);
    flow->setLineFiller(_searchGroup);
    layout->addLayout(flow);

    _smartBar = new QFrame;
    _smartBar->setObjectName(QStringLiteral("collections-smart-list-bar"));
    _smartBar->setMinimumWidth(1);
    auto* smartFlow = new FlowLayout(_smartBar, 8, 8);
    smartFlow->setContentsMargins(0, 0, 0, 0);
    auto* chipRow = new QWidget;
    auto* chips = new QHBoxLayout(chipRow);
    chips->setContentsMargins(0, 0, 0, 0);
    chips->setSpacing(8);
    for (const auto& key : collectionSmartListKeys()) {
        auto* chip = new QPushButton;
        chip->setCheckable(true);
        chip->setProperty("smartList", QString::fromStdString(key));
        connect(chip, &QPushButton::clicked, this, [this, key] {
            if (_callbacks.smartList) _callbacks.smartList(key);
        });
        chips->addWidget(chip);
        _chips.push_back(chip);
    }
    chips->addStretch(1);
    auto* strip = new CollectionsChipStrip(chipRow);
    _clearSmart = new QPushButton;
    _smartDone = new QPushButton;
    smartFlow->addWidget(strip);
    smartFlow->addWidget(_clearSmart);
    smartFlow->addWidget(_smartDone);
    smartFlow->setLineFiller(strip);
    _smartBar->hide();
    layout->addWidget(_smartBar);
    // Wide (900 and more): the strip fills the line before the two buttons; narrow: the strip
    // takes the line and the buttons go under it. The strip fills its line in the layout itself,
    // so the bar's height for a width never depends on the width it had before.
    WidthWatch::follow(_smartBar, [this, strip](int width) {
        const int buttons = _clearSmart->sizeHint().width() + _smartDone->sizeHint().width() + 16;
        strip->setMinimumWidth(std::max(1, width < 900 ? width : 900 - buttons));
    });

    _filterPanel = new QFrame;
    _filterPanel->setObjectName(QStringLiteral("collections-filter-panel"));
    _filterPanel->setMinimumWidth(1);
    auto* filterFlow = new FlowLayout(_filterPanel, 12, 10);
    filterFlow->setContentsMargins(0, 0, 0, 0);
    _materialType = collectionsSearchSelect("collections-filter-material-type");
    _category = new CategoryFilterField(
        [this]() -> CategoryPageLoader { return _callbacks.categoryLoader ? _callbacks.categoryLoader() : CategoryPageLoader(); },
        [this](const std::string& value) {
            if (_callbacks.category) _callbacks.category(value);
        },
        true);
    _category->setObjectName(QStringLiteral("collections-filter-category"));
    _library = collectionsSearchSelect("collections-filter-library");
    _identifier = collectionsSearchSelect("collections-filter-identifier");
    _clearFilters = new QPushButton;
    _filtersDone = new QPushButton;
    for (QWidget* widget : std::initializer_list<QWidget*>{_materialType, _category, _library, _identifier, _clearFilters,
                                                           _filtersDone}) {
        filterFlow->addWidget(widget);
    }
    _filterPanel->hide();
    layout->addWidget(_filterPanel);
    applyWidths(1200);
    applyPanelWidths(1200);
    WidthWatch::follow(this, [this](int width) { applyWidths(width); });
    WidthWatch::follow(_filterPanel, [this](int width) { applyPanelWidths(width); });

    connect(_searchBox, &QLineEdit::returnPressed, this, [this] {
        if (_callbacks.search) _callbacks.search();
    });
    connect(_searchButton, &QPushButton::clicked, this, [this] {
        if (_callbacks.search) _callbacks.search();
    });
    connect(_searchBox, &QLineEdit::textChanged, this, [this] { showQuery(_shown, _types, _libraries); });
    connect(_clear, &QToolButton::clicked, this, [this] {
        if (_callbacks.clear) _callbacks.clear();
    });
    auto onSelect = [this](CollectionsSelect* select, const std::function<void(const std::string&)>* callback) {
        select->setOnChanged([this, callback](const std::optional<std::string>& value) {
            if (!_filling && *callback) (*callback)(value.value_or(""));
        });
    };
    onSelect(_field, &_callbacks.searchField);
    onSelect(_match, &_callbacks.searchMatch);
    onSelect(_materialType, &_callbacks.materialType);
    onSelect(_library, &_callbacks.library);
    onSelect(_identifier, &_callbacks.identifierState);
    connect(_smartListButton, &QPushButton::clicked, this, [this] {
        _smartBar->setVisible(!_smartBar->isVisible());
        showQuery(_shown, _types, _libraries);
    });
    connect(_filtersButton, &QPushButton::clicked, this, [this] {
        _filterPanel->setVisible(!_filterPanel->isVisible());
        showQuery(_shown, _types, _libraries);
    });
    connect(_smartDone, &QPushButton::clicked, this, [this] {
        _smartBar->hide();
        showQuery(_shown, _types, _libraries);
    });
    connect(_filtersDone, &QPushButton::clicked, this, [this] {
        _filterPanel->hide();
        showQuery(_shown, _types, _libraries);
    });
    connect(_clearSmart, &QPushButton::clicked, this, [this] {
        if (_callbacks.smartList) _callbacks.smartList("all");
    });
    connect(_clearFilters, &QPushButton::clicked, this, [this] {
        if (_callbacks.clearFilters) _callbacks.clearFilters();
    });
}

void CollectionsSearchCard::applyWidths(int width) {
    // Only the arrangement follows the width; the search box's group fills the rest of its line
    // in the flow itself, from its minimum here. (A width fixed from the card's last width made
    // the card taller at a slightly narrower width than at its own, and the page's scroll area
    // then switched its vertical bar on and off without end.)
    const QMargins margins = contentsMargins() + layout()->contentsMargins();
    const int inner = std::max(1, width - margins.left() - margins.right());
    const int match = 150;
    if (width >= 900) {
        // One line: "Search by", the match mode before the box, the box, the two panel buttons.
        // The panel buttons grow past their widths when a language's label needs it.
        const int smart = std::max(148, _smartListButton->sizeHint().width());
        const int filters = std::max(132, _filtersButton->sizeHint().width());
        _field->setFixedWidth(190);
        _match->setFixedWidth(match);
        _searchGroup->setMinimumWidth(320);
        _smartListButton->setFixedWidth(smart);
        _filtersButton->setFixedWidth(filters);
    } else if (width >= 600) {
        // Each on its own line, the match mode still before the box.
        _field->setFixedWidth(inner);
        _match->setFixedWidth(match);
        _searchGroup->setMinimumWidth(1);
        _smartListButton->setFixedWidth(inner);
        _filtersButton->setFixedWidth(inner);
    } else {
        // The match mode under "Search by"; the two panel buttons share a line.
        const int half = std::max(1, (inner - 12) / 2);
        _field->setFixedWidth(inner);
        _match->setFixedWidth(inner);
        _searchGroup->setMinimumWidth(inner);
        _smartListButton->setFixedWidth(half);
        _filtersButton->setFixedWidth(half);
    }
}

void CollectionsSearchCard::applyPanelWidths(int width) {
    _panelWidth = width;
    const int inner = std::max(1, width);
    const bool narrow = width < 600;
    _materialType->setFixedWidth(narrow ? inner : 210);
    // The category grows past its width when its text needs it ("Select a material type first").
    _category->setFixedWidth(narrow ? inner : std::min(inner, _category->widthFor(220)));
    _library->setFixedWidth(narrow ? inner : 220);
    _identifier->setFixedWidth(narrow ? inner : 220);
}

void CollectionsSearchCard::retranslate() {
    const auto& texts = searchTexts();
    std::vector<AppSelectItem<std::string>> fields;
    const std::vector<std::string_view> fieldLabels{texts.fieldAll,    texts.fieldTitle,      texts.fieldAuthor,
                                                    texts.fieldIsbn13, texts.fieldIsbn10,     texts.fieldIdentifier,
                                                    texts.fieldAccession, texts.fieldBarcode};
    for (std::size_t i = 0; i < fieldLabels.size(); ++i) {
        fields.push_back(collectionsSelectItem(collectionSearchFieldKeys()[i], searchText(fieldLabels[i])));
    }
    _field->setItems(std::move(fields));
    _field->setToolTip(searchText(texts.searchBy));
    _field->setAccessibleName(searchText(texts.searchBy));
    _match->setItems({collectionsSelectItem("contains", searchText(texts.matchContains)),
                      collectionsSelectItem("starts", searchText(texts.matchStarts)),
                      collectionsSelectItem("exact", searchText(texts.matchExact))});
    _match->setToolTip(searchText(texts.matchMode));
    _match->setAccessibleName(searchText(texts.matchMode));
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
    _identifier->setItems({collectionsSelectItem("", searchText(texts.allIdentifiers)),
                           collectionsSelectItem("missing_catalog_identifier", searchText(texts.missingCatalogIdentifier)),
                           collectionsSelectItem("missing_copy_identifier", searchText(texts.missingCopyIdentifier))});
    _identifier->setToolTip(searchText(texts.identifier));
    _identifier->setAccessibleName(searchText(texts.identifier));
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
    _types = types;
    _libraries = libraries;
    _filling = true;
    const auto& texts = searchTexts();
    _field->setValue(query.searchField);
    _match->setValue(query.searchMatch);
    std::vector<AppSelectItem<std::string>> typeItems{collectionsSelectItem("", searchText(texts.allTypes))};
    for (const auto& type : types) typeItems.push_back(collectionsSelectItem(type.key, QString::fromStdString(type.name)));
    _materialType->setItems(std::move(typeItems));
    _materialType->setValue(query.materialType);
    std::vector<AppSelectItem<std::string>> libraryItems{collectionsSelectItem("", searchText(texts.allLibraries))};
    for (const auto& library : libraries) {
        libraryItems.push_back(collectionsSelectItem(library.id, QString::fromStdString(library.name)));
    }
    _library->setItems(std::move(libraryItems));
    _library->setValue(query.libraryId);
    _identifier->setValue(query.identifierState);
    _category->setState(query.materialType, query.category);
    if (_filterPanel->isVisible()) applyPanelWidths(_panelWidth);
    _filling = false;

    _clear->setVisible(!_searchBox->text().trimmed().isEmpty() || query.searchField != "all" || query.searchMatch != "contains");
    const bool smartActive = query.smartList != "all";
    _smartListButton->setText(searchText(texts.smartList) + (smartActive ? QStringLiteral(" (1)") : QString()));
    _smartListButton->setChecked(_smartBar->isVisible() || smartActive);
    for (QPushButton* chip : _chips) chip->setChecked(chip->property("smartList").toString().toStdString() == query.smartList);
    _clearSmart->setEnabled(smartActive);
    CollectionsQuery counted = query;
    if (!_libraryChosen) counted.libraryId.clear();
    const int filters = collectionActiveFilterCount(counted);
    _filtersButton->setText(filters > 0 ? searchText(texts.filters) + QStringLiteral(" (%1)").arg(filters) : searchText(texts.filters));
    _filtersButton->setChecked(_filterPanel->isVisible() || filters > 0);
    _clearFilters->setEnabled(filters > 0);
    // Outlined pills: accent while open or in use, neutral otherwise.
    const QString active = QStringLiteral("QPushButton{color:#14B8A6;border:1px solid #14B8A6;"
                                          "background:rgba(20,184,166,0.08);border-radius:16px;min-height:36px;padding:0 12px}");
    const QString inactive = QStringLiteral("QPushButton{color:palette(text);border:1px solid rgba(100,116,139,0.45);"
                                            "background:transparent;border-radius:16px;min-height:36px;padding:0 12px}");
    _smartListButton->setStyleSheet(_smartListButton->isChecked() ? active : inactive);
    _filtersButton->setStyleSheet(_filtersButton->isChecked() ? active : inactive);
    // The labels changed: the controls' widths follow them.
    if (width() > 1) applyWidths(width());
}

void CollectionsSearchCard::changeEvent(QEvent* event) {
    QFrame::changeEvent(event);
    if (event->type() == QEvent::LanguageChange) {
        retranslate();
        showQuery(_shown, _types, _libraries);
    }
}

}  // namespace shelvora

#include "moc_collections_search_card.cpp"
