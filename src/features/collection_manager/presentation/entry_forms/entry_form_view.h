#pragma once

#include <QMap>
#include <QScrollArea>

#include <functional>
#include <vector>

#include <nlohmann/json.hpp>

#include "features/collection_manager/domain/entry_form_schema.h"
#include "features/collection_manager/presentation/entry_forms/entry_field_context.h"

class QVBoxLayout;

namespace shelvora {

class EntrySectionCard;
class RequiredFieldNavigator;

// The catalogue fields of an entry dialog: one section card per schema section in a scrolling
// column. The host keeps the values; the view writes every change back through onFieldChanged and
// takes the host's values with setValues. Required data fields register with the view's
// navigator (Ctrl+Tab / Ctrl+Shift+Tab) unless the host registers them itself.
class EntryFormView : public QScrollArea {
    Q_OBJECT
public:
    using OnFieldChanged =
        std::function<void(const QString& sectionKey, const QString& fieldKey, const nlohmann::ordered_json& value)>;

    explicit EntryFormView(QWidget* parent = nullptr);

    // Builds the cards anew (a new material type, a reset): every field starts from the values.
    void setSchema(const EntrySections& schema, const nlohmann::ordered_json& values, EntryFieldContext context);
    // The host's current values ({"dataFields": {...}, ...}).
    void setValues(const nlohmann::ordered_json& values);
    void setFieldMessages(const QMap<QString, QString>& messages);
    void setSearching(bool searching);
    // Puts a host's section (the copy section) after the cards; it goes with the cards on the next
    // setSchema.
    void appendSection(QWidget* section);
    void setOnFieldChanged(OnFieldChanged onFieldChanged) { _onFieldChanged = std::move(onFieldChanged); }

    RequiredFieldNavigator* navigator() const { return _navigator; }
    const std::vector<EntrySectionCard*>& cards() const { return _cards; }
    EntrySectionCard* card(const QString& sectionKey) const;

private:
    QWidget* _content = nullptr;
    QVBoxLayout* _column = nullptr;
    RequiredFieldNavigator* _navigator = nullptr;
    std::vector<EntrySectionCard*> _cards;
    OnFieldChanged _onFieldChanged;
};

}  // namespace shelvora
