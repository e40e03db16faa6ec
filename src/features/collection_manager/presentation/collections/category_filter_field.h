#pragma once

#include <QDialog>
#include <QPushButton>

#include <functional>
#include <optional>
#include <string>

#include <nlohmann/json.hpp>

#include "core/widgets/app_select_field.h"
#include "core/widgets/async_task.h"
#include "core/widgets/ui_timer.h"

class QLabel;
class QLineEdit;
class QListWidget;
class QToolButton;

namespace shelvora {

// One page of recorded categories: (search, offset, limit) -> {"items": [{"value"}], "total"};
// runs off the UI thread.
using CategoryPageLoader = std::function<nlohmann::ordered_json(const std::string& search, int offset, int limit)>;

// The display text of a category filter value: "All" for none, the decoded name, "Uncategorized"
// for the JSON empty text, and a value that is not JSON unchanged.
std::string categoryFilterLabel(const std::string& value);

// The filter control for one recorded category of one material type: the shared select field,
// captioned "Category", whose picker is the paged chooser instead of a menu. Disabled until a
// specific material type is chosen.
class CategoryFilterField : public AppSelectField<std::string> {
    Q_OBJECT
public:
    // `loaderFor` is asked on the UI thread each time the chooser opens (so the loader carries the
    // owner's library and type of that moment). `labelAbove` puts the caption over the field
    // instead of inside it.
    CategoryFilterField(std::function<CategoryPageLoader()> loaderFor, std::function<void(const std::string&)> onChanged,
                        bool labelAbove = false, QWidget* parent = nullptr);

    void setState(const std::string& materialType, const std::string& category);
    const std::string& category() const { return _category; }
    // What the field shows (also its tooltip).
    QString text() const { return shownText(); }
    // Opens the chooser (also by a click, Enter or Space).
    void choose() { toggle(); }
    // The width that shows the whole text, at least `least`.
    int widthFor(int least) const;

protected:
    void changeEvent(QEvent* event) override;

private:
    std::function<CategoryPageLoader()> _loaderFor;
    std::function<void(const std::string&)> _onChanged;
    std::string _materialType;
    std::string _category;
};

// The chooser: a search box, "All", one page of 25 categories, and paging.
class CategoryChooser : public QDialog {
    Q_OBJECT
public:
    static constexpr int kPageSize = 25;

    CategoryChooser(std::string current, CategoryPageLoader loadPage, QWidget* parent = nullptr);

    // The chosen value ("" for all) once accepted.
    const std::optional<std::string>& chosen() const { return _chosen; }
    void fetch();
    bool loading() const { return _loading; }
    bool failed() const { return _failed; }
    long long total() const { return _total; }
    int page() const { return _page; }
    QLineEdit* searchBox() const { return _search; }
    QListWidget* list() const { return _list; }
    QLabel* statusLabel() const { return _status; }
    QLabel* positionLabel() const { return _position; }
    QToolButton* nextButton() const { return _next; }
    QToolButton* previousButton() const { return _previous; }

private:
    void showPage(const nlohmann::ordered_json& answer);
    void refreshFooter();
    int pageCount() const;

    std::string _current;
    CategoryPageLoader _loadPage;
    RequestSequence _requests;
    UiTimer _debounce;
    std::optional<std::string> _chosen;
    int _page = 0;
    long long _total = 0;
    bool _loading = true;
    bool _failed = false;
    QLineEdit* _search = nullptr;
    QListWidget* _list = nullptr;
    QLabel* _status = nullptr;
    QLabel* _position = nullptr;
    QToolButton* _previous = nullptr;
    QToolButton* _next = nullptr;
    QPushButton* _retry = nullptr;
};

}  // namespace shelvora
