#pragma once

// How this part is built (the map of the whole is docs/architecture.md):
// Catalogue edit dialog (presentation/catalog_edit): CatalogEditDialog shows one record with its
// material type's entry form, for viewing or editing; its opening values, the change fingerprint
// (keys sorted, texts trimmed), the required-field check and the https-only cover value are
// Qt-free in domain/catalog_edit_values, its texts in catalog_edit_dialog_texts.
// catalog_edit_opener is the collections page's opener: saves go through
// CollectionItemRepository::updateCatalog, covers through its ISBN lookup; "Edit Catalog" needs
// "collections.update". Its fields show no search buttons (an entry field offers one only when its
// host passes that lookup); the cover fetch is its only lookup. tests/tools/add_item_gallery
// --scene edit|view shows it.


#include <functional>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "core/domain/collection/collection_material_type_preset.h"
#include "features/collection_manager/domain/entry_form_schema.h"
#include "features/collection_manager/domain/session_collection_row.h"
#include "features/collection_manager/presentation/entry_forms/entry_dialog_frame.h"

class QLabel;
class QPushButton;

namespace shelvora {

class EntryFormView;

// The catalogue record of one existing item, shown with its material type's entry form, for
// viewing ("View 360") or editing ("Edit Catalog"). Save is offered only when the values differ
// from those at opening (by their fingerprint) and hands the data fields to the opener's save
// call, run off the UI thread; a successful save closes the dialog with the saved row. The dialog
// edits neither copies nor the material type.
class CatalogEditDialog : public EntryDialogFrame {
    Q_OBJECT
public:
    using Json = nlohmann::ordered_json;

    struct Options {
        SessionCollectionRow row;
        std::vector<CollectionMaterialTypePreset> materialTypes;
        // Stores the edited data fields (group key to field key to value) and answers the saved
        // row; runs off the UI thread and throws on failure.
        std::function<SessionCollectionRow(const SessionCollectionRow& row, const CollectionMaterialTypePreset& type,
                                           const Json& dataFields)>
            save;
        // The cover address found for an ISBN (none when there is none); runs off the UI thread
        // and throws on failure. None: the cover fetch is not offered.
        std::function<std::optional<std::string>(const std::string& isbn)> findCover;
        // Asks before a fetched cover replaces the image already chosen; true to replace. None:
        // a message box asks.
        std::function<bool(QWidget* parent)> confirmReplaceCover;
        bool readOnly = false;
    };

    explicit CatalogEditDialog(Options options, QWidget* parent = nullptr);
    ~CatalogEditDialog() override;

    void updateField(const QString& sectionKey, const QString& fieldKey, const Json& value);
    void save();
    void fetchCoverByIsbn();

    bool isDirty() const;
    bool saving() const { return _saving; }
    bool fetchingCover() const { return _fetchingCover; }
    const Json& values() const { return _values; }
    const CollectionMaterialTypePreset& materialType() const { return _type; }
    const QString& errorMessage() const { return _errorMessage; }
    const QString& noticeMessage() const { return _noticeMessage; }
    // The row a save answered; none until then.
    const std::optional<SessionCollectionRow>& savedRow() const { return _savedRow; }

    EntryFormView* form() const { return _form; }
    QPushButton* saveButton() const { return _saveButton; }
    QPushButton* cancelButton() const { return _cancelButton; }
    QLabel* messageLabel() const { return _message; }

public slots:
    void reject() override;

private:
    void saveFinished(const SessionCollectionRow& row);
    void saveFailed(const std::string& message);
    void applyCover(const std::optional<std::string>& url);
    void refreshFooter();

    Options _options;
    CollectionMaterialTypePreset _type;
    EntrySections _sections;
    Json _values;
    std::string _baselineFingerprint;
    bool _saving = false;
    bool _fetchingCover = false;
    QString _errorMessage;
    QString _noticeMessage;
    std::optional<SessionCollectionRow> _savedRow;

    EntryFormView* _form = nullptr;
    QLabel* _message = nullptr;
    QPushButton* _cancelButton = nullptr;
    QPushButton* _saveButton = nullptr;
};

}  // namespace shelvora
