#include "features/accounts_manager/presentation/financial_document_settings_dialog.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QRegularExpressionValidator>
#include <QScrollArea>
#include <QStackedWidget>
#include <QVBoxLayout>

#include <nlohmann/json.hpp>

#include "core/config/app_config.h"
#include "core/localization/financial_document_texts.h"
#include "core/services/backend/backend_manager.h"
#include "core/services/interfaces/accounts_service.h"
#include "core/utils/support_logger.h"
#include "core/widgets/app_select_field.h"
#include "core/widgets/async_task.h"
#include "core/widgets/busy_spinner.h"
#include "core/widgets/localization_scope.h"
#include "core/widgets/required_field_label.h"
#include "core/widgets/snack_bar.h"
#include "core/widgets/field_limits.h"

namespace shelvora {
namespace {

using Json = nlohmann::ordered_json;

const FinancialDocumentScreenTexts& settingsTexts() {
    return financialDocumentScreenTexts(LocalizationScope::current().language());
}

QString ui(std::string_view text) { return LocalizationScope::text(text); }

bool isMultiLine(const std::string& key) {
    return key == "organization_address" || key == "payment_terms" || key == "footer_text";
}

std::string storedText(const Json& map, const std::string& key) {
    if (!map.is_object() || !map.contains(key) || map[key].is_null()) return "";
    return map[key].is_string() ? map[key].get<std::string>() : map[key].dump();
}

}  // namespace

const std::vector<std::string>& FinancialDocumentSettingsDialog::textKeys() {
    static const std::vector<std::string> keys{
        "primary_color",  "organization_address",      "established_year",      "tax_identifier",
        "registration_number", "payment_terms",        "signatory_name",        "signatory_title",
        "signature_image_reference", "stamp_image_reference", "footer_text", "collection_number_prefix",
        "refund_number_prefix"};
    return keys;
}

FinancialDocumentSettingsDialog::FinancialDocumentSettingsDialog(FinancialDocumentSettingsStore store,
                                                                 std::string actorId, QWidget* parent)
    : QDialog(parent), _store(std::move(store)), _actorId(std::move(actorId)) {
    setModal(true);
    setMaximumSize(720, 760);
    resize(720, 700);
    buildForm();
    refresh();
    load();
}

void FinancialDocumentSettingsDialog::buildForm() {
    const FinancialDocumentScreenTexts& t = settingsTexts();
    auto* root = new QVBoxLayout(this);

    auto* header = new QHBoxLayout();
    auto* title = new QLabel(ui(t.settingsTitle), this);
    QFont titleFont = title->font();
    titleFont.setPointSizeF(titleFont.pointSizeF() * 1.4);
    titleFont.setWeight(QFont::Black);
    title->setFont(titleFont);
    header->addWidget(title, 1);
    _close = new QPushButton(QStringLiteral("\u2715"), this);
    _close->setFlat(true);
    _close->setAccessibleName(ui(t.close));
    connect(_close, &QPushButton::clicked, this, &FinancialDocumentSettingsDialog::reject);
    header->addWidget(_close);
    root->addLayout(header);

    _body = new QStackedWidget(this);
    auto* loading = new QWidget(_body);
    auto* loadingLayout = new QVBoxLayout(loading);
    loadingLayout->addWidget(new BusySpinner(32, palette().highlight().color(), loading), 0, Qt::AlignCenter);
    _body->addWidget(loading);

    _loadFailedPanel = new QWidget(_body);
    auto* failedLayout = new QVBoxLayout(_loadFailedPanel);
    failedLayout->addStretch();
    failedLayout->addWidget(new QLabel(ui(t.loadFailed), _loadFailedPanel), 0, Qt::AlignCenter);
    _retry = new QPushButton(ui(t.retry), _loadFailedPanel);
    connect(_retry, &QPushButton::clicked, this, &FinancialDocumentSettingsDialog::load);
    failedLayout->addWidget(_retry, 0, Qt::AlignCenter);
    failedLayout->addStretch();
    _body->addWidget(_loadFailedPanel);

    auto* scroll = new QScrollArea(_body);
    scroll->setWidgetResizable(true);
    auto* form = new QWidget(scroll);
    auto* grid = new QGridLayout(form);
    grid->setHorizontalSpacing(12);
    grid->setVerticalSpacing(12);
    int cell = 0;
    auto place = [&](QWidget* widget, bool fullWidth) {
        if (fullWidth && cell % 2 == 1) ++cell;
        grid->addWidget(widget, cell / 2, cell % 2, 1, fullWidth ? 2 : 1);
        cell += fullWidth ? 2 : 1;
    };
    auto column = [&](const QString& label, bool required, QWidget* editor, QLabel** error) {
        auto* box = new QWidget(form);
        auto* layout = new QVBoxLayout(box);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->setSpacing(4);
        layout->addWidget(new RequiredFieldLabel(label, required, box));
        layout->addWidget(editor);
        if (error != nullptr) {
            *error = new QLabel(box);
            (*error)->setStyleSheet(QStringLiteral("color: #c62828;"));
            (*error)->setVisible(false);
            layout->addWidget(*error);
        }
        return box;
    };

    auto onChange = [this] { refresh(); };
    _pageFormat = new AppSelectField<QString>(
        {.label = ui(t.pageFormat), .labelAbove = true},
        {{QStringLiteral("a4"), QStringLiteral("A4")},
         {QStringLiteral("thermal_80"), QStringLiteral("80 mm")},
         {QStringLiteral("thermal_60"), QStringLiteral("60 mm")}},
        _pageFormatValue,
        [this](std::optional<QString> value) {
            _pageFormatValue = value.value_or(QStringLiteral("a4"));
            _pageFormat->setValue(_pageFormatValue);
            refresh();
        },
        form);
    place(_pageFormat, false);
    _reversalMode = new AppSelectField<QString>(
        {.label = ui(t.reversalDocumentFormat), .labelAbove = true},
        {{QStringLiteral("credit_note"), ui(t.creditNote)}, {QStringLiteral("reversal_receipt"), ui(t.reversalReceipt)}},
        _reversalModeValue,
        [this](std::optional<QString> value) {
            _reversalModeValue = value.value_or(QStringLiteral("credit_note"));
            _reversalMode->setValue(_reversalModeValue);
            refresh();
        },
        form);
    place(_reversalMode, false);

    struct FieldSpec {
        const char* key;
        std::string_view label;
        bool required;
    };
    const FieldSpec fields[] = {
        {"primary_color", t.primaryColor, true},        {"tax_identifier", t.taxId, false},
        {"registration_number", t.registrationNumber, false}, {"established_year", t.establishedYear, false},
        {"signatory_name", t.signatoryName, false},     {"signatory_title", t.signatoryTitle, false},
        {"signature_image_reference", t.signatureImage, false}, {"stamp_image_reference", t.stampImage, false},
        {"collection_number_prefix", t.collectionPrefix, true}, {"refund_number_prefix", t.refundPrefix, true},
        {"organization_address", t.organizationAddress, false}, {"payment_terms", t.paymentTerms, false},
        {"footer_text", t.footerText, false}};
    for (const FieldSpec& field : fields) {
        const std::string key = field.key;
        QWidget* editor = nullptr;
        if (isMultiLine(key)) {
            auto* edit = new QPlainTextEdit(form);
            field_limits::limitField(edit, field_bounds::TextKind::Notes);
            edit->setFixedHeight(edit->fontMetrics().lineSpacing() * 3 + 16);
            connect(edit, &QPlainTextEdit::textChanged, this, onChange);
            editor = edit;
        } else {
            auto* edit = new QLineEdit(form);
            // An image reference is a path or a link, longer than a name.
            field_limits::limitField(edit, key.ends_with("_reference") ? field_bounds::TextKind::WebAddress
                                                                      : field_bounds::TextKind::Name);
            connect(edit, &QLineEdit::textChanged, this, onChange);
            if (key == "primary_color") {
                edit->setPlaceholderText(QStringLiteral("#087F72"));
                _colourSwatch = new QLabel(edit);
                _colourSwatch->setFixedSize(18, 18);
                edit->setTextMargins(0, 0, 26, 0);
            }
            if (key == "established_year") {
                edit->setInputMethodHints(Qt::ImhDigitsOnly);
                edit->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]{0,4}")), edit));
            }
            editor = edit;
        }
        editor->setObjectName(QStringLiteral("financial-document-setting-") + QString::fromStdString(key));
        _editors[key] = editor;
        QLabel** error = key == "primary_color"      ? &_colourError
                         : key == "established_year" ? &_yearError
                                                     : nullptr;
        QLabel* prefixError = nullptr;
        if (key == "collection_number_prefix" || key == "refund_number_prefix") error = &prefixError;
        place(column(ui(field.label), field.required, editor, error), isMultiLine(key));
        if (prefixError != nullptr) _prefixErrors[key] = prefixError;
    }
    _colourError->setText(ui(t.colorError));
    _yearError->setText(ui(t.yearError));
    for (auto& [key, label] : _prefixErrors) label->setText(ui(t.prefixError));
    scroll->setWidget(form);
    _body->addWidget(scroll);
    root->addWidget(_body, 1);

