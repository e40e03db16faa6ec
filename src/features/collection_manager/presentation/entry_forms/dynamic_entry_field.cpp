#include "features/collection_manager/presentation/entry_forms/dynamic_entry_field.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

#include "core/localization/app_localizations.h"
#include "core/localization/catalogue_entry_texts.h"
#include "core/theme/app_colors.h"
#include "core/theme/app_theme.h"
#include "core/widgets/app_select_field.h"
#include "core/widgets/localization_scope.h"
#include "features/collection_manager/domain/entry_field_vocabulary.h"
#include "features/collection_manager/presentation/entry_forms/controlled_entry_text_field.h"
#include "features/collection_manager/presentation/entry_forms/field_search_button.h"
#include "features/collection_manager/presentation/entry_forms/image_entry_field.h"
#include "features/collection_manager/presentation/entry_forms/isbn_entry_field.h"

namespace shelvora {
namespace {

using Json = nlohmann::ordered_json;

QString dynamicText(const Json& value) {
    if (value.is_null()) return {};
    if (value.is_string()) return QString::fromStdString(value.get<std::string>());
    return QString::fromStdString(value.dump(-1, ' ', false, Json::error_handler_t::replace));
}

}  // namespace

QString entryValueText(const Json& value) {
    if (value.is_array()) {
        QStringList items;
        for (const auto& element : value) items << dynamicText(element);
        return items.join(QStringLiteral(", "));
    }
    return dynamicText(value);
}

DynamicEntryField::DynamicEntryField(Json field, const Json& value, const EntryFieldContext& context, bool stackedImage,
                                     bool withCoverFetch, std::function<void(const Json&)> onChanged, QWidget* parent)
    : QWidget(parent), _field(std::move(field)), _onChanged(std::move(onChanged)), _readOnly(context.readOnly) {
    _key = dynamicText(_field.value("key", Json()));
    const Json& type = _field.contains("type") ? _field["type"] : Json();
    _type = type.is_null() ? QStringLiteral("Text") : dynamicText(type);
    _label = QString::fromStdString(collectionFieldLabel(LocalizationScope::current(), _field));

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(3);
    _frame = new QWidget(this);
    _frame->setObjectName(QStringLiteral("entryFieldFrame"));
    auto* frameLayout = new QVBoxLayout(_frame);
    frameLayout->setContentsMargins(0, 0, 0, 0);
    frameLayout->addWidget(buildControl(value, context, stackedImage, withCoverFetch));
    column->addWidget(_frame);
    _message = new QLabel(this);
    _message->setObjectName(QStringLiteral("entryFieldMessage"));
    _message->setStyleSheet(QStringLiteral("color:%1;font-size:11px;font-weight:700;").arg(QColor::fromRgba(AppColors::error).name()));
    _message->setWordWrap(true);
    _message->hide();
    column->addWidget(_message);
    if (_focusTarget) setFocusProxy(_focusTarget);
}

bool DynamicEntryField::isRequired() const { return _field.value("required", Json()) == Json(true); }

QWidget* DynamicEntryField::buildControl(const Json& value, const EntryFieldContext& context, bool stackedImage,
                                         bool withCoverFetch) {
    const bool required = isRequired();
    const bool search = context.searchOffered();
    if (_type == QLatin1String("Image")) {
        ImageEntryField::Options options;
        options.label = _label;
        options.required = required;
        options.materialKey = context.materialKey;
        options.materialName = context.materialName;
        options.stacked = stackedImage;
        options.readOnly = context.readOnly;
        options.cameras = context.cameras;
        options.onChanged = [this](const Json& image) { _onChanged(image); };
        if (withCoverFetch && context.discoveryEnabled && !context.readOnly) options.onFetchCover = context.onFetchCover;
        _image = new ImageEntryField(std::move(options), value, this);
        _focusTarget = _image->galleryButton();
        return _image;
    }
    if (_type == QLatin1String("ISBN") || _key == QLatin1String("isbn")) {
        IsbnEntryField::Options options;
        options.label = _label;
        options.required = required;
        options.onChanged = [this](const Json& isbn) { _onChanged(isbn); };
        if (search && context.onIsbnSearch) options.onSearch = context.onIsbnSearch;
        _isbn = new IsbnEntryField(std::move(options), value, this);
        _isbn->lineEdit()->setReadOnly(context.readOnly);
        _focusTarget = _isbn->lineEdit();
        return _isbn;
    }
    if (_type == QLatin1String("Dropdown")) {
        AppSelectFieldOptions options;
        options.label = _label;
        options.required = required;
        _select = new AppSelectField<QString>(options, {}, std::nullopt, [this](std::optional<QString> chosen) {
            if (_readOnly) return;
            _onChanged(Json(chosen.value_or(QString()).toStdString()));
        }, this);
        setSelectValue(value);
        _focusTarget = _select;
        return _select;
    }
    if (_type == QLatin1String("Checkbox")) {
        _check = new QCheckBox(_label + (required ? QStringLiteral(" *") : QString()), this);
        _check->setChecked(value == Json(true) || dynamicText(value) == QLatin1String("true"));
        _check->setEnabled(!context.readOnly);
        connect(_check, &QCheckBox::toggled, this, [this](bool checked) { _onChanged(Json(checked)); });
        _focusTarget = _check;
        return _check;
    }
    ControlledEntryTextField::Options options;
    options.label = _label;
    options.required = required;
    options.type = _type;
    options.readOnly = context.readOnly;
    options.digitsOnly = _key == QLatin1String("numberOfPages");
    options.datePattern = context.datePattern;
    options.onChanged = [this](const QString& text) { _onChanged(Json(text.toStdString())); };
    // A search button only where the host runs that lookup.
    const bool searchable =
        search && ((context.onTitleSearch && (_key == QLatin1String("title") || _key == QLatin1String("issn") ||
                                              _key == QLatin1String("oclc"))) ||
                   (context.onAuthorSearch && _key == QLatin1String("author")));
    std::function<void(const QString&)> runSearch;
    if (searchable) {
        const QString key = _key;
        runSearch = [key, context](const QString& text) {
            if (key == QLatin1String("title") && context.onTitleSearch) context.onTitleSearch(Json(text.toStdString()));
            if ((key == QLatin1String("issn") || key == QLatin1String("oclc")) && context.onTitleSearch) {
                context.onTitleSearch(Json{{"value", text.toStdString()}, {"mode", key.toStdString()}});
            }
            if (key == QLatin1String("author") && context.onAuthorSearch) context.onAuthorSearch(text);
        };
        options.onSubmitted = runSearch;
    }
    _text = new ControlledEntryTextField(std::move(options), entryValueText(value), this);
    _focusTarget = _text->focusTarget();
    if (!searchable || _type == QLatin1String("Long Text")) return _text;
    auto* row = new QWidget(this);
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(8);
    layout->addWidget(_text, 1);
    auto* button = new FieldSearchButton(LocalizationScope::text(catalogueEntryTexts(LocalizationScope::current()).search),
                                         [this, runSearch] { runSearch(_text->text()); }, row);
    button->setObjectName(QStringLiteral("fieldSearchButton-") + _key);
    layout->addWidget(button, 0, Qt::AlignBottom);
    return row;
}

void DynamicEntryField::setSelectValue(const Json& value) {
    const QString current = dynamicText(value).trimmed();
    std::vector<AppSelectItem<QString>> items;
    bool listed = false;
    for (const EntryChoice& choice : fieldOptionItems(_field, LocalizationScope::current())) {
        const QString choiceValue = QString::fromStdString(choice.value);
        listed = listed || choiceValue == current;
        items.push_back({choiceValue, QString::fromStdString(choice.label)});
    }
    if (!current.isEmpty() && !listed) {
        items.insert(items.begin(),
                     {current, QString::fromStdString(choiceLabel(current.toStdString(), LocalizationScope::current()))});
    }
    _select->setItems(std::move(items));
    _select->setValue(current.isEmpty() ? std::nullopt : std::optional<QString>(current));
}

void DynamicEntryField::setValue(const Json& value) {
    if (_text) _text->setValue(entryValueText(value));
    if (_isbn) _isbn->setValue(value);
    if (_image) _image->setValue(value);
    if (_select) setSelectValue(value);
    if (_check) {
        const QSignalBlocker block(_check);
        _check->setChecked(value == Json(true) || dynamicText(value) == QLatin1String("true"));
    }
}

void DynamicEntryField::setMessage(const QString& message) {
    _message->setText(message);
    _message->setVisible(!message.isEmpty());
    _frame->setStyleSheet(message.isEmpty() ? QString()
                                            : QStringLiteral("QWidget#entryFieldFrame{border:1px solid %1;border-radius:12px;}")
                                                  .arg(QColor::fromRgba(AppColors::error).name()));
}

void DynamicEntryField::setSearching(bool searching) {
    if (_isbn) _isbn->setSearching(searching);
    if (_image) _image->setFetchingCover(searching);
}

}  // namespace shelvora

#include "moc_dynamic_entry_field.cpp"
