#include "features/circulation_manager/presentation/replacement_copy_section.h"

#include <QCheckBox>
#include <QDateTime>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>

#include "core/models/model_value_readers.h"
#include "core/services/copy_resource_preparer.h"
#include "core/utils/base64.h"
#include "core/utils/guarded_files.h"
#include "core/utils/text.h"
#include "core/widgets/app_select_field.h"
#include "core/widgets/required_field_label.h"
#include "features/circulation_manager/presentation/circulation_dialog_parts.h"
#include "features/circulation_manager/presentation/circulation_dialog_texts.h"
#include "core/widgets/field_limits.h"

namespace shelvora {
namespace {

using Json = nlohmann::ordered_json;

constexpr qint64 kMaxReplacementImageBytes = 10485760;

QString fromUtf8(const std::string& text) { return QString::fromStdString(text); }

std::string definitionKeyOf(const Json& definition) {
    return definition.is_object() && definition.contains("key") ? trim(model_values::textOf(definition["key"])) : "";
}

bool definitionRequired(const Json& definition) {
    return definition.is_object() && definition.contains("required") && definition["required"].is_boolean() &&
           definition["required"].get<bool>();
}

bool isFixedReplacementKey(const std::string& key) {
    return std::find(std::begin(kFixedReplacementCopyKeys), std::end(kFixedReplacementCopyKeys), key) !=
           std::end(kFixedReplacementCopyKeys);
}

QLabel* replacementMessageLabel(QWidget* parent) { return circulationFieldMessage(parent); }

// The chosen file's shown name: a map's "name", else its path entry; any other value as text.
QString chosenFileName(const Json& value, const char* pathKey) {
    if (value.is_null()) return {};
    if (value.is_object()) {
        const std::string name = model_values::readText(value, "name");
        return fromUtf8(trim(name.empty() ? model_values::readText(value, pathKey) : name));
    }
    return fromUtf8(trim(model_values::textOf(value)));
}

std::string microsecondsSinceEpoch() {
    return std::to_string(QDateTime::currentDateTimeUtc().toMSecsSinceEpoch() * 1000);
}

}  // namespace

QString localizedReplacementOption(const std::string& value, const std::string& label) {
    std::string normalized = toLowerAscii(trim(value));
    std::replace(normalized.begin(), normalized.end(), '_', ' ');
    static const std::vector<std::pair<std::string, const char*>> known{
        {"available", "Available"}, {"lost", "Lost"}, {"damaged", "Damaged"}, {"retired", "Retired"},
        {"withdrawn", "Withdrawn"}, {"donated", "Donated"}, {"under repair", "Under repair"}, {"archived", "Archived"},
        {"new", "New"}, {"good", "Good"}, {"fair", "Fair"}, {"needs repair", "Needs repair"},
        {"preserved", "Preserved"}, {"daily", "Daily"}, {"weekly", "Weekly"}, {"bi-weekly", "Bi-weekly"},
        {"bi weekly", "Bi-weekly"}, {"monthly", "Monthly"}, {"quarterly", "Quarterly"},
        {"half-yearly", "Half-Yearly"}, {"half yearly", "Half-Yearly"}, {"yearly", "Yearly"},
        {"irregular", "Irregular"}, {"purchase", "Purchase"}, {"donation", "Donation"}, {"exchange", "Exchange"},
        {"subscription", "Subscription"}, {"government supply", "Government supply"},
        {"institutional deposit", "Institutional deposit"}, {"open access", "Open access"},
        {"self generated", "Self generated"}, {"no restriction", "No restriction"},
        {"reference only", "Reference only"}, {"restricted", "Restricted"}, {"special approval", "Special approval"},
        {"library members", "Library members"}, {"staff only", "Staff only"}, {"public", "Public"},
        {"allowed", "Allowed"}, {"not allowed", "Not allowed"}, {"external link", "External link"}};
    for (const char* unchanged : {"pdf", "epub", "docx", "mp3", "mp4", "zip"}) {
        if (normalized == unchanged) return fromUtf8(value);
    }
    for (const auto& [key, text] : known) {
        if (key == normalized) {
            if (key == "available") return circulationText(CirculationText::available);
            if (key == "under repair") return circulationText(CirculationText::underRepair);
            return QString::fromUtf8(text);
        }
    }
    return fromUtf8(label);
}

QString localizedCopyFieldLabel(const Json& definition) {
    const std::string key = definitionKeyOf(definition);
    if (key == "status") return circulationText(CirculationText::status);
    if (key == "condition") return circulationText(CirculationText::condition);
    if (key == "pricePerCopy") return circulationText(CirculationText::pricePerCopy);
    if (key == "acquisitionDate") return circulationText(CirculationText::acquisitionDate);
    const std::string label = trim(model_values::readText(definition, "label"));
    return fromUtf8(label.empty() ? copyFieldLabel(key) : label);
}

ReplacementCopySection::ReplacementCopySection(const Json& row, std::string datePattern,
                                               std::function<void(const QString&)> onChoiceError, QWidget* parent)
    : QWidget(parent), _row(row), _datePattern(std::move(datePattern)), _onChoiceError(std::move(onChoiceError)) {
    setObjectName(QStringLiteral("replacementCopySection"));
    _definitions = replacementCopyFields(_row);
    _template = replacementCopyTemplate(_row);
    _values = initialReplacementCopyValues(_definitions, _template);
    build();
}

void ReplacementCopySection::setRow(const Json& row) {
    _row = row;
    _definitions = replacementCopyFields(_row);
    _template = replacementCopyTemplate(_row);
}

bool ReplacementCopySection::requiredCopyField(const std::string& key, bool fallback) const {
    for (const Json& definition : _definitions) {
        if (definitionKeyOf(definition) == key) return definitionRequired(definition);
    }
    return fallback;
}

void ReplacementCopySection::build() {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(8);
    const std::pair<const char*, CirculationText> fixed[] = {{"accessionNumber", CirculationText::accession},
                                                              {"barcode", CirculationText::barcodeQr},
                                                              {"qrCode", CirculationText::qrCode},
                                                              {"rfidUid", CirculationText::rfidUid},
                                                              {"shelfLocation", CirculationText::shelfLocation}};
    for (const auto& [key, text] : fixed) {
        const bool required = requiredCopyField(key, std::string(key) == "accessionNumber");
        _requiredByKey[key] = required;
        layout->addWidget(new RequiredFieldLabel(circulationText(text), required, this));
        auto* edit = new QLineEdit(this);
        field_limits::limitField(edit, field_bounds::TextKind::Name);
        edit->setObjectName(QString::fromLatin1(key));
        if (std::string(key) == "shelfLocation" && _template.contains("shelfLocation")) {
            edit->setText(fromUtf8(model_values::textOf(_template["shelfLocation"])));
        }
        layout->addWidget(edit);
        _fixed[key] = edit;
        _messages[key] = replacementMessageLabel(this);
        layout->addWidget(_messages[key]);
    }
    _extraLayout = new QVBoxLayout();
    _extraLayout->setSpacing(8);
    layout->addLayout(_extraLayout);
    for (const Json& definition : _definitions) {
        const std::string key = definitionKeyOf(definition);
        if (isFixedReplacementKey(key) || key == "copyId" || key == "copyUuid" || key == "libraryId") continue;
        addExtraField(definition);
    }
}

void ReplacementCopySection::addExtraField(const Json& definition) {
    const std::string key = definitionKeyOf(definition);
    const std::string type = normalizedCopyFieldType(definition);
    const bool required = definitionRequired(definition);
    const QString label = localizedCopyFieldLabel(definition);
    QWidget* input = nullptr;
    if (_values.flags.contains(key)) {
        auto* box = new QCheckBox(label + (required ? QStringLiteral(" *") : QString()), this);
        box->setChecked(_values.flags[key].get<bool>());
        connect(box, &QCheckBox::toggled, this, [this, key](bool on) { _values.flags[key] = on; });
        input = box;
    } else if (type == "image" || type == "file" || _values.files.contains(key)) {
        const bool image = type == "image";
        auto* button = new QPushButton(this);
        auto refresh = [this, button, key, label, image, required] {
            const Json value = _values.files.value(key, Json());
            const QString name = chosenFileName(value, image ? "storagePath" : "sourcePath");
            button->setText(label + (name.isEmpty() ? QString() : QStringLiteral(" \u00B7 ") + name) +
                            (required && name.isEmpty() ? QStringLiteral(" *") : QString()));
        };
        refresh();
        _fileLabelRefreshers[key] = refresh;
        connect(button, &QPushButton::clicked, this, [this, key, definition, image] { chooseFile(key, definition, image); });
        input = button;
    } else if (!_values.texts.contains(key)) {
        return;
    } else if (type == "dropdown" || type == "select") {
        std::vector<AppSelectItem<std::string>> items;
        const std::string current = trim(_values.texts[key].get<std::string>());
        const auto options = replacementFieldOptions(definition);
        if (!current.empty() &&
            std::none_of(options.begin(), options.end(), [&](const auto& option) { return option.first == current; })) {
            items.push_back({current, fromUtf8(current)});
        }
        for (const auto& [value, text] : options) items.push_back({value, localizedReplacementOption(value, text)});
        auto* select = new AppSelectField<std::string>(
            AppSelectFieldOptions{.label = label, .required = required, .labelAbove = true}, std::move(items),
            current.empty() ? std::nullopt : std::optional<std::string>(current), nullptr, this);
        select->setOnChanged([this, key, select](std::optional<std::string> value) {
            _values.texts[key] = value.value_or("");
            select->setValue(value);
        });
        input = select;
    } else {
        _extraLayout->addWidget(new RequiredFieldLabel(label, required, this));
        if (type == "long text") {
            auto* edit = new QPlainTextEdit(fromUtf8(_values.texts[key].get<std::string>()), this);
            field_limits::limitField(edit, field_bounds::TextKind::Notes);
            edit->setFixedHeight(84);
            connect(edit, &QPlainTextEdit::textChanged, this,
                    [this, key, edit] { _values.texts[key] = edit->toPlainText().toStdString(); });
            input = edit;
        } else {
            auto* edit = new QLineEdit(fromUtf8(_values.texts[key].get<std::string>()), this);
            field_limits::limitField(edit, field_bounds::TextKind::Name);
            if (type == "date") edit->setPlaceholderText(QStringLiteral("YYYY-MM-DD"));
            connect(edit, &QLineEdit::textChanged, this,
                    [this, key](const QString& text) { _values.texts[key] = text.toStdString(); });
            input = edit;
        }
    }
    input->setObjectName(fromUtf8(key));
    _extraLayout->addWidget(input);
    _messages[key] = replacementMessageLabel(this);
    _extraLayout->addWidget(_messages[key]);
    _requiredByKey[key] = required;
}

void ReplacementCopySection::chooseFile(const std::string& key, const Json& definition, bool image) {
    QPointer<ReplacementCopySection> self(this);
    QString filter;
    if (!image) {
        QStringList patterns;
        for (const auto& extension : CopyResourcePreparer::acceptedReplacementFileExtensions(definition)) {
            patterns << QStringLiteral("*.") + fromUtf8(extension);
        }
        if (!patterns.isEmpty()) filter = patterns.join(QLatin1Char(' '));
    } else {
        filter = QStringLiteral("*.png *.jpg *.jpeg *.webp *.gif");
    }
    const QString path = QFileDialog::getOpenFileName(this, localizedCopyFieldLabel(definition), QString(), filter);
    if (!self || path.isEmpty()) return;
    const QString fileName = QFileInfo(path).fileName();
    if (image) {
        // Only a regular file, read to at most its cap: a device or FIFO never grows or blocks the read.
        const auto read = guarded_files::readRegularFile(std::filesystem::path(path.toStdString()),
                                                         static_cast<std::size_t>(kMaxReplacementImageBytes), true);
        if (!read.bytes || read.bytes->empty()) {
            _onChoiceError(circulationText(CirculationText::unableToResolveReturn));
            return;
        }
        const QByteArray bytes = QByteArray::fromStdString(*read.bytes);
        const std::string extension = toLowerAscii(fileName.section(QLatin1Char('.'), -1).toStdString());
        const char* media = extension == "png"    ? "image/png"
                            : extension == "webp" ? "image/webp"
                            : extension == "gif"  ? "image/gif"
                                                  : "image/jpeg";
        setFileValue(key, Json{{"name", fileName.toStdString()},
                               {"extension", extension},
                               {"dataUrl", std::string("data:") + media + ";base64," +
                                               base64Encode(std::string_view(bytes.constData(), bytes.size()))}});
        _onChoiceError(QString());
        return;
    }
    if (!CopyResourcePreparer::isReplacementFileAllowed(definition, fileName.toStdString())) {
        _onChoiceError(circulationText(CirculationText::unableToResolveReturn));
        return;
    }
    setFileValue(key, Json{{"name", fileName.toStdString()},
                           {"resourceKey", "replacement-" + microsecondsSinceEpoch()},
                           {"sourcePath", path.toStdString()}});
    _onChoiceError(QString());
}

void ReplacementCopySection::setFileValue(const std::string& key, Json value) {
    _values.files[key] = std::move(value);
    const auto refresher = _fileLabelRefreshers.find(key);
    if (refresher != _fileLabelRefreshers.end()) refresher->second();
}

void ReplacementCopySection::showMessages(bool attempted, const std::set<std::string>& refusedFields,
                                          const QString& errorText) {
    for (const auto& [key, label] : _messages) {
        QString message;
        const bool required = _requiredByKey[key];
        bool blank = false;
        if (_fixed.count(key)) {
            blank = _fixed.at(key)->text().trimmed().isEmpty();
        } else if (_values.files.contains(key)) {
            blank = chosenFileName(_values.files[key], "sourcePath").isEmpty();
        } else if (_values.texts.contains(key)) {
            blank = trim(_values.texts[key].get<std::string>()).empty();
        }
        const std::string normalized = normalizedRefusedFieldName(key);
        if (attempted && required && blank && !_values.flags.contains(key)) {
            message = circulationText(CirculationText::completeRequiredFields);
        } else if (refusedFields.count(normalized)) {
            message = errorText;
        }
        setCirculationFieldMessage(label, message);
    }
}

Json ReplacementCopySection::fixedTexts() const {
    Json texts = Json::object();
    for (const auto& [key, edit] : _fixed) texts[key] = edit->text().toStdString();
    return texts;
}

bool ReplacementCopySection::requiredFieldsComplete() const {
    return replacementCopyRequiredFieldsComplete(_definitions, fixedTexts(), _values);
}

Json ReplacementCopySection::payload() const {
    return buildReplacementCopyPayload(_template, fixedTexts(), replacementCopyOtherValues(_values));
}

void ReplacementCopySection::adoptResourceKeys(const Json& replacementCopy) {
    if (!replacementCopy.is_object()) return;
    for (auto& [key, value] : _values.files.items()) {
        if (!value.is_object() || !replacementCopy.contains(key) || !replacementCopy[key].is_object()) continue;
        if (replacementCopy[key].contains("resourceKey")) value["resourceKey"] = replacementCopy[key]["resourceKey"];
    }
}

QLineEdit* ReplacementCopySection::fixedField(const std::string& key) const {
    const auto found = _fixed.find(key);
    return found == _fixed.end() ? nullptr : found->second;
}

}  // namespace shelvora

#include "moc_replacement_copy_section.cpp"
