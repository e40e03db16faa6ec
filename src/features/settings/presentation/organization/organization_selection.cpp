#include "features/settings/presentation/organization/organization_selection.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMouseEvent>
#include <QPushButton>
#include <QVBoxLayout>

#include "core/theme/app_colors.h"
#include "core/theme/app_theme.h"
#include "core/widgets/field_limits.h"

namespace shelvora {
namespace {

constexpr int kDialogWidth = 540;
constexpr int kDialogHeight = 430;

}  // namespace

OrganizationSelectionField::OrganizationSelectionField(const QString& objectName, Open open, QWidget* parent)
    : QFrame(parent), _open(std::move(open)) {
    setObjectName(objectName);
    setFocusPolicy(Qt::StrongFocus);
    setCursor(Qt::PointingHandCursor);
    setProperty("selectionField", true);
    setStyleSheet(QStringLiteral("QFrame[selectionField=\"true\"] { border: 1px solid palette(mid); border-radius: 12px; }"
                                 "QFrame[selectionField=\"true\"]:focus { border: 2px solid #14B8A6; }"));
    setMinimumHeight(64);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(14, 6, 14, 8);
    column->setSpacing(2);
    _label = new QLabel(this);
    AppTheme::setTextRole(_label, TextRole::LabelSmall);
    column->addWidget(_label);
    auto* row = new QHBoxLayout;
    row->setSpacing(10);
    _icon = new QLabel(this);
    _icon->setStyleSheet(QStringLiteral("color: #14B8A6; font-size: 18px; border: none;"));
    row->addWidget(_icon, 0, Qt::AlignVCenter);
    auto* texts = new QVBoxLayout;
    texts->setSpacing(0);
    _title = new QLabel(this);
    _title->setStyleSheet(QStringLiteral("font-weight: 700; border: none;"));
    _title->setTextFormat(Qt::PlainText);
    _subtitle = new QLabel(this);
    AppTheme::setTextRole(_subtitle, TextRole::LabelSmall);
    _subtitle->setTextFormat(Qt::PlainText);
    texts->addWidget(_title);
    texts->addWidget(_subtitle);
    row->addLayout(texts, 1);
    auto* chevron = new QLabel(QStringLiteral("▾"), this);
    chevron->setStyleSheet(QStringLiteral("border: none;"));
    row->addWidget(chevron, 0, Qt::AlignVCenter);
    column->addLayout(row);
    _error = new QLabel(this);
    _error->setStyleSheet(QStringLiteral("color: #EF4444; border: none;"));
    _error->setWordWrap(true);
    _error->hide();
    column->addWidget(_error);
}

void OrganizationSelectionField::setContent(const Content& content) {
    _label->setText(content.label);
    _icon->setText(content.icon);
    _title->setText(content.title);
    _subtitle->setText(content.subtitle);
    _subtitle->setVisible(!content.subtitle.isEmpty());
    _error->setText(content.error);
    _error->setVisible(!content.error.isEmpty());
    setAccessibleName(content.label);
}

QString OrganizationSelectionField::title() const { return _title->text(); }
QString OrganizationSelectionField::subtitle() const { return _subtitle->text(); }
QString OrganizationSelectionField::error() const { return _error->text(); }

void OrganizationSelectionField::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()) && _open) _open();
    QFrame::mouseReleaseEvent(event);
}

void OrganizationSelectionField::keyPressEvent(QKeyEvent* event) {
    if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter || event->key() == Qt::Key_Space) && _open) {
        _open();
        return;
    }
    QFrame::keyPressEvent(event);
}

OrganizationSelectionDialog::OrganizationSelectionDialog(std::vector<SelectionOption> options, Setup setup,
                                                         QWidget* parent)
    : QDialog(parent), _options(std::move(options)), _setup(std::move(setup)) {
    setObjectName(QStringLiteral("organization-selection-dialog"));
    setWindowTitle(_setup.title);
    setModal(true);
    setMaximumSize(kDialogWidth, kDialogHeight);
    resize(kDialogWidth, kDialogHeight);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(16, 12, 16, 12);
    auto* header = new QHBoxLayout;
    auto* title = new QLabel(_setup.title, this);
    AppTheme::setTextRole(title, TextRole::TitleMedium);
    header->addWidget(title, 1);
    auto* close = new QPushButton(QStringLiteral("✕"), this);
    close->setObjectName(QStringLiteral("selection-close"));
    close->setToolTip(_setup.closeTooltip);
    close->setAccessibleName(_setup.closeTooltip);
    AppTheme::setButtonVariant(close, ButtonVariant::Text);
    connect(close, &QPushButton::clicked, this, &QDialog::reject);
    header->addWidget(close);
    column->addLayout(header);
    if (!_setup.searchHint.isEmpty()) {
        _search = new QLineEdit(this);
        field_limits::limitSearchField(_search);
        _search->setObjectName(QStringLiteral("selection-search"));
        _search->setPlaceholderText(QStringLiteral("🔍 ") + _setup.searchHint);
        _search->setClearButtonEnabled(true);
        connect(_search, &QLineEdit::textChanged, this, &OrganizationSelectionDialog::filter);
        column->addWidget(_search);
    }
    _list = new QListWidget(this);
    _list->setObjectName(QStringLiteral("selection-list"));
    _list->setUniformItemSizes(true);
    connect(_list, &QListWidget::itemClicked, this, [this](QListWidgetItem* item) { chooseRow(_list->row(item)); });
    connect(_list, &QListWidget::itemActivated, this, [this](QListWidgetItem* item) { chooseRow(_list->row(item)); });
    column->addWidget(_list, 1);
    filter({});
    if (_search) _search->setFocus();
}

void OrganizationSelectionDialog::filter(const QString& text) {
    _shown = filterSelectionOptions(_options, text.toStdString(), _setup.predicate);
    _list->clear();
    const QColor teal = QColor::fromRgba(AppColors::brandTeal);
    for (std::size_t index : _shown) {
        const SelectionOption& option = _options[index];
        const bool current = option.value == _setup.currentValue;
        const QString subtitle = option.subtitle.empty() ? QString() : "\n" + QString::fromStdString(option.subtitle);
        auto* item = new QListWidgetItem(QString::fromStdString(option.title) + subtitle);
        item->setData(Qt::UserRole, QString::fromStdString(option.value));
        if (current) {
            item->setText(item->text() + QStringLiteral("  ✓"));
            item->setForeground(teal);
            item->setBackground(AppColors::withOpacity(AppColors::brandTeal, 0.12));
            QFont bold = item->font();
            bold.setBold(true);
            item->setFont(bold);
        }
        _list->addItem(item);
    }
}

std::vector<std::string> OrganizationSelectionDialog::shownValues() const {
    std::vector<std::string> values;
    for (std::size_t index : _shown) values.push_back(_options[index].value);
    return values;
}

void OrganizationSelectionDialog::chooseRow(int row) {
    if (row < 0 || row >= static_cast<int>(_shown.size())) return;
    _chosen = _options[_shown[static_cast<std::size_t>(row)]];
    accept();
}

}  // namespace shelvora

#include "moc_organization_selection.cpp"
