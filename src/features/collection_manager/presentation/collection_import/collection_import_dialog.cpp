#include "features/collection_manager/presentation/collection_import/collection_import_dialog.h"

#include <QCloseEvent>
#include <QDate>
#include <QEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QTableWidget>
#include <QThreadPool>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>
#include <chrono>

#include "core/widgets/flow_layout.h"
#include "core/widgets/dialog_fit.h"
#include "core/config/paths.h"
#include "core/theme/app_colors.h"
#include "core/theme/app_design_tokens.h"
#include "core/theme/app_theme.h"
#include "core/widgets/app_select_field.h"
#include "core/widgets/card_shadow_plate.h"
#include "core/widgets/localization_scope.h"
#include "features/collection_manager/domain/collection_import_row_payload.h"
#include "features/collection_manager/domain/collection_import_screen_texts.h"
#include "features/collection_manager/domain/collections_page_texts.h"
#include "features/collection_manager/domain/entry_field_vocabulary.h"
#include "features/collection_manager/domain/entry_helpers.h"
#include "features/collection_manager/presentation/collection_import/collection_import_progress_panel.h"
#include "features/collection_manager/presentation/collection_import/collection_import_ui_support.h"
#include "features/dashboard/domain/navigation_catalogue.h"
#include "core/widgets/field_limits.h"

