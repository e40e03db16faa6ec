#include "features/collection_manager/presentation/entry_forms/entry_form_view.h"

#include <QVBoxLayout>

#include "core/localization/app_localizations.h"
#include "core/widgets/localization_scope.h"
#include "features/collection_manager/domain/entry_field_vocabulary.h"
#include "features/collection_manager/presentation/entry_forms/entry_section_card.h"
#include "features/collection_manager/presentation/entry_forms/required_field_navigator.h"

namespace shelvora {

using Json = nlohmann::ordered_json;

EntryFormView::EntryFormView(QWidget* parent) : QScrollArea(parent) {
    setObjectName(QStringLiteral("entryFormView"));
    setWidgetResizable(true);
    setFrameShape(QFrame::NoFrame);
    _navigator = new RequiredFieldNavigator(this);
}

void EntryFormView::setSchema(const EntrySections& schema, const Json& values, EntryFieldContext context) {
    _cards.clear();
    if (QWidget* old = takeWidget()) old->deleteLater();
    _content = new QWidget();
    _column = new QVBoxLayout(_content);
    _column->setContentsMargins(16, 16, 16, 16);
    _column->setSpacing(20);
    if (!context.registerRequiredField) {
        context.registerRequiredField = [this](const QString& key, QWidget* target) { _navigator->registerField(key, target); };
    }
    const Json& dataFields = values.contains("dataFields") ? values["dataFields"] : Json::object();
    for (const auto& section : schema.sections) {
        const QString sectionKey = QString::fromStdString(section.key);
        const Json sectionValues = dataFields.is_object() && dataFields.contains(section.key) ? dataFields[section.key] : Json::object();
        auto* card = new EntrySectionCard(
            sectionKey, QString::fromStdString(entrySectionTitle(LocalizationScope::current(), section.key)), section.fields,
            sectionValues, context,
            [this, sectionKey](const QString& key, const Json& value) {
                if (_onFieldChanged) _onFieldChanged(sectionKey, key, value);
            },
            _content);
        _column->addWidget(card);
        _cards.push_back(card);
    }
    _column->addStretch(1);
    setWidget(_content);
}

void EntryFormView::setValues(const Json& values) {
    const Json& dataFields = values.contains("dataFields") ? values["dataFields"] : Json::object();
    for (auto* card : _cards) {
        const std::string key = card->sectionKey().toStdString();
        card->setValues(dataFields.is_object() && dataFields.contains(key) ? dataFields[key] : Json::object());
    }
}

void EntryFormView::setFieldMessages(const QMap<QString, QString>& messages) {
    for (auto* card : _cards) card->setFieldMessages(messages);
}

void EntryFormView::setSearching(bool searching) {
    for (auto* card : _cards) card->setSearching(searching);
}

void EntryFormView::appendSection(QWidget* section) {
    if (!_column) return;
    _column->insertWidget(_column->count() - 1, section);
}

EntrySectionCard* EntryFormView::card(const QString& sectionKey) const {
    for (auto* card : _cards) {
        if (card->sectionKey() == sectionKey) return card;
    }
    return nullptr;
}

}  // namespace shelvora

#include "moc_entry_form_view.cpp"
