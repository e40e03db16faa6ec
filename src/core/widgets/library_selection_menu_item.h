#pragma once

#include <QColor>
#include <QString>
#include <QWidget>

class QLabel;
class QVariantAnimation;

namespace shelvora {

// One library in a library selector menu: an optional badge, then the name in bold over up to
// three lines, teal when it is the active library. The background eases to its hover or selected
// tint over 120 ms. The menu, not the item, handles the choice.
class LibrarySelectionMenuItem : public QWidget {
    Q_OBJECT
public:
    static constexpr int kMaxLines = 3;

    // `badge` (may be null) is taken over by the item.
    LibrarySelectionMenuItem(const QString& libraryId, const QString& name, bool selected, QWidget* badge = nullptr,
                             QWidget* parent = nullptr);

    QString libraryId() const { return _libraryId; }
    bool isHovered() const { return _hovered; }
    // The name as drawn: cut after the third line with an ellipsis.
    QString shownName() const;
    // The colour the background is heading for.
    QColor targetBackground() const;

protected:
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void animateBackground();
    void refreshName();

    QString _libraryId;
    QString _name;
    bool _selected;
    bool _hovered = false;
    QLabel* _label = nullptr;
    QColor _background = Qt::transparent;
    QVariantAnimation* _fade = nullptr;
};

}  // namespace shelvora
