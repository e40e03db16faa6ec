#include "features/member_types/presentation/member_catalogue_list_page.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QTimer>
#include <QVBoxLayout>

#include "core/widgets/app_config_notifier.h"
#include "core/config/app_config.h"
#include "core/utils/text.h"
#include "core/widgets/control_icons.h"
#include "core/widgets/reading_side.h"
#include "features/member_types/presentation/member_catalogue_header.h"
#include "core/widgets/field_limits.h"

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
    field_limits::limitSearchField(_search);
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

    _shape = frame.table;
    _tableName = frame.objectName + QStringLiteral("-table");
    _tableArea = new QWidget(this);
    _tableArea->setObjectName(frame.objectName + QStringLiteral("-table-area"));
    _tableHost = new QVBoxLayout(_tableArea);
    _tableHost->setContentsMargins(0, 0, 0, 0);
    column->addWidget(_tableArea);
    column->addStretch(1);
    showRows({}, {});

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
    _tableArea->setVisible(!_loading);
}

void MemberCatalogueListPage::showRows(std::vector<CatalogueTableRow> rows, const QString& emptyText) {
    if (_table) {
        // A row's menu may be the caller: the old table leaves now and is deleted later.
        _table->hide();
        _tableHost->removeWidget(_table);
        _table->setParent(nullptr);
        _table->deleteLater();
    }
    _table = makeCatalogueTable(_shape, std::move(rows), emptyText, _tableArea);
    _table->setObjectName(_tableName);
    _tableHost->addWidget(_table);
    // Shown now, not when the layout gets to it, so the page never stands without its list.
    _table->show();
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

#include "moc_member_catalogue_list_page.cpp"
