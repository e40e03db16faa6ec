#pragma once

#include <QDialog>
#include <QPushButton>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "core/widgets/async_task.h"
#include "core/widgets/file_path_dialogs.h"
#include "features/library_locations/data/shelf_items_repository.h"

class QLabel;
class QLineEdit;
class QToolButton;
class QVBoxLayout;

namespace shelvora {

class AppConfig;
class DataPagination;
class SmallDataTable;

// What the shelf items dialog reaches outside itself.
struct ShelfItemsDialogServices {
    // A repository for one load or export (made anew on the current settings).
    std::function<std::shared_ptr<ShelfItemsRepository>()> repository;
    std::function<std::string()> organizationId;
    std::function<std::string()> libraryId;
    // Calls `changed` on the UI thread after every settings change while `owner` lives.
    std::function<void(QObject* owner, std::function<void()> changed)> watchSettings;
    SavePathPicker savePath;  // empty: the platform save dialog

    static ShelfItemsDialogServices forAppConfig(AppConfig& config);
};

// The copies standing on one shelf of the active library: search, pages, covers, and export of the
// whole searched list. Locked open while an export runs.
class ShelfItemsDialog : public QDialog {
    Q_OBJECT
public:
    using Json = nlohmann::ordered_json;

    ShelfItemsDialog(ShelfItemsDialogServices services, std::string organizationId, std::string libraryId,
                     std::string locationCode, std::string locationName, QWidget* parent = nullptr);
    ~ShelfItemsDialog() override;

    void load();
    void searchItems();
    void goToPage(int pageIndex);
    void setPageSize(int size);
    void exportItems(const std::string& format);

    const std::vector<Json>& items() const { return _items; }
    bool isLoading() const { return _loading; }
    bool isExporting() const { return _exporting; }
    long long total() const { return _total; }
    int pageIndex() const { return _page; }
    int pageSize() const { return _pageSize; }
    QString errorText() const { return _errorText; }
    QString titleText() const;
    QString progressText() const;
    QLineEdit* searchField() const { return _search; }
    QPushButton* exportCsvButton() const { return _exportCsv; }
    QPushButton* exportPdfButton() const { return _exportPdf; }
    QPushButton* closeButton() const { return _close; }
    SmallDataTable* table() const { return _table; }
    DataPagination* pagination() const { return _pagination; }

    void reject() override;

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void scopeChanged();
    void rebuild();
    void notify(const QString& message, bool success);
    QWidget* cover(const Json& item, QWidget* parent);

    ShelfItemsDialogServices _services;
    std::string _organizationId;
    std::string _libraryId;
    std::string _code;
    std::string _name;
    std::vector<Json> _items;
    bool _loading = true;
    bool _exporting = false;
    bool _shown = false;
    QString _errorText;
    std::optional<std::string> _scopeKey;
    std::string _query;
    int _page = 0;
    int _pageSize = 25;
    long long _total = 0;
    long long _exportDone = 0;
    long long _exportTotal = 0;
    RequestSequence _loads;

    QLabel* _title = nullptr;
    QToolButton* _closeIcon = nullptr;
    QLineEdit* _search = nullptr;
    QPushButton* _searchButton = nullptr;
    QVBoxLayout* _bodyArea = nullptr;
    QWidget* _body = nullptr;
    SmallDataTable* _table = nullptr;
    DataPagination* _pagination = nullptr;
    QLabel* _progress = nullptr;
    QPushButton* _exportCsv = nullptr;
    QPushButton* _exportPdf = nullptr;
    QPushButton* _close = nullptr;
};

// The pill that shows a shelf's item count and opens its items.
class ShelfItemsCountButton : public QPushButton {
    Q_OBJECT
public:
    ShelfItemsCountButton(long long count, const QString& label, std::function<void()> onPressed,
                          QWidget* parent = nullptr);
};

}  // namespace shelvora
