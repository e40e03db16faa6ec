// The preview card of the member import dialog: summary, search, filter, validation progress, the
// table of one page of rows and the page strip.
#include <QHBoxLayout>
#include <QPainter>
#include <QStyledItemDelegate>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTableWidget>
#include <QToolButton>
#include <QVBoxLayout>

#include "core/localization/member_import_texts.h"
#include "core/theme/app_colors.h"
#include "core/theme/app_theme.h"
#include "core/widgets/app_select_field.h"
#include "core/widgets/busy_spinner.h"
#include "core/widgets/drag_panning.h"
#include "core/widgets/flow_layout.h"
#include "features/members/domain/member_import_preview_summary.h"
#include "features/members/presentation/member_avatar.h"
#include "features/members/presentation/member_import_controls.h"
#include "features/members/presentation/member_import_dialog.h"
#include "features/members/presentation/member_import_dialog_texts.h"
#include "features/members/presentation/member_import_page_strip.h"
#include "core/widgets/field_limits.h"

namespace shelvora {
namespace {

constexpr int kRowHeight = 44;
constexpr int kPillRole = Qt::UserRole + 1;  // "errors", "warnings" or "skipped" on a status cell
constexpr int kRowNumberRole = Qt::UserRole + 2;

QString coloured(const QString& text, QRgb colour) {
    return QStringLiteral("<span style=\"color:%1\">%2</span>").arg(QColor::fromRgba(colour).name(), text.toHtmlEscaped());
}

// The row's photo from the archive, else the first letter of its name ("M" without one).
QPixmap avatarFor(const MemberPreviewRow& row, bool& hasPhoto) {
    QImage photo;
    if (row.imageBytes) {
        photo.loadFromData(reinterpret_cast<const uchar*>(row.imageBytes->data()), static_cast<int>(row.imageBytes->size()));
    }
    hasPhoto = !photo.isNull();
    const QString name = QString::fromStdString(row.name).trimmed();
    return memberAvatarPixmap(name.isEmpty() ? QStringLiteral("M") : name.left(1).toUpper(), photo, 32);
}

// Paints a row's status pill ("2 errors", "3 warnings", "Skipped") in its cell: a pill per row
// as a widget would cost a style pass each time a page is shown. Pressing the cell opens the row.
class MemberImportStatusDelegate final : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override {
        const QString kind = index.data(kPillRole).toString();
        if (kind.isEmpty()) {
            QStyledItemDelegate::paint(painter, option, index);
            return;
        }
        const QRgb colour = kind == QLatin1String("errors")     ? MemberImportColors::red
                            : kind == QLatin1String("warnings") ? MemberImportColors::amber
                                                                : MemberImportColors::neutral;
        const QColor base = QColor::fromRgba(colour);
        QStyleOptionViewItem plain = option;
        initStyleOption(&plain, index);
        plain.text.clear();
        option.widget->style()->drawControl(QStyle::CE_ItemViewItem, &plain, painter, option.widget);
        painter->save();
        painter->setRenderHint(QPainter::Antialiasing);
        QFont font = option.font;
        font.setWeight(QFont::DemiBold);
        painter->setFont(font);
        const QString text = index.data(Qt::DisplayRole).toString();
        const int width = painter->fontMetrics().horizontalAdvance(text) + 22;
        QRect pill(option.rect.left() + 4, option.rect.center().y() - 13, width, 26);
        if (option.direction == Qt::RightToLeft) pill.moveRight(option.rect.right() - 4);
        QColor fill = base;
        fill.setAlphaF(0.08);
        QColor outline = base;
        outline.setAlphaF(0.24);
        painter->setPen(QPen(outline, 1));
        painter->setBrush(fill);
        painter->drawRoundedRect(QRectF(pill).adjusted(0.5, 0.5, -0.5, -0.5), 12, 12);
        painter->setPen(base);
        painter->drawText(pill, Qt::AlignCenter, text);
        painter->restore();
    }
};

}  // namespace

