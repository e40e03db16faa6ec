#pragma once

#include <QFrame>
#include <QPointer>

#include <string>
#include <vector>

#include "core/domain/library_cards/preview_sample.h"

class QBoxLayout;
class QLabel;
class QLineEdit;
class QPushButton;
class QTableWidget;

namespace shelvora {

template <typename T>
class AppSelectField;
class LibraryCardsPage;
class LibraryCardsPreviewPanel;

// The Generate Cards tab: the searchable, sortable table of card lists with ticking and
// deletion, the template choice and "Generate" beside the preview panel. It draws from the page
// and changes nothing itself: every action is an operation of the page.
class LibraryCardsGenerateTab : public QFrame {
    Q_OBJECT
public:
    LibraryCardsGenerateTab(LibraryCardsPage* page, QWidget* parent = nullptr);

    void render();

    QLineEdit* searchField() const { return _search; }
    QTableWidget* table() const { return _table; }
    QLabel* emptyNotice() const { return _empty; }
    QLabel* loadingNotice() const { return _loadingNotice; }
    QLabel* countLine() const { return _count; }
    QLabel* selectedChip() const { return _selectedChip; }
    QLabel* totalChip() const { return _totalChip; }
    QWidget* selectionBar() const { return _bar; }
    QPushButton* barGenerateButton() const { return _barGenerate; }
    QPushButton* generateButton() const { return _generate; }
    QPushButton* createListButton() const { return _createList; }
    QPushButton* guideButton() const { return _guide; }
    AppSelectField<std::string>* templateField() const { return _template; }
    LibraryCardsPreviewPanel* previewPanel() const { return _preview; }
    // The delete button of a shown row.
    QPushButton* deleteButton(int row) const;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void renderTable();

    QPointer<LibraryCardsPage> _page;
    std::vector<library_cards::Json> _rows;
    std::string _tableShape;  // what the table was last drawn from
    QBoxLayout* _columns = nullptr;
    QLineEdit* _search = nullptr;
    QLabel* _loadingNotice = nullptr;
    QTableWidget* _table = nullptr;
    QLabel* _empty = nullptr;
    QWidget* _bar = nullptr;
    QLabel* _barCount = nullptr;
    QPushButton* _barGenerate = nullptr;
    QLabel* _count = nullptr;
    AppSelectField<std::string>* _template = nullptr;
    QPushButton* _generate = nullptr;
    QLabel* _selectedChip = nullptr;
    QLabel* _totalChip = nullptr;
    QPushButton* _createList = nullptr;
    QPushButton* _guide = nullptr;
    LibraryCardsPreviewPanel* _preview = nullptr;
};

}  // namespace shelvora
