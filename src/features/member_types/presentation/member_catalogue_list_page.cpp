#include "features/member_types/presentation/member_catalogue_list_page.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QTableWidget>
#include <QTimer>
#include <QVBoxLayout>

#include "app/app_config_notifier.h"
#include "core/config/app_config.h"
#include "core/utils/text.h"
#include "core/widgets/control_icons.h"
#include "core/widgets/reading_side.h"
#include "core/widgets/width_watch.h"
#include "features/member_types/presentation/member_catalogue_header.h"

namespace shelvora {

MemberCatalogueListPage::MemberCatalogueListPage(AppConfig& config, std::function<void()> onClose,
                                                 MemberCatalogueServices services, const Frame& frame, QWidget* parent)
    : QWidget(parent), _config(config), _services(services.withDefaults(config)) {
    setObjectName(frame.objectName);
    auto top = makeCataloguePageFrame(this, config,
                                      {frame.title, frame.addLabel, frame.iconKey, std::move(onClose), _services.library});
    _workspaceHeader = top.workspaceHeader;
    QVBoxLayout* column = top.body;
    _count = top.count;
    _refresh = top.refresh;
    _add = top.add;
    if (_add) _add->setObjectName(frame.objectName + QStringLiteral("-add"));
    connect(_refresh, &QPushButton::clicked, this, &MemberCatalogueListPage::refresh);

    _search = new QLineEdit(this);
    _search->setObjectName(frame.objectName + QStringLiteral("-search"));
    _search->setPlaceholderText(frame.searchHint);
    _search->setClearButtonEnabled(true);
    _search->addAction(ControlIcons::icon(ControlIcons::search(18, QColor(0x64, 0x74, 0x8b))), QLineEdit::LeadingPosition);
    connect(_search, &QLineEdit::textChanged, this, [this] { rebuildTable(); });
    _statusFilter = makeCatalogueStatusFilter(this);
    _statusFilter->setObjectName(frame.objectName + QStringLiteral("-status"));
    _statusFilter->setOnChanged([this](std::optional<std::string> value) {
        _statusFilter->setValue(value.value_or("all"));
        rebuildTable();
    });
    column->addWidget(
        makeCatalogueFilterCard(this, _search, _statusFilter, frame.filterNarrowBelow, frame.statusSelectWidth));

    _message = new QLabel(this);
    _message->setObjectName(frame.objectName + QStringLiteral("-message"));
    _message->setWordWrap(true);
    _message->hide();
    column->addWidget(_message);
    _busyLine = new QLabel(catalogueText(&MemberCatalogueTexts::working), this);
    _busyLine->hide();
    column->addWidget(_busyLine);
    _loadingCard = new QLabel(catalogueText(&MemberCatalogueTexts::loading), this);
    _loadingCard->setAlignment(Qt::AlignCenter);
    column->addWidget(_loadingCard, 1);

    _table = new QTableWidget(0, static_cast<int>(frame.columns.size()), this);
    _table->setObjectName(frame.objectName + QStringLiteral("-table"));
    _table->setHorizontalHeaderLabels(frame.columns);
    _table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    _table->horizontalHeader()->setStretchLastSection(true);
    _table->horizontalHeader()->setDefaultAlignment(readingSideAlignment());
    // The menus stand centred in the last column, and so does its title.
    if (auto* last = _table->horizontalHeaderItem(_table->columnCount() - 1)) last->setTextAlignment(Qt::AlignCenter);
    _table->verticalHeader()->hide();
    _table->verticalHeader()->setDefaultSectionSize(frame.rowHeight);
    _table->setWordWrap(true);
    _table->setShowGrid(false);
    _table->setSelectionMode(QAbstractItemView::NoSelection);
    _table->setFocusPolicy(Qt::NoFocus);
    for (int index = 0; index < frame.columnWidths.size(); ++index) _table->setColumnWidth(index, frame.columnWidths[index]);
    column->addWidget(_table, 1);

    if (frame.cardsBelow > 0) {
        _cardsArea = new QScrollArea(this);
        _cardsArea->setObjectName(frame.objectName + QStringLiteral("-cards"));
        _cardsArea->setWidgetResizable(true);
        _cardsArea->setFrameShape(QFrame::NoFrame);
        _cardsHost = new QWidget;
        auto* cards = new QVBoxLayout(_cardsHost);
        cards->setContentsMargins(0, 0, 0, 0);
        cards->setSpacing(10);
        _cardsArea->setWidget(_cardsHost);
        column->addWidget(_cardsArea, 1);
        // The page's column decides: under the table's narrow width the cards stand in for it.
        const int below = frame.cardsBelow;
        WidthWatch::follow(this, [this, below](int width) {
            const bool narrow = width - 32 < below;
            if (narrow == _narrow) return;
            _narrow = narrow;
            render();
        });
    }

    // The first key is only remembered; a later, different one reloads once the frame is drawn.
    _reloadKey = reloadKey();
    auto* notifier = new AppConfigNotifier(_config, this);
    connect(notifier, &AppConfigNotifier::changed, this, &MemberCatalogueListPage::configChanged);
    render();
}

std::string MemberCatalogueListPage::reloadKey() const {
    return std::string(_config.mode() == AppMode::Cloud ? "cloud" : "local") + "|" + _config.tenantId().value_or("") +
           "|" + _config.activeLibraryId().value_or("");
}

void MemberCatalogueListPage::configChanged() {
    const std::string key = reloadKey();
    // While busy the key is not taken, so the next change tries again.
    if (key == _reloadKey || _busy) return;
    _reloadKey = key;
    QPointer<MemberCatalogueListPage> self(this);
    QTimer::singleShot(0, this, [self] {
        if (self) self->load(true);
    });
}

void MemberCatalogueListPage::refresh() {
    if (_refreshing || _busy) return;
    _refreshing = true;
    render();
    load(false);
}

void MemberCatalogueListPage::setMessages(const QString& success, const QString& error) {
    _success = error.isEmpty() ? success : QString();
    _error = error;
    showCatalogueMessage(_message, _success, _error);
}

void MemberCatalogueListPage::beginLoad(bool showLoading) {
    if (showLoading) _loading = true;
    _error.clear();
    showCatalogueMessage(_message, _success, _error);
    render();
}

void MemberCatalogueListPage::endLoad() {
    _loading = false;
    _refreshing = false;
    render();
}

void MemberCatalogueListPage::setBusy(bool busy) {
    _busy = busy;
    render();
}

void MemberCatalogueListPage::render() {
    _refresh->setEnabled(!_refreshing && !_busy);
    showCatalogueButtonBusy(_refresh, _refreshing);
    _busyLine->setVisible(_busy);
    _loadingCard->setVisible(_loading);
    _table->setVisible(!_loading && !showsCards());
    if (_cardsArea) _cardsArea->setVisible(!_loading && showsCards());
}

QVBoxLayout* MemberCatalogueListPage::clearedCards() {
    auto* layout = static_cast<QVBoxLayout*>(_cardsHost->layout());
    while (QLayoutItem* item = layout->takeAt(0)) {
        // A card's menu may be the caller: the card leaves the list now and is deleted later.
        if (QWidget* widget = item->widget()) {
            widget->hide();
            widget->setParent(nullptr);
            widget->deleteLater();
        }
        delete item;
    }
    return layout;
}

std::string MemberCatalogueListPage::statusChoice() const {
    const std::string status = _statusFilter->value().value_or("all");
    return status.empty() ? "all" : status;
}

std::string MemberCatalogueListPage::searchNeedle() const {
    return foldForSearch(_search->text().trimmed().toStdString());
}

std::string MemberCatalogueListPage::foldForSearch(std::string_view text) { return toLowerUnicode(text); }

void MemberCatalogueListPage::setCount(std::size_t count) { _count->setText(QString::number(count)); }

}  // namespace shelvora
