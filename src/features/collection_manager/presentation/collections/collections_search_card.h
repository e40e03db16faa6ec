#pragma once

#include <QFrame>

#include <functional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "core/models/library.h"
#include "core/domain/collection/collection_material_type_preset.h"
#include "features/collection_manager/domain/collections_query.h"

class QLineEdit;
class QPushButton;
class QToolButton;

namespace shelvora {

class CategoryFilterField;
template <typename T>
class AppSelectField;
using CollectionsSelect = AppSelectField<std::string>;

// The search card of the collections page: "Search by", the match mode, the search box with its
// clear and Search buttons, the Smart List and Filters buttons, the smart list bar and the filter
// panel. It holds no query of its own: it shows the page's and reports each choice. Its controls
// wrap on narrow widths: under 900 each takes the whole width, under 600 the match mode stands
// under "Search by" and the Smart List and Filters buttons share one line.
class CollectionsSearchCard : public QFrame {
    Q_OBJECT
public:
    struct Callbacks {
        std::function<void()> search;
        std::function<void()> clear;
        std::function<void(const std::string&)> searchField;
        std::function<void(const std::string&)> searchMatch;
        std::function<void(const std::string&)> smartList;
        std::function<void(const std::string&)> materialType;
        std::function<void(const std::string&)> category;
        std::function<void(const std::string&)> library;
        std::function<void(const std::string&)> identifierState;
        std::function<void()> clearFilters;
        // The loader of the category chooser for the query of the moment (asked on the UI thread).
        std::function<std::function<nlohmann::ordered_json(const std::string&, int, int)>()> categoryLoader;
    };

    explicit CollectionsSearchCard(Callbacks callbacks, QWidget* parent = nullptr);

    // Shows the page's query and choices.
    void showQuery(const CollectionsQuery& query, const std::vector<CollectionMaterialTypePreset>& types,
                   const std::vector<Library>& libraries);
    // Whether the query's library was chosen in the panel (a filter) or is only the active one.
    void setLibraryChosen(bool chosen) { _libraryChosen = chosen; }

    QLineEdit* searchBox() const { return _searchBox; }
    CollectionsSelect* fieldSelect() const { return _field; }
    CollectionsSelect* matchSelect() const { return _match; }
    QToolButton* clearButton() const { return _clear; }
    QPushButton* searchButton() const { return _searchButton; }
    QPushButton* smartListButton() const { return _smartListButton; }
    QPushButton* filtersButton() const { return _filtersButton; }
    QFrame* smartListBar() const { return _smartBar; }
    QFrame* filterPanel() const { return _filterPanel; }
    QPushButton* smartListChip(const std::string& key) const;
    QPushButton* clearSmartListButton() const { return _clearSmart; }
    CollectionsSelect* materialTypeSelect() const { return _materialType; }
    CategoryFilterField* categoryField() const { return _category; }
    CollectionsSelect* librarySelect() const { return _library; }
    CollectionsSelect* identifierSelect() const { return _identifier; }
    QPushButton* clearFiltersButton() const { return _clearFilters; }

protected:
    void changeEvent(QEvent* event) override;

private:
    void build();
    void retranslate();
    // The widths of the controls for the card's width.
    void applyWidths(int width);
    void applyPanelWidths(int width);

    Callbacks _callbacks;
    CollectionsQuery _shown;
    bool _libraryChosen = true;
    bool _filling = false;
    int _panelWidth = 1200;  // the filter panel's width last laid out
    CollectionsSelect* _field = nullptr;
    CollectionsSelect* _match = nullptr;
    QLineEdit* _searchBox = nullptr;
    QToolButton* _clear = nullptr;
    QPushButton* _searchButton = nullptr;
    QPushButton* _smartListButton = nullptr;
    QPushButton* _filtersButton = nullptr;
    QFrame* _smartBar = nullptr;
    std::vector<QPushButton*> _chips;
    QPushButton* _clearSmart = nullptr;
    QPushButton* _smartDone = nullptr;
    QFrame* _filterPanel = nullptr;
    CollectionsSelect* _materialType = nullptr;
    CategoryFilterField* _category = nullptr;
    CollectionsSelect* _library = nullptr;
    CollectionsSelect* _identifier = nullptr;
    QPushButton* _clearFilters = nullptr;
    QPushButton* _filtersDone = nullptr;
    QWidget* _searchGroup = nullptr;
    std::vector<CollectionMaterialTypePreset> _types;
    std::vector<Library> _libraries;
};

}  // namespace shelvora
