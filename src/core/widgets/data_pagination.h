#pragma once

#include <QPointer>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QToolButton;

namespace shelvora {

class ButtonIconSpinner;
template <typename T>
class AppSelectField;

// What the page knows about its list; the pager only shows it and asks for changes.
struct DataPaginationState {
    int page = 0;      // from 0
    int lastPage = 1;  // the number of pages
    int perPage = 25;
    long long total = 0;
    bool loading = false;
};

struct DataPaginationOptions {
    std::vector<int> pageSizeOptions{10, 25, 50, 100};
    bool compactOnNarrow = false;  // one 52-high line below 600
    bool spreadOnWide = false;     // parts spread over the width from 600
    int jumpFieldWidth = 160;
    std::function<void(int page)> onPageChanged;
    std::function<void(int perPage)> onPerPageChanged;
};

// The pager under the lists: the record total, rows per page, a page-number jump and previous
// and next. It never loads anything: the page owns the numbers and reloads when asked. The
// button of the action waiting for its page shows a spinner until the page has arrived.
class DataPagination : public QWidget {
    Q_OBJECT
public:
    enum class Pending { None, Previous, Next, Jump };

    DataPagination(DataPaginationState state, DataPaginationOptions options, QWidget* parent = nullptr);
    ~DataPagination() override;

    // The page hands over its new numbers; a pending action ends once its page has arrived.
    void setState(const DataPaginationState& state);
    const DataPaginationState& state() const { return _state; }

    int pageCount() const;
    int shownPage() const;  // the page clamped to the page count
    QString pageLabel() const;
    QString totalLabel() const;
    Pending pending() const { return _pending; }
    bool isCompact() const { return _compact; }

    QLineEdit* jumpField() const { return _jumpField; }
    QPushButton* goButton() const { return _goButton; }
    QToolButton* previousButton() const { return _previous; }
    QToolButton* nextButton() const { return _next; }
    AppSelectField<int>* pageSizeField() const { return _pageSize; }
    QComboBox* compactPageSize() const { return _compactPageSize; }

    void submitJump();

protected:
    void changeEvent(QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void goToPage(int target, Pending action);
    void refresh();
    void arrange();
    void refreshTexts();

    DataPaginationState _state;
    DataPaginationOptions _options;
    Pending _pending = Pending::None;
    bool _compact = false;
    std::optional<bool> _arrangedNarrow;
    QLabel* _total;
    QLabel* _page;
    QLabel* _compactTotal;
    QLabel* _compactPage;
    AppSelectField<int>* _pageSize;
    QComboBox* _compactPageSize;
    QLineEdit* _jumpField;
    QPushButton* _goButton;
    QToolButton* _previous;
    QToolButton* _next;
    QWidget* _jumpBox;
    QWidget* _navBox;
    std::unique_ptr<ButtonIconSpinner> _spinner;
};

// The pager of lists read by cursor: the records on the page and previous and next only.
class DataCursorPagination : public QWidget {
    Q_OBJECT
public:
    struct Options {
        int pageIndex = 0;  // from 0; shown plus 1
        QString previousTooltip;
        QString nextTooltip;
        int visibleCount = 0;
        std::function<void()> onPrevious;  // none disables the button
        std::function<void()> onNext;
    };
    explicit DataCursorPagination(Options options, QWidget* parent = nullptr);

    QToolButton* previousButton() const { return _previous; }
    QToolButton* nextButton() const { return _next; }
    QLabel* pageBox() const { return _pageBox; }
    QLabel* countLabel() const { return _count; }

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    Options _options;
    QLabel* _count;
    QLabel* _pageBox;
    QToolButton* _previous;
    QToolButton* _next;
};

}  // namespace shelvora
