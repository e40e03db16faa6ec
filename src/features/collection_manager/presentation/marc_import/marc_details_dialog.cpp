#include "features/collection_manager/presentation/marc_import/marc_details_dialog.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "core/theme/app_theme.h"
#include "core/widgets/localization_scope.h"
#include "features/collection_manager/domain/marc_import_texts.h"

namespace shelvora {

MarcDetailsDialog::MarcDetailsDialog(const nlohmann::ordered_json& dataFields, const nlohmann::ordered_json& record,
                                     QWidget* parent)
    : QDialog(parent) {
    const MarcImportTexts& t = marcImportTexts(LocalizationScope::current());
    setObjectName(QStringLiteral("marc-details-dialog"));
    setWindowTitle(LocalizationScope::text(t.marcDetails));
    setModal(true);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(20, 20, 20, 16);
    column->setSpacing(12);
    auto* title = new QLabel(LocalizationScope::text(t.marcDetails));
    AppTheme::setTextRole(title, TextRole::TitleLarge);
    column->addWidget(title);

    nlohmann::ordered_json shown = nlohmann::ordered_json::object();
    shown["dataFields"] = dataFields.is_null() ? nlohmann::ordered_json::object() : dataFields;
    shown["record"] = record.is_null() ? nlohmann::ordered_json::object() : record;
    _json = new QPlainTextEdit;
    _json->setObjectName(QStringLiteral("marc-details-json"));
    _json->setReadOnly(true);
    _json->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    _json->setLineWrapMode(QPlainTextEdit::NoWrap);
    // JSON reads left to right in every language.
    _json->setLayoutDirection(Qt::LeftToRight);
    QTextOption option = _json->document()->defaultTextOption();
    option.setTextDirection(Qt::LeftToRight);
    _json->document()->setDefaultTextOption(option);
    QFont mono(QStringLiteral("monospace"));
    mono.setStyleHint(QFont::Monospace);
    _json->setFont(mono);
    _json->setPlainText(QString::fromStdString(shown.dump(2, ' ', false, nlohmann::ordered_json::error_handler_t::replace)));
    _json->setFixedWidth(720);
    _json->setMinimumHeight(420);
    column->addWidget(_json, 1);

    auto* footer = new QHBoxLayout;
    footer->addStretch(1);
    _close = new QPushButton(LocalizationScope::text(t.close));
    _close->setObjectName(QStringLiteral("marc-details-close"));
    AppTheme::setButtonVariant(_close, ButtonVariant::Text);
    connect(_close, &QPushButton::clicked, this, &QDialog::accept);
    footer->addWidget(_close);
    column->addLayout(footer);
}

void showMarcDetailsDialog(QWidget* parent, const nlohmann::ordered_json& dataFields,
                           const nlohmann::ordered_json& record) {
    MarcDetailsDialog dialog(dataFields, record, parent);
    dialog.exec();
}

}  // namespace shelvora

#include "moc_marc_details_dialog.cpp"
