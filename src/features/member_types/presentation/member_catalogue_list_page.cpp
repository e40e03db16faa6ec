#include "features/member_types/presentation/member_catalogue_list_page.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTableWidget>
#include <QTimer>
#include <QVBoxLayout>

#include "app/app_config_notifier.h"
#include "core/config/app_config.h"
#include "core/utils/text.h"

namespace shelvora {

MemberCatalogueListPage::MemberCatalogueListPage(AppConfig& config, std::function<void()> onClose,
                                                 MemberCatalogueServices services, const Frame& frame, QWidget* parent)
    : QWidget(parent), _config(config), _services(services.withDefaults(config)) {
    setObjectName(frame.objectName);
    auto* column = new QVBoxLayout(this);
    auto header = makeCataloguePageHeader(this, frame.title, frame.addLabel, std::move(onClose));
    _count = header.count;
    _refresh = header.refresh;
    _add = header.add;
    if (_add) _add->setObjectName(frame.objectName + QStringLiteral("-add"));
    connect(_refresh, &QPushButton::clicked, this, &MemberCatalogueListPage::refresh);
    column->addLayout(header.layout);

    auto* filters = new QHBoxLayout;
    _search = new QLineEdit(this);
    _search->setObjectName(frame.objectName + QStringLiteral("-search"));
    _search->setPlaceholderText(frame.searchHint);
    connect(_search, &QLineEdit::textChanged, this, [this] { rebuildTable(); });
    _statusFilter = makeCatalogueStatusFilter(this);
    _statusFilter->setMinimumWidth(240);
    connect(_statusFilter, &QComboBox::currentIndexChanged, this, [this] { rebuildTable(); });
    filters->addWidget(_search, 1);
    filters->addWidget(_statusFilter);
    column->addLayout(filters);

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
    _table->setHorizontalHeaderLabels(frame.columns);
    _table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    _table->horizontalHeader()->setStretchLastSection(true);
    _table->verticalHeader()->hide();
    _table->verticalHeader()->setDefaultSectionSize(frame.rowHeight);
    _table->setWordWrap(true);
    for (int index = 0; index < frame.columnWidths.size(); ++index) _table->setColumnWidth(index, frame.columnWidths[index]);
    column->addWidget(_table, 1);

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
    _busyLine->setVisible(_busy);
    _loadingCard->setVisible(_loading);
    _table->setVisible(!_loading);
}

std::string MemberCatalogueListPage::statusChoice() const {
    const std::string status = _statusFilter->currentData().toString().toStdString();
    return status.empty() ? "all" : status;
}

std::string MemberCatalogueListPage::searchNeedle() const {
    return foldForSearch(_search->text().trimmed().toStdString());
}

std::string MemberCatalogueListPage::foldForSearch(std::string_view text) { return toLowerUnicode(text); }

void MemberCatalogueListPage::setCount(std::size_t count) { _count->setText(QString::number(count)); }

}  // namespace shelvora
