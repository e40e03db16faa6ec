#pragma once

namespace shelvora::sqlite {

// Puts a file system in front of the engine's default one, made the default in its place, that
// keeps the engine's temporary files (sorts that outgrow memory, statement journals, temporary
// and transient databases) encrypted on disk under a random key per file (EncryptedTempFile).
// Databases, their journals and their logs pass straight through: the cipher of the store
// encrypts those itself, and they open with the underlying file system's own methods. A log's
// appended frames reach the system together (GatheredLogFile), its database (behind a layer that
// passes every call through) marking the end of each write transaction for it. As the
// default, it serves every connection the program opens without each naming it. Later calls do
// nothing; returns the engine's result code.
int registerEncryptedTempFiles();

// The name it is registered under.
inline constexpr const char* kEncryptedTempFilesName = "shelvora-encrypted-temp";

}  // namespace shelvora::sqlite
