#pragma once

#include <QPointer>
#include <QWidget>

class QFrame;
class QScrollArea;
class QVariantAnimation;

namespace shelvora {

// Floats a page's batch bar over its content while rows are selected: bottom centre, 16 from the
// edges, at most `maxWidth` wide and 0.45 of the height (at most 320) high, scrolling inside when
// taller. The content keeps a free band of the bar's measured height + 16 at its bottom, eased
// in and out over 180 ms, so the bar never hides the last rows.
class ContextualBulkActionOverlay : public QWidget {
    Q_OBJECT
public:
    // `toolbar` and `content` are taken over.
    ContextualBulkActionOverlay(QWidget* toolbar, QWidget* content, int maxWidth = 1240, QWidget* parent = nullptr);

    void setVisibleBar(bool visible);
    bool isBarVisible() const { return _visible; }

    QWidget* content() const { return _content; }
    QFrame* bar() const { return _bar; }
    QScrollArea* barScroll() const { return _scroll; }
    double measuredBarHeight() const { return _measured; }
    // The content's free band now (it moves while the animation runs) and where it is heading.
    double contentInset() const { return _inset; }
    double targetInset() const;
    double maxBarHeight() const;

    // A report of the bar's laid-out height (the size reporter); small changes are ignored.
    void handleToolbarSize(double height);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void placeChildren();
    void animateInset();

    QWidget* _content;
    QFrame* _bar;
    QScrollArea* _scroll;
    QWidget* _toolbar;
    int _maxWidth;
    bool _visible = false;
    double _measured = 0;
    double _inset = 0;
    QVariantAnimation* _animation;
    bool _reportQueued = false;
};

}  // namespace shelvora
