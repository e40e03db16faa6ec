#pragma once

#include <QString>
#include <QStringList>
#include <QWidget>

#include <functional>
#include <string>
#include <string_view>

#include "features/member_types/presentation/member_catalogue_ui.h"

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTableWidget;

namespace shelvora {

class AppConfig;

// The frame the member types and membership plans pages share: the header with its count,
// "Refresh" and the add button, the search field and status filter, the message bar, the busy
// line, the loading card and the table. It reloads the list when the mode, the organization or
// the active library changes, never after the page's own changes.
class MemberCatalogueListPage : public QWidget {
    Q_OBJECT
public:
    QLabel* messageLabel() const { return _message; }
    QLineEdit* searchField() const { return _search; }
    QComboBox* statusFilter() const { return _statusFilter; }
    QTableWidget* table() const { return _table; }
    QPushButton* addButton() const { return _add; }
    QPushButton* refreshButton() const { return _refresh; }
    QLabel* busyLine() const { return _busyLine; }
    bool isBusy() const { return _busy; }
    bool isLoading() const { return _loading; }
    bool isRefreshing() const { return _refreshing; }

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
        QStringList columns;
        QList<int> columnWidths;  // one per column; the last one stretches
        int rowHeight = 64;
    };

    MemberCatalogueListPage(AppConfig& config, std::function<void()> onClose, MemberCatalogueServices services,
                            const Frame& frame, QWidget* parent);

    // Fills the table from the page's list; called after every change the page shows.
    virtual void rebuildTable() = 0;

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
    QLabel* _count = nullptr;
    QPushButton* _refresh = nullptr;
    QPushButton* _add = nullptr;
    QLineEdit* _search = nullptr;
    QComboBox* _statusFilter = nullptr;
    QLabel* _message = nullptr;
    QLabel* _busyLine = nullptr;
    QLabel* _loadingCard = nullptr;
    QTableWidget* _table = nullptr;
};

}  // namespace shelvora
