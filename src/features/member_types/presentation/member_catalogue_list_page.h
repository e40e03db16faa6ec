#pragma once

#include <QString>
#include <QStringList>
#include <QWidget>

#include <functional>
#include <string>
#include <string_view>

#include "features/member_types/presentation/member_catalogue_ui.h"

class QLabel;
class QScrollArea;
class QVBoxLayout;
class QLineEdit;
class QPushButton;

namespace shelvora {

class AppConfig;
class MainPageHeader;

// The frame the member types and membership plans pages share: the workspace header, the header
// card with its count, "Refresh" and the add button, the filter card with the search field and the
// status select, the message bar, the busy line, the loading card and the table (or, on narrow
// windows, one card per entry when the page offers them). It reloads the list when the mode, the organization or
// the active library changes, never after the page's own changes.
class MemberCatalogueListPage : public QWidget {
    Q_OBJECT
public:
    QLabel* messageLabel() const { return _message; }
    QLineEdit* searchField() const { return _search; }
    AppSelectField<std::string>* statusFilter() const { return _statusFilter; }
    MainPageHeader* workspaceHeader() const { return _workspaceHeader; }
    // The list's table; replaced at every rebuild.
    SmallDataTable* table() const { return _table; }
    // The widget of a table cell, or null.
    QWidget* cellWidget(int row, int column) const { return catalogueTableCell(_table, row, column); }
    QPushButton* addButton() const { return _add; }
    QPushButton* refreshButton() const { return _refresh; }
    QLabel* busyLine() const { return _busyLine; }
    bool isBusy() const { return _busy; }
    bool isLoading() const { return _loading; }
    bool isRefreshing() const { return _refreshing; }
    // The narrow layout: one card per entry in place of the table.
    bool showsCards() const { return _table != nullptr && _table->showsCards(); }

    // Reads the list again; with `showLoading` the loading card stands in for the table meanwhile.
    virtual void load(bool showLoading = true) = 0;
    // "Refresh": ignored while refreshing or busy; the table stays on screen.
    void refresh();

protected:
    struct Frame {
        QString objectName;  // the page's; its parts are named after it
        QString title;
        QString addLabel;
        QString searchHint;
        CatalogueTableShape table;
        QString iconKey;  // the sidebar's icon of the page
        int filterNarrowBelow = 720;
        int statusSelectWidth = 240;  // 0: the search field takes twice the select's share
    };

    MemberCatalogueListPage(AppConfig& config, std::function<void()> onClose, MemberCatalogueServices services,
                            const Frame& frame, QWidget* parent);

    // Fills the table (and the cards, when the page has them) from the page's list; called after
    // every change the page shows.
    virtual void rebuildTable() = 0;
    // Puts a new table with these rows (or the empty text) in place of the old one.
    void showRows(std::vector<CatalogueTableRow> rows, const QString& emptyText);

    // Every message set clears the other one.
    void setMessages(const QString& success, const QString& error);
    // A load starts: the error goes, the loading card shows when asked.
    void beginLoad(bool showLoading);
    // A load ended (either way).
    void endLoad();
    void setBusy(bool busy);
    // The status filter's value ("all", "active", "inactive") and the search text trimmed and
    // lower-cased; entries compare their text folded the same way.
    std::string statusChoice() const;
    std::string searchNeedle() const;
    static std::string foldForSearch(std::string_view text);
    // The count pill shows every loaded entry, before filtering.
    void setCount(std::size_t count);

    AppConfig& _config;
    MemberCatalogueServices _services;

private:
    // Mode, organization and active library, joined with "|".
    std::string reloadKey() const;
    void configChanged();
    void render();

    bool _loading = true;
    bool _busy = false;
    bool _refreshing = false;
    QString _success, _error;
    std::string _reloadKey;
    MainPageHeader* _workspaceHeader = nullptr;
    QLabel* _count = nullptr;
    QPushButton* _refresh = nullptr;
    QPushButton* _add = nullptr;
    QLineEdit* _search = nullptr;
    AppSelectField<std::string>* _statusFilter = nullptr;
    QLabel* _message = nullptr;
    QLabel* _busyLine = nullptr;
    QLabel* _loadingCard = nullptr;
    CatalogueTableShape _shape;
    QString _tableName;
    QVBoxLayout* _tableHost = nullptr;
    QWidget* _tableArea = nullptr;
    SmallDataTable* _table = nullptr;
};

}  // namespace shelvora
