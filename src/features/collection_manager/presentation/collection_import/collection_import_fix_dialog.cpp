#include "features/collection_manager/presentation/collection_import/collection_import_fix_dialog.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>

#include "core/localization/plural_forms.h"
#include "core/widgets/dialog_fit.h"
#include "core/theme/app_colors.h"
#include "core/theme/app_design_tokens.h"
#include "core/theme/app_theme.h"
#include "core/widgets/localization_scope.h"
#include "features/collection_manager/domain/collection_import_copies.h"
#include "features/collection_manager/domain/collection_import_screen_texts.h"
#include "features/collection_manager/domain/collections_page_texts.h"
#include "features/collection_manager/presentation/collection_import/collection_import_issue_card.h"
#include "features/collection_manager/presentation/collection_import/collection_import_ui_support.h"

namespace shelvora {
namespace {

QString fixDialogOrDash(const std::string& text) { return text.empty() ? QStringLiteral("-") : QString::fromStdString(text); }

QLabel* makeFixNotice() {
    auto* notice = new QLabel;
    notice->setWordWrap(true);
    notice->setStyleSheet(QStringLiteral("QLabel{font-weight:800;color:#14B8A6;background:rgba(20,184,166,0.10);"
                                         "border-radius:10px;padding:8px 12px}"));
    return notice;
}

bool fixDialogPeriodicalRow(const CollectionImportPreviewRow& row) {
    return row.periodicalPayload;
}

}  // namespace

CollectionImportFixDialog::CollectionImportFixDialog(CollectionImportFixDialogOptions options, QWidget* parent)
    : QDialog(parent), _options(std::move(options)), _currentRow(_options.row) {
    setObjectName(QStringLiteral("collection-import-fix-dialog"));
    setModal(true);
    const auto& t = collectionImportScreenTexts(LocalizationScope::current());
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(20, 18, 20, 16);
    outer->setSpacing(10);
    auto* header = new QHBoxLayout;
    auto* titles = new QVBoxLayout;
    _title = new QLabel;
    _title->setStyleSheet(QStringLiteral("font-size:18px;font-weight:900"));
    _subtitle = new QLabel;
    titles->addWidget(_title);
    titles->addWidget(_subtitle);
    header->addLayout(titles, 1);
    _headerClose = new QPushButton(QStringLiteral("\u2715"));
    AppTheme::setButtonVariant(_headerClose, ButtonVariant::Text);
    _headerClose->setFixedWidth(40);
    connect(_headerClose, &QPushButton::clicked, this, [this] { reject(); });
    header->addWidget(_headerClose, 0, Qt::AlignTop);
    outer->addLayout(header);
    _identity = new QLabel;
    _identity->setWordWrap(true);
    _identity->setObjectName(QStringLiteral("collection-import-fix-identity"));
    _identity->setStyleSheet(QStringLiteral("#collection-import-fix-identity{border:1px solid rgba(100,116,139,0.35);"
                                            "border-radius:12px;padding:10px 12px}"));
    outer->addWidget(_identity);
    _notice = makeFixNotice();
    outer->addWidget(_notice);
    _bar = new QProgressBar;
    _bar->setTextVisible(false);
    _bar->setFixedHeight(6);
    outer->addWidget(_bar);
    _fixed = makeFixNotice();
    _fixed->setText(collection_import_ui::text(t.rowFixed));
    outer->addWidget(_fixed);
    auto* scroll = new QScrollArea;
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    auto* cardsHost = new QWidget;
    _cards = new QVBoxLayout(cardsHost);
    _cards->setContentsMargins(0, 0, 0, 0);
    _cards->setSpacing(10);
    scroll->setWidget(cardsHost);
    outer->addWidget(scroll, 1);
    auto* footer = new QHBoxLayout;
    _previous = new QPushButton(collection_import_ui::text(t.previousIssueRow));
    _next = new QPushButton(collection_import_ui::text(t.nextIssueRow));
    _close = new QPushButton(collection_import_ui::text(t.close));
    for (QPushButton* button : {_previous, _next, _close}) AppTheme::setButtonVariant(button, ButtonVariant::Secondary);
    connect(_previous, &QPushButton::clicked, this, [this] { navigate("previous"); });
    connect(_next, &QPushButton::clicked, this, [this] { navigate("next"); });
    connect(_close, &QPushButton::clicked, this, [this] { reject(); });
    footer->addWidget(_previous);
    footer->addWidget(_next);
    footer->addStretch(1);
    footer->addWidget(_close);
    outer->addLayout(footer);

    setMaximumWidth(760);
    rebuild();
    fitAndPlaceDialog(this, parent, QSize(760, 820));
}

CollectionImportFixDialog::~CollectionImportFixDialog() { _closed = true; }

QString CollectionImportFixDialog::subtitleText() const { return _subtitle->text(); }

QString CollectionImportFixDialog::noticeText() const { return _notice->isVisibleTo(this) ? _notice->text() : QString(); }

bool CollectionImportFixDialog::rowFixedShown() const { return _fixed->isVisibleTo(this); }

std::vector<CollectionImportIssueCard*> CollectionImportFixDialog::cards() const {
    std::vector<CollectionImportIssueCard*> result;
    for (int i = 0; i < _cards->count(); ++i) {
        if (auto* card = qobject_cast<CollectionImportIssueCard*>(_cards->itemAt(i)->widget())) result.push_back(card);
    }
    return result;
}

void CollectionImportFixDialog::rebuild() {
    const auto& t = collectionImportScreenTexts(LocalizationScope::current());
    const std::size_t issues = _currentRow.issues.size();
    _title->setText(collection_import_ui::text(fillCollectionsText(t.fixRow, {{"row", std::to_string(_currentRow.rowNumber)}})));
    _subtitle->setText(collection_import_ui::text(
        pluralText(LocalizationScope::current().language(), t.issuesFound, static_cast<long long>(issues))));
    const bool issn = fixDialogPeriodicalRow(_currentRow);
    using collection_import_ui::isolated;
    _identity->setText(
        isolated(collection_import_ui::text(t.titleLabel) + isolated(fixDialogOrDash(_currentRow.title))) +
        QStringLiteral("     ") +
        isolated(issn ? QStringLiteral("ISSN: ") + isolated(fixDialogOrDash(_currentRow.issn))
                      : QStringLiteral("ISBN: ") + isolated(fixDialogOrDash(_currentRow.isbn))) +
        QStringLiteral("     ") +
        isolated(collection_import_ui::text(t.libraryLabel) + isolated(fixDialogOrDash(_currentRow.libraryText))));
    _fixed->setVisible(issues == 0);
    while (QLayoutItem* item = _cards->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    for (std::size_t i = 0; i < issues; ++i) {
        CollectionImportIssueCardOptions card;
        card.row = _currentRow;
        card.issue = _currentRow.issues[i];
        card.index = static_cast<int>(i);
        card.libraries = _options.libraries;
        card.coverImageNames = _options.coverImageNames;
        card.digitalFileNames = _options.digitalFileNames;
        card.supportsDigitalZip = _options.supportsDigitalZip;
        card.busy = _applying;
        card.onUpdate = [this](const CollectionImportFix& fix) { handleUpdate(fix); };
        _cards->addWidget(new CollectionImportIssueCard(std::move(card)));
    }
    _cards->addStretch(1);
    refreshBusy();
}

void CollectionImportFixDialog::refreshBusy() {
    const auto& t = collectionImportScreenTexts(LocalizationScope::current());
    _notice->setVisible(_applying);
    if (_applying) {
        _notice->setText(_fixProgress ? collection_import_ui::text(fillCollectionsText(t.fixingSimilar,
                                                               {{"processed", std::to_string(_fixProgress->processed)},
                                                                {"total", std::to_string(_fixProgress->total)}}))
                                      : collection_import_ui::text(t.applyingFix));
    }
    _bar->setVisible(_fixProgress.has_value());
    if (_fixProgress) {
        if (_fixProgress->total > 0) {
            _bar->setRange(0, 1000);
            const double fraction =
                std::clamp(static_cast<double>(_fixProgress->processed) / static_cast<double>(_fixProgress->total), 0.0, 1.0);
            _bar->setValue(static_cast<int>(fraction * 1000));
        } else {
            _bar->setRange(0, 0);
        }
    }
    for (QPushButton* button : {_previous, _next, _close, _headerClose}) button->setEnabled(!_applying);
    for (auto* card : cards()) card->setEnabled(!_applying);
    emit stateChanged();
}

void CollectionImportFixDialog::handleUpdate(const CollectionImportFix& fix) {
    if (_applying || !_options.onApplyFix) return;
    const bool group = fix.touchesSeveralRows();
    _applying = true;
    _fixProgress = group ? std::optional(CollectionImportProgress::start(0, "fixing")) : std::nullopt;
    refreshBusy();
    const int generation = ++_fixGeneration;
    QPointer<CollectionImportFixDialog> self(this);
    std::function<void(const CollectionImportProgress&)> onProgress;
    if (group) {
        onProgress = [self](const CollectionImportProgress& progress) {
            if (!self || self->_closed) return;
            self->_fixProgress = progress;
            self->refreshBusy();
        };
    }
    // The busy state is drawn before the rows are rebuilt.
    QTimer::singleShot(0, this, [this, self, fix, group, generation, onProgress] {
        _options.onApplyFix(_currentRow, fix, onProgress,
                            [self, group, generation](std::optional<CollectionImportPreviewRow> row) {
                                if (!self || self->_closed) return;
                                if (row) self->_currentRow = std::move(*row);
                                self->_applying = false;
                                self->rebuild();
                                if (!group) return;
                                QTimer::singleShot(900, self, [self, generation] {
                                    if (!self || self->_closed || self->_applying || self->_fixGeneration != generation) return;
                                    self->_fixProgress.reset();
                                    self->refreshBusy();
                                });
                            });
    });
}

void CollectionImportFixDialog::navigate(const std::string& answer) {
    if (_applying) return;
    _answer = answer;
    _closed = true;
    accept();
}

void CollectionImportFixDialog::reject() {
    if (_applying) return;
    _answer.reset();
    _closed = true;
    QDialog::reject();
}

}  // namespace shelvora

#include "moc_collection_import_fix_dialog.cpp"