    auto* footer = new QHBoxLayout();
    footer->addStretch();
    _cancel = new QPushButton(ui(t.cancel), this);
    connect(_cancel, &QPushButton::clicked, this, &FinancialDocumentSettingsDialog::reject);
    footer->addWidget(_cancel);
    _save = new QPushButton(ui(t.save), this);
    _save->setDefault(true);
    auto* saveLayout = new QHBoxLayout(_save);
    saveLayout->setContentsMargins(0, 0, 0, 0);
    _saveSpinner = new BusySpinner(18, Qt::white, _save);
    _saveSpinner->setVisible(false);
    saveLayout->addWidget(_saveSpinner, 0, Qt::AlignCenter);
    connect(_save, &QPushButton::clicked, this, &FinancialDocumentSettingsDialog::submit);
    footer->addWidget(_save);
    root->addLayout(footer);
}

QString FinancialDocumentSettingsDialog::text(const std::string& key) const {
    const auto it = _editors.find(key);
    if (it == _editors.end()) return {};
    if (const auto* line = qobject_cast<QLineEdit*>(it->second)) return line->text();
    return static_cast<QPlainTextEdit*>(it->second)->toPlainText();
}

QLineEdit* FinancialDocumentSettingsDialog::textField(const std::string& key) const {
    const auto it = _editors.find(key);
    return it == _editors.end() ? nullptr : qobject_cast<QLineEdit*>(it->second);
}

