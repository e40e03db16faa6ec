#include "features/circulation_manager/presentation/desk_sounds.h"

#include <QApplication>

namespace shelvora {

void SystemDeskSounds::alert() { QApplication::beep(); }

}  // namespace shelvora
