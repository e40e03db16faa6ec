#include "features/collection_manager/presentation/copy_rows/compact_copy_field.h"

#include <QCheckBox>
#include <QDialog>
#include <QFileDialog>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QImageReader>
#include <QPushButton>
#include <QScrollArea>
#include <QToolButton>
#include <QUuid>
#include <QVBoxLayout>

#include "features/collection_manager/domain/copy_rows_texts.h"
#include "core/theme/app_colors.h"
#include "core/theme/app_theme.h"
#include "core/utils/text.h"
#include "core/widgets/app_autocomplete_field.h"
#include "core/widgets/app_select_field.h"
#include "core/widgets/control_icons.h"
#include "core/widgets/localization_scope.h"
#include "features/collection_manager/domain/copy_cell_values.h"
#include "features/collection_manager/domain/digital_resource_files.h"
#include "features/collection_manager/domain/entry_field_vocabulary.h"
#include "core/domain/collection/material_json_values.h"
#include "features/collection_manager/presentation/entry_forms/controlled_entry_text_field.h"

namespace shelvora {
namespace {

using Json = nlohmann::ordered_json;

QString cellText(std::string_view text) { return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())); }

const CopyRowsTexts& cellTexts() { return copyRowsTexts(LocalizationScope::current()); }

// The value as the text a text box shows ("" for null).
QString cellValueText(const Json& value) {
    return QString::fromStdString(material_json::textForm(value).value_or(""));
}

bool isBarcodeKey(const QString& key) {
    return key == QLatin1String("barcode") || key == QLatin1String("barcodeQrCode") || key == QLatin1String("qrCode");
}

QToolButton* settingsButton(const QString& tooltip, std::function<void()> onPressed, QWidget* parent) {
    auto* button = new QToolButton(parent);
    button->setToolTip(tooltip);
    button->setAccessibleName(tooltip);
    button->setAutoRaise(true);
    button->setCursor(Qt::PointingHandCursor);
    button->setIcon(ControlIcons::icon(
        ControlIcons::table(16, QColor(AppColors::forTheme(AppTheme::isDarkActive()).mutedText))));
    QObject::connect(button, &QToolButton::clicked, button, [onPressed = std::move(onPressed)] { onPressed(); });
    return button;
}

// The items of a select cell: "optionItems" maps with a non-blank value, else the field's options.
std::vector<AppSelectItem<QString>> copySelectItems(const Json& field) {
    std::vector<AppSelectItem<QString>> items;
    const Json& optionItems = material_json::member(field, "optionItems");
    if (optionItems.is_array()) {
        for (const Json& entry : optionItems) {
            const std::string value = material_json::textForm(material_json::member(entry, "value")).value_or("");
            if (trim(value).empty()) continue;
            const std::string label = material_json::textForm(material_json::member(entry, "label")).value_or(value);
            items.push_back({QString::fromStdString(value), QString::fromStdString(label)});
        }
        return items;
    }
    for (const auto& option : fieldOptions(field)) {
        items.push_back({QString::fromStdString(option),
                         QString::fromStdString(choiceLabel(option, LocalizationScope::current()))});
    }
    return items;
}

}  // namespace

CompactCopyField::CompactCopyField(Options options, QWidget* parent) : QWidget(parent), _options(std::move(options)) {
    const Json& field = _options.field;
    _key = QString::fromStdString(material_json::trimmedText(field, "key"));
    const std::string type = material_json::trimmedText(field, "type");
    _type = type.empty() ? QStringLiteral("Text") : QString::fromStdString(type);
    _required = material_json::member(field, "required") == Json(true);
    _label = QString::fromStdString(collectionFieldLabel(LocalizationScope::current(), field));
    setObjectName(QStringLiteral("copy-cell-") + _key);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    QWidget* control = nullptr;
    if (_key == QLatin1String("shelfLocation")) {
        control = buildShelfField();
    } else if (_type == QLatin1String("Dropdown")) {
        control = buildSelectField();
    } else if (_type == QLatin1String("Checkbox")) {
        control = buildCheckBox();
    } else if (_type == QLatin1String("File")) {
        control = buildFileButton();
    } else {
        control = buildTextField();
    }
    layout->addWidget(control);
}

