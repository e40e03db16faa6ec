#pragma once

#include <QString>
#include <QWidget>

#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/widgets/app_select_field.h"
#include "core/widgets/async_task.h"
#include "features/collection_manager/data/collection_material_type_settings_repository.h"
#include "core/domain/collection/collection_material_type_preset.h"
#include "features/collection_manager/domain/material_type_editor_result.h"

class QLineEdit;
class QPushButton;
class QLabel;
class QVBoxLayout;

namespace shelvora {

class AppConfig;
class MaterialTypeEditorOpener;
class MaterialTypeInlineNotice;
class SmallDataTable;
class AppLocalizations;

// What the material types page reaches: the settings repository (created once), the editor, the
// delete question, the overview and the signed-in user's permissions. Tests give fakes.
struct CollectionMaterialTypesPageServices {
    std::shared_ptr<CollectionMaterialTypeSettingsRepository> repository;
    std::shared_ptr<MaterialTypeEditorOpener> editor;
    // Answers whether the librarian confirmed the delete question.
    std::function<bool(QWidget* parent, const QString& title, const QString& question)> confirmDelete;
    std::function<void(QWidget* parent, const CollectionMaterialTypePreset& type,
                       const CollectionMaterialTypeSettings& settings)>
        showOverview;
    std::function<bool(std::string_view permission)> hasPermission;
    std::function<void()> onClose;

    // The repository over the application's mode and store, the real dialogs and the session's
    // permissions.
    static CollectionMaterialTypesPageServices forAppConfig(AppConfig& config, std::function<void()> onClose);
};

// The workspace page on which staff choose the material types cataloguing offers and the
// default one, and add, configure, copy, edit and delete types. Every repository call runs off
// the UI thread; only the newest load changes the page, and a failed load keeps every save off
// until a later load succeeds.
class CollectionMaterialTypesPage : public QWidget {
    Q_OBJECT
public:
    CollectionMaterialTypesPage(AppConfig& config, CollectionMaterialTypesPageServices services,
                                QWidget* parent = nullptr);
    ~CollectionMaterialTypesPage() override;

    // The merged list the table filters: the built-ins, then the organization's own types.
    std::vector<CollectionMaterialTypePreset> allTypes() const;
    std::vector<CollectionMaterialTypePreset> filteredTypes() const;
    const CollectionMaterialTypeSettings& settings() const { return _settings; }
    const std::string& busyKey() const { return _busyKey; }
    bool isLoading() const { return _loading; }
    bool loadFailed() const { return _loadFailed; }
    QString notice() const { return _notice; }
    QString error() const { return _error; }

    QLineEdit* searchField() const { return _search; }
    AppSelectField<std::string>* natureFilter() const { return _natureFilter; }
    QPushButton* refreshButton() const { return _refresh; }
    QPushButton* addButton() const { return _add; }
    QLabel* countLabel() const { return _count; }
    SmallDataTable* table() const { return _table; }
    MaterialTypeInlineNotice* inlineNotice() const { return _inlineNotice; }
    // The widget of a cell of the row-th shown row (columns: cataloguing, type, default, nature,
    // record type, source, actions), or null.
    QWidget* cellWidget(int row, int column) const;

    // The actions the page offers; the tests and the row widgets call them.
    void refresh();
    void toggleVisible(const CollectionMaterialTypePreset& type);
    void setDefault(const CollectionMaterialTypePreset& type);
    void openEditor(const std::optional<CollectionMaterialTypePreset>& type);
    void openConfigure(const CollectionMaterialTypePreset& type);
    void openCopy(const CollectionMaterialTypePreset& type);
    void openOverview(const CollectionMaterialTypePreset& type);
    void saveEditorResult(const MaterialTypeEditorResult& result,
                          const std::optional<CollectionMaterialTypePreset>& originalType);
    void deleteCustomType(const CollectionMaterialTypePreset& type);

    // The text shown when a create failed.
    static QString createFailureMessage(const AppLocalizations& localizations, const std::exception_ptr& failure);

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    bool wantsCards() const;
    void loadSettings(std::function<void(bool loaded)> done);
    void setMessages(QString notice, QString error);
    void render();
    // Builds the table over every type, then hides those the search and nature leave out.
    void rebuildTable();
    // Hides and shows the built rows for the search and nature, without remaking them.
    void applyFilter();
    bool can(std::string_view permission) const;
    std::vector<std::string> availableKeys() const;

    AppConfig& _config;
    CollectionMaterialTypesPageServices _services;
    RequestSequence _loads;
    std::vector<CollectionMaterialTypePreset> _storedTypes;
    CollectionMaterialTypeSettings _settings;
    bool _loading = false;
    bool _loadFailed = false;
    bool _cardsShown = false;
    std::string _busyKey;
    QString _notice;
    QString _error;

    QLabel* _count = nullptr;
    QPushButton* _refresh = nullptr;
    QPushButton* _add = nullptr;
    QLineEdit* _search = nullptr;
    AppSelectField<std::string>* _natureFilter = nullptr;
    QVBoxLayout* _tableHost = nullptr;
    SmallDataTable* _table = nullptr;
    std::vector<std::string> _tableKeys;  // the type of each table row
    std::vector<int> _shownRows;          // the table rows the filter shows, in order
    MaterialTypeInlineNotice* _inlineNotice = nullptr;
};

}  // namespace shelvora
