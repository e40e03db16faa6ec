#pragma once

#include <QDialog>

#include <optional>
#include <string>

#include <nlohmann/json.hpp>

#include "core/widgets/async_task.h"
#include "features/scheduled_reporting/data/scheduled_reporting_repository.h"

class QLabel;
class QLineEdit;
class QListWidget;
class QProgressBar;
class QPushButton;
class QToolButton;

namespace shelvora {

// The paged, searchable picker of the schedule editor: a saved report ("savedViews"), a library
// ("libraries") or a recipient ("recipients"), 25 a page from the "options" action with the
// editor's filters. Only the newest page shows; closing drops any answer still on its way.
class ScheduledReportChoice : public QDialog {
    Q_OBJECT
public:
    using Json = nlohmann::ordered_json;

    static constexpr int kPerPage = 25;

    ScheduledReportChoice(ScheduledReportingRepository repository, std::string kind, Json filters,
                          QWidget* parent = nullptr);
    ~ScheduledReportChoice() override;

    // The picked item; none when closed without a pick.
    const std::optional<Json>& picked() const { return _picked; }

    void search();
    void showPage(int page);
    void pick(int row);

    bool isLoading() const { return _loading; }
    int page() const { return _page; }
    long long total() const { return _total; }
    const Json& items() const { return _items; }
    QLineEdit* searchField() const { return _search; }
    QListWidget* list() const { return _list; }
    QPushButton* previousButton() const { return _previous; }
    QPushButton* nextButton() const { return _next; }
    QPushButton* errorButton() const { return _error; }
    QLabel* emptyLabel() const { return _empty; }

protected:
    void done(int result) override;

private:
    void load();
    void showItems();
    void refresh();

    ScheduledReportingRepository _repository;
    std::string _kind;
    Json _filters;
    int _page = 1;
    long long _total = 0;
    RequestSequence _generation;
    bool _loading = true;
    bool _failed = false;
    Json _items = Json::array();
    std::optional<Json> _picked;

    QLineEdit* _search = nullptr;
    QToolButton* _searchButton = nullptr;
    QProgressBar* _progress = nullptr;
    QPushButton* _error = nullptr;
    QLabel* _empty = nullptr;
    QListWidget* _list = nullptr;
    QLabel* _count = nullptr;
    QPushButton* _previous = nullptr;
    QLabel* _pageLabel = nullptr;
    QPushButton* _next = nullptr;
};

}  // namespace shelvora