QWidget* CompactCopyField::buildShelfField() {
    _kind = QStringLiteral("shelf");
    QString library = _options.shelfLibraryId.trimmed();
    const CopyCellContext* context = _options.context;
    if (library.isEmpty() && context) library = context->activeLibraryId.trimmed();
    const QString organization = context ? context->organizationId.trimmed() : QString();
    AppAutocompleteOptions options;
    options.label = _label;
    options.required = _required;
    options.loadErrorText = cellText(cellTexts().locationsUnavailable);
    auto source = context ? context->shelfLocations : nullptr;
    auto loader = [source, organization, library](const QString& text) -> QStringList {
        if (!source || organization.isEmpty() || library.isEmpty()) return {};
        QStringList codes;
        for (const QString& code : source(organization, library, text)) {
            if (!code.trimmed().isEmpty()) codes.push_back(code);
        }
        return codes;
    };
    _shelf = new AppAutocompleteField(
        options, cellValueText(_options.value),
        [this](const QString& text) {
            if (_options.onChanged) _options.onChanged(Json(text.toStdString()));
        },
        loader, this);
    // A change of library starts a fresh field.
    _shelf->setObjectName(QStringLiteral("shelf-location-") + library);
    _focusTarget = _shelf->input();
    return _shelf;
}

QWidget* CompactCopyField::buildSelectField() {
    _kind = QStringLiteral("select");
    AppSelectFieldOptions options;
    options.label = _label;
    options.required = _required;
    options.dense = true;
    _select = new AppSelectField<QString>(options, {}, std::nullopt, [this](std::optional<QString> chosen) {
        if (_options.onChanged) _options.onChanged(Json(chosen.value_or(QString()).toStdString()));
    }, this);
    setValue(_options.value);
    _focusTarget = _select->box();
    return _select;
}

QWidget* CompactCopyField::buildCheckBox() {
    _kind = QStringLiteral("checkbox");
    _check = new QCheckBox(_required ? _label + QStringLiteral(" *") : _label, this);
    setValue(_options.value);
    connect(_check, &QCheckBox::toggled, this, [this](bool checked) {
        if (_options.onChanged) _options.onChanged(Json(checked));
    });
    _focusTarget = _check;
    return _check;
}

QWidget* CompactCopyField::buildFileButton() {
    _kind = QStringLiteral("file");
    _file = new QPushButton(this);
    AppTheme::setButtonVariant(_file, ButtonVariant::Secondary);
    _file->setMinimumHeight(48);
    _file->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    connect(_file, &QPushButton::clicked, this, &CompactCopyField::chooseFile);
    showFileValue();
    _focusTarget = _file;
    return _file;
}

void CompactCopyField::showFileValue() {
    const QString name = QString::fromStdString(displayDigitalFileValue(_options.value)).trimmed();
    _file->setText(!name.isEmpty() ? name : (_required ? _label + QStringLiteral(" *") : _label));
}

void CompactCopyField::chooseFile() {
    QStringList extensions;
    for (const auto& extension : filePickerAllowedExtensions(_options.field)) {
        extensions.push_back(QString::fromStdString(extension));
    }
    std::optional<QString> path;
    if (_options.context && _options.context->chooseFile) {
        path = _options.context->chooseFile(this, extensions);
    } else {
        QStringList patterns;
        for (const QString& extension : extensions) patterns.push_back(QStringLiteral("*.") + extension);
        const QString filter = patterns.isEmpty() ? QString() : _label + QStringLiteral(" (") + patterns.join(' ') + ')';
        const QString chosen = QFileDialog::getOpenFileName(this, _label, QString(), filter);
        if (!chosen.isEmpty()) path = chosen;
    }
    if (!path) return;
    const QString name = QFileInfo(*path).fileName();
    if (!isAllowedCopyFile(_options.field, name.toStdString())) return;
    const Json value = chosenCopyFileValue(name.toStdString(), path->toStdString(),
                                           QUuid::createUuid().toString(QUuid::WithoutBraces).toStdString());
    _options.value = value;
    showFileValue();
    if (_options.onChanged) _options.onChanged(value);
}

