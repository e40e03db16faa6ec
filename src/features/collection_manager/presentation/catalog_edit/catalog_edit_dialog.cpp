#include "features/collection_manager/presentation/catalog_edit/catalog_edit_dialog.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QStyle>
#include <QToolButton>
#include <QVBoxLayout>

#include <stdexcept>

#include "core/theme/app_colors.h"
#include "core/utils/support_logger.h"
#include "core/utils/text.h"
#include "core/widgets/async_task.h"
#include "core/widgets/localization_scope.h"
#include "core/widgets/reading_side.h"
#include "features/collection_manager/domain/add_item_save.h"
#include "features/collection_manager/domain/catalog_edit_dialog_texts.h"
#include "features/collection_manager/domain/catalog_edit_values.h"
#include "features/collection_manager/domain/entry_helpers.h"
#include "features/collection_manager/domain/isbn_value.h"
#include "features/collection_manager/presentation/entry_forms/entry_form_view.h"

namespace shelvora {

namespace {

using Json = nlohmann::ordered_json;

constexpr const char* kCatalogEditLogSource = "CatalogEditDialog";

const CatalogEditDialogTexts& catalogEditTexts() { return catalogEditDialogTexts(LocalizationScope::current()); }

QString catalogEditText(std::string_view text) { return LocalizationScope::text(text); }

bool askReplaceCover(QWidget* parent) {
    const auto& texts = catalogEditTexts();
    QMessageBox box(QMessageBox::Question, catalogEditText(texts.replaceCoverTitle),
                    catalogEditText(texts.replaceCoverText), QMessageBox::NoButton, parent);
    box.setTextFormat(Qt::PlainText);
    box.addButton(catalogEditText(texts.cancel), QMessageBox::RejectRole);
    auto* replace = box.addButton(catalogEditText(texts.replaceCover), QMessageBox::AcceptRole);
    box.exec();
    return box.clickedButton() == replace;
}

}  // namespace

CatalogEditDialog::CatalogEditDialog(Options options, QWidget* parent)
    : EntryDialogFrame(parent), _options(std::move(options)) {
    setObjectName(QStringLiteral("catalogEditDialog"));
    const auto& texts = catalogEditTexts();
    _type = catalogEditMaterialType(_options.row, _options.materialTypes);
    _sections = buildEntrySections(_type);
    _values = catalogEditValues(_options.row, _sections);
    _baselineFingerprint = catalogEditFingerprint(_values);

    QVBoxLayout* body = buildFrame(
        {.title = catalogEditText(_options.readOnly ? texts.view360 : texts.editCatalog),
         .icon = _options.readOnly ? QStyle::SP_FileDialogInfoView : QStyle::SP_FileDialogDetailedView,
         .objectPrefix = QStringLiteral("catalogEdit")});
    frameCloseButton()->setToolTip(catalogEditText(texts.close));

    // The record's identity: its title (outside input, shown as plain text) and material type.
    auto* identity = new QVBoxLayout();
    identity->setContentsMargins(16, 10, 16, 0);
    auto* recordTitle = new QLabel(QString::fromStdString(trim(_options.row.title).empty() ? std::string(texts.untitled)
                                                                                           : _options.row.title));
    recordTitle->setObjectName(QStringLiteral("catalogEditRecordTitle"));
    recordTitle->setTextFormat(Qt::PlainText);
    recordTitle->setWordWrap(true);
    // A Latin title in an Arabic screen still starts on the reading side.
    recordTitle->setAlignment(readingSideAlignment());
    QFont bold = recordTitle->font();
    bold.setBold(true);
    recordTitle->setFont(bold);
    auto* typeLabel = new QLabel(QString::fromStdString(materialTypeNameLabel(LocalizationScope::current(), _type)));
    typeLabel->setTextFormat(Qt::PlainText);
    typeLabel->setAlignment(readingSideAlignment());
    identity->addWidget(recordTitle);
    identity->addWidget(typeLabel);
    body->addLayout(identity);

    _form = new EntryFormView();
    EntryFieldContext context;
    context.materialKey = QString::fromStdString(_type.key);
    context.materialName = typeLabel->text();
    context.readOnly = _options.readOnly;
    context.discoveryEnabled = materialTypeSupportsCatalogDiscovery(_type) && static_cast<bool>(_options.findCover);
    // The cover fetch is the only lookup of this dialog: the fields show no search buttons
    // (an ISBN, title or author lookup here would replace the stored record's values).
    context.onFetchCover = [this] { fetchCoverByIsbn(); };
    _form->setSchema(_sections, _values, context);
    _form->setOnFieldChanged(
        [this](const QString& section, const QString& key, const Json& value) { updateField(section, key, value); });
    body->addWidget(_form, 1);

    _message = new QLabel();
    _message->setObjectName(QStringLiteral("catalogEditMessage"));
    _message->setWordWrap(true);
    _message->setTextFormat(Qt::PlainText);
    footerMessages()->addWidget(_message);
    _cancelButton = new QPushButton(catalogEditText(_options.readOnly ? texts.close : texts.cancel));
    _cancelButton->setObjectName(QStringLiteral("catalogEditCancel"));
    _cancelButton->setAutoDefault(false);
    connect(_cancelButton, &QPushButton::clicked, this, &CatalogEditDialog::reject);
    addFooterButton(_cancelButton);
    if (!_options.readOnly) {
        _saveButton = new QPushButton(catalogEditText(texts.save));
        _saveButton->setObjectName(QStringLiteral("catalogEditSave"));
        _saveButton->setIcon(style()->standardIcon(QStyle::SP_DialogSaveButton));
        _saveButton->setAutoDefault(false);
        connect(_saveButton, &QPushButton::clicked, this, &CatalogEditDialog::save);
        addFooterButton(_saveButton);
    }

    resize(1040, 720);
    refreshFooter();
}

CatalogEditDialog::~CatalogEditDialog() = default;

bool CatalogEditDialog::isDirty() const { return catalogEditFingerprint(_values) != _baselineFingerprint; }

void CatalogEditDialog::reject() {
    // A running save closes the dialog itself with its row.
    if (_saving) return;
    QDialog::reject();
}

void CatalogEditDialog::updateField(const QString& sectionKey, const QString& fieldKey, const Json& value) {
    if (_options.readOnly) return;
    Json& dataFields = _values["dataFields"];
    if (!dataFields.is_object()) dataFields = Json::object();
    Json& group = dataFields[sectionKey.toStdString()];
    if (!group.is_object()) group = Json::object();
    group[fieldKey.toStdString()] = value;
    _errorMessage.clear();
    _noticeMessage.clear();
    refreshFooter();
}

void CatalogEditDialog::save() {
    if (!isDirty() || _saving || _options.readOnly) return;
    const auto& texts = catalogEditTexts();
    const std::vector<std::string> missing = missingRequiredCatalogFields(_sections, _values);
    if (!missing.empty()) {
        _errorMessage = catalogEditText(texts.enterBeforeSaving).arg(QString::fromStdString(missing.front()));
        refreshFooter();
        return;
    }
    _saving = true;
    _errorMessage.clear();
    _noticeMessage.clear();
    refreshFooter();
    const Json dataFields = _values.value("dataFields", Json::object());
    runInBackground(
        this,
        [save = _options.save, row = _options.row, type = _type, dataFields] {
            if (!save) throw std::runtime_error("Collection repository is not ready.");
            return save(row, type, dataFields);
        },
        [this](const SessionCollectionRow& saved) { saveFinished(saved); },
        [this](std::exception_ptr failure) { saveFailed(describeFailure(failure)); });
}

void CatalogEditDialog::saveFinished(const SessionCollectionRow& row) {
    _baselineFingerprint = catalogEditFingerprint(_values);
    _saving = false;
    _savedRow = row;
    accept();
}

void CatalogEditDialog::saveFailed(const std::string& message) {
    _saving = false;
    SupportLogger::error(kCatalogEditLogSource, "save", message);
    // The store's own sentence when it is plain; never SQL or a stack trace.
    _errorMessage = QString::fromStdString(
        plainCollectionFailureText(message).value_or(std::string(catalogEditTexts().saveFailed)));
    refreshFooter();
}

void CatalogEditDialog::fetchCoverByIsbn() {
    if (_fetchingCover || _options.readOnly || !_options.findCover) return;
    const auto& texts = catalogEditTexts();
    const Json basic = _values["dataFields"].value("basic", Json::object());
    const IsbnValue isbn = normalizeIsbnValue(basic.value("isbn", Json()));
    if (!isbn.isValid()) {
        _errorMessage = catalogEditText(texts.checkIsbn);
        refreshFooter();
        return;
    }
    const auto imageKey = catalogEditImageFieldKey(basic);
    if (!imageKey) return;
    if (catalogEditHasImage(basic.value(*imageKey, Json()))) {
        QPointer<CatalogEditDialog> self(this);
        const bool replace =
            _options.confirmReplaceCover ? _options.confirmReplaceCover(this) : askReplaceCover(this);
        if (!self || !replace || !isVisible()) return;
    }
    _fetchingCover = true;
    _errorMessage.clear();
    _noticeMessage = catalogEditText(texts.fetchingCover);
    _form->setSearching(true);
    refreshFooter();
    SupportLogger::action(kCatalogEditLogSource, "fetchCoverByIsbn", "isbn=" + isbn.searchKey());
    runInBackground(
        this, [find = _options.findCover, key = isbn.searchKey()] { return find(key); },
        [this](const std::optional<std::string>& url) { applyCover(url); },
        [this](std::exception_ptr failure) {
            SupportLogger::error(kCatalogEditLogSource, "fetchCoverByIsbn", failureLogText(failure));
            _fetchingCover = false;
            _form->setSearching(false);
            _noticeMessage.clear();
            _errorMessage = catalogEditText(catalogEditTexts().coverFailed);
            refreshFooter();
        });
}

void CatalogEditDialog::applyCover(const std::optional<std::string>& url) {
    _fetchingCover = false;
    _form->setSearching(false);
    const auto& texts = catalogEditTexts();
    // Only an https address is taken as the cover.
    const Json cover = catalogEditCoverValue(url.value_or(std::string()));
    const auto imageKey = catalogEditImageFieldKey(_values["dataFields"].value("basic", Json::object()));
    if (cover.is_null() || !imageKey) {
        _noticeMessage.clear();
        _errorMessage = catalogEditText(texts.coverNotFound);
        refreshFooter();
        return;
    }
    updateField(QStringLiteral("basic"), QString::fromStdString(*imageKey), cover);
    _form->setValues(_values);
    _noticeMessage = catalogEditText(texts.coverApplied);
    SupportLogger::log("CatalogEditDialog: fetchCoverByIsbn SUCCESS");
    refreshFooter();
}

void CatalogEditDialog::refreshFooter() {
    const auto& texts = catalogEditTexts();
    const bool error = !_errorMessage.isEmpty();
    showMessage(_message, error ? _errorMessage : _noticeMessage, error ? Tone::Error : Tone::Notice);
    _cancelButton->setEnabled(!_saving);
    if (_saveButton) {
        _saveButton->setText(catalogEditText(texts.save) + (_saving ? QStringLiteral("...") : QString()));
        _saveButton->setEnabled(isDirty() && !_saving);
    }
}

}  // namespace shelvora

#include "moc_catalog_edit_dialog.cpp"
