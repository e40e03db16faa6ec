#pragma once

#include "core/widgets/header_preference_controls.h"

namespace shelvora {

class AppConfig;

// The user-preference store of the current mode, as the dashboard and every page header ask it:
// the local store's users in local mode; the cloud keeps none of the dashboard's yet, so there a
// read finds nothing and a save is refused. `config` outlives the provider.
HeaderPreferenceControls::PreferencesProvider applicationPreferences(AppConfig& config);

}  // namespace shelvora
