#pragma once

#include <QWidget>

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "features/member_types/presentation/member_catalogue_ui.h"
#include "core/models/member_type.h"

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTableWidget;

namespace shelvora {

class AppConfig;

// The organization's member types: search, status filter, status switch, typed-name delete,
// audit history and the editor. Every call runs through runInBackground; the list changes in
// place from the service's answers.
class MemberTypesPage : public QWidget {
    Q_OBJECT
public:
    MemberTypesPage(AppConfig& config, std::function<void()> onClose, MemberCatalogueServices services = {},
                   QWidget* parent = nullptr);

    const std::vector<MemberType>& memberTypes() const { return _types; }
    std::vector<MemberType> filteredTypes() const;
    QTableWidget* table() const { return _table; }
    QLabel* messageLabel() const { return _message; }
    QLineEdit* searchField() const { return _search; }
    QComboBox* statusFilter() const { return _statusFilter; }
    bool isBusy() const { return _busy; }
    bool isLoading() const { return _loading; }

    void load();
    void openEditor(const std::optional<MemberType>& type);
    void toggleStatus(const MemberType& type);
    void deleteType(const MemberType& type);
    void showAudit(const MemberType& type);

private:
    void rebuildTable();
    void setMessages(const QString& success, const QString& error);
    void replaceType(const MemberType& type);
    std::string editorTenantId() const;

    AppConfig& _config;
    MemberCatalogueServices _services;
    std::vector<MemberType> _types;
    std::vector<MemberTypeTemplate> _templates;
    std::optional<std::string> _tenantId;
    std::optional<std::string> _organizationType;
    bool _loading = true;
    bool _busy = false;
    QString _success, _error;
    QLineEdit* _search = nullptr;
    QComboBox* _statusFilter = nullptr;
    QLabel* _count = nullptr;
    QLabel* _message = nullptr;
    QTableWidget* _table = nullptr;
    QPushButton* _refresh = nullptr;
};

}  // namespace shelvora
