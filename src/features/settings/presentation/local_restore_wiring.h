#pragma once

#include "features/settings/presentation/local_restore_dialogs.h"
#include "features/settings/presentation/recovery_key_dialog.h"

namespace shelvora {

class AppConfig;

// The Database page's restore in the running application: the local store, this installation's
// data folder and private backup folder, the backup schedule that a staged restore stops, and a
// restart that saves the configuration first.
LocalRestoreOptions makeLocalRestoreOptions(AppConfig& config);

// The backup settings' recovery key: the signed-in user's password checked against the local
// store, then the key from the deployment's setting or this installation's key store.
RecoveryKeyDialog::Reveal makeRecoveryKeyReveal(AppConfig& config);

}  // namespace shelvora
