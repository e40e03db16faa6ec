#pragma once

#include <functional>

namespace shelvora::pdf {

// While the scope lasts, a painting surface on this thread reports each page it has finished
// before it starts the next one, so a print run can count pages and stop between them (the
// callback may throw to end the painting). Scopes nest; the innermost one is told.
class PageProgressScope {
public:
    explicit PageProgressScope(std::function<void()> pageFinished);
    ~PageProgressScope();
    PageProgressScope(const PageProgressScope&) = delete;
    PageProgressScope& operator=(const PageProgressScope&) = delete;

    // Called by the surface before it starts a further page; nothing happens outside a scope.
    static void pageFinished();

private:
    std::function<void()> _pageFinished;
    PageProgressScope* _outer = nullptr;
};

}  // namespace shelvora::pdf
