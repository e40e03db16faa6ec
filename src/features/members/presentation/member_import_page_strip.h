#pragma once

#include <QTimer>
#include <QWidget>

#include <functional>
#include <set>

namespace shelvora {

// How a page's error dot looks at a moment: it waits (page index mod 6) x 120 ms at scale 0.72
// and opacity 0.58, then pulses to 1.18 and 1.0 and back with an ease in and out, each way taking
// 950 ms + (page index mod 5) x 140 ms, so neighbouring dots do not beat together.
struct MemberImportPulse {
    double scale = 0.72;
    double opacity = 0.58;
    bool started = false;
};
MemberImportPulse memberImportPulseAt(long long elapsedMilliseconds, int pageIndex);
inline int memberImportPulseRunMilliseconds(int pageIndex) { return 950 + (pageIndex % 5) * 140; }
inline int memberImportPulseDelayMilliseconds(int pageIndex) { return (pageIndex % 6) * 120; }

// The preview's page buttons, numbered from 1, in one row that scrolls sideways. Pages holding
// rows with errors are red with a pulsing dot; the current page is filled. The row is painted,
// not made of widgets, so thousands of pages cost only the buttons in view.
class MemberImportPageStrip : public QWidget {
    Q_OBJECT
public:
    explicit MemberImportPageStrip(QWidget* parent = nullptr);

    // `current` may lie outside the pages (no button is then current).
    void setPages(int count, int current, std::set<int> errorPages);
    void setOnPage(std::function<void(int)> onPage) { _onPage = std::move(onPage); }
    // The clock of the dots (milliseconds); a steady clock when unset.
    void setClock(std::function<long long()> clock);

    int pageCount() const { return _count; }
    int currentPage() const { return _current; }
    const std::set<int>& errorPages() const { return _errorPages; }
    QRect buttonRect(int index) const;
    int pageAt(const QPoint& point) const;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    int buttonWidth() const;

    int _count = 1;
    int _current = 0;
    std::set<int> _errorPages;
    std::function<void(int)> _onPage;
    std::function<long long()> _clock;
    long long _shownAt = 0;  // when the dots started
    QTimer _pulse;
};

}  // namespace shelvora
