#pragma once

#include <QDialog>

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "core/utils/calendar_date.h"
#include "core/widgets/app_select_field.h"
#include "features/acquisition_manager/presentation/acquisition_page.h"
#include "core/domain/collection/collection_material_type_preset.h"
#include "features/collection_manager/domain/session_collection_row.h"
#include "features/collection_manager/presentation/catalog_edit/catalog_edit_dialog.h"
#include "features/collection_manager/presentation/copies/collection_copies_dialog.h"

class QCloseEvent;
class QLabel;
class QPushButton;
class QScrollArea;
class QVBoxLayout;

namespace shelvora {

using AcquisitionEditorResult = AcquisitionEditorOutcome;

// What the editor reaches outside itself.
struct AcquisitionEditorServices {
    AcquisitionPageCalls calls;
    std::string currencyCode;
    std::string datePattern = "d/m/Y";
    // The organization's day, where the date pickers open; none: the machine's.
    std::function<CalendarDate()> today;
    std::string libraryId;
    std::function<bool(const std::string& key)> can;
    std::function<std::string()> newKey;
    // Chooses one record of a resource; none: the record picker.
    std::function<std::optional<AcquisitionItem>(QWidget* parent, const std::string& resource)> pick;
    // The catalogue record dialog and the copies dialog, answering the row each closed with;
    // none: the collection screens' own dialogs.
    std::function<std::optional<SessionCollectionRow>(QWidget* parent, CatalogEditDialog::Options options)> editCatalog;
    std::function<std::optional<SessionCollectionRow>(QWidget* parent, CollectionCopiesDialog::Options options)>
        editCopies;
};

// The one dialog through which the acquisitions page shows a record, creates or edits vendors,
// requests, budgets, bills and the settings, and runs every document action. It edits a value
// map that becomes the payload of one repository command; a new or unchanged record cannot be
// saved until a value changes, while an action can be confirmed at once. A retried save of the
// same payload sends the same idempotency key. Nothing closes it while it saves.
class AcquisitionEditor : public QDialog {
    Q_OBJECT
public:
    using Json = nlohmann::ordered_json;

    AcquisitionEditor(AcquisitionEditorServices services, std::string resource, std::string mode,
                      std::optional<AcquisitionItem> item, std::function<bool()> isCurrent, QWidget* parent = nullptr);
    ~AcquisitionEditor() override;

    // Shows the editor modally; the outcome of a successful save, none when closed without one.
    static std::optional<AcquisitionEditorResult> open(QWidget* parent, AcquisitionEditorServices services,
                                                       const std::string& resource, const std::string& mode,
                                                       const std::optional<AcquisitionItem>& item,
                                                       std::function<bool()> isCurrent);

    const std::optional<AcquisitionEditorResult>& result() const { return _result; }
    const Json& values() const { return _values; }
    bool isDirty() const;
    bool isSaving() const { return _saving; }
    QString errorText() const { return _errorText; }
    const std::vector<CollectionMaterialTypePreset>& materialTypes() const { return _materialTypes; }
    const std::optional<SessionCollectionRow>& handoffRow() const { return _handoffRow; }

    // The form's steps, also run by its controls.
    void setValue(const std::string& key, const Json& value);
    void setLineValue(std::size_t index, const std::string& key, const Json& value);
    void addLine();
    void removeLine(std::size_t index);
    void chooseReceiptLine(const std::string& id);
    void choose(const std::string& key, const std::string& resource);
    void prepareCatalog(bool existing);
    void save();

    QPushButton* saveButton() const { return _saveButton; }
    QPushButton* closeButton() const { return _closeButton; }
    QWidget* form() const { return _form; }
    QLabel* errorLabel() const { return _error; }
    // The control of a value key (a line's fields are "lines.<index>.<key>").
    QWidget* field(const QString& key) const;

public slots:
    void reject() override;

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    struct Check {
        std::function<std::optional<QString>()> run;
    };

    bool current() const;
    bool shown() const;
    void render();
    void refreshFrame();
    void setError(const QString& text);
    void setSaving(bool saving);
    bool validate();
    void loadMaterialTypes();
    void failPreparation(std::exception_ptr failure);
    void openCopies(const AcquisitionCatalogContext& context, SessionCollectionRow row, long long quantity,
                    std::optional<std::string> chosenId);

    // The form's parts (acquisition_editor_form.cpp).
    void buildContent(QVBoxLayout* column);
    void buildSettingsView(QVBoxLayout* column);
    void buildSettingsForm(QVBoxLayout* column);
    void buildSummary(QVBoxLayout* column);
    void buildFieldGroup(QVBoxLayout* column);
    void buildHandoff(QVBoxLayout* column);
    void buildRequestLines(QVBoxLayout* column);
    void buildReceiptLines(QVBoxLayout* column);
    QWidget* requestLineCard(QWidget* parent, std::size_t index);
    void refreshLineButtons();
    void refreshLineTypes();
    std::vector<AppSelectItem<std::string>> lineTypeItems() const;
    QWidget* textField(QWidget* parent, const std::string& key, const char* labelKey, bool required,
                       int lines = 1, bool amount = false);
    QWidget* dateField(QWidget* parent, const std::string& key, const char* labelKey, bool required);
    QWidget* checkbox(QWidget* parent, const std::string& key, const char* labelKey);
    QWidget* currencyField(QWidget* parent);
    QWidget* relationField(QWidget* parent, const std::string& key, const char* labelKey, const std::string& resource,
                           bool required = true);
    QLabel* note(QWidget* parent, const char* textKey);

    AcquisitionEditorServices _services;
    std::string _resource;
    std::string _mode;
    std::optional<AcquisitionItem> _item;
    std::function<bool()> _isCurrent;
    Json _values;
    std::string _baseline;
    QString _errorText;
    bool _saving = false;
    std::vector<CollectionMaterialTypePreset> _materialTypes;
    std::optional<SessionCollectionRow> _handoffRow;
    std::optional<std::string> _chosenCatalogId;
    std::optional<std::string> _lastFingerprint;
    std::string _idempotencyKey;
    std::optional<AcquisitionEditorResult> _result;
    std::vector<Check> _checks;

    std::vector<AppSelectItem<std::string>> _lineTypes;
    QVBoxLayout* _lineColumn = nullptr;
    QPushButton* _addLine = nullptr;
    QScrollArea* _scroll = nullptr;
    QWidget* _form = nullptr;
    QLabel* _error = nullptr;
    QPushButton* _closeButton = nullptr;
    QPushButton* _saveButton = nullptr;
};

}  // namespace shelvora