QWidget* MemberImportDialog::buildPreviewCard() {
    const MemberImportScreenTexts& t = screenTexts();
    auto* card = new QFrame(this);
    card->setObjectName(QStringLiteral("member-import-preview"));
    AppTheme::setCard(card);
    auto* layout = new QVBoxLayout(card);
    layout->setContentsMargins(16, 16, 16, 16);
    layout->setSpacing(12);

    auto* top = new QHBoxLayout();
    auto* texts = new QVBoxLayout();
    _summary = new QLabel(card);
    _summary->setObjectName(QStringLiteral("member-import-summary"));
    _summary->setTextFormat(Qt::RichText);
    _columnsLine = new QLabel(card);
    _columnsLine->setObjectName(QStringLiteral("member-import-columns"));
    _columnsLine->setWordWrap(true);
    texts->addWidget(_summary);
    texts->addWidget(_columnsLine);
    top->addLayout(texts, 1);
    auto* controlsBox = new QWidget(card);
    auto* controls = new FlowLayout(controlsBox, 10, 10);
    _search = new QLineEdit(controlsBox);
    field_limits::limitSearchField(_search);
    _search->setObjectName(QStringLiteral("MemberImportPreviewSearch"));
    _search->setFixedWidth(260);
    _search->setClearButtonEnabled(true);
    connect(_search, &QLineEdit::textChanged, this, &MemberImportDialog::setSearch);
    _filterField = new AppSelectField<QString>({.label = qtext(t.rowsFilter), .hideLabel = true}, {},
                                               QStringLiteral("all"),
                                               [this](std::optional<QString> value) {
                                                   setFilter(value && !value->isEmpty() ? value->toStdString() : "all");
                                               },
                                               controlsBox);
    _filterField->setObjectName(QStringLiteral("member-import-filter"));
    _filterField->setFixedWidth(170);
    _validateButton = new QPushButton(controlsBox);
    _validateButton->setObjectName(QStringLiteral("member-import-validate"));
    connect(_validateButton, &QPushButton::clicked, this, &MemberImportDialog::validate);
    _exportButton = new QPushButton(controlsBox);
    _exportButton->setObjectName(QStringLiteral("member-import-export-errors"));
    AppTheme::setButtonVariant(_exportButton, ButtonVariant::Secondary);
    connect(_exportButton, &QPushButton::clicked, this, &MemberImportDialog::exportErrors);
    controls->addWidget(_search);
    controls->addWidget(_filterField);
    controls->addWidget(_validateButton);
    controls->addWidget(_exportButton);
    top->addWidget(controlsBox, 1);
    layout->addLayout(top);

    _validationPanel = new QFrame(card);
    _validationPanel->setObjectName(QStringLiteral("member-import-validation"));
    auto* validation = new QVBoxLayout(_validationPanel);
    validation->setContentsMargins(0, 0, 0, 0);
    auto* validationTop = new QHBoxLayout();
    _validationTitle = new QLabel(_validationPanel);
    _validationTitle->setStyleSheet(QStringLiteral("font-weight:700;"));
    _validationPercentLabel = new QLabel(_validationPanel);
    validationTop->addWidget(_validationTitle, 1);
    validationTop->addWidget(_validationPercentLabel);
    validation->addLayout(validationTop);
    _validationBar = new QProgressBar(_validationPanel);
    _validationBar->setTextVisible(false);
    _validationBar->setFixedHeight(6);
    validation->addWidget(_validationBar);
    _validationHint = new QLabel(_validationPanel);
    _validationHint->setStyleSheet(QStringLiteral("color:#64748B;font-size:11px;"));
    validation->addWidget(_validationHint);
    layout->addWidget(_validationPanel);

    _table = new QTableWidget(0, 9, card);
    _table->setObjectName(QStringLiteral("member-import-table"));
    _table->verticalHeader()->hide();
    _table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    _table->setSelectionMode(QAbstractItemView::NoSelection);
    _table->setFocusPolicy(Qt::NoFocus);
    _table->setShowGrid(false);
    _table->verticalHeader()->setDefaultSectionSize(kRowHeight);
    _table->setIconSize(QSize(32, 32));
    _table->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    _table->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    _table->horizontalHeader()->setDefaultAlignment(Qt::AlignLeading | Qt::AlignVCenter);
    _table->setItemDelegateForColumn(1, new MemberImportStatusDelegate(_table));
    // Dragged sideways by touch, mouse, trackpad or stylus, as well as by its scroll bar.
    setDragPanning(_table, true);
    _table->viewport()->setCursor(Qt::OpenHandCursor);
    _table->setMouseTracking(true);
    connect(_table, &QTableWidget::cellClicked, this, [this](int row, int column) {
        if (column == 1) pressStatusCell(row);
    });
    const int widths[] = {70, 130, 70, 140, 180, 230, 160, 180, 240};
    for (int column = 0; column < 9; ++column) _table->setColumnWidth(column, widths[column] + 28);
    layout->addWidget(_table);

    auto* bottom = new QHBoxLayout();
    _pageText = new QLabel(card);
    _pageText->setObjectName(QStringLiteral("member-import-page-text"));
    _pageText->setTextFormat(Qt::RichText);
    bottom->addWidget(_pageText, 36);
    auto* strip = new QHBoxLayout();
    _previousPage = new QToolButton(card);
    _previousPage->setObjectName(QStringLiteral("member-import-previous-page"));
    _previousPage->setArrowType(layoutDirection() == Qt::RightToLeft ? Qt::RightArrow : Qt::LeftArrow);
    _previousPage->setFixedSize(38, 38);
    connect(_previousPage, &QToolButton::clicked, this, [this] { setPage(_page - 1); });
    _nextPage = new QToolButton(card);
    _nextPage->setObjectName(QStringLiteral("member-import-next-page"));
    _nextPage->setArrowType(layoutDirection() == Qt::RightToLeft ? Qt::LeftArrow : Qt::RightArrow);
    _nextPage->setFixedSize(38, 38);
    connect(_nextPage, &QToolButton::clicked, this, [this] { setPage(_page + 1); });
    _pageScroll = new QScrollArea(card);
    _pageScroll->setFrameShape(QFrame::NoFrame);
    _pageScroll->setWidgetResizable(true);
    _pageScroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    _pageScroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    _pageScroll->setFixedHeight(56);
    setDragPanning(_pageScroll, true);
    _pageScroll->setWidgetResizable(false);
    _pageStrip = new MemberImportPageStrip(_pageScroll);
    _pageStrip->setOnPage([this](int index) { setPage(index); });
    _pageScroll->setWidget(_pageStrip);
    strip->addWidget(_previousPage);
    strip->addWidget(_pageScroll, 1);
    strip->addWidget(_nextPage);
    bottom->addLayout(strip, 64);
    layout->addLayout(bottom);
    return card;
}

