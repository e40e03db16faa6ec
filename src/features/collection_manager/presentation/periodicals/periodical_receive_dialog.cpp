#include "features/collection_manager/presentation/periodicals/periodical_receive_dialog.h"

#include <QComboBox>
#include <QDateTime>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QToolButton>
#include <QVBoxLayout>

#include "core/localization/plural_forms.h"
#include "core/utils/clock.h"
#include "core/utils/iso_time.h"
#include "core/utils/text.h"
#include "core/widgets/app_autocomplete_field.h"
#include "core/widgets/flow_layout.h"
#include "core/widgets/localization_scope.h"
#include "core/widgets/required_field_label.h"
#include "core/domain/collection/material_json_values.h"
#include "core/domain/collection/periodical_copy_count.h"
#include "features/collection_manager/domain/periodical_receiving.h"
#include "features/collection_manager/domain/periodical_receiving_texts.h"

namespace shelvora {

namespace {

using Json = nlohmann::ordered_json;

const PeriodicalReceivingTexts& receiveTexts() { return periodicalReceivingTexts(LocalizationScope::current()); }
QString receiveText(std::string_view text) { return LocalizationScope::text(text); }

// The editor an identity field writes to: barcode and RFID have their own, every other key the
// accession number's.
std::string identityEditorKey(const std::string& key) {
    if (key == "barcode" || key == "rfidUid") return key;
    return "accessionNumber";
}

QString identityLabel(const Json& descriptor) {
    const auto& t = receiveTexts();
    const std::string key = material_json::trimmedText(descriptor, "key");
    if (key == "accessionNumber") return receiveText(t.accessionNumber);
    if (key == "barcode") return receiveText(t.barcodeQr);
    if (key == "rfidUid") return receiveText(t.rfidUid);
    return QString::fromStdString(material_json::textForm(material_json::member(descriptor, "label")).value_or(""));
}

bool askUnnumberedArrival(QWidget* parent, long long count) {
    const auto& t = receiveTexts();
    QMessageBox box(QMessageBox::Warning, receiveText(t.unnumberedTitle),
                    QString::fromStdString(pluralText(LocalizationScope::current().language(), t.unnumberedQuestion, count)),
                    QMessageBox::NoButton, parent);
    box.addButton(receiveText(t.cancel), QMessageBox::RejectRole);
    QPushButton* save = box.addButton(receiveText(t.saveUnnumbered), QMessageBox::AcceptRole);
    box.exec();
    return box.clickedButton() == save;
}

}  // namespace

PeriodicalReceiveDialog::PeriodicalReceiveDialog(const SessionCollectionRow& row, std::vector<Library> libraries,
                                                 const std::string& initialLibraryId, const std::string& today,
                                                 ShelfLoader shelfLoader, QWidget* parent)
    : PeriodicalDialogFrame(receiveText(receiveTexts().recordArrival), QString::fromStdString(row.title), 760, parent),
      _row(row),
      _libraries(std::move(libraries)),
      _shelfLoader(std::move(shelfLoader)) {
    setObjectName(QStringLiteral("PeriodicalReceiveDialog"));
    const auto& t = receiveTexts();
    _libraryId = periodicals::defaultIssueLibraryId(_libraries, {}, initialLibraryId);
    _identityFields = periodicals::visiblePeriodicalIssueIdentityFields(row.copyFields);

    _flowHost = new QWidget(this);
    auto* flow = new FlowLayout(_flowHost, 12, 12);
    flow->setContentsMargins(0, 0, 0, 0);
    body()->addWidget(_flowHost);

    // 1. Library.
    if (_libraries.empty()) {
        auto* notice = periodicalDialogNotice(receiveText(t.noTitles), _flowHost);
        notice->setFixedWidth(300);
        flow->addWidget(notice);
    } else {
        auto* host = new QWidget(_flowHost);
        host->setFixedWidth(300);
        auto* column = new QVBoxLayout(host);
        column->setContentsMargins(0, 0, 0, 0);
        column->setSpacing(4);
        column->addWidget(new RequiredFieldLabel(receiveText(t.library), false, host));
        _library = new QComboBox(host);
        _library->setAccessibleName(receiveText(t.library));
        for (const auto& library : _libraries) {
            _library->addItem(QString::fromStdString(library.name), QString::fromStdString(library.id));
        }
        _library->setCurrentIndex(std::max(0, _library->findData(QString::fromStdString(_libraryId))));
        connect(_library, &QComboBox::activated, this,
                [this] { chooseLibrary(_library->currentData().toString().toStdString()); });
        column->addWidget(_library);
        flow->addWidget(host);
    }
    // 2 to 4: dates around the shelf location.
    addField("issueDate", receiveText(t.latestIssueDate), 300)->input()->setText(QString::fromStdString(today));
    _shelfHost = new QWidget(_flowHost);
    _shelfHost->setFixedWidth(300);
    _shelfLayout = new QVBoxLayout(_shelfHost);
    _shelfLayout->setContentsMargins(0, 0, 0, 0);
    flow->addWidget(_shelfHost);
    buildShelfField({});
    addField("publicationDate", receiveText(t.publicationDate), 300)->input()->setText(QString::fromStdString(today));
    // 5. Copy count, digits only, with its increase action.
    auto* count = addField("copyCount", receiveText(t.copyCount), 300, true);
    count->input()->setText(QStringLiteral("1"));
    count->input()->setInputMethodHints(Qt::ImhDigitsOnly);
    count->input()->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]*")), count));
    auto* increase = new QToolButton(count);
    increase->setObjectName(QStringLiteral("PeriodicalIncreaseCopyCount"));
    increase->setText(QStringLiteral("+"));
    increase->setToolTip(receiveText(t.increaseCopyCount));
    connect(increase, &QToolButton::clicked, this, &PeriodicalReceiveDialog::incrementCopyCount);
    auto* countColumn = static_cast<QVBoxLayout*>(count->layout());
    countColumn->removeWidget(count->input());
    auto* countRow = new QHBoxLayout;
    countRow->setSpacing(6);
    countRow->addWidget(count->input(), 1);
    countRow->addWidget(increase);
    countColumn->addLayout(countRow);
    addField("volumeNumber", receiveText(t.volumeNumber), 300);
    addField("issueNumber", receiveText(t.issueNumber), 300);
    // 8. Lending restriction.
    auto* restrictionHost = new QWidget(_flowHost);
    restrictionHost->setFixedWidth(300);
    auto* restrictionColumn = new QVBoxLayout(restrictionHost);
    restrictionColumn->setContentsMargins(0, 0, 0, 0);
    restrictionColumn->setSpacing(4);
    restrictionColumn->addWidget(new RequiredFieldLabel(receiveText(t.lendingRestriction), false, restrictionHost));
    _restriction = new QComboBox(restrictionHost);
    _restriction->setAccessibleName(receiveText(t.lendingRestriction));
    _restriction->addItem(receiveText(t.noRestriction), QStringLiteral("No Restriction"));
    _restriction->addItem(receiveText(t.referenceOnly), QStringLiteral("Reference Only"));
    _restriction->addItem(receiveText(t.restricted), QStringLiteral("Restricted"));
    _restriction->addItem(receiveText(t.specialApproval), QStringLiteral("Special Approval"));
    connect(_restriction, &QComboBox::currentIndexChanged, this, &PeriodicalReceiveDialog::refreshSubmit);
    restrictionColumn->addWidget(_restriction);
    flow->addWidget(restrictionHost);
    addField("acquisitionSource", receiveText(t.acquisitionSource), 300);
    addField("vendor", receiveText(t.vendor), 300);
    addField("pricePerCopy", receiveText(t.pricePerCopy), 300);
    // The identity fields the title's copy settings show; their required rule holds without a
    // marker on the label.
    for (const auto& descriptor : _identityFields) {
        const std::string key = identityEditorKey(material_json::trimmedText(descriptor, "key"));
        if (field(key)) continue;
        addField(key, identityLabel(descriptor), 300);
    }
    if (auto* accession = field("accessionNumber")) {
        _numberingNotice = new QLabel(receiveText(t.manualNumberingNotice), accession->parentWidget());
        _numberingNotice->setObjectName(QStringLiteral("periodical-arrival-numbering-notice"));
        _numberingNotice->setWordWrap(true);
        _numberingNotice->setStyleSheet(QStringLiteral("color:palette(mid);font-size:12px;"));
        _numberingNotice->setVisible(false);
        accession->parentWidget()->layout()->addWidget(_numberingNotice);
    }
    confirmUnnumbered = askUnnumberedArrival;
    addField("remarks", receiveText(t.remarks), 612);

