#pragma once

#include <QDialog>

#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "core/widgets/in_place_save.h"
#include "core/widgets/window_overlay_dialog.h"
#include "features/interlibrary_loans/data/ill_item.h"

class QLabel;
class QLineEdit;
class QVBoxLayout;

namespace shelvora {

class AppConfig;
template <typename T>
class AppSelectField;

// The words of a row action or history entry: "Cancel", "Add communication note" and "Save" in the
// screen's language, the workflow's other actions by their English label.
QString illActionText(const std::string& action);

// Sends a dialog's values; the reply carries nothing once saved, else the refusal to show.
using IllSave = std::function<void(const nlohmann::ordered_json& values, InPlaceSave::Reply reply)>;

// A typed date: shown and read in the organization's date pattern, answered as "YYYY-MM-DD", with
// a calendar button that opens on the date typed, else on `today` (the organization's day,
// "YYYY-MM-DD"). Text that does not read as a date keeps the dialog open.
class IllDateField : public QWidget {
    Q_OBJECT
public:
    IllDateField(const std::string& pattern, const std::string& value, const std::string& today,
                 QWidget* parent = nullptr);
    // "YYYY-MM-DD", "" for an empty box, none when the text does not read.
    std::optional<std::string> value() const;
    void setValue(const std::string& isoDate);
    QLineEdit* box() const { return _box; }
    const std::string& pattern() const { return _pattern; }

private:
    std::string _pattern;
    std::string _today;
    QLineEdit* _box = nullptr;
};

// Collects the values of one row action; an action without fields only asks for confirmation.
class IllActionDialog : public QDialog {
    Q_OBJECT
public:
    using Json = nlohmann::ordered_json;

    IllActionDialog(const std::string& resource, const std::string& action, const std::string& label,
                    const std::string& datePattern, const std::string& today, QWidget* parent = nullptr);
    // Checks the fields; answers the values, or none with the messages shown.
    std::optional<Json> collect();
    const std::optional<Json>& result() const { return _result; }
    QWidget* field(const std::string& key) const;
    // With a save, confirming sends the values and the dialog stays open on a refusal.
    void setSave(IllSave save);
    InPlaceSave* saver() const { return _saver; }

    static std::optional<Json> ask(QWidget* parent, const std::string& resource, const std::string& action,
                                   const std::string& label, AppConfig& config, IllSave save = {});

private:
    void confirm();

    struct Field {
        std::string key;
        bool required = false;
        QLineEdit* text = nullptr;
        IllDateField* date = nullptr;
        AppSelectField<std::string>* choice = nullptr;
        QLabel* error = nullptr;
    };
    std::string _resource;
    std::string _action;
    std::vector<Field> _fields;
    std::optional<Json> _result;
    IllSave _save;
    InPlaceSave* _saver = nullptr;
};

// Adds a partner, request, shipment, renewal or fee, and edits a partner. It shapes the values;
// with a save it sends them itself and stays open, with its typing, on a refusal.
class IllCreateDialog : public QDialog {
    Q_OBJECT
public:
    using Json = nlohmann::ordered_json;
    // Finds members or copies for the query (run off the UI thread).
    using Lookup = std::function<std::vector<Json>(bool members, const std::string& query)>;

    IllCreateDialog(const std::string& resource, const std::vector<IllItem>& partners,
                    const std::vector<IllItem>& requests, const std::optional<Json>& initial,
                    const std::string& datePattern, const std::string& currency, Lookup lookup,
                    QWidget* parent = nullptr, const std::string& today = {});
    std::optional<Json> collect();
    void setSave(IllSave save);
    InPlaceSave* saver() const { return _saver; }
    const std::optional<Json>& result() const { return _result; }
    QLineEdit* textField(const std::string& key) const;
    AppSelectField<std::string>* choiceField(const std::string& key) const;
    // A lookup's choice, as the result list would make it.
    void chooseLookup(bool members, const Json& result);

    static std::optional<Json> ask(QWidget* parent, const std::string& resource, const std::vector<IllItem>& partners,
                                   const std::vector<IllItem>& requests, const std::optional<Json>& initial,
                                   AppConfig& config, IllSave save = {});

private:
    void confirm();
    struct Field {
        std::string key;
        bool required = false;
        QLineEdit* text = nullptr;
        IllDateField* date = nullptr;
        AppSelectField<std::string>* choice = nullptr;
        std::string chosen;  // the lookup's chosen id
        bool lookup = false;
        QLabel* error = nullptr;
    };
    Field* find(const std::string& key);
    QWidget* lookupField(Field& field, bool members, QWidget* parent);

    std::string _resource;
    std::optional<Json> _initial;
    std::vector<Field> _fields;
    std::optional<std::string> _catalogId;
    Lookup _lookup;
    std::optional<Json> _result;
    IllSave _save;
    InPlaceSave* _saver = nullptr;
};

// One record read-only, with its history, laid over the window; its button, Esc or a click
// outside the card closes it.
class IllDetailDialog : public WindowOverlayDialog {
    Q_OBJECT
public:
    using Json = nlohmann::ordered_json;
    explicit IllDetailDialog(const Json& record, QWidget* parent = nullptr);
    // The shown (label, value) pairs in order.
    const std::vector<std::pair<QString, QString>>& shownFields() const { return _shown; }
    bool showsHistory() const { return _history; }

    static void present(QWidget* parent, const std::string& resource, const Json& detail);

private:
    std::vector<std::pair<QString, QString>> _shown;
    bool _history = false;
};

}  // namespace shelvora
