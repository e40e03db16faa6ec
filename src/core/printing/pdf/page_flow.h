#pragma once

#include <functional>

#include "core/printing/pdf/pdf_surface.h"

namespace shelvora::pdf {

// Places blocks one under another in the body area of the pages, starting a further page when a
// block does not fit below the last one. A block taller than a whole page is placed at the top of
// a page and runs over its end.
class PageFlow {
public:
    // `onNewPage` decorates each further page (header, footer) after it has started.
    PageFlow(Surface& surface, double top, double bottom, std::function<void()> onNewPage = {},
             const PageFormat* nextPageFormat = nullptr);

    double y() const { return _y; }
    double top() const { return _top; }
    double bottom() const { return _bottom; }
    bool atPageTop() const { return _y <= _top + 0.01; }
    bool fits(double height) const { return _y + height <= _bottom + 0.01; }

    // Moves down by `height`; a gap that ends below the body is lost at the next page break.
    void gap(double height);
    // Reserves `height` and answers where the block starts.
    double place(double height);
    void breakPage();

private:
    Surface& _surface;
    double _top;
    double _bottom;
    double _y;
    std::function<void()> _onNewPage;
    const PageFormat* _nextPageFormat;
};

}  // namespace shelvora::pdf
