#pragma once

// Secrets: settings values are enciphered under a key text, users' passwords are hashed.

#include <QString>

// crypto_secretbox under a key derived from keyText; the result is base64 text (nonce + cipher text),
// safe in INI files and text columns. Each call uses a fresh random nonce, so the same text enciphers
// differently every time. An empty text stays empty; "" also when the cipher library cannot start.
QString Encipher(const QString& plain, const QString& keyText);

// The plain text, or "" for anything that does not decipher under keyText (empty, edited, another key,
// not base64, too short).
QString Decipher(const QString& stored, const QString& keyText);

// Argon2id hash string (interactive limits, so a login stays quick); "" when hashing fails.
QString HashPassword(const QString& password);

// True only when storedHash is a valid hash of typed; an empty or malformed hash never verifies.
bool VerifyPassword(const QString& storedHash, const QString& typed);
