#pragma once

#include <QDialog>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

class QLabel;
class QProgressBar;
class QPushButton;
class QStackedWidget;
class QVBoxLayout;

namespace shelvora {

class AppConfig;
class DataQualityRepository;
class QualityPagination;
class TableActionMenu;

// The record a reviewer chose in the finding dialog, and whether to open it for editing.
struct QualityRecordChoice {
    nlohmann::ordered_json entity;
    bool edit = false;
};

// The records of one finding, 25 a page, under the category's guidance and the finding's
// evidence; member and catalogue records offer "Open record" and, where allowed, "Edit", which
// close the dialog with that choice. Once the configuration's scope differs from the one the
// dialog opened with, the records give way to the role message.
class QualityFindingDialog : public QDialog {
    Q_OBJECT
public:
    using Json = nlohmann::ordered_json;

    QualityFindingDialog(AppConfig& config, std::shared_ptr<DataQualityRepository> repository, std::string scanId,
                         Json finding, std::string openedSignature, std::function<std::string()> signatureOf,
                         QWidget* parent = nullptr);

    const std::optional<QualityRecordChoice>& choice() const { return _choice; }
    void load();
    void goToPage(long long page);

    // State, for tests.
    const std::vector<Json>& items() const { return _items; }
    bool isLoading() const { return _loading; }
    bool loadFailed() const { return _loadFailed; }
    bool showsRecords() const;
    QLabel* roleMessage() const { return _denied; }
    std::vector<TableActionMenu*> actionMenus() const { return _menus; }
    std::vector<QLabel*> recordLabels() const { return _labels; }
    QPushButton* retryButton() const { return _retry; }
    QualityPagination* pager() const { return _pager; }

protected:
    void changeEvent(QEvent* event) override;

private:
    void build();
    void render();
    void choose(const Json& entity, bool edit);

    AppConfig& _config;
    std::shared_ptr<DataQualityRepository> _repository;
    std::string _scanId;
    Json _finding;
    std::string _openedSignature;
    std::function<std::string()> _signatureOf;
    std::optional<QualityRecordChoice> _choice;
    std::vector<Json> _items;
    long long _page = 1;
    long long _total = 0;
    std::uint64_t _loadRequest = 0;
    bool _loading = true;
    bool _loadFailed = false;

    QLabel* _title = nullptr;
    QStackedWidget* _stack = nullptr;
    QLabel* _denied = nullptr;
    QLabel* _guidance = nullptr;
    QLabel* _evidence = nullptr;
    QLabel* _advice = nullptr;
    QProgressBar* _loadingBar = nullptr;
    QPushButton* _retry = nullptr;
    QVBoxLayout* _records = nullptr;
    QualityPagination* _pager = nullptr;
    QPushButton* _close = nullptr;
    std::vector<TableActionMenu*> _menus;
    std::vector<QLabel*> _labels;
};

}  // namespace shelvora