std::map<std::string, std::string> FinancialDocumentSettingsDialog::values() const {
    std::map<std::string, std::string> result;
    for (const std::string& key : textKeys()) {
        QString value = text(key).trimmed();
        if (key == "primary_color") value = value.toLower();
        result[key] = value.toStdString();
    }
    result["page_format"] = _pageFormatValue.toStdString();
    result["reversal_document_mode"] = _reversalModeValue.toStdString();
    return result;
}

bool FinancialDocumentSettingsDialog::colourValid() const {
    static const QRegularExpression shape(QStringLiteral("^#[0-9a-fA-F]{6}$"));
    return shape.match(text("primary_color").trimmed()).hasMatch();
}

bool FinancialDocumentSettingsDialog::yearValid() const {
    const QString year = text("established_year").trimmed();
    if (year.isEmpty()) return true;
    static const QRegularExpression digits(QStringLiteral("^[0-9]+$"));
    if (!digits.match(year).hasMatch()) return false;
    const int value = year.toInt();
    return value >= 1 && value <= 9999;
}

bool FinancialDocumentSettingsDialog::prefixesValid() const {
    return !text("collection_number_prefix").trimmed().isEmpty() && !text("refund_number_prefix").trimmed().isEmpty();
}

void FinancialDocumentSettingsDialog::refresh() {
    const bool colourOk = colourValid();
    _colourError->setVisible(_loaded && !colourOk);
    _colourSwatch->setVisible(colourOk);
    if (colourOk) {
        _colourSwatch->setStyleSheet(QStringLiteral("background: %1; border: 1px solid palette(mid); border-radius: 4px;")
                                         .arg(text("primary_color").trimmed()));
        auto* field = textField("primary_color");
        _colourSwatch->move(field->width() - 24, (field->height() - 18) / 2);
    }
    _yearError->setVisible(_loaded && !yearValid());
    for (auto& [key, label] : _prefixErrors) label->setVisible(_loaded && text(key).trimmed().isEmpty());
    const bool changed = values() != _baseline;
    _save->setEnabled(_loaded && !_loading && changed && !_saving && colourOk && yearValid() && prefixesValid());
    _save->setText(_saving ? QString() : ui(settingsTexts().save));
    _saveSpinner->setVisible(_saving);
    _cancel->setEnabled(!_saving);
    _close->setEnabled(!_saving);
    _body->setCurrentIndex(_loading ? 0 : _loaded ? 2 : 1);
}

