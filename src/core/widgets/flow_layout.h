#pragma once

#include <QLayout>
#include <QList>
#include <QPointer>

namespace shelvora {

// Lays its widgets out in reading order, each at its size hint, and wraps to a new line when the
// next one does not fit; right-to-left interfaces fill each line from the right. Lines are as high
// as their tallest item and their items are centred on it, or set at its top or bottom when the
// item's alignment (QLayout::setAlignment) says so.
class FlowLayout final : public QLayout {
public:
    explicit FlowLayout(QWidget* parent = nullptr, int horizontalSpacing = 12, int verticalSpacing = 12);
    ~FlowLayout() override;

    void addItem(QLayoutItem* item) override;
    int count() const override;
    QLayoutItem* itemAt(int index) const override;
    QLayoutItem* takeAt(int index) override;
    Qt::Orientations expandingDirections() const override;
    bool hasHeightForWidth() const override;
    int heightForWidth(int width) const override;
    QSize minimumSize() const override;
    QSize sizeHint() const override;
    void setGeometry(const QRect& rect) override;
    // The widget (one of this layout's) that stretches to the end of its line; null for none.
    void setLineFiller(QWidget* widget);
    // Whether each line is set against the end side (an action bar) instead of the start.
    void setEndAligned(bool endAligned);

private:
    int arrange(const QRect& rect, bool apply) const;

    QList<QLayoutItem*> _items;
    QPointer<QWidget> _filler;  // let go when the widget is destroyed
    bool _endAligned = false;
    int _horizontalSpacing;
    int _verticalSpacing;
};

}  // namespace shelvora