namespace shelvora {
namespace {

using Json = nlohmann::ordered_json;

using collection_import_ui::colorName;
using collection_import_ui::kAmber;
using collection_import_ui::setStyleSheetOnce;
QString importDialogText(std::string_view text) { return collection_import_ui::text(text); }
QString importDialogText(const std::string& text) { return QString::fromStdString(text); }

QFrame* makeCard(const QString& name) {
    auto* card = new QFrame;
    card->setObjectName(name);
    AppTheme::setCard(card);
    return card;
}

// The cards' content changes at every keystroke and fix; their shadows are drawn beneath them.
void addCard(QVBoxLayout* column, QFrame* card) {
    column->addWidget(card);
    CardShadowPlate::attach(card, AppDesignTokens::shadowM(AppTheme::isDarkActive()));
}

QString tileText(std::string_view title, const std::optional<std::string>& fileName) {
    return importDialogText(title) + QLatin1Char('\n') + (fileName ? importDialogText(*fileName) : QStringLiteral("Choose file"));
}

}  // namespace

CollectionImportDialog::CollectionImportDialog(CollectionImportRequest request,
                                               CollectionImportDialogEnvironment environment, QWidget* parent)
    : QDialog(parent),
      _request(std::move(request)),
      _environment(std::move(environment)),
      _previewRows(std::make_shared<PreviewRows>()) {
    setObjectName(QStringLiteral("collection-import-dialog"));
    setModal(true);
    if (!_environment.files) _environment.files = qtCollectionImportFiles();
    for (const auto& type : _request.materialTypes) {
        if (type.key == _request.initialMaterialTypeKey) _materialTypeKey = type.key;
    }
    if (_materialTypeKey.empty() && !_request.materialTypes.empty()) _materialTypeKey = _request.materialTypes.front().key;
    _elapsedTimer.setInterval(250);
    connect(&_elapsedTimer, &QTimer::timeout, this, [this] {
        if (_closed || !_importStartedAt || !_progress || _progress->completed) return;
        _progress = _progress->copyWith(nowMs() - *_importStartedAt);
        if (_progressPanel) _progressPanel->setProgress(*_progress);
    });
    buildLayout();
    refresh();
}

CollectionImportDialog::~CollectionImportDialog() {
    _closed = true;
    _elapsedTimer.stop();
}

const CollectionImportScreenTexts& CollectionImportDialog::texts() const {
    return collectionImportScreenTexts(LocalizationScope::current());
}

long long CollectionImportDialog::nowMs() const {
    if (_environment.nowMilliseconds) return _environment.nowMilliseconds();
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

CollectionMaterialTypePreset CollectionImportDialog::selectedMaterialType() const {
    for (const auto& type : _request.materialTypes) {
        if (type.key == _materialTypeKey) return type;
    }
    return CollectionImportValidator(validationInputs(), LocalizationScope::current()).selectedMaterialType();
}

bool CollectionImportDialog::supportsDigitalZip() const {
    return collectionMaterialTypeSupportsDigitalFiles(selectedMaterialType());
}

bool CollectionImportDialog::allRowsReadyToImport() const { return collectionImportPreviewCounts(_rowStates).allReady; }

CollectionImportPreviewPage CollectionImportDialog::currentPage() const {
    return collectionImportPreviewPage(*_previewRows, _rowStates, _rowFilter, _searchQuery, _page);
}

CollectionImportValidationInputs CollectionImportDialog::validationInputs() const {
    CollectionImportValidationInputs inputs;
    inputs.materialTypes = _request.materialTypes;
    inputs.libraries = _request.libraries;
    inputs.entryPreferences = _request.entryPreferences.is_object() ? _request.entryPreferences : Json::object();
    inputs.globalAccessionMode = _request.globalAccessionMode;
    inputs.periodicalMode = _request.periodicalMode;
    inputs.materialTypeKey = _materialTypeKey;
    inputs.datePattern = _request.datePattern;
    inputs.today = _environment.today ? _environment.today()
                                      : QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd")).toStdString();
    inputs.coverImageReferences = _coverImageReferences;
    inputs.coverZipName = _coverZipName;
    inputs.digitalFileNames = std::set<std::string>(_digitalFileNames.begin(), _digitalFileNames.end());
    inputs.digitalZipName = _digitalZipName;
    return inputs;
}

void CollectionImportDialog::buildLayout() {
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(20, 18, 20, 16);
    outer->setSpacing(12);

    // Header.
    auto* header = new QWidget;
    auto* headerGrid = new QGridLayout(header);
    headerGrid->setContentsMargins(0, 0, 0, 0);
    auto* titles = new QVBoxLayout;
    _title = new QLabel;
    _title->setObjectName(QStringLiteral("collection-import-title"));
    _title->setStyleSheet(QStringLiteral("font-size:20px;font-weight:900"));
    _subtitle = new QLabel;
    _subtitle->setWordWrap(true);
    titles->addWidget(_title);
    titles->addWidget(_subtitle);
    _guideButton = new QPushButton;
    AppTheme::setButtonVariant(_guideButton, ButtonVariant::Secondary);
    _templateButton = new QPushButton;
    AppTheme::setButtonVariant(_templateButton, ButtonVariant::Secondary);
    _closeButton = new QPushButton(QStringLiteral("\u2715"));
    _closeButton->setObjectName(QStringLiteral("collection-import-close"));
    AppTheme::setButtonVariant(_closeButton, ButtonVariant::Text);
    _closeButton->setFixedWidth(40);
    connect(_guideButton, &QPushButton::clicked, this, [this] { openImportGuide(); });
    connect(_templateButton, &QPushButton::clicked, this, [this] { downloadTemplate(); });
    connect(_closeButton, &QPushButton::clicked, this, [this] { closeDialog(); });
    headerGrid->addLayout(titles, 0, 0);
    headerGrid->setColumnStretch(0, 1);
    headerGrid->addWidget(_guideButton, 0, 1, Qt::AlignTop);
    headerGrid->addWidget(_templateButton, 0, 2, Qt::AlignTop);
    headerGrid->addWidget(_closeButton, 0, 3, Qt::AlignTop);
    outer->addWidget(header);

    auto* scroll = new QScrollArea;
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    auto* body = new QWidget;
    auto* bodyColumn = new QVBoxLayout(body);
    bodyColumn->setContentsMargins(4, 4, 4, 4);
    bodyColumn->setSpacing(14);

    // Upload panel.
    auto* upload = makeCard(QStringLiteral("collection-import-upload"));
    auto* uploadRow = new QHBoxLayout(upload);
    uploadRow->setContentsMargins(16, 14, 16, 14);
    uploadRow->setSpacing(12);
    AppSelectFieldOptions typeOptions;
    typeOptions.required = true;
    typeOptions.label = importDialogText(texts().materialType);
    typeOptions.labelAbove = true;
    _typeSelect = new AppSelectField<std::string>(std::move(typeOptions), {}, std::nullopt,
                                                  [this](std::optional<std::string> key) {
                                                      setMaterialTypeKey(key.value_or(""));
                                                  });
    uploadRow->addWidget(_typeSelect, 1);
    const auto makeTile = [](const char* name) {
        auto* tile = new QPushButton;
        tile->setObjectName(QString::fromLatin1(name));
        tile->setMinimumHeight(86);
        // The tiles share the row whatever their texts (a long file name included), so the row
        // never runs wider than a small window.
        tile->setMinimumWidth(150);
        tile->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
        return tile;
    };
    _spreadsheetTile = makeTile("collection-import-spreadsheet-tile");
    _coverTile = makeTile("collection-import-cover-tile");
    _digitalTile = makeTile("collection-import-digital-tile");
    connect(_spreadsheetTile, &QPushButton::clicked, this, [this] { pickSpreadsheet(); });
    connect(_coverTile, &QPushButton::clicked, this, [this] { pickZip(false); });
    connect(_digitalTile, &QPushButton::clicked, this, [this] { pickZip(true); });
    uploadRow->addWidget(_spreadsheetTile, 1);
    uploadRow->addWidget(_coverTile, 1);
    uploadRow->addWidget(_digitalTile, 1);
    addCard(bodyColumn, upload);

    // Preview.
    auto* preview = makeCard(QStringLiteral("collection-import-preview"));
    auto* previewColumn = new QVBoxLayout(preview);
    previewColumn->setContentsMargins(16, 14, 16, 14);
    previewColumn->setSpacing(10);
    // The figures, then the controls at the end of the line; in a narrow window the controls wrap
    // onto a line of their own.
    auto* summaryBar = new FlowLayout(nullptr, 14, 10);
    auto* stats = new QWidget;
    auto* statsRow = new QHBoxLayout(stats);
    statsRow->setContentsMargins(0, 0, 0, 0);
    statsRow->setSpacing(14);
    _statRows = new QLabel;
    _statReady = new QLabel;
    _statAttention = new QLabel;
    for (QLabel* stat : {_statRows, _statReady, _statAttention}) statsRow->addWidget(stat);
    statsRow->addStretch(1);
    summaryBar->addWidget(stats);
    summaryBar->setLineFiller(stats);
    _search = new QLineEdit;
    field_limits::limitSearchField(_search);
    _search->setObjectName(QStringLiteral("collection-import-search"));
    _search->setFixedWidth(240);
    _search->setClearButtonEnabled(true);
    connect(_search, &QLineEdit::textEdited, this, [this](const QString& text) { setSearchQuery(text.toStdString()); });
    summaryBar->addWidget(_search);
    AppSelectFieldOptions filterOptions;
    filterOptions.dense = true;
    filterOptions.label = importDialogText(texts().rowsFilter);
    _filterSelect = new AppSelectField<std::string>(std::move(filterOptions), {}, std::string("all"),
                                                    [this](std::optional<std::string> value) {
                                                        setRowFilter(value.value_or("all"));
                                                    });
    _filterSelect->setFixedWidth(190);
    summaryBar->addWidget(_filterSelect);
    _validateButton = new QPushButton;
    _validateButton->setObjectName(QStringLiteral("collection-import-validate"));
    connect(_validateButton, &QPushButton::clicked, this, [this] { validate(); });
    _exportButton = new QPushButton;
    AppTheme::setButtonVariant(_exportButton, ButtonVariant::Secondary);
    connect(_exportButton, &QPushButton::clicked, this, [this] { exportIssues(); });
    summaryBar->addWidget(_validateButton);
    summaryBar->addWidget(_exportButton);
    previewColumn->addLayout(summaryBar);

    _plan = new QWidget;
    auto* planColumn = new QVBoxLayout(_plan);
    planColumn->setContentsMargins(0, 0, 0, 0);
    auto* planHeader = new QHBoxLayout;
    _planToggle = new QToolButton;
    _planToggle->setCheckable(true);
    _planToggle->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    _planToggle->setArrowType(Qt::RightArrow);
    _planToggle->setStyleSheet(QStringLiteral("QToolButton{border:none;font-weight:800}"));
    _planSubtitle = new QLabel;
    planHeader->addWidget(_planToggle);
    planHeader->addWidget(_planSubtitle, 1);
    planColumn->addLayout(planHeader);
    _planBody = new QWidget;
    auto* planBodyColumn = new QVBoxLayout(_planBody);
    planBodyColumn->setContentsMargins(24, 0, 0, 0);
    _planModes = new QLabel;
    _planModes->setWordWrap(true);
    _mappingsHeading = new QLabel;
    _mappingsHeading->setStyleSheet(QStringLiteral("font-weight:700"));
    _mappings = new QListWidget;
    _mappings->setMaximumHeight(176);
    planBodyColumn->addWidget(_planModes);
    planBodyColumn->addWidget(_mappingsHeading);
    planBodyColumn->addWidget(_mappings);
    _planBody->hide();
    planColumn->addWidget(_planBody);
    connect(_planToggle, &QToolButton::toggled, this, [this](bool expanded) { setPlanExpanded(expanded); });
    previewColumn->addWidget(_plan);

    _previewHint = new QLabel;
    _previewHint->setObjectName(QStringLiteral("collection-import-preview-hint"));
    _previewHint->setWordWrap(true);
    previewColumn->addWidget(_previewHint);
    _table = new QTableWidget(0, 7);
    _table->setObjectName(QStringLiteral("collection-import-table"));
    _table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    _table->setSelectionMode(QAbstractItemView::NoSelection);
    _table->verticalHeader()->hide();
    _table->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    _table->setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
    _table->setMinimumHeight(26 * 36 + 40);
    const int widths[] = {70, 130, 300, 150, 180, 160, 160};
    for (int column = 0; column < 7; ++column) _table->setColumnWidth(column, widths[column]);
    _table->horizontalHeader()->setStretchLastSection(true);
    _table->verticalHeader()->setDefaultSectionSize(36);
    // The rows' status buttons take their look from the table, so a page of them is quick to build.
    _table->setStyleSheet(QStringLiteral("QPushButton[importStatus]{color:white;border:none;border-radius:10px;"
                                         "padding:3px 10px;font-weight:700;margin:3px}"
                                         "QPushButton[importStatus=\"error\"]{background:%1}"
                                         "QPushButton[importStatus=\"warning\"]{background:%2}")
                              .arg(colorName(AppColors::error), colorName(kAmber)));
    previewColumn->addWidget(_table);

    _pageBar = new QWidget;
    auto* pageRow = new QHBoxLayout(_pageBar);
    pageRow->setContentsMargins(0, 0, 0, 0);
    _pageBarText = new QLabel;
    _pageBarText->setObjectName(QStringLiteral("collection-import-page-bar"));
    pageRow->addWidget(_pageBarText, 36);
    auto* pagination = new QHBoxLayout;
    _previousPage = new QPushButton(QStringLiteral("\u2039"));
    _nextPage = new QPushButton(QStringLiteral("\u203A"));
    for (QPushButton* arrow : {_previousPage, _nextPage}) {
        AppTheme::setButtonVariant(arrow, ButtonVariant::Secondary);
        arrow->setFixedWidth(40);
    }
    connect(_previousPage, &QPushButton::clicked, this, [this] { setPage(currentPage().shownPage - 1); });
    connect(_nextPage, &QPushButton::clicked, this, [this] { setPage(currentPage().shownPage + 1); });
    auto* strip = new QScrollArea;
    strip->setFrameShape(QFrame::NoFrame);
    strip->setWidgetResizable(true);
    strip->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    strip->setFixedHeight(48);
    auto* stripContent = new QWidget;
    _pageButtons = new QHBoxLayout(stripContent);
    _pageButtons->setContentsMargins(0, 0, 0, 0);
    _pageButtons->setSpacing(6);
    // The strip's buttons stay; each redraw gives them their pages.
    for (int slot = 0; slot < kPageStripButtons; ++slot) {
        auto* button = new QPushButton;
        button->hide();
        connect(button, &QPushButton::clicked, this, [this, button] { setPage(button->property("page").toInt()); });
        _pageButtons->addWidget(button);
        _pageStrip.push_back(button);
    }
    _pageButtons->addStretch(1);
    strip->setWidget(stripContent);
    pagination->addWidget(_previousPage);
    pagination->addWidget(strip, 1);
    pagination->addWidget(_nextPage);
    pageRow->addLayout(pagination, 64);
    previewColumn->addWidget(_pageBar);
    addCard(bodyColumn, preview);
    bodyColumn->addStretch(1);
    scroll->setWidget(body);
    outer->addWidget(scroll, 1);

    _busyBar = new QProgressBar;
    _busyBar->setRange(0, 0);
    _busyBar->setTextVisible(false);
    _busyBar->setFixedHeight(3);
    outer->addWidget(_busyBar);
    _progressPanel = new CollectionImportProgressPanel;
    outer->addWidget(_progressPanel);

    // Footer.
    auto* footer = new QHBoxLayout;
    _status = new QLabel;
    _status->setObjectName(QStringLiteral("collection-import-status"));
    _status->setWordWrap(true);
    _status->setMaximumHeight(44);
    footer->addWidget(_status, 1);
    _secondary = new QPushButton;
    _secondary->setObjectName(QStringLiteral("collection-import-cancel"));
    AppTheme::setButtonVariant(_secondary, ButtonVariant::Secondary);
    _primary = new QPushButton;
    _primary->setObjectName(QStringLiteral("collection-import-primary"));
    connect(_secondary, &QPushButton::clicked, this, [this] { closeDialog(); });
    connect(_primary, &QPushButton::clicked, this, [this] {
        if (_busy) return;
        if (_completed) {
            _closed = true;
            _elapsedTimer.stop();
            done(QDialog::Accepted);
            return;
        }
        importValidRows();
    });
    footer->addWidget(_secondary);
    footer->addWidget(_primary);
    outer->addLayout(footer);
    retranslate();
}

void CollectionImportDialog::retranslate() {
    const auto& t = texts();
    _tableShown = false;
    setWindowTitle(importDialogText(t.title));
    _title->setText(importDialogText(t.title));
    _subtitle->setText(importDialogText(t.subtitle));
    _guideButton->setText(importDialogText(t.importGuide));
    _templateButton->setText(importDialogText(t.downloadTemplate));
    _closeButton->setToolTip(importDialogText(t.close));
    std::vector<AppSelectItem<std::string>> types;
    for (const auto& type : _request.materialTypes) {
        types.push_back({type.key, importDialogText(materialTypeNameLabel(LocalizationScope::current(), type))});
    }
    _typeSelect->setItems(std::move(types));
    _search->setPlaceholderText(importDialogText(t.searchPreview));
    _filterSelect->setItems({{"all", importDialogText(t.allRows)},
                             {"errors", importDialogText(t.errorsFilter)},
                             {"warnings", importDialogText(t.warningsFilter)},
                             {"ready", importDialogText(t.ready)}});
    _exportButton->setText(importDialogText(t.exportIssues));
    _planToggle->setText(importDialogText(t.importPlan));
    _mappingsHeading->setText(importDialogText(t.mappingsHeading));
    _previousPage->setToolTip(importDialogText(t.previous));
    _nextPage->setToolTip(importDialogText(t.next));
}

void CollectionImportDialog::fitToWindow() {
    // Within the host window and the screen's free area, so the footer's buttons stay in view.
    fitAndPlaceDialog(this, parentWidget(), QSize(supportsDigitalZip() ? 1360 : 1180, 900));
}

void CollectionImportDialog::showEvent(QShowEvent* event) {
    fitToWindow();
    QDialog::showEvent(event);
}

void CollectionImportDialog::changeEvent(QEvent* event) {
    QDialog::changeEvent(event);
    if (event->type() == QEvent::LanguageChange) {
        retranslate();
        refresh();
    }
}

QString CollectionImportDialog::statusText() const {
    if (_errorMessage) return importDialogText(*_errorMessage);
    if (_infoMessage) return importDialogText(*_infoMessage);
    if (_needsRevalidation) return importDialogText(texts().retryValidateBeforeImport);
    return importDialogText(_busyText);
}

bool CollectionImportDialog::planExpanded() const { return _planBody->isVisible() || _planToggle->isChecked(); }

void CollectionImportDialog::setPlanExpanded(bool expanded) {
    if (_planToggle->isChecked() != expanded) _planToggle->setChecked(expanded);
    _planToggle->setArrowType(expanded ? Qt::DownArrow : Qt::RightArrow);
    _planBody->setVisible(expanded);
}

void CollectionImportDialog::refresh() {
    const auto& t = texts();
    const bool dark = AppTheme::isDarkActive();
    const auto& theme = AppColors::forTheme(dark);
    const QString accent = colorName(AppColors::brandTeal);
    const bool pickerOpen = _activePicker.has_value();
    const bool controls = !_busy && !pickerOpen;
    const bool typeChosen = !_materialTypeKey.empty();
    _guideButton->setEnabled(controls);
    _templateButton->setEnabled(controls);
    _closeButton->setEnabled(controls);
    const auto typeKey = _materialTypeKey.empty() ? std::nullopt : std::optional<std::string>(_materialTypeKey);
    if (_typeSelect->value() != typeKey) _typeSelect->setValue(typeKey);
    _typeSelect->setEnabled(controls);
    const auto styleTile = [&](QPushButton* tile, std::string_view title, const std::optional<std::string>& name,
                               const char* kind) {
        const bool loading = _activePicker && *_activePicker == kind;
        tile->setText((loading ? QStringLiteral("\u25CC ") : (name ? QStringLiteral("\u2714 ") : QStringLiteral("\u21A5 "))) +
                      tileText(title, name));
        tile->setEnabled(controls && typeChosen);
        setStyleSheetOnce(tile, QStringLiteral("QPushButton{text-align:left;padding:12px 14px;border-radius:14px;"
                                               "border:1px solid %1;background:%2;color:%3;font-weight:700}")
                                    .arg(name ? accent : colorName(theme.border), colorName(theme.raisedSurface),
                                         colorName(theme.text)));
    };
    styleTile(_spreadsheetTile, t.spreadsheetTile, _spreadsheetName, "spreadsheet");
    styleTile(_coverTile, t.coverTile, _coverZipName, "coverZip");
    styleTile(_digitalTile, t.digitalTile, _digitalZipName, "digitalZip");
    _digitalTile->setVisible(supportsDigitalZip());

    const auto counts = collectionImportPreviewCounts(_rowStates);
    const auto stat = [&](QLabel* label, std::string_view name, std::size_t value, QRgb color) {
        label->setText(QStringLiteral("%1: <b style='color:%2'>%3</b>")
                           .arg(importDialogText(name).toHtmlEscaped(), colorName(color), QString::number(value)));
    };
    stat(_statRows, t.rowsChecked, counts.rows, AppColors::brandTeal);
    stat(_statReady, t.ready, counts.valid, AppColors::brandTeal);
    stat(_statAttention, t.needAttention, counts.issues, kAmber);
    _search->setEnabled(!_busy);
    if (_search->text().toStdString() != _searchQuery) _search->setText(importDialogText(_searchQuery));
    if (_filterSelect->value() != _rowFilter) _filterSelect->setValue(_rowFilter);
    _validateButton->setText(_previewRows->empty() ? importDialogText(t.validate) : importDialogText(t.retryValidation));
    _validateButton->setEnabled(!_busy && _spreadsheetBytes.has_value());
    _exportButton->setEnabled(counts.issues > 0);

    _plan->setVisible(!_previewRows->empty());
    refreshPlan();
    const auto page = currentPage();
    if (_previewRows->empty()) {
        _previewHint->setText(_spreadsheetName ? importDialogText(t.validateHint) : importDialogText(t.noFileHint));
        _previewHint->show();
        _table->hide();
        _pageBar->hide();
    } else {
        _previewHint->hide();
        _table->show();
        _pageBar->show();
        refreshTable(page);
        refreshPageBar(page);
    }

    _busyBar->setVisible(!_busyText.empty());
    _progressPanel->setVisible(_progress.has_value());
    if (_progress) _progressPanel->setProgress(*_progress);
    _status->setText(statusText());
    setStyleSheetOnce(_status, QStringLiteral("font-weight:700;color:%1")
                                   .arg(_errorMessage ? colorName(AppColors::error) : accent));
    _secondary->setText(_completed ? importDialogText(t.close) : importDialogText(t.cancel));
    _secondary->setEnabled(!_busy);
    _primary->setText(_busy ? importDialogText(t.working) : (_completed ? importDialogText(t.complete) : importDialogText(t.importValidRows)));
    _primary->setEnabled(!_busy && (_completed || (!_needsRevalidation && counts.allReady)));
    emit stateChanged();
}

void CollectionImportDialog::refreshPlan() {
    if (_previewRows->empty()) return;
    const auto& t = texts();
    const auto count = [this](const char* key) {
        const auto found = _previewSummary.find(key);
        if (found == _previewSummary.end()) return std::string("0");
        return found->is_number() ? std::to_string(found->get<long long>()) : std::string("0");
    };
    _planSubtitle->setText(importDialogText(fillCollectionsText(
        t.planSubtitle, {{"catalogueRows", count("catalogueRows")}, {"requestedCopies", count("requestedCopies")}})));
    QStringList lines;
    if (const auto modes = _previewSummary.find("modes"); modes != _previewSummary.end() && modes->is_array()) {
        for (const auto& mode : *modes) {
            const std::string value = mode.is_string() ? mode.get<std::string>() : "";
            lines << (value == "auto" ? importDialogText(t.modeAuto) : value == "master" ? importDialogText(t.modeMaster) : importDialogText(t.modeManual));
        }
    }
    lines << importDialogText(t.totalsNote);
    _planModes->setText(lines.join(QLatin1Char('\n')));
    QStringList entries;
    if (const auto mappings = _previewSummary.find("mappings"); mappings != _previewSummary.end() && mappings->is_array()) {
        for (const auto& mapping : *mappings) {
            if (!mapping.is_object()) continue;
            const std::string column = mapping.value("column", "");
            const std::string field = mapping.value("field", "");
            const std::string key = field == "accessions" ? "accessionNumber" : field;
            std::string label = collectionFieldLabel(LocalizationScope::current(), Json{{"key", key}, {"label", field}});
            if (label.empty()) label = field;
            const QString arrow = layoutDirection() == Qt::RightToLeft ? QStringLiteral("  \u2190  ") : QStringLiteral("  \u2192  ");
            entries << collection_import_ui::isolated(importDialogText(column)) + arrow +
                           collection_import_ui::isolated(importDialogText(label));
        }
    }
    // A fix seldom changes the mappings; the list is only built again when it does.
    bool same = _mappings->count() == entries.size();
    for (int i = 0; same && i < entries.size(); ++i) same = _mappings->item(i)->text() == entries[i];
    if (same) return;
    _mappings->clear();
    _mappings->addItems(entries);
}

QPushButton* CollectionImportDialog::statusButton(long long rowNumber) const {
    for (int row = 0; row < _table->rowCount(); ++row) {
        auto* item = _table->item(row, 0);
        if (!item || item->text() != QString::number(rowNumber)) continue;
        return qobject_cast<QPushButton*>(_table->cellWidget(row, 1));
    }
    return nullptr;
}

void CollectionImportDialog::refreshTable(const CollectionImportPreviewPage& page) {
    const auto& t = texts();
    const bool issn = collectionImportShowsIssn(selectedMaterialType().key);
    // The same page of the same rows keeps its cells; only the rows a fix changed are built again.
    if (_tableShown && issn == _tableShowsIssn && !page.rows.empty() && page.rows == _tableRows) {
        for (int r = 0; r < static_cast<int>(page.rows.size()); ++r) {
            const std::size_t position = page.rows[static_cast<std::size_t>(r)];
            if (_tableRowsChanged.contains(position)) fillTableRow(r, (*_previewRows)[position], issn);
        }
        _tableRowsChanged.clear();
        return;
    }
    _tableShown = true;
    _tableShowsIssn = issn;
    _tableRows = page.rows;
    _tableRowsChanged.clear();
    _table->setHorizontalHeaderLabels({importDialogText(t.columnRow), importDialogText(t.columnStatus), importDialogText(t.columnTitle),
                                       issn ? QStringLiteral("ISSN") : QStringLiteral("ISBN"), importDialogText(t.columnLibrary),
                                       importDialogText(t.columnCover), importDialogText(t.columnDigitalFile)});
    _table->clearContents();
    if (page.rows.empty()) {
        _table->setRowCount(1);
        _table->setItem(0, 1, new QTableWidgetItem(importDialogText(t.noRowsMatch)));
        return;
    }
    _table->setRowCount(static_cast<int>(page.rows.size()));
    for (int r = 0; r < static_cast<int>(page.rows.size()); ++r) {
        fillTableRow(r, (*_previewRows)[page.rows[static_cast<std::size_t>(r)]], issn);
    }
}

void CollectionImportDialog::fillTableRow(int r, const CollectionImportPreviewRow& row, bool issn) {
    const auto& t = texts();
    const auto cell = [](const std::string& text) {
        return new QTableWidgetItem(text.empty() ? QStringLiteral("-") : QString::fromStdString(text));
    };
    _table->setItem(r, 0, new QTableWidgetItem(QString::number(row.rowNumber)));
    _table->setItem(r, 2, cell(row.title));
    _table->setItem(r, 3, cell(issn ? row.issn : row.isbn));
    _table->setItem(r, 4, cell(row.libraryText));
    _table->setItem(r, 5, cell(row.coverName));
    _table->setItem(r, 6, cell(row.digitalFileName));
    if (row.errors.empty() && row.warnings.empty()) {
        if (_table->cellWidget(r, 1)) _table->removeCellWidget(r, 1);
        auto* ready = new QTableWidgetItem(importDialogText(t.ready));
        ready->setForeground(QColor::fromRgba(AppColors::brandTeal));
        _table->setItem(r, 1, ready);
    } else {
        delete _table->takeItem(r, 1);
        const bool errors = !row.errors.empty();
        auto* button = new QPushButton(importDialogText(
            pluralText(LocalizationScope::current().language(), errors ? t.statusErrors : t.statusWarnings,
                       static_cast<long long>(errors ? row.errors.size() : row.warnings.size()))));
        button->setProperty("importStatus", errors ? QStringLiteral("error") : QStringLiteral("warning"));
        const long long number = row.rowNumber;
        connect(button, &QPushButton::clicked, this, [this, number] { showRowIssues(number); });
        _table->setCellWidget(r, 1, button);
    }
    if (!row.errors.empty()) {
        const QColor tint = AppColors::withOpacity(AppColors::error, 0.08);
        for (int column = 0; column < 7; ++column) {
            if (auto* item = _table->item(r, column)) item->setBackground(tint);
        }
    }
}

void CollectionImportDialog::refreshPageBar(const CollectionImportPreviewPage& page) {
    const int k = page.errorPageCount;
    const QString color = colorName(k == 0 ? AppColors::brandTeal : AppColors::error);
    _pageBarText->setText(QStringLiteral("%1 rows<span style='color:#94A3B8'>  |  </span><span style='color:%2'>%3 %4 with errors</span>")
                              .arg(QString::number(page.filteredRows), color, QString::number(k),
                                   k == 1 ? QStringLiteral("page") : QStringLiteral("pages")));
    _previousPage->setEnabled(page.shownPage > 0);
    _nextPage->setEnabled(page.shownPage < page.pageCount - 1);
    // A window of pages around the shown one keeps the strip quick for files of many thousand rows.
    const int first = std::max(0, std::min(page.shownPage - kPageStripButtons / 2, page.pageCount - kPageStripButtons));
    const int last = std::min(page.pageCount - 1, first + kPageStripButtons - 1);
    const auto& theme = AppColors::forTheme(AppTheme::isDarkActive());
    for (int slot = 0; slot < kPageStripButtons; ++slot) {
        QPushButton* button = _pageStrip[static_cast<std::size_t>(slot)];
        const int index = first + slot;
        if (index > last) {
            button->hide();
            button->setObjectName(QString());
            continue;
        }
        const bool errorPage = page.errorPages.count(index) > 0;
        const bool shown = index == page.shownPage;
        button->setText(errorPage ? QString::number(index + 1) + QStringLiteral(" \u25CF") : QString::number(index + 1));
        button->setObjectName(QStringLiteral("collection-import-page-%1").arg(index + 1));
        button->setProperty("page", index);
        QString background = QStringLiteral("transparent");
        QString foreground = colorName(theme.text);
        QString border = colorName(theme.border);
        if (errorPage) {
            border = colorName(AppColors::error);
            background = colorName(AppColors::withOpacity(AppColors::error, 0.08));
            foreground = colorName(AppColors::error);
        }
        if (shown) {
            background = errorPage ? colorName(AppColors::error) : colorName(AppColors::withOpacity(AppColors::brandTeal, 0.18));
            if (errorPage) foreground = QStringLiteral("white");
        }
        setStyleSheetOnce(button, QStringLiteral("QPushButton{min-width:34px;padding:4px 8px;border-radius:8px;"
                                                 "border:1px solid %1;background:%2;color:%3;font-weight:700}")
                                      .arg(border, background, foreground));
        button->show();
    }
}

void CollectionImportDialog::setSearchQuery(const std::string& query) {
    _searchQuery = query;
    _page = 0;
    refresh();
}

void CollectionImportDialog::setRowFilter(const std::string& filter) {
    _rowFilter = filter.empty() ? "all" : filter;
    _page = 0;
    refresh();
}

void CollectionImportDialog::setPage(int page) {
    _page = std::max(0, page);
    refresh();
}

void CollectionImportDialog::setMaterialTypeKey(const std::string& key) {
    if (_busy) return;
    _materialTypeKey = key;
    setPreviewRows({});
    _errorMessage.reset();
    _infoMessage.reset();
    _completed = false;
    _needsRevalidation = false;
    if (!supportsDigitalZip()) {
        _digitalZipName.reset();
        _digitalFileNames.clear();
    }
    refresh();
}

void CollectionImportDialog::setPreviewRows(PreviewRows rows) {
    std::shared_ptr<const PreviewRows> previous = std::move(_previewRows);
    _previewRows = std::make_shared<PreviewRows>(std::move(rows));
    _rowStates = collectionImportRowStates(*_previewRows);
    _previewIndex.reset();
    ++_previewGeneration;
    _tableShown = false;
    if (previous && previous.use_count() == 1) releaseRows(std::move(previous));
}

void CollectionImportDialog::releaseRows(std::shared_ptr<const PreviewRows> rows) {
    // Freeing many thousand rows takes a while: the last holder lets go of them on a worker.
    if (rows->size() > 1000) QThreadPool::globalInstance()->start([rows = std::move(rows)]() mutable { rows.reset(); });
}

void CollectionImportDialog::setError(const std::string& message) {
    _errorMessage = message;
    _infoMessage.reset();
    refresh();
}

void CollectionImportDialog::closeDialog() {
    if (_busy) return;
    _closed = true;
    _elapsedTimer.stop();
    done(_completed ? QDialog::Accepted : QDialog::Rejected);
}

void CollectionImportDialog::reject() {
    if (_busy || _activePicker) return;
    closeDialog();
}

void CollectionImportDialog::closeEvent(QCloseEvent* event) {
    if (_busy || _activePicker) {
        event->ignore();
        return;
    }
    _closed = true;
    _elapsedTimer.stop();
    QDialog::closeEvent(event);
}

CollectionImportDialogEnvironment defaultCollectionImportEnvironment(bool cloudMode) {
    CollectionImportDialogEnvironment environment;
    environment.files = qtCollectionImportFiles();
    environment.cloudMode = cloudMode;
    environment.localDataDirectory = PathHelper::getLocalDataDirectory().string();
    environment.guideUrl = productGuidePageUrl("/docs/modules/collection-manager/import-collection-items");
    return environment;
}

}  // namespace shelvora

#include "moc_collection_import_dialog.cpp"