void MemberImportDialog::retranslatePreview() {
    const MemberImportScreenTexts& t = screenTexts();
    _search->setPlaceholderText(qtext(t.searchPreview));
    _filterField->setItems({{QStringLiteral("all"), qtext(t.filterAll)},
                            {QStringLiteral("errors"), qtext(t.filterErrors)},
                            {QStringLiteral("warnings"), qtext(t.filterWarnings)},
                            {QStringLiteral("ready"), qtext(t.filterReady)},
                            {QStringLiteral("skipped"), qtext(t.filterSkipped)}});
    _exportButton->setText(qtext(t.exportErrors));
    _previousPage->setToolTip(qtext(t.previous));
    _nextPage->setToolTip(qtext(t.next));
    _table->setHorizontalHeaderLabels({qtext(t.columnRow), qtext(t.columnStatus), qtext(t.columnPhoto),
                                       qtext(t.columnMemberId), qtext(t.columnName), qtext(t.columnEmail),
                                       qtext(t.columnType), qtext(t.columnPlan), qtext(t.columnLibraries)});
    _validationHint->setText(qtext(t.largeSpreadsheets));
}

const MemberImportDialog::PreviewCache& MemberImportDialog::preview() const {
    PreviewCache& cache = _previewCache;
    if (cache.generation != _rowsGeneration) {
        cache.generation = _rowsGeneration;
        cache.counts = countMemberImportPreview(_previewRows);
        cache.view.reset();
        cache.search.reset();
    }
    const std::pair<std::string, QString> view{_previewFilter, _previewSearch};
    if (cache.view != view) {
        cache.view = view;
        if (_previewSearch.trimmed().isEmpty()) {
            cache.filtered = filterMemberPreviewRows(_previewRows, _previewFilter, {});
        } else {
            if (!cache.search) cache.search.emplace(_previewRows);
            cache.filtered = cache.search->filter(_previewRows, _previewFilter, _previewSearch.toStdString());
        }
        cache.errorPages = memberImportErrorPages(cache.filtered);
    }
    return cache;
}

