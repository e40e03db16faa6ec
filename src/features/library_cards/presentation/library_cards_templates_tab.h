#pragma once

#include <QFrame>
#include <QPointer>

#include <string>
#include <vector>

class QBoxLayout;
class QPushButton;
class QTableWidget;

namespace shelvora {

class CardRowActions;
class LibraryCardsPage;
class LibraryCardsPreviewPanel;

// The Card Templates tab: the table of templates (name, kind, actions) with Import and Add New
// Template beside the preview of the selected one. It draws from the page and changes nothing
// itself: every action is an operation of the page.
class LibraryCardsTemplatesTab : public QFrame {
    Q_OBJECT
public:
    LibraryCardsTemplatesTab(LibraryCardsPage* page, QWidget* parent = nullptr);

    void render();

    QTableWidget* table() const { return _table; }
    QPushButton* importButton() const { return _import; }
    QPushButton* addButton() const { return _add; }
    LibraryCardsPreviewPanel* previewPanel() const { return _preview; }
    // The actions cell of a row, and the name button that selects its template (made now when the
    // row has not been in view yet).
    CardRowActions* rowActions(int row) const;
    QPushButton* nameButton(int row) const;
    // How many rows have their cell widgets so far.
    int builtRowCount() const;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void renderTable();
    // Gives the rows in view, and those near them, their cell widgets.
    void buildShownRows();
    void buildRow(int row);

    QPointer<LibraryCardsPage> _page;
    std::string _tableShape;
    std::vector<bool> _builtRows;
    bool _inlineForm = true;
    QBoxLayout* _columns = nullptr;
    QTableWidget* _table = nullptr;
    QPushButton* _import = nullptr;
    QPushButton* _add = nullptr;
    LibraryCardsPreviewPanel* _preview = nullptr;
};

}  // namespace shelvora