void FinancialDocumentSettingsDialog::load() {
    _loading = true;
    refresh();
    auto loader = _store.load;
    runInBackground(
        this, [loader] { return loader(); },
        [this](Json answer) {
            _loading = false;
            try {
                applyLoaded(answer);
            } catch (const std::exception& error) {
                SupportLogger::error("FinancialDocumentSettingsDialog", "load", error.what());
                SnackBar::showMessage(this, ui(settingsTexts().loadFailed));
            }
            refresh();
        },
        [this](std::exception_ptr failure) {
            _loading = false;
            SupportLogger::error("FinancialDocumentSettingsDialog", "load", failureLogText(failure));
            SnackBar::showMessage(this, ui(settingsTexts().loadFailed));
            refresh();
        });
}

void FinancialDocumentSettingsDialog::applyLoaded(const Json& answer) {
    const Json stored = answer.is_object() && answer.contains("item") && answer["item"].is_object() ? answer["item"] : answer;
    if (!stored.is_object()) throw std::runtime_error("The settings answer is not an object.");
    for (const std::string& key : textKeys()) {
        std::string value = storedText(stored, key);
        if (key == "primary_color" && (!stored.contains(key) || stored[key].is_null())) value = "#087f72";
        const QString shown = QString::fromStdString(value).trimmed();
        if (auto* line = qobject_cast<QLineEdit*>(_editors[key])) {
            // A stored year that is not a number is shown as stored, past the digit filter.
            const QValidator* validator = line->validator();
            line->setValidator(nullptr);
            line->setText(shown);
            line->setValidator(validator);
        } else {
            static_cast<QPlainTextEdit*>(_editors[key])->setPlainText(shown);
        }
    }
    const std::string pageFormat = storedText(stored, "page_format");
    _pageFormatValue = pageFormat.empty() ? QStringLiteral("a4") : QString::fromStdString(pageFormat);
    _pageFormat->setValue(_pageFormatValue);
    const std::string mode = storedText(stored, "reversal_document_mode");
    _reversalModeValue = mode.empty() ? QStringLiteral("credit_note") : QString::fromStdString(mode);
    _reversalMode->setValue(_reversalModeValue);
    _loaded = true;
    _baseline = values();
}

void FinancialDocumentSettingsDialog::submit() {
    if (!_save->isEnabled()) return;
    _saving = true;
    refresh();
    Json payload = Json::object();
    for (const auto& [key, value] : values()) payload[key] = value;
    payload["actor_id"] = _actorId;
    auto saver = _store.save;
    runInBackground(
        this, [saver, payload] { saver(payload); },
        [this] {
            _saving = false;
            accept();
        },
        [this](std::exception_ptr failure) {
            SupportLogger::error("FinancialDocumentSettingsDialog", "save", failureLogText(failure));
            SnackBar::showMessage(this, ui(settingsTexts().saveFailed));
            _saving = false;
            refresh();
        });
}

void FinancialDocumentSettingsDialog::reject() {
    if (_saving) return;
    QDialog::reject();
}

FinancialDocumentSettingsStore FinancialDocumentSettingsDialog::storeFor(AppConfig& config) {
    const std::string organization = config.tenantId().value_or("local-organization");
    auto* services = dynamic_cast<ServiceBackendManager*>(&config.backendManager());
    std::shared_ptr<AccountsService> accounts = services != nullptr ? services->accounts() : nullptr;
    if (!accounts) {
        auto unavailable = []() -> Json { throw std::runtime_error("The accounts service is not available."); };
        return {unavailable, [unavailable](const Json&) { unavailable(); }};
    }
    return {[accounts, organization] { return accounts->getDocumentSettings(organization); },
            [accounts, organization](const Json& values) { accounts->saveDocumentSettings(organization, values); }};
}

void FinancialDocumentSettingsDialog::open(QWidget* parent, AppConfig& config) {
    FinancialDocumentSettingsDialog dialog(storeFor(config), config.currentUserKey(), parent);
    if (dialog.exec() == QDialog::Accepted && parent != nullptr) {
        showAppNotification(parent, ui(settingsTexts().saved), AppNotificationType::success);
    }
}

}  // namespace shelvora

#include "moc_financial_document_settings_dialog.cpp"
