#include "platform/keychain_credential_store.h"

#include <functional>

#include <QEventLoop>
#include <QMetaObject>
#include <QString>
#include <QThread>
#include <qt6keychain/keychain.h>

#include "core/services/file_credential_store.h"
#include "core/services/installation_key_store.h"
#include "core/utils/support_logger.h"

namespace shelvora {
namespace {

// QtKeychain queues every job of the process on one object that answers on the thread that
// made it; a job started on another thread is then told it finished after it is gone. So all
// jobs run on one thread of their own, and callers on any thread wait for them there.
class KeychainThread {
public:
    static KeychainThread& instance() {
        // Never destroyed: the thread ends with the process.
        static auto* keychain = new KeychainThread();
        return *keychain;
    }

    void run(const std::function<void()>& work) {
        if (QThread::currentThread() == &_thread) {
            work();
            return;
        }
        QMetaObject::invokeMethod(_context, work, Qt::BlockingQueuedConnection);
    }

private:
    KeychainThread() {
        _thread.setObjectName(QStringLiteral("keychain"));
        _context = new QObject();
        _context->moveToThread(&_thread);
        _thread.start();
    }

    QThread _thread;
    QObject* _context = nullptr;
};

// Runs a keychain job to completion on the keychain thread; `make` builds the job there and
// `done` reads its answer there.
template <typename Job>
void runJob(const std::function<void(Job&)>& make, const std::function<void(Job&)>& done,
            const std::string& service) {
    KeychainThread::instance().run([&] {
        Job job(QString::fromStdString(service));
        job.setAutoDelete(false);
        job.setInsecureFallback(false);
        make(job);
        QEventLoop loop;
        QObject::connect(&job, &QKeychain::Job::finished, &loop, &QEventLoop::quit);
        job.start();
        loop.exec();
        done(job);
    });
}

}  // namespace

KeychainCredentialStore::KeychainCredentialStore(std::string service) : _service(std::move(service)) {}

std::optional<std::string> KeychainCredentialStore::read(const std::string& name) {
    QKeychain::Error error = QKeychain::NoError;
    QString message;
    QString text;
    runJob<QKeychain::ReadPasswordJob>(
        [&](QKeychain::ReadPasswordJob& job) { job.setKey(QString::fromStdString(name)); },
        [&](QKeychain::ReadPasswordJob& job) {
            error = job.error();
            message = job.errorString();
            text = job.textData();
        },
        _service);
    if (error == QKeychain::EntryNotFound) return std::nullopt;
    if (error != QKeychain::NoError) {
        throw CredentialStoreError("The credential store cannot be read: " + message.toStdString());
    }
    return text.toStdString();
}

void KeychainCredentialStore::write(const std::string& name, const std::string& secret) {
    QKeychain::Error error = QKeychain::NoError;
    QString message;
    runJob<QKeychain::WritePasswordJob>(
        [&](QKeychain::WritePasswordJob& job) {
            job.setKey(QString::fromStdString(name));
            job.setTextData(QString::fromStdString(secret));
        },
        [&](QKeychain::WritePasswordJob& job) {
            error = job.error();
            message = job.errorString();
        },
        _service);
    if (error != QKeychain::NoError) {
        throw CredentialStoreError("The credential store cannot be written: " + message.toStdString());
    }
}

void KeychainCredentialStore::remove(const std::string& name) {
    QKeychain::Error error = QKeychain::NoError;
    QString message;
    runJob<QKeychain::DeletePasswordJob>(
        [&](QKeychain::DeletePasswordJob& job) { job.setKey(QString::fromStdString(name)); },
        [&](QKeychain::DeletePasswordJob& job) {
            error = job.error();
            message = job.errorString();
        },
        _service);
    if (error != QKeychain::NoError && error != QKeychain::EntryNotFound) {
        throw CredentialStoreError("The credential store cannot be changed: " + message.toStdString());
    }
}

bool KeychainCredentialStore::probe() {
    try {
        read("installation-probe");
        return true;
    } catch (const CredentialStoreError&) {
        return false;
    }
}

std::shared_ptr<InstallationKeyStore> createInstallationKeyStore() {
    // The keychain is asked at every look-up, not only at start, so one that answers later takes
    // over the keys kept in the key file meanwhile.
    return std::make_shared<InstallationKeyStore>(std::make_shared<KeychainCredentialStore>(),
                                                  std::make_shared<FileCredentialStore>(FileCredentialStore::defaultFile()));
}

std::shared_ptr<CredentialStore> createCredentialStore() {
    auto keychain = std::make_shared<KeychainCredentialStore>();
    if (keychain->probe()) return keychain;
    SupportLogger::log(
        "CredentialStore: no OS credential store answered; using the owner-only key file.");
    return std::make_shared<FileCredentialStore>(FileCredentialStore::defaultFile());
}

}  // namespace shelvora
