#include "features/acquisition_manager/presentation/acquisition_record_picker.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMouseEvent>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

#include "core/utils/support_logger.h"
#include "core/widgets/async_task.h"
#include "core/widgets/control_icons.h"
#include "core/widgets/data_pagination.h"
#include "core/widgets/localization_scope.h"
#include "features/accounts_manager/presentation/accounts_manager_page_dialog_parts.h"
#include "features/acquisition_manager/presentation/acquisition_copy.h"
#include "features/acquisition_manager/presentation/acquisition_page_rules.h"
#include "core/widgets/field_limits.h"

namespace shelvora {
namespace {

QString acqPickText(std::string_view key) {
    return LocalizationScope::text(acquisitionText(LocalizationScope::current().language(), key));
}

// The row's second line: the number, else the currency, then the amount when there is one.
QString acqPickDetail(const AcquisitionItem& item) {
    const auto& values = item.values();
    std::string detail;
    for (const char* key : {"number", "currency_code"}) {
        const auto it = values.find(key);
        if (it != values.end() && !it->is_null()) {
            detail = it->is_string() ? it->get<std::string>() : it->dump();
            break;
        }
    }
    const auto amount = values.find("amount_minor");
    if (amount != values.end() && amount->is_number()) {
        const long long units = amount->is_number_float() ? static_cast<long long>(amount->get<double>())
                                                          : amount->get<long long>();
        detail += " " + acquisition_page::minorUnitsText(units);
    }
    return QString::fromStdString(detail);
}

}  // namespace

AcquisitionRecordPicker::AcquisitionRecordPicker(List list, std::string resource, QWidget* parent)
    : QDialog(parent), _listCall(std::move(list)), _resource(std::move(resource)) {
    setObjectName(QStringLiteral("acquisition-record-picker"));
    setModal(true);
    setMaximumSize(620, 650);
    resize(620, 560);
    const std::string titleKey = _resource == "expenses"   ? "fields_expense"
                                 : _resource == "catalogs" ? "prompts_selectExisting"
                                                           : "pages_" + _resource;
    setWindowTitle(acqPickText(titleKey));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(20, 18, 20, 16);
    column->setSpacing(10);
    auto* title = new QLabel(windowTitle(), this);
    title->setObjectName(QStringLiteral("acquisition-picker-title"));
    title->setStyleSheet(QStringLiteral("font-size:18px;font-weight:600;"));
    column->addWidget(title);

    auto* searchRow = new QHBoxLayout();
    _search = new QLineEdit(this);
    field_limits::limitSearchField(_search);
    _search->setObjectName(QStringLiteral("acquisition-picker-search"));
    _search->setPlaceholderText(acqPickText("actions_search"));
    _search->setAccessibleName(acqPickText("actions_search"));
    searchRow->addWidget(_search, 1);
    auto* searchButton = new QToolButton(this);
    searchButton->setIcon(ControlIcons::icon(ControlIcons::search(18, palette().color(QPalette::Text))));
    searchButton->setToolTip(acqPickText("actions_search"));
    searchButton->setAccessibleName(acqPickText("actions_search"));
    searchRow->addWidget(searchButton);
    column->addLayout(searchRow);

    _progress = new QProgressBar(this);
    _progress->setRange(0, 0);
    _progress->setFixedHeight(3);
    _progress->setTextVisible(false);
    column->addWidget(_progress);

    _retry = new QPushButton(acqPickText("actions_retry"), this);
    _retry->setObjectName(QStringLiteral("acquisition-picker-retry"));
    column->addWidget(_retry, 0, Qt::AlignLeading);

    _list = new QListWidget(this);
    _list->setObjectName(QStringLiteral("acquisition-picker-list"));
    _list->setSpacing(2);
    _list->setWordWrap(true);
    column->addWidget(_list, 1);
    _empty = new QLabel(acqPickText("prompts_noOptions"), this);
    _empty->setObjectName(QStringLiteral("acquisition-picker-empty"));
    _empty->setAlignment(Qt::AlignCenter);
    column->addWidget(_empty, 1);

    DataPaginationOptions paging;
    QPointer<AcquisitionRecordPicker> self(this);
    paging.onPageChanged = [self](int index) {
        if (self) self->goToPage(index);
    };
    paging.onPerPageChanged = [self](int size) {
        if (self) self->setPageSize(size);
    };
    paging.compactOnNarrow = true;
    _pagination = new DataPagination({0, 0, _pageSize, 0, false}, paging, this);
    column->addWidget(_pagination);

    auto* buttons = new QHBoxLayout();
    buttons->addStretch(1);
    auto* close = new QPushButton(acqPickText("actions_close"), this);
    close->setObjectName(QStringLiteral("acquisition-picker-close"));
    accounts_dialog_parts::outlineButton(close);
    buttons->addWidget(close);
    column->addLayout(buttons);

    connect(_search, &QLineEdit::returnPressed, this, [this] { search(_search->text()); });
    connect(searchButton, &QToolButton::clicked, this, [this] { search(_search->text()); });
    connect(_retry, &QPushButton::clicked, this, &AcquisitionRecordPicker::load);
    connect(_list, &QListWidget::itemClicked, this, [this](QListWidgetItem* item) { choose(_list->row(item)); });
    connect(close, &QPushButton::clicked, this, &QDialog::reject);
    qApp->installEventFilter(this);
    _search->setFocus();
    render();
    load();
}

AcquisitionRecordPicker::~AcquisitionRecordPicker() { ++_loads; }

std::optional<AcquisitionItem> AcquisitionRecordPicker::choose(QWidget* parent, List list, const std::string& resource) {
    AcquisitionRecordPicker picker(std::move(list), resource, parent);
    picker.exec();
    return picker.chosen();
}

void AcquisitionRecordPicker::load() {
    const int token = ++_loads;
    _loading = true;
    _failed = false;
    render();
    const List call = _listCall;
    const std::string resource = _resource;
    const long long page = _page;
    const long long perPage = _pageSize;
    const std::string text = _search->text().trimmed().toStdString();
    QPointer<AcquisitionRecordPicker> self(this);
    runInBackground(
        this, [call, resource, page, perPage, text] { return call(resource, page, perPage, text); },
        [self, token](AcquisitionPage answer) {
            if (!self || token != self->_loads || !self->isVisible()) return;
            self->_records = std::move(answer.items);
            self->_total = answer.total;
            self->_loading = false;
            self->render();
        },
        [self, token](std::exception_ptr failure) {
            SupportLogger::error("AcquisitionRecordPicker", "list", failureLogText(failure));
            if (!self || token != self->_loads || !self->isVisible()) return;
            self->_failed = true;
            self->_loading = false;
            self->render();
        });
}

void AcquisitionRecordPicker::search(const QString& text) {
    if (_search->text() != text) _search->setText(text);
    _page = 1;
    load();
}

void AcquisitionRecordPicker::goToPage(int pageIndex) {
    _page = pageIndex + 1;
    load();
}

void AcquisitionRecordPicker::setPageSize(int size) {
    _pageSize = size;
    _page = 1;
    load();
}

void AcquisitionRecordPicker::choose(int row) {
    if (_loading || row < 0 || row >= static_cast<int>(_records.size())) return;
    _chosen = _records[static_cast<std::size_t>(row)];
    accept();
}

void AcquisitionRecordPicker::done(int result) {
    // A later answer finds the counter moved and is dropped.
    ++_loads;
    qApp->removeEventFilter(this);
    QDialog::done(result);
}

bool AcquisitionRecordPicker::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::MouseButtonPress && isVisible() && watched->isWidgetType()) {
        auto* widget = static_cast<QWidget*>(watched);
        const auto* press = static_cast<QMouseEvent*>(event);
        if (widget->window() != this && !rect().contains(mapFromGlobal(press->globalPosition().toPoint())) &&
            !QApplication::activePopupWidget()) {
            reject();
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

void AcquisitionRecordPicker::render() {
    _progress->setVisible(_loading);
    _retry->setVisible(_failed);
    _list->clear();
    for (const AcquisitionItem& record : _records) {
        const QString detail = acqPickDetail(record);
        QString text = QString::fromStdString(record.title());
        if (!detail.trimmed().isEmpty()) text += QStringLiteral("\n") + detail.trimmed();
        _list->addItem(text);
    }
    const bool empty = _records.empty() && !_loading;
    _list->setVisible(!empty);
    _empty->setVisible(empty);
    _pagination->setState({_page - 1, acquisition_page::pageCount(_total, _pageSize), _pageSize, _total, _loading});
}

}  // namespace shelvora

#include "moc_acquisition_record_picker.cpp"