void MemberImportDialog::renderPreview() {
    const MemberImportScreenTexts& t = screenTexts();
    const PreviewCache& shown = preview();
    const MemberImportPreviewCounts& counts = shown.counts;
    // The summary's pieces read the same in every language.
    QString summary = QString::number(_previewRows.size()) + QStringLiteral(" rows checked, ");
    if (counts.imported == 0) {
        summary += QString::number(counts.ready) + QStringLiteral(" valid");
    } else {
        summary += coloured(QString::number(counts.imported) + QStringLiteral(" imported"), MemberImportColors::teal);
        summary += QStringLiteral(", ") +
                   coloured(QString::number(counts.ready) + QStringLiteral(" ready"), MemberImportColors::teal);
    }
    summary += QStringLiteral(", ") +
               coloured(QString::number(counts.errors) + QStringLiteral(" need attention"), MemberImportColors::red);
    _summary->setText(QStringLiteral("<b>%1</b>").arg(summary));
    _columnsLine->setText(_sheet.headers.empty()
                              ? qtext(t.selectSpreadsheet)
                              : QString::fromStdString(fillMemberImportText(
                                    t.columnsDetected, {{"columns", std::to_string(_sheet.headers.size())},
                                                        {"rows", std::to_string(_sheet.rows.size())}})));
    _search->setEnabled(!_busy);
    _filterField->setValue(QString::fromStdString(_previewFilter));
    _validateButton->setText(qtext(_previewRows.empty() ? t.validate : t.retryValidation));
    delete _validateButton->findChild<ButtonIconSpinner*>();
    if (_busy) new ButtonIconSpinner(_validateButton, Qt::white);
    _validateButton->setEnabled(!_busy && ready() && (_fileBytes || _filePath));
    _exportButton->setEnabled(counts.errors > 0);

    _validationPanel->setVisible(_validationPercent.has_value());
    if (_validationPercent) {
        const bool reading = _validationPhase == std::optional<std::string>("reading");
        _validationTitle->setText(qtext(reading                                               ? t.readingSpreadsheet
                                        : _validationPhase == std::optional<std::string>("checking") ? t.checkingRows
                                                                                               : t.validatingRows));
        _validationPercentLabel->setText(QString::number(*_validationPercent) + QStringLiteral("%"));
        if (reading) {
            _validationBar->setRange(0, 0);
        } else {
            _validationBar->setRange(0, 100);
            _validationBar->setValue(*_validationPercent);
        }
        _validationHint->setVisible(reading);
    }

    const auto& filtered = shown.filtered;
    const MemberImportPreviewPage page = memberImportPreviewPage(filtered, _page, shown.errorPages);
    renderTable(page.rows);
    const int errorPageCount = static_cast<int>(page.errorPages.size());
    const QString pagesPart = QString::number(errorPageCount) + (errorPageCount == 1 ? QStringLiteral(" page")
                                                                                      : QStringLiteral(" pages")) +
                              QStringLiteral(" with errors");
    _pageText->setText(QString::number(filtered.size()) + QStringLiteral(" rows  |  ") +
                       coloured(pagesPart, errorPageCount == 0 ? MemberImportColors::teal : MemberImportColors::red));
    renderPages(page.pageCount, page.shownPage, page.errorPages);
}

