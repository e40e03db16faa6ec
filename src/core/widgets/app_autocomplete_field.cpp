#include "core/widgets/app_autocomplete_field.h"

#include <QEvent>
#include <QFrame>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QTimer>
#include <QVBoxLayout>

#include "core/theme/app_colors.h"
#include "core/theme/app_design_tokens.h"
#include "core/theme/app_theme.h"
#include "core/widgets/busy_spinner.h"
#include "core/widgets/required_field_label.h"
#include "core/widgets/field_limits.h"

namespace shelvora {

namespace {
constexpr int kPanelMaxHeight = 200;
constexpr int kRowHeight = 36;
}  // namespace

AppAutocompleteField::AppAutocompleteField(AppAutocompleteOptions options, const QString& value,
                                           std::function<void(QString)> onChanged, Loader loader, QWidget* parent)
    : QWidget(parent), _options(std::move(options)), _onChanged(std::move(onChanged)), _loader(std::move(loader)) {
    setObjectName(QStringLiteral("appAutocompleteField"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(5);
    _label = new RequiredFieldLabel(_options.label, _options.required, this);
    column->addWidget(_label);
    _input = new QLineEdit(value, this);
    field_limits::limitField(_input, field_bounds::TextKind::Name);
    _input->setObjectName(QStringLiteral("appAutocompleteInput"));
    _input->setAccessibleName(_options.label);
    _input->installEventFilter(this);
    column->addWidget(_input);
    _spinner = new BusySpinner(16, QColor::fromRgba(AppColors::brandTeal), _input);
    _spinner->hide();
    _error = new QLabel(_options.loadErrorText, this);
    _error->setObjectName(QStringLiteral("appAutocompleteError"));
    _error->setWordWrap(true);
    _error->setStyleSheet(QStringLiteral("color: %1; font-size: 12px;").arg(QColor::fromRgba(AppColors::error).name()));
    _error->hide();
    column->addWidget(_error);

    connect(_input, &QLineEdit::textEdited, this, &AppAutocompleteField::textEdited);
    refreshState();
    if (_options.autofocus) _input->setFocus(Qt::OtherFocusReason);
}

AppAutocompleteField::~AppAutocompleteField() {
    // Loads still running are dropped.
    _requests.invalidate();
    delete _panel.data();
}

void AppAutocompleteField::setValue(const QString& value) {
    if (value == _input->text()) return;
    _input->setText(value);
    _input->setCursorPosition(static_cast<int>(value.size()));
}

void AppAutocompleteField::textEdited(const QString& text) {
    if (_onChanged) _onChanged(text);
    // A newer request: what is still waiting or loading will not be shown.
    _requests.invalidate();
    _pause.start(kTypingPauseMs, [this] { load(); });
}

void AppAutocompleteField::load() {
    _loading = true;
    _failed = false;
    refreshState();
    const QString query = _input->text().trimmed();
    runInBackground(
        this, [loader = _loader, query] { return loader ? loader(query) : QStringList(); },
        [this](QStringList suggestions) {
            _loading = false;
            refreshState();
            showSuggestions(suggestions);
        },
        [this](std::exception_ptr) {
            _loading = false;
            _failed = true;
            refreshState();
            hideSuggestions();
        },
        BackgroundOptions{.sequence = &_requests, .pool = _pool});
}

void AppAutocompleteField::refreshState() {
    // Room for the spinner at the end of the text, mirrored in right-to-left.
    const bool rtl = layoutDirection() == Qt::RightToLeft;
    const QString sheet = rtl ? QStringLiteral("QLineEdit { padding: 9px 13px 9px 34px; } QLineEdit:focus { padding: 8px 12px 8px 33px; }")
                              : QStringLiteral("QLineEdit { padding: 9px 34px 9px 13px; } QLineEdit:focus { padding: 8px 33px 8px 12px; }");
    if (_input->styleSheet() != sheet) _input->setStyleSheet(sheet);
    _spinner->setVisible(_loading);
    if (_loading) {
        const int x = layoutDirection() == Qt::RightToLeft ? 10 : _input->width() - 26;
        _spinner->move(x, (_input->height() - 16) / 2);
    }
    _error->setVisible(_failed);
}

void AppAutocompleteField::showSuggestions(const QStringList& suggestions) {
    _suggestions = suggestions;
    _highlighted = -1;
    if (suggestions.isEmpty() || !_input->hasFocus()) {
        hideSuggestions();
        return;
    }
    if (!_panel) {
        _panel = new QFrame(window());
        _panel->setObjectName(QStringLiteral("appAutocompleteSuggestions"));
        const bool dark = AppTheme::isDarkActive();
        _panel->setStyleSheet(QStringLiteral("QFrame#appAutocompleteSuggestions { background-color: %1; border: 1px solid %2; "
                                             "border-radius: 12px; } QListWidget { background: transparent; border: none; padding: 4px; }"
                                             "QListWidget::item { padding: 0 10px; border-radius: 8px; min-height: %3px; }")
                                  .arg(QColor::fromRgba(AppColors::forTheme(dark).surface).name(),
                                       QColor::fromRgba(AppColors::forTheme(dark).border).name())
                                  .arg(kRowHeight));
        if (const BoxShadow shadow = AppDesignTokens::shadowM(dark); shadow.blurRadius > 0) {
            _panel->setGraphicsEffect(AppDesignTokens::createShadowEffect(shadow, _panel));
        }
        auto* layout = new QVBoxLayout(_panel);
        layout->setContentsMargins(0, 0, 0, 0);
        _list = new QListWidget(_panel);
        _list->setFocusPolicy(Qt::NoFocus);
        _list->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        _list->setUniformItemSizes(true);
        layout->addWidget(_list);
        connect(_list, &QListWidget::itemClicked, this, [this](QListWidgetItem* item) { pick(_list->row(item)); });
    }
    _list->clear();
    _list->addItems(suggestions);
    placePanel();
    _panel->show();
    _panel->raise();
}

void AppAutocompleteField::placePanel() {
    if (!_panel) return;
    const QPoint topLeft = _input->mapTo(window(), QPoint(0, _input->height() + 4));
    const int height = qMin(kPanelMaxHeight, static_cast<int>(_suggestions.size()) * (kRowHeight + 2) + 12);
    _panel->setGeometry(topLeft.x(), topLeft.y(), _input->width(), height);
}

void AppAutocompleteField::hideSuggestions() {
    if (_panel) _panel->hide();
    _highlighted = -1;
}

void AppAutocompleteField::highlight(int row) {
    _highlighted = row;
    _list->setCurrentRow(row);
    _list->scrollToItem(_list->item(row), QAbstractItemView::EnsureVisible);
}

void AppAutocompleteField::pick(int row) {
    if (row < 0 || row >= _suggestions.size()) return;
    const QString chosen = _suggestions.at(row);
    hideSuggestions();
    _input->setText(chosen);
    _input->setCursorPosition(static_cast<int>(chosen.size()));
    if (_onChanged) _onChanged(chosen);
}

bool AppAutocompleteField::eventFilter(QObject* watched, QEvent* event) {
    if (watched == _input) {
        const bool open = _panel && _panel->isVisible() && !_suggestions.isEmpty();
        if (event->type() == QEvent::KeyPress && open) {
            auto* key = static_cast<QKeyEvent*>(event);
            const int count = static_cast<int>(_suggestions.size());
            switch (key->key()) {
                case Qt::Key_Down: highlight((_highlighted + 1) % count); return true;
                case Qt::Key_Up: highlight(_highlighted <= 0 ? count - 1 : _highlighted - 1); return true;
                case Qt::Key_Return:
                case Qt::Key_Enter:
                    if (_highlighted < 0) break;
                    pick(_highlighted);
                    return true;
                case Qt::Key_Escape: hideSuggestions(); return true;
                default: break;
            }
        } else if (event->type() == QEvent::FocusOut) {
            hideSuggestions();
        } else if (event->type() == QEvent::Resize || event->type() == QEvent::Move) {
            placePanel();
            refreshState();
        }
    }
    return QWidget::eventFilter(watched, event);
}

void AppAutocompleteField::changeEvent(QEvent* event) {
    QWidget::changeEvent(event);
    if (event->type() == QEvent::LayoutDirectionChange) refreshState();
}

}  // namespace shelvora

#include "moc_app_autocomplete_field.cpp"
