#pragma once

#include <QFrame>
#include <QIcon>
#include <QPixmap>
#include <QPointer>
#include <QString>

#include <functional>
#include <vector>

class QLineEdit;
class QListView;

namespace shelvora {

// One choice as the menu shows it: the field turns its typed items into these.
struct SelectMenuRow {
    QString label;
    QIcon icon;
    QString valueText;
    bool selected = false;
    // Prepared once for the search.
    QString searchText;
    QString searchDigits;
};

class SelectMenuModel;

// The floating menu of a select field, inside the window: an optional search box over the list of
// matching rows. Rows are drawn by a delegate, so only the visible ones cost anything. A press
// anywhere outside it closes it without reaching what lies beneath; scrolling the area that holds
// the field closes it too. Enter or Space on a row, or a click, chooses it; Esc closes.
class SelectMenuPanel : public QFrame {
    Q_OBJECT
public:
    static constexpr int kRowHeight = 44;
    static constexpr int kIconRowHeight = 48;

    // `field` is the box the menu belongs to; the panel becomes a child of its window.
    SelectMenuPanel(QWidget* field, bool searchable, const QString& searchHint);
    ~SelectMenuPanel() override;

    void setRows(std::vector<SelectMenuRow> rows);
    // Places the panel for the field's current position.
    void place();
    // Shows it and gives the keyboard to the search box, else to the list.
    void open();

    QLineEdit* searchBox() const { return _search; }
    QListView* list() const { return _list; }
    // The rows listed now, as indexes into the rows given.
    std::vector<int> visibleRows() const;
    QString query() const;
    bool opensUpward() const { return _upward; }

signals:
    void chosen(int row);
    // Asked to close (outside press, scroll, Esc); the field removes the panel.
    void dismissRequested();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    int contentHeight() const;
    void paintBackground(QPixmap& target, bool dark) const;
    void chooseCurrent();

    QPointer<QWidget> _field;
    QLineEdit* _search = nullptr;
    QListView* _list = nullptr;
    SelectMenuModel* _model = nullptr;
    bool _upward = false;
    // The card and its shadow, drawn again only when the size or the theme changes.
    QPixmap _background;
    bool _backgroundDark = false;
};

}  // namespace shelvora