    auto* cancel = new QPushButton(receiveText(t.cancel), this);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    _submit = new QPushButton(receiveText(t.recordArrival), this);
    _submit->setObjectName(QStringLiteral("PeriodicalRecordArrivalSubmit"));
    _submit->setDefault(true);
    connect(_submit, &QPushButton::clicked, this, &PeriodicalReceiveDialog::submit);
    actions()->addWidget(cancel);
    actions()->addWidget(_submit);
    refreshSubmit();
}

PeriodicalDialogField* PeriodicalReceiveDialog::addField(const std::string& key, const QString& label, int width,
                                                         bool required) {
    auto* field = new PeriodicalDialogField(label, width, required, _flowHost);
    field->setObjectName(QString::fromStdString("periodical-arrival-" + key));
    _flowHost->layout()->addWidget(field);
    connect(field->input(), &QLineEdit::textChanged, this, &PeriodicalReceiveDialog::refreshSubmit);
    _fields.emplace_back(key, field);
    return field;
}

QLineEdit* PeriodicalReceiveDialog::field(const std::string& key) const {
    if (key == "shelfLocation") return _shelf ? _shelf->input() : nullptr;
    for (const auto& [name, widget] : _fields) {
        if (name == key) return widget->input();
    }
    return nullptr;
}

