#pragma once

#include <QWidget>

#include <functional>

class QLabel;
class QToolButton;

namespace shelvora {

// The review's pager: a right-aligned line with the count ("<total> findings" on the page,
// "Records: <total>" in the finding dialog), previous, "<page> / <pages>" and next; 25 a page.
class QualityPagination : public QWidget {
    Q_OBJECT
public:
    QualityPagination(bool compact, std::function<void(long long page)> onPage, QWidget* parent = nullptr);

    void setState(long long page, long long total, bool loading);

    QLabel* countLabel() const { return _count; }
    QLabel* pageLabel() const { return _pageText; }
    QToolButton* previousButton() const { return _previous; }
    QToolButton* nextButton() const { return _next; }

protected:
    void changeEvent(QEvent* event) override;

private:
    void refresh();

    bool _compact;
    std::function<void(long long)> _onPage;
    long long _page = 1;
    long long _total = 0;
    bool _loading = false;
    QLabel* _count = nullptr;
    QLabel* _pageText = nullptr;
    QToolButton* _previous = nullptr;
    QToolButton* _next = nullptr;
};

}  // namespace shelvora
