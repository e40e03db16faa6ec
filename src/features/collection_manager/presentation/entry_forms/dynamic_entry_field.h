#pragma once

#include <QString>
#include <QWidget>

#include <functional>

#include <nlohmann/json.hpp>

#include "features/collection_manager/presentation/entry_forms/entry_field_context.h"

class QCheckBox;
class QLabel;

namespace shelvora {

class ControlledEntryTextField;
class ImageEntryField;
class IsbnEntryField;
template <typename T>
class AppSelectField;

// One field of an entry form: picks the control for the field's type, writes values back through
// onChanged and frames itself in the error colour while it carries a validation message.
class DynamicEntryField : public QWidget {
    Q_OBJECT
public:
    DynamicEntryField(nlohmann::ordered_json field, const nlohmann::ordered_json& value, const EntryFieldContext& context,
                      bool stackedImage, bool withCoverFetch, std::function<void(const nlohmann::ordered_json&)> onChanged,
                      QWidget* parent = nullptr);

    const nlohmann::ordered_json& field() const { return _field; }
    QString key() const { return _key; }
    QString type() const { return _type; }
    bool isRequired() const;
    // A new value from the form.
    void setValue(const nlohmann::ordered_json& value);
    void setMessage(const QString& message);
    void setSearching(bool searching);
    // The widget that takes the focus (the required-field navigation moves through it).
    QWidget* focusTarget() const { return _focusTarget; }

    ControlledEntryTextField* textField() const { return _text; }
    IsbnEntryField* isbnField() const { return _isbn; }
    ImageEntryField* imageField() const { return _image; }
    QCheckBox* checkBox() const { return _check; }
    AppSelectField<QString>* selectField() const { return _select; }

private:
    QWidget* buildControl(const nlohmann::ordered_json& value, const EntryFieldContext& context, bool stackedImage,
                          bool withCoverFetch);
    void setSelectValue(const nlohmann::ordered_json& value);

    nlohmann::ordered_json _field;
    QString _key;
    QString _type;
    QString _label;
    std::function<void(const nlohmann::ordered_json&)> _onChanged;
    ControlledEntryTextField* _text = nullptr;
    IsbnEntryField* _isbn = nullptr;
    ImageEntryField* _image = nullptr;
    QCheckBox* _check = nullptr;
    AppSelectField<QString>* _select = nullptr;
    QWidget* _frame = nullptr;
    QLabel* _message = nullptr;
    QWidget* _focusTarget = nullptr;
    bool _readOnly = false;
};

// The text form of an entry value as a text box shows it: a "Multi Select" list as its items
// joined by ", ".
QString entryValueText(const nlohmann::ordered_json& value);

}  // namespace shelvora
