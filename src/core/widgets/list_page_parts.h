#pragma once

// The parts every paged list page (members, periodicals, the accession and periodical registers)
// holds alike: what it keeps of its newest load, the controls of its header, search card, filter
// panel and pager, and the bar that acts on the ticked rows. Each page makes the controls in its
// own layout and keeps the ones only it has beside these.

#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

#include <QString>

class QFrame;
class QLabel;
class QLineEdit;
class QPushButton;
class QWidget;

namespace shelvora {

class DataPagination;

// What a list page keeps of its newest load.
struct ListPageLoad {
    long long total = 0;
    bool loading = false;
    bool refreshing = false;
    bool exporting = false;
    // How long the newest load took, shown in the header.
    std::optional<std::int64_t> loadTimeMs;
};

// The controls a list page shows around its rows; null until the page has built them.
struct ListPageControls {
    QLabel* title = nullptr;
    QLabel* totalPill = nullptr;
    QLabel* loadTimePill = nullptr;
    QPushButton* refreshButton = nullptr;
    QPushButton* exportButton = nullptr;
    QLineEdit* searchBox = nullptr;
    QPushButton* searchButton = nullptr;
    QPushButton* clearSearchButton = nullptr;
    QPushButton* filtersButton = nullptr;
    QFrame* filterPanel = nullptr;
    QPushButton* clearFiltersButton = nullptr;
    QPushButton* filtersDone = nullptr;
    DataPagination* pagination = nullptr;
};

// The bar over the table while rows are ticked: the count, one export button per format and a
// clear button, named "<prefix>-export-<format>" and "<prefix>-selection-clear".
struct ListSelectionBar {
    QLabel* label = nullptr;
    // The export buttons in the order of their formats, then the clear button.
    std::vector<QPushButton*> buttons;

    QWidget* build(const QString& objectPrefix, const QString& labelStyle, const std::vector<const char*>& formats,
                   std::function<void(const std::string& format)> exportRows, std::function<void()> clear);
};

}  // namespace shelvora
