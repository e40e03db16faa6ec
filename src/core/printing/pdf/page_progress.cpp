#include "core/printing/pdf/page_progress.h"

#include <utility>

namespace shelvora::pdf {
namespace {

thread_local PageProgressScope* innermostPageProgress = nullptr;

}  // namespace

PageProgressScope::PageProgressScope(std::function<void()> pageFinished)
    : _pageFinished(std::move(pageFinished)), _outer(innermostPageProgress) {
    innermostPageProgress = this;
}

PageProgressScope::~PageProgressScope() { innermostPageProgress = _outer; }

void PageProgressScope::pageFinished() {
    if (innermostPageProgress != nullptr && innermostPageProgress->_pageFinished) innermostPageProgress->_pageFinished();
}

}  // namespace shelvora::pdf
