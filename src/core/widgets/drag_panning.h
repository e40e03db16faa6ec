#pragma once

class QAbstractScrollArea;

namespace shelvora {

// Drag panning for a scroll area: touch always pans its content; `withMouse` lets a left-button
// drag (mouse, trackpad, stylus) pan it too. A press is let through at once, so clicks still
// reach the cells, and the content never overshoots its edges.
void setDragPanning(QAbstractScrollArea* area, bool withMouse);

}  // namespace shelvora