void MemberImportDialog::renderTable(const std::vector<const MemberPreviewRow*>& rows) {
    _table->setUpdatesEnabled(false);
    _table->clearContents();
    _table->clearSpans();
    _table->setRowCount(std::max<int>(1, static_cast<int>(rows.size())));
    if (rows.empty()) {
        // The third cell speaks for the empty table; it runs over the cells after it.
        auto* placeholder = new QTableWidgetItem(qtext(screenTexts().noMatchingRows));
        placeholder->setData(Qt::UserRole, QStringLiteral("placeholder"));
        _table->setItem(0, 2, placeholder);
        _table->setSpan(0, 2, 1, 7);
    }
    const QBrush errorTint(QColor(220, 38, 38, 20));
    for (int index = 0; index < static_cast<int>(rows.size()); ++index) {
        const MemberPreviewRow& row = *rows[static_cast<std::size_t>(index)];
        const QString texts[] = {QString::number(row.rowNumber),
                                 QString(),
                                 QString(),
                                 row.memberId.empty() ? QStringLiteral("-") : QString::fromStdString(row.memberId),
                                 QString::fromStdString(row.name),
                                 QString::fromStdString(row.email),
                                 QString::fromStdString(row.typeName),
                                 QString::fromStdString(row.planName),
                                 QString::fromStdString(row.libraryNames)};
        for (int column = 0; column < 9; ++column) {
            auto* item = new QTableWidgetItem(texts[column]);
            item->setToolTip(texts[column]);
            if (!row.errors.empty()) item->setBackground(errorTint);
            _table->setItem(index, column, item);
        }
        // Plain cells where nothing is pressed: the photo as the cell's picture and a clean
        // row's status as bold teal text; only a row with issues gets a button.
        bool hasPhoto = false;
        _table->item(index, 2)->setData(Qt::DecorationRole, avatarFor(row, hasPhoto));
        _table->item(index, 2)->setData(Qt::UserRole, hasPhoto ? QStringLiteral("photo") : QStringLiteral("initial"));
        QTableWidgetItem* status = _table->item(index, 1);
        status->setData(kRowNumberRole, row.rowNumber);
        const MemberImportScreenTexts& t = screenTexts();
        if (row.skipped) {
            status->setText(qtext(t.skipped));
            status->setData(kPillRole, QStringLiteral("skipped"));
        } else if (!row.errors.empty()) {
            status->setText(QString::fromStdString(
                pluralText(currentImportLanguage(), t.errorsPill, static_cast<long long>(row.errors.size()))));
            status->setData(kPillRole, QStringLiteral("errors"));
        } else if (!row.warnings.empty()) {
            status->setText(QString::fromStdString(
                pluralText(currentImportLanguage(), t.warningsPill, static_cast<long long>(row.warnings.size()))));
            status->setData(kPillRole, QStringLiteral("warnings"));
        } else {
            status->setText(QString::fromStdString(row.statusText));
            status->setForeground(QColor::fromRgba(AppColors::brandTeal));
            QFont strong = status->font();
            strong.setBold(true);
            status->setFont(strong);
        }
        if (status->data(kPillRole).isValid()) {
            status->setToolTip(status->text());
            status->setData(Qt::AccessibleTextRole, status->text());
        }
    }
    const int height = _table->horizontalHeader()->height() + _table->rowCount() * kRowHeight +
                       _table->horizontalScrollBar()->sizeHint().height() + 4;
    _table->setFixedHeight(height);
    _table->setUpdatesEnabled(true);
}

void MemberImportDialog::pressStatusCell(int tableRow) {
    const QTableWidgetItem* item = _table->item(tableRow, 1);
    if (!item || _busy || item->data(kPillRole).toString().isEmpty()) return;
    const long long number = item->data(kRowNumberRole).toLongLong();
    // Queued: the fix dialog rebuilds the table, this cell included.
    QMetaObject::invokeMethod(this, [this, number] { showRowIssues(number); }, Qt::QueuedConnection);
}

void MemberImportDialog::renderPages(int pageCount, int shownPage, const std::set<int>& errorPages) {
    _previousPage->setEnabled(_page > 0);
    _nextPage->setEnabled(_page < pageCount - 1);
    // A stored page beyond the last shows the last page's rows, with no button marked current.
    (void)shownPage;
    _pageStrip->setPages(pageCount, _page, errorPages);
}

void MemberImportDialog::setSearch(const QString& text) {
    if (_previewSearch == text) return;
    _previewSearch = text;
    _page = 0;
    renderPreview();
}

void MemberImportDialog::setFilter(const std::string& filter) {
    _previewFilter = filter.empty() ? "all" : filter;
    _page = 0;
    renderPreview();
}

void MemberImportDialog::setPage(int page) {
    if (page < 0) return;
    _page = page;
    renderPreview();
}

}  // namespace shelvora