QWidget* CompactCopyField::buildTextField() {
    _kind = QStringLiteral("text");
    const bool accession = _key == QLatin1String("accessionNumber");
    _generated = (accession && _options.accession.autoGenerate) || (isBarcodeKey(_key) && _options.barcode.autoGenerate);
    ControlledEntryTextField::Options options;
    options.label = _label;
    options.required = _required;
    options.type = _type == QLatin1String("Long Text") ? QStringLiteral("Text") : _type;
    options.readOnly = _generated;
    options.digitsOnly = _key == QLatin1String("numberOfPages");
    options.onChanged = [this](const QString& text) {
        if (_options.onChanged) _options.onChanged(Json(text.toStdString()));
    };
    options.onSubmitted = _options.onSubmitted;
    options.suffix = trailingControl();
    _text = new ControlledEntryTextField(std::move(options), cellValueText(_options.value), this);
    _focusTarget = _text->focusTarget();
    return _text;
}

QWidget* CompactCopyField::trailingControl() {
    const CopyRowsTexts& texts = cellTexts();
    if (_key == QLatin1String("accessionNumber")) {
        if (!_options.accession.autoGenerate && !_options.onAccessionSettings) return nullptr;
        auto* row = new QWidget;
        auto* layout = new QHBoxLayout(row);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->setSpacing(4);
        if (_options.accession.autoGenerate) {
            auto* badge = new GeneratedFieldBadge(cellText(texts.autoBadge), cellText(texts.autoGenerate), row);
            badge->setObjectName(QStringLiteral("accession-auto-badge"));
            layout->addWidget(badge, 0, Qt::AlignVCenter);
        }
        if (_options.onAccessionSettings) {
            layout->addWidget(settingsButton(cellText(texts.accessionSettings), _options.onAccessionSettings, row));
        }
        return row;
    }
    if (isBarcodeKey(_key) && _options.onBarcodeSettings) {
        return settingsButton(cellText(texts.barcodeSettings), _options.onBarcodeSettings, nullptr);
    }
    return nullptr;
}

void CompactCopyField::setValue(const Json& value) {
    _options.value = value;
    if (_select) {
        auto items = copySelectItems(_options.field);
        const QString current = cellValueText(value).trimmed();
        std::optional<QString> selected;
        if (!current.isEmpty()) {
            std::vector<std::string> itemValues;
            for (const auto& item : items) itemValues.push_back(item.value.toStdString());
            if (auto canonical = canonicalCopyDropdownValue(current.toStdString(), itemValues)) {
                selected = QString::fromStdString(*canonical);
                for (auto& item : items) {
                    if (item.value.trimmed() == *selected) selected = item.value;
                }
            } else {
                // A stored value outside the list stays visible and selected.
                items.insert(items.begin(), AppSelectItem<QString>{current, current});
                selected = current;
            }
        }
        _select->setItems(std::move(items));
        _select->setValue(selected);
    } else if (_check) {
        const QSignalBlocker blocker(_check);
        _check->setChecked(value == Json(true) || cellValueText(value) == QLatin1String("true"));
    } else if (_file) {
        showFileValue();
    } else if (_text) {
        _text->setValue(cellValueText(value));
    } else if (_shelf) {
        _shelf->setValue(cellValueText(value));
    }
}

CopyFieldValidation::CopyFieldValidation(QWidget* cell, QWidget* parent) : QWidget(parent) {
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(3);
    _frame = new QFrame(this);
    _frame->setObjectName(QStringLiteral("copyFieldValidationFrame"));
    auto* inner = new QVBoxLayout(_frame);
    inner->setContentsMargins(0, 0, 0, 0);
    cell->setParent(_frame);
    inner->addWidget(cell);
    column->addWidget(_frame);
    _message = new QLabel(this);
    QFont font = AppTheme::textFont(11, QFont::Bold);
    _message->setFont(font);
    _message->setWordWrap(true);
    _message->setStyleSheet(QStringLiteral("color: %1;").arg(QColor(AppColors::error).name()));
    _message->hide();
    column->addWidget(_message);
}

