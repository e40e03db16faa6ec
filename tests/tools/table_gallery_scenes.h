#pragma once

#include <QString>

#include <string>

class QDialog;
class QWidget;

namespace shelvora::gallery {

// A sample list page: a sticky table with a checkbox column and row actions, the batch bar over
// it and the pager below, with texts in `language`.
QWidget* sampleListPage(const std::string& language);
// Opens the first row's actions menu of the sample page (for a screenshot).
void openFirstRowMenu(QWidget* page);
// The audit history dialog of a sample record, loaded from an in-memory trail.
QDialog* sampleAuditDialog(QWidget* parent, const std::string& language);

}  // namespace shelvora::gallery
