#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "core/models/library.h"
#include "features/collection_manager/domain/session_collection_row.h"
#include "features/collection_manager/presentation/periodicals/periodical_dialog_frame.h"

class QComboBox;
class QLabel;
class QGridLayout;
class QPushButton;
class QVBoxLayout;

namespace shelvora {

class AppAutocompleteField;

// "Record Arrival": the library, dates, shelf location, copy count, numbering and the
// identity fields the title's copy settings show. Confirming answers the arrival request; the
// page builds and saves the copies.
class PeriodicalReceiveDialog : public PeriodicalDialogFrame {
    Q_OBJECT
public:
    // Off the UI thread: the shelf-location codes of a library matching the typed text.
    using ShelfLoader = std::function<std::vector<std::string>(const std::string& libraryId, const std::string& query)>;

    // today: the organization's day, "YYYY-MM-DD", which both date fields start with.
    PeriodicalReceiveDialog(const SessionCollectionRow& row, std::vector<Library> libraries,
                            const std::string& initialLibraryId, const std::string& today, ShelfLoader shelfLoader,
                            QWidget* parent = nullptr);

    // The request, keys in their fixed order; none until "Record Arrival" was pressed.
    const std::optional<nlohmann::ordered_json>& request() const { return _request; }
    bool canSubmit() const;
    void submit();
    void incrementCopyCount();
    void chooseLibrary(const std::string& id);

    // Manual accession numbering: a notice under the accession number says copies left without
    // one stay unnumbered and where to switch, and "Record Arrival" asks before saving them so.
    void setManualNumbering(bool manual);
    bool manualNumbering() const { return _manualNumbering; }
    QLabel* numberingNotice() const { return _numberingNotice; }
    // Whether `count` copies may be saved without an accession number; true only for an explicit
    // yes. A question box by default; tests answer it.
    std::function<bool(QWidget* parent, long long count)> confirmUnnumbered;

    const std::string& libraryId() const { return _libraryId; }
    QComboBox* librarySelect() const { return _library; }
    QComboBox* restrictionSelect() const { return _restriction; }
    QLineEdit* field(const std::string& key) const;
    AppAutocompleteField* shelfField() const { return _shelf; }
    QPushButton* submitButton() const { return _submit; }
    std::vector<std::string> identityKeys() const;

private:
    PeriodicalDialogField* addField(const std::string& key, const QString& label, int width, bool required = false);
    void buildShelfField(const QString& text);
    void refreshSubmit();

    SessionCollectionRow _row;
    std::vector<Library> _libraries;
    ShelfLoader _shelfLoader;
    std::string _libraryId;
    std::vector<nlohmann::ordered_json> _identityFields;
    std::vector<std::pair<std::string, PeriodicalDialogField*>> _fields;
    QWidget* _flowHost = nullptr;
    QWidget* _shelfHost = nullptr;
    QVBoxLayout* _shelfLayout = nullptr;
    QComboBox* _library = nullptr;
    QComboBox* _restriction = nullptr;
    AppAutocompleteField* _shelf = nullptr;
    QString _shelfText;
    QPushButton* _submit = nullptr;
    QLabel* _numberingNotice = nullptr;
    bool _manualNumbering = false;
    std::optional<nlohmann::ordered_json> _request;
};

}  // namespace shelvora
