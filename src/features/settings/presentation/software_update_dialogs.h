#pragma once

#include <functional>

#include "core/models/software_release_info.h"

class QDialog;
class QWidget;

namespace shelvora {

// Asks before an update is installed: "Install update?" with "Cancel" and "Update now". Opens the
// dialog over `parent`'s window and returns at once; `onAnswer` runs once, with true only for
// "Update now" (closing the dialog any other way answers false), and not at all when `parent`
// goes first.
QDialog* confirmSoftwareUpdate(QWidget* parent, std::function<void(bool confirmed)> onAnswer);

// "What's new": the release notes of `release` in a dialog 520 wide with one "Close" button.
QDialog* showSoftwareReleaseNotes(QWidget* parent, const SoftwareReleaseInfo& release);

}  // namespace shelvora
