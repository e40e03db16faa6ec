#pragma once

#include <QAbstractButton>

#include <optional>

namespace shelvora {

// One sidebar row: a top-level item or group header, or a group entry. Wide rows show the icon,
// the label and a trailing chevron or "(count)"; rail rows show the icon alone with a tooltip.
// Space and Enter choose the row; Up and Down move to the neighbouring row.
class NavigationSidebarRow : public QAbstractButton {
    Q_OBJECT
public:
    struct Look {
        QString iconKey;
        QString label;
        bool subItem = false;
        bool active = false;
        bool wide = true;
        std::optional<bool> chevronExpanded;  // group headers only
        std::optional<long long> count;       // known counts only
        QString compactCount;
    };

    explicit NavigationSidebarRow(Look look, QWidget* parent = nullptr);

    const Look& look() const { return _look; }
    // The count beside the label (none: no count); the row is redrawn in place.
    void setCount(std::optional<long long> count, QString compactCount);
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    Look _look;
    bool _hovered = false;
};

// The line icon of a sidebar row or destination by its key, drawn at `size` pixels.
QPixmap navigationIcon(const QString& key, int size, const QColor& colour);

}  // namespace shelvora
