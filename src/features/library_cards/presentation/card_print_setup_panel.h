#pragma once

#include <QFrame>
#include <QPointer>

#include <string>
#include <vector>

#include "features/library_cards/domain/card_print_setup.h"

class QPushButton;
class QTableWidget;

namespace shelvora {

class CardRowActions;
class LibraryCardsPage;

// The print setup manager of the Page Layout tab (page layouts) or the Printer Settings tab
// (printer profiles): built-in presets then the saved entries, each with its one-line summary, its
// kind and the default chip, and their actions; Import and Create in the header, and on Printer
// Settings the system printer. It keeps no state: its rows come from the page on every redraw.
class CardPrintSetupPanel : public QFrame {
    Q_OBJECT
public:
    CardPrintSetupPanel(LibraryCardsPage* page, library_cards::CardPrintSettingsTab tab, QWidget* parent = nullptr);

    void render();

    const std::vector<library_cards::CardPrintSetupRow>& rows() const { return _rows; }
    QTableWidget* table() const { return _table; }
    QPushButton* importButton() const { return _import; }
    QPushButton* createButton() const { return _create; }
    // On Printer Settings only.
    QPushButton* printerButton() const { return _printer; }
    // Made on demand when the row has not come into view yet.
    CardRowActions* rowActions(int row);

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void renderTable();
    // The cell widgets of a row are made when the row comes into view, so that a long list opens
    // at once.
    void makeVisibleRows();
    void makeRow(int row);
    std::vector<bool> _made;
    bool _inlineForm = false;

    QPointer<LibraryCardsPage> _page;
    library_cards::CardPrintSettingsTab _tab;
    std::vector<library_cards::CardPrintSetupRow> _rows;
    std::string _tableShape;
    QTableWidget* _table = nullptr;
    QPushButton* _import = nullptr;
    QPushButton* _create = nullptr;
    QPushButton* _printer = nullptr;
};

}  // namespace shelvora
