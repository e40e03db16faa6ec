#pragma once

#include <QObject>
#include <QPointer>

class QHeaderView;
class QWidget;

namespace shelvora {

// Keeps a small widget (a select-all tick box) centred over one section of a table header, in
// either reading direction, as the header is resized, scrolled or its sections change. The
// widget must be a child of the header; the overlay lives as long as the header.
class HeaderSectionOverlay final : public QObject {
public:
    static HeaderSectionOverlay* keep(QHeaderView* header, int section, QWidget* widget);

    void setSection(int section);
    // Moves the widget over its section now.
    void place();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    HeaderSectionOverlay(QHeaderView* header, int section, QWidget* widget);

    QHeaderView* _header;
    int _section;
    QPointer<QWidget> _widget;
};

}  // namespace shelvora
