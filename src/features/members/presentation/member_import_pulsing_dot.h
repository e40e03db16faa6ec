#pragma once

#include <QWidget>

#include "core/widgets/ui_timer.h"

class QVariantAnimation;

namespace shelvora {

// The red dot after the number of a preview page that holds rows with errors. It pulses between
// scale 0.72 and 1.18 (opacity 0.58 to 1): each run takes 950 ms plus 140 ms per page index
// modulo 5, and the first starts after 120 ms per page index modulo 6, so neighbouring dots do
// not beat together.
class MemberImportPulsingDot : public QWidget {
    Q_OBJECT
public:
    explicit MemberImportPulsingDot(int pageIndex, QWidget* parent = nullptr);
    ~MemberImportPulsingDot() override;

    static int runMilliseconds(int pageIndex) { return 950 + (pageIndex % 5) * 140; }
    static int startDelayMilliseconds(int pageIndex) { return (pageIndex % 6) * 120; }

    int pageIndex() const { return _pageIndex; }
    bool isPulsing() const;
    double scale() const;
    double opacity() const;
    QSize sizeHint() const override { return {13, 13}; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    int _pageIndex;
    QVariantAnimation* _controller = nullptr;
    UiTimer _delay;
};

}  // namespace shelvora
