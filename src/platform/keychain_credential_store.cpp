#include "platform/keychain_credential_store.h"

#include <QEventLoop>
#include <QString>
#include <qt6keychain/keychain.h>

#include "core/services/file_credential_store.h"
#include "core/services/installation_key_store.h"
#include "core/utils/support_logger.h"

namespace shelvora {
namespace {

// Runs a keychain job to completion on the calling thread.
void runJob(QKeychain::Job& job) {
    job.setAutoDelete(false);
    job.setInsecureFallback(false);
    QEventLoop loop;
    QObject::connect(&job, &QKeychain::Job::finished, &loop, &QEventLoop::quit);
    job.start();
    loop.exec();
}

}  // namespace

KeychainCredentialStore::KeychainCredentialStore(std::string service) : _service(std::move(service)) {}

std::optional<std::string> KeychainCredentialStore::read(const std::string& name) {
    QKeychain::ReadPasswordJob job(QString::fromStdString(_service));
    job.setKey(QString::fromStdString(name));
    runJob(job);
    if (job.error() == QKeychain::EntryNotFound) return std::nullopt;
    if (job.error() != QKeychain::NoError) {
        throw CredentialStoreError("The credential store cannot be read: " + job.errorString().toStdString());
    }
    return job.textData().toStdString();
}

void KeychainCredentialStore::write(const std::string& name, const std::string& secret) {
    QKeychain::WritePasswordJob job(QString::fromStdString(_service));
    job.setKey(QString::fromStdString(name));
    job.setTextData(QString::fromStdString(secret));
    runJob(job);
    if (job.error() != QKeychain::NoError) {
        throw CredentialStoreError("The credential store cannot be written: " + job.errorString().toStdString());
    }
}

void KeychainCredentialStore::remove(const std::string& name) {
    QKeychain::DeletePasswordJob job(QString::fromStdString(_service));
    job.setKey(QString::fromStdString(name));
    runJob(job);
    if (job.error() != QKeychain::NoError && job.error() != QKeychain::EntryNotFound) {
        throw CredentialStoreError("The credential store cannot be changed: " + job.errorString().toStdString());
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
