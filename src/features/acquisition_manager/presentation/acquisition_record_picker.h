#pragma once

#include <QDialog>

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "features/acquisition_manager/domain/acquisition_item.h"

class QLabel;
class QLineEdit;
class QListWidget;
class QProgressBar;
class QPushButton;
class QToolButton;

namespace shelvora {

class DataPagination;

// A small chooser of one record: acquisition records of any status, the library's recorded
// expenses ("expenses") or its catalogue records ("catalogs"), searched and paged by the
// repository. A tapped row closes it with that record; "Close" or a tap outside closes it with
// nothing. Only the newest load's answer is shown, and none after closing.
class AcquisitionRecordPicker : public QDialog {
    Q_OBJECT
public:
    using List = std::function<AcquisitionPage(const std::string& resource, long long page, long long perPage,
                                               const std::string& search)>;

    AcquisitionRecordPicker(List list, std::string resource, QWidget* parent = nullptr);
    ~AcquisitionRecordPicker() override;

    // Opens the picker and answers the chosen record.
    static std::optional<AcquisitionItem> choose(QWidget* parent, List list, const std::string& resource);

    void load();
    void search(const QString& text);
    void goToPage(int pageIndex);
    void setPageSize(int size);
    void choose(int row);
    const std::optional<AcquisitionItem>& chosen() const { return _chosen; }

    const std::vector<AcquisitionItem>& records() const { return _records; }
    long long total() const { return _total; }
    int page() const { return _page; }
    int pageSize() const { return _pageSize; }
    bool isLoading() const { return _loading; }
    bool hasFailed() const { return _failed; }
    QLineEdit* searchField() const { return _search; }
    QListWidget* list() const { return _list; }
    QLabel* emptyLabel() const { return _empty; }
    QPushButton* retryButton() const { return _retry; }
    DataPagination* pagination() const { return _pagination; }

public slots:
    void done(int result) override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void render();

    List _listCall;
    std::string _resource;
    int _page = 1;
    int _pageSize = 25;
    long long _total = 0;
    int _loads = 0;
    bool _loading = false;
    bool _failed = false;
    std::vector<AcquisitionItem> _records;
    std::optional<AcquisitionItem> _chosen;

    QLineEdit* _search = nullptr;
    QProgressBar* _progress = nullptr;
    QListWidget* _list = nullptr;
    QLabel* _empty = nullptr;
    QPushButton* _retry = nullptr;
    DataPagination* _pagination = nullptr;
};

}  // namespace shelvora
