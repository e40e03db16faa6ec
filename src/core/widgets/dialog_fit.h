#pragma once

#include <QRect>
#include <QSize>

class QWidget;

namespace shelvora {

// Room a dialog may take: within its host window's frame and within the available area of the
// screen the host stands on, less a margin.
QRect dialogRoom(const QWidget* host, int margin = 16);

// A size that fits `wanted` into `room` (never below `minimum` where the room allows it).
QSize fittedDialogSize(QSize wanted, QSize minimum, QRect room);

// Sizes the dialog to its content (its size hint, or `preferred` when given), capped by the room,
// then centres it over the host and keeps it inside the room. Call it before the dialog is shown
// (or from showEvent before the base class places it), so it is placed for the size it will have;
// a body taller than the room scrolls inside the dialog.
void fitAndPlaceDialog(QWidget* dialog, const QWidget* host, QSize preferred = {}, int margin = 16);

}  // namespace shelvora
