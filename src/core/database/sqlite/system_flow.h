#pragma once

namespace shelvora {

class SqliteDatabase;

// The trusted flows that must work before anyone has signed in. Each runs inside its own service
// call and names itself with a SystemFlowScope; a store operation that one of them needs lets it
// through in place of the actor's permission key. Nothing else opens these scopes.
enum class SystemFlow {
    // The start-up read of the organization profile and its profile user.
    BusinessProfileLoad,
    // First-run setup: creating the organization and its first administrator.
    FirstRunSetup,
    // Sign-in: finding the user, stamping the login, building the login context (the session's
    // organization and libraries) and the forced password change that may follow it.
    SignIn,
    // Resetting a forgotten password after a one-time code was confirmed.
    PasswordReset,
    // The background pass that sends the notifications queued by a change (a loan, a new member,
    // a dashboard visit); a manual pass needs a notification key.
    NotificationDispatch,
};

// Marks the current thread as running one trusted flow on one store, for the scope's lifetime.
// Scopes nest; another thread, or another store, is never affected.
class SystemFlowScope {
public:
    SystemFlowScope(const SqliteDatabase& database, SystemFlow flow);
    ~SystemFlowScope();
    SystemFlowScope(const SystemFlowScope&) = delete;
    SystemFlowScope& operator=(const SystemFlowScope&) = delete;

    static bool isRunning(const SqliteDatabase& database, SystemFlow flow);
};

}  // namespace shelvora