std::vector<std::string> PeriodicalReceiveDialog::identityKeys() const {
    std::vector<std::string> keys;
    for (const auto& descriptor : _identityFields) keys.push_back(material_json::trimmedText(descriptor, "key"));
    return keys;
}

void PeriodicalReceiveDialog::buildShelfField(const QString& text) {
    // Built anew for each library, so its suggestions are that library's; the typed text stays.
    if (_shelf) {
        _shelfLayout->removeWidget(_shelf);
        _shelf->deleteLater();
    }
    const auto& t = receiveTexts();
    AppAutocompleteOptions options;
    options.label = receiveText(t.shelfLocation);
    options.loadErrorText = receiveText(t.suggestionsFailed);
    options.required = true;
    auto loader = _shelfLoader;
    const std::string libraryId = _libraryId;
    _shelf = new AppAutocompleteField(
        options, text,
        [this](const QString& value) {
            _shelfText = value;
            refreshSubmit();
        },
        [loader, libraryId](const QString& query) {
            QStringList codes;
            if (!loader || libraryId.empty()) return codes;
            for (const auto& code : loader(libraryId, query.trimmed().toStdString())) codes << QString::fromStdString(code);
            return codes;
        },
        _shelfHost);
    _shelf->setObjectName(QString::fromStdString("periodical-arrival-shelf-" + _libraryId));
    connect(_shelf->input(), &QLineEdit::textChanged, this, [this](const QString& value) {
        _shelfText = value;
        refreshSubmit();
    });
    _shelfText = text;
    _shelfLayout->addWidget(_shelf);
}

void PeriodicalReceiveDialog::chooseLibrary(const std::string& id) {
    if (id == _libraryId) return;
    _libraryId = id;
    if (_library) _library->setCurrentIndex(std::max(0, _library->findData(QString::fromStdString(id))));
    buildShelfField(_shelfText);
    refreshSubmit();
}

bool PeriodicalReceiveDialog::canSubmit() const {
    if (trim(_libraryId).empty() || _shelfText.trimmed().isEmpty()) return false;
    if (QLineEdit* count = field("copyCount"); !count || count->text().trimmed().isEmpty()) return false;
    for (const auto& descriptor : _identityFields) {
        const Json& required = material_json::member(descriptor, "required");
        if (!required.is_boolean() || !required.get<bool>()) continue;
        QLineEdit* editor = field(identityEditorKey(material_json::trimmedText(descriptor, "key")));
        if (!editor || editor->text().trimmed().isEmpty()) return false;
    }
    return true;
}

void PeriodicalReceiveDialog::setManualNumbering(bool manual) {
    _manualNumbering = manual;
    if (_numberingNotice) _numberingNotice->setVisible(manual);
}

void PeriodicalReceiveDialog::refreshSubmit() {
    if (_submit) _submit->setEnabled(canSubmit());
}

void PeriodicalReceiveDialog::incrementCopyCount() {
    QLineEdit* count = field("copyCount");
    count->setText(QString::number(periodicals::incrementPeriodicalCopyCount(count->text().toStdString())));
    count->setCursorPosition(static_cast<int>(count->text().size()));
}

void PeriodicalReceiveDialog::submit() {
    if (!canSubmit()) return;
    auto value = [this](const char* key) {
        QLineEdit* editor = field(key);
        return editor ? editor->text().trimmed().toStdString() : std::string();
    };
    std::string libraryName = periodicals::periodicalLibraryName(_libraries, _libraryId);
    libraryName = libraryName.empty() ? _libraryId : trim(libraryName);
    Json request = Json::object();
    request["libraryId"] = _libraryId;
    request["libraryName"] = libraryName;
    request["copyCount"] = periodicals::normalizePeriodicalCopyCount(Json(value("copyCount")));
    // Only a shown accession field can number the copies; a hidden one means unnumbered by design.
    if (_manualNumbering && field("accessionNumber") && value("accessionNumber").empty()) {
        if (!confirmUnnumbered || !confirmUnnumbered(this, request["copyCount"].get<long long>())) return;
    }
    request["shelfLocation"] = _shelfText.trimmed().toStdString();
    for (const char* key : {"issueDate", "publicationDate", "volumeNumber", "issueNumber"}) request[key] = value(key);
    request["lendingRestriction"] = _restriction->currentData().toString().toStdString();
    for (const char* key :
         {"acquisitionSource", "vendor", "pricePerCopy", "remarks", "accessionNumber", "barcode", "rfidUid"}) {
        request[key] = value(key);
    }
    // In UTC by the store's clock: the register shows it as the organization's day.
    request["receivedAt"] = formatUtcIsoTimeMillis(currentStoreClock().now());
    _request = std::move(request);
    accept();
}

}  // namespace shelvora

#include "moc_periodical_receive_dialog.cpp"