void CopyFieldValidation::setMessage(const QString& message) {
    _message->setText(message);
    _message->setVisible(!message.isEmpty());
    _frame->setStyleSheet(message.isEmpty() ? QString()
                                            : QStringLiteral("QFrame#copyFieldValidationFrame { border: 1px solid %1;"
                                                             " border-radius: 12px; }")
                                                  .arg(QColor(AppColors::error).name()));
    _frame->setContentsMargins(message.isEmpty() ? QMargins() : QMargins(3, 3, 3, 3));
}

QString CopyFieldValidation::message() const { return _message->text(); }

GeneratedFieldBadge::GeneratedFieldBadge(const QString& text, const QString& tooltip, QWidget* parent)
    : QLabel(text, parent) {
    setToolTip(tooltip);
    setAlignment(Qt::AlignCenter);
    setFont(AppTheme::textFont(11, QFont::Black));
    setFixedHeight(20);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    setStyleSheet(QStringLiteral("QLabel { color: %1; background: %2; border-radius: 9px; padding: 1px 8px; }")
                      .arg(QColor(AppColors::brandTeal).name(),
                           AppColors::withOpacity(AppColors::brandTeal, 0.16).name(QColor::HexArgb)));
}

RackImageButton::RackImageButton(const Json& row, const CopyCellContext* context, QWidget* parent)
    : QWidget(parent), _context(context) {
    _reference = QString::fromStdString(material_json::trimmedText(row, "rackImageUrl"));
    _shelf = QString::fromStdString(material_json::trimmedText(row, "shelfLocation"));
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    const CopyRowsTexts& texts = cellTexts();
    if (_reference.isEmpty()) {
        auto* none = new QLabel(cellText(texts.noImage), this);
        none->setForegroundRole(QPalette::PlaceholderText);
        layout->addWidget(none);
        return;
    }
    _button = new QPushButton(cellText(texts.viewImage), this);
    AppTheme::setButtonVariant(_button, ButtonVariant::Text);
    connect(_button, &QPushButton::clicked, this, &RackImageButton::showImage);
    layout->addWidget(_button);
}

void RackImageButton::showImage() {
    QDialog dialog(this);
    dialog.setMaximumSize(850, 720);
    dialog.setWindowTitle(_shelf);
    auto* column = new QVBoxLayout(&dialog);
    auto* header = new QHBoxLayout;
    auto* title = new QLabel(_shelf, &dialog);
    QFont bold = title->font();
    bold.setBold(true);
    title->setFont(bold);
    header->addWidget(title, 1);
    auto* close = new QToolButton(&dialog);
    close->setToolTip(cellText(cellTexts().close));
    close->setIcon(ControlIcons::icon(ControlIcons::close(18, QColor(AppColors::forTheme(AppTheme::isDarkActive()).mutedText))));
    connect(close, &QToolButton::clicked, &dialog, &QDialog::reject);
    header->addWidget(close);
    column->addLayout(header);
    auto* picture = new QLabel(&dialog);
    picture->setAlignment(Qt::AlignCenter);
    // Only files inside the data folder are read; web images are not fetched from here.
    const auto reference = readableResourceReference(_reference.toStdString(),
                                                     _context ? _context->dataDirectory : std::filesystem::path());
    QImage image;
    if (reference && !reference->remote) {
        QImageReader reader(QString::fromStdString(reference->localFile.string()));
        reader.setAllocationLimit(64);
        image = reader.read();
    }
    if (image.isNull()) {
        picture->setText(cellText(cellTexts().imageUnavailable));
    } else {
        picture->setPixmap(QPixmap::fromImage(image.scaled(810, 640, Qt::KeepAspectRatio, Qt::SmoothTransformation)));
    }
    column->addWidget(picture, 1);
    dialog.exec();
}

}  // namespace shelvora

#include "moc_compact_copy_field.cpp"
