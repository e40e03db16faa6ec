#pragma once

#include <QString>
#include <QWidget>

#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "features/circulation_manager/domain/replacement_copy_fields.h"

class QLabel;
class QLineEdit;
class QVBoxLayout;

namespace shelvora {

// The new copy's fields when a loss or damage is settled with a replacement copy: the five fixed
// identifier fields, then one input per visible copy field of the material type. Holds what the
// user entered; the dialog asks it for messages, the required check and the copy map.
class ReplacementCopySection : public QWidget {
    Q_OBJECT
public:
    // `onChoiceError` is called with the dialog's error text after a refused file or image, and
    // with an empty text after a good one.
    ReplacementCopySection(const nlohmann::ordered_json& row, std::string datePattern,
                           std::function<void(const QString&)> onChoiceError, QWidget* parent = nullptr);

    // Re-reads the definitions and template of the (possibly refreshed) row; entered values stay.
    void setRow(const nlohmann::ordered_json& row);
    // Shows the required messages (after a submit attempt) and the server's refusals.
    void showMessages(bool attempted, const std::set<std::string>& refusedFields, const QString& errorText);

    bool requiredFieldsComplete() const;
    nlohmann::ordered_json payload() const;
    // Takes the fresh resource keys a failed attempt gave the chosen files.
    void adoptResourceKeys(const nlohmann::ordered_json& replacementCopy);

    QLineEdit* fixedField(const std::string& key) const;
    // The chosen-file values (tests set them as a chooser would).
    void setFileValue(const std::string& key, nlohmann::ordered_json value);

private:
    void build();
    void addExtraField(const nlohmann::ordered_json& definition);
    bool requiredCopyField(const std::string& key, bool fallback) const;
    void chooseFile(const std::string& key, const nlohmann::ordered_json& definition, bool image);
    nlohmann::ordered_json fixedTexts() const;

    nlohmann::ordered_json _row;
    std::string _datePattern;
    std::function<void(const QString&)> _onChoiceError;
    std::vector<nlohmann::ordered_json> _definitions;
    nlohmann::ordered_json _template;
    ReplacementCopyValues _values;
    std::map<std::string, QLineEdit*> _fixed;
    std::map<std::string, QLabel*> _messages;
    std::map<std::string, bool> _requiredByKey;
    QVBoxLayout* _extraLayout = nullptr;
    std::map<std::string, std::function<void()>> _fileLabelRefreshers;
};

// The display text of a dropdown choice ("under_repair" shows "Under repair").
QString localizedReplacementOption(const std::string& value, const std::string& label);
// The field's label: fixed labels for status, condition, price per copy and acquisition date,
// else its trimmed "label", else one made from its key.
QString localizedCopyFieldLabel(const nlohmann::ordered_json& definition);

}  // namespace shelvora
