#include "features/collection_manager/presentation/collection_import/collection_import_issue_card.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "core/theme/app_colors.h"
#include "core/theme/app_theme.h"
#include "core/utils/text.h"
#include "core/widgets/flow_layout.h"
#include "core/widgets/localization_scope.h"
#include "features/collection_manager/domain/collection_import_columns.h"
#include "features/collection_manager/domain/collection_import_screen_texts.h"
#include "features/collection_manager/presentation/collection_import/collection_import_ui_support.h"
#include "core/widgets/field_limits.h"

namespace shelvora {
namespace {

constexpr std::size_t kMostFileNames = 10;


bool sameLibraryName(const std::string& a, const std::string& b) {
    return QString::fromStdString(trim(a)).compare(QString::fromStdString(trim(b)), Qt::CaseInsensitive) == 0;
}

}  // namespace

std::vector<std::string> collectionImportLibraryEntries(const std::string& text) {
    std::vector<std::string> entries;
    std::string part;
    const auto flush = [&] {
        std::string trimmed = trim(part);
        if (!trimmed.empty()) entries.push_back(std::move(trimmed));
        part.clear();
    };
    for (const char c : text) {
        if (c == ';' || c == ',' || c == '|') {
            flush();
        } else {
            part += c;
        }
    }
    flush();
    return entries;
}

std::string collectionImportToggleLibrary(const std::string& text, const std::string& name, bool selected) {
    std::vector<std::string> entries = collectionImportLibraryEntries(text);
    std::erase_if(entries, [&](const std::string& entry) { return sameLibraryName(entry, name); });
    if (selected) entries.push_back(trim(name));
    std::string joined;
    for (std::size_t i = 0; i < entries.size(); ++i) joined += (i ? ", " : "") + entries[i];
    return joined;
}

CollectionImportIssueCard::CollectionImportIssueCard(CollectionImportIssueCardOptions options, QWidget* parent)
    : QFrame(parent), _options(std::move(options)) {
    setObjectName(QStringLiteral("collection-import-issue-card"));
    const auto& issue = _options.issue;
    if (const auto source = _options.row.sourceRow.json(); source.is_object()) {
        const auto found = source.find(issue.field);
        if (found != source.end()) _edit = collectionImportCellText(*found);
        else _edit = issue.value;
    } else {
        _edit = issue.value;
    }
    const bool warning = issue.severity == "warning";
    const QString border = QColor::fromRgba(warning ? collection_import_ui::kAmber : AppColors::error).name();
    setStyleSheet(QStringLiteral("#collection-import-issue-card{border:1px solid %1;border-radius:14px}").arg(border));
    const auto& t = collectionImportScreenTexts(LocalizationScope::current());
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(14, 12, 14, 12);
    column->setSpacing(8);
    auto* title = new QLabel(QString::number(_options.index + 1) + QStringLiteral(". ") + QString::fromStdString(issue.message));
    title->setWordWrap(true);
    title->setStyleSheet(QStringLiteral("font-weight:800;color:%1").arg(border));
    column->addWidget(title);
    const std::string shown = trim(issue.value).empty() ? "-" : issue.value;
    auto* value = new QLabel(collection_import_ui::text(t.spreadsheetValue) + QString::fromStdString(shown));
    value->setWordWrap(true);
    column->addWidget(value);
    buildControl(column);
    refreshButtons();
}

void CollectionImportIssueCard::setEditText(const std::string& text) {
    _edit = text;
    if (_field && _field->text().toStdString() != text) _field->setText(QString::fromStdString(text));
    const auto entries = collectionImportLibraryEntries(_edit);
    for (QPushButton* chip : _chips) {
        const std::string name = chip->property("library").toString().toStdString();
        const bool selected =
            std::any_of(entries.begin(), entries.end(), [&](const std::string& entry) { return sameLibraryName(entry, name); });
        chip->setChecked(selected);
    }
    refreshButtons();
}

std::string CollectionImportIssueCard::value() const { return trim(_edit); }

CollectionImportFix CollectionImportIssueCard::fixWith(const std::string& value) const {
    CollectionImportFix fix;
    fix.columnUpdates = nlohmann::ordered_json::object();
    fix.columnUpdates[_options.issue.field] = value;
    return fix;
}

QPushButton* CollectionImportIssueCard::button(const QString& text) const {
    for (QPushButton* action : _actions) {
        if (action->text() == text) return action;
    }
    return nullptr;
}

void CollectionImportIssueCard::buildControl(QVBoxLayout* column) {
    const auto& t = collectionImportScreenTexts(LocalizationScope::current());
    const auto& issue = _options.issue;
    const bool busy = _options.busy;
    QString primaryLabel = collection_import_ui::text(t.saveFix);
    const bool fileType = issue.fixType == "cover" || (issue.fixType == "digital" && _options.supportsDigitalZip);
    if (issue.fixType == "library") {
        primaryLabel = collection_import_ui::text(t.saveLibraries);
        auto* chipsHost = new QWidget;
        auto* chips = new FlowLayout(chipsHost, 8, 8);
        chips->setContentsMargins(0, 0, 0, 0);
        for (const auto& library : _options.libraries) {
            auto* chip = new QPushButton(QString::fromStdString(library.name));
            chip->setCheckable(true);
            chip->setProperty("library", QString::fromStdString(library.name));
            chip->setEnabled(!busy);
            chip->setStyleSheet(QStringLiteral("QPushButton{border-radius:14px;padding:4px 12px}"
                                               "QPushButton:checked{background:#14B8A6;color:white}"));
            connect(chip, &QPushButton::clicked, this, [this, name = library.name](bool checked) {
                setEditText(collectionImportToggleLibrary(_edit, name, checked));
            });
            chips->addWidget(chip);
            _chips.push_back(chip);
        }
        column->addWidget(chipsHost);
        setEditText(_edit);
    } else if (fileType) {
        const auto& names = issue.fixType == "cover" ? _options.coverImageNames : _options.digitalFileNames;
        auto* namesHost = new QWidget;
        auto* flow = new FlowLayout(namesHost, 8, 8);
        flow->setContentsMargins(0, 0, 0, 0);
        for (std::size_t i = 0; i < names.size() && i < kMostFileNames; ++i) {
            auto* choice = new QPushButton(QString::fromStdString(names[i]));
            AppTheme::setButtonVariant(choice, ButtonVariant::Secondary);
            choice->setEnabled(!busy);
            connect(choice, &QPushButton::clicked, this, [this, name = names[i]] {
                setEditText(name);
                if (_options.onUpdate) _options.onUpdate(fixWith(name));
            });
            flow->addWidget(choice);
            _fileButtons.push_back(choice);
        }
        column->addWidget(namesHost);
        _field = new QLineEdit(QString::fromStdString(_edit));
        field_limits::limitField(_field, field_bounds::TextKind::Name);
        _field->setPlaceholderText(issue.fixType == "cover" ? collection_import_ui::text(t.coverFileName) : collection_import_ui::text(t.digitalFileName));
        _field->setFixedWidth(240);
        _field->setEnabled(!busy);
        connect(_field, &QLineEdit::textEdited, this, [this](const QString& text) {
            _edit = text.toStdString();
            refreshButtons();
        });
        column->addWidget(_field);
    } else {
        _field = new QLineEdit(QString::fromStdString(_edit));
        field_limits::limitField(_field, field_bounds::TextKind::Notes);
        _field->setObjectName(QStringLiteral("collection-import-correct-value"));
        _field->setPlaceholderText(collection_import_ui::text(t.correctValue));
        _field->setEnabled(!busy);
        connect(_field, &QLineEdit::textEdited, this, [this](const QString& text) {
            _edit = text.toStdString();
            refreshButtons();
        });
        connect(_field, &QLineEdit::returnPressed, this, [this] {
            if (!_options.busy && _options.onUpdate) _options.onUpdate(fixWith(value()));
        });
        column->addWidget(_field);
    }
    auto* actionsHost = new QWidget;
    auto* actions = new FlowLayout(actionsHost, 8, 8);
    actions->setContentsMargins(0, 0, 0, 0);
    buildActions(actions, primaryLabel);
    column->addWidget(actionsHost);
}

void CollectionImportIssueCard::buildActions(QLayout* host, const QString& primaryLabel) {
    const auto& t = collectionImportScreenTexts(LocalizationScope::current());
    const auto& issue = _options.issue;
    const auto add = [&](const QString& text, ButtonVariant variant, std::function<CollectionImportFix()> makeFix) {
        auto* action = new QPushButton(text);
        AppTheme::setButtonVariant(action, variant);
        action->setEnabled(!_options.busy);
        connect(action, &QPushButton::clicked, this, [this, makeFix] {
            if (!_options.busy && _options.onUpdate) _options.onUpdate(makeFix());
        });
        host->addWidget(action);
        _actions.push_back(action);
        return action;
    };
    _primary = add(primaryLabel, ButtonVariant::Primary, [this] { return fixWith(value()); });
    if (!trim(issue.field).empty() && !trim(issue.code).empty()) {
        _similar = add(collection_import_ui::text(t.fixSimilar), ButtonVariant::Secondary, [this] {
            CollectionImportFix fix = fixWith(value());
            fix.applySimilar = true;
            fix.key = _options.issue.field;
            fix.issueCode = _options.issue.code;
            return fix;
        });
    }
    if (issue.ignorable) {
        add(collection_import_ui::text(t.ignoreWarning), ButtonVariant::Secondary, [this] { return fixWith(""); });
        if (issue.fixType == "cover" || issue.fixType == "digital") {
            add(collection_import_ui::text(t.ignoreAllImageWarnings), ButtonVariant::Secondary, [this] {
                CollectionImportFix fix = fixWith("");
                fix.ignoreAllImageWarnings = true;
                fix.key = _options.issue.field;
                fix.fixType = _options.issue.fixType;
                return fix;
            });
        }
    }
    add(collection_import_ui::text(t.skipData), ButtonVariant::Secondary, [this] { return fixWith(""); });
    add(collection_import_ui::text(t.skipColumn), ButtonVariant::Error, [this] {
        CollectionImportFix fix = fixWith("");
        fix.applyColumn = true;
        fix.key = _options.issue.field;
        return fix;
    });
}

void CollectionImportIssueCard::refreshButtons() {
    const bool needsLibrary = _options.issue.fixType == "library" && value().empty();
    const bool enabled = !_options.busy && !needsLibrary;
    if (_primary) _primary->setEnabled(enabled);
    if (_similar) _similar->setEnabled(enabled);
}

}  // namespace shelvora

#include "moc_collection_import_issue_card.cpp"
