#include "core/printing/pdf/page_flow.h"

namespace shelvora::pdf {

PageFlow::PageFlow(Surface& surface, double top, double bottom, std::function<void()> onNewPage,
                   const PageFormat* nextPageFormat)
    : _surface(surface), _top(top), _bottom(bottom), _y(top), _onNewPage(std::move(onNewPage)),
      _nextPageFormat(nextPageFormat) {}

void PageFlow::gap(double height) { _y += height; }

double PageFlow::place(double height) {
    if (!fits(height) && !atPageTop()) breakPage();
    const double at = _y;
    _y += height;
    return at;
}

void PageFlow::breakPage() {
    _surface.newPage(_nextPageFormat);
    _y = _top;
    if (_onNewPage) _onNewPage();
}

}  // namespace shelvora::pdf
