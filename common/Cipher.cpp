/*
 * Enciphers settings text with libsodium's secret box and hashes passwords with Argon2id. Encipher
 * and Decipher share DeriveKey and one layout, nonce then authentication tag then cipher text, so
 * a change to the key context or the layout makes stored values unreadable. Every entry point
 * first makes sure the library has started, and failures come back as an empty string or false.
 */
#include "Cipher.h"

#include <sodium.h>

#include <QByteArray>
#include <array>
#include <cstring>

namespace {

// Binds derived keys to this program and use, so the same key text elsewhere gives another key.
constexpr char kKeyContext[] = "corvanta/settings-cipher/v1";

// sodium_init gives 0 on the first start and 1 when already started, so only a negative value is a
// failure.
bool SodiumReady() {
    static const bool ready = sodium_init() >= 0;  // a static's initialisation runs once, thread-safe
    return ready;
}

using SecretKey = std::array<unsigned char, crypto_secretbox_KEYBYTES>;

// Hashes key text of any length, even empty, to the fixed size the secret box needs. The context
// serves as the hash's own key, which has a minimum length, hence the assertion; the - 1 leaves
// out the terminating zero.
void DeriveKey(const QString& keyText, SecretKey& key) {
    const QByteArray text = keyText.toUtf8();
    static_assert(sizeof(kKeyContext) - 1 >= crypto_generichash_KEYBYTES_MIN);
    crypto_generichash(key.data(), key.size(), reinterpret_cast<const unsigned char*>(text.constData()),
                       static_cast<unsigned long long>(text.size()),
                       reinterpret_cast<const unsigned char*>(kKeyContext), sizeof(kKeyContext) - 1);
}

}  // namespace

QString Encipher(const QString& plain, const QString& keyText) {
    if (plain.isEmpty() || !SodiumReady()) return {};
    QByteArray message = plain.toUtf8();
    // 24 bytes of nonce, 16 of tag and the message: 5 bytes of text make a box of 45 and 60 base64
    // characters.
    QByteArray box(crypto_secretbox_NONCEBYTES + crypto_secretbox_MACBYTES + message.size(), '\0');
    auto* nonce = reinterpret_cast<unsigned char*>(box.data());
    randombytes_buf(nonce, crypto_secretbox_NONCEBYTES);
    SecretKey key;
    DeriveKey(keyText, key);
    const int rc = crypto_secretbox_easy(nonce + crypto_secretbox_NONCEBYTES,
                                         reinterpret_cast<const unsigned char*>(message.constData()),
                                         static_cast<unsigned long long>(message.size()), nonce, key.data());
    // Key and plain bytes are wiped before the result is checked, so the failure path clears them
    // too. Unlike memset, sodium_memzero is not optimised away.
    sodium_memzero(key.data(), key.size());
    sodium_memzero(message.data(), static_cast<size_t>(message.size()));
    if (rc != 0) return {};
    return QString::fromLatin1(box.toBase64());
}

QString Decipher(const QString& stored, const QString& keyText) {
    const QString trimmed = stored.trimmed();
    if (trimmed.isEmpty() || !SodiumReady()) return {};
    // toLatin1 turns characters outside Latin-1 into '?', which base64 refuses.
    const auto decoded =
        QByteArray::fromBase64Encoding(trimmed.toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
    if (!decoded) return {};
    const QByteArray& box = *decoded;
    const qsizetype overhead = crypto_secretbox_NONCEBYTES + crypto_secretbox_MACBYTES;
    // A box of 40 bytes or fewer has no room for text after nonce and tag; Encipher never makes
    // one.
    if (box.size() <= overhead) return {};
    const auto* nonce = reinterpret_cast<const unsigned char*>(box.constData());
    QByteArray message(box.size() - overhead, '\0');
    SecretKey key;
    DeriveKey(keyText, key);
    // Checks the tag before decrypting, so an altered box or another key gives an error and not
    // garbled text.
    const int rc = crypto_secretbox_open_easy(
        reinterpret_cast<unsigned char*>(message.data()), nonce + crypto_secretbox_NONCEBYTES,
        static_cast<unsigned long long>(box.size() - crypto_secretbox_NONCEBYTES), nonce, key.data());
    sodium_memzero(key.data(), key.size());
    if (rc != 0) return {};
    const QString plain = QString::fromUtf8(message);
    sodium_memzero(message.data(), static_cast<size_t>(message.size()));
    return plain;
}

QString HashPassword(const QString& password) {
    if (!SodiumReady()) return {};
    QByteArray typed = password.toUtf8();
    char hash[crypto_pwhash_STRBYTES] = {};
    const int rc = crypto_pwhash_str_alg(
        hash, typed.constData(), static_cast<unsigned long long>(typed.size()),
        crypto_pwhash_OPSLIMIT_INTERACTIVE, crypto_pwhash_MEMLIMIT_INTERACTIVE, crypto_pwhash_ALG_ARGON2ID13);
    sodium_memzero(typed.data(), static_cast<size_t>(typed.size()));
    return rc == 0 ? QString::fromLatin1(hash) : QString();
}

bool VerifyPassword(const QString& storedHash, const QString& typed) {
    if (storedHash.isEmpty() || !SodiumReady()) return false;
    const QByteArray hashText = storedHash.toUtf8();
    // Leaves room for the terminating zero in the buffer below, and refuses an embedded zero, at
    // which the verifier would stop reading.
    if (hashText.size() >= crypto_pwhash_STRBYTES || hashText.contains('\0')) return false;
    char hash[crypto_pwhash_STRBYTES] = {};
    memcpy(hash, hashText.constData(), static_cast<size_t>(hashText.size()));
    QByteArray password = typed.toUtf8();
    // Salt and cost limits are read from the hash string itself, so hashes made under other limits
    // still verify.
    const int rc = crypto_pwhash_str_verify(hash, password.constData(),
                                            static_cast<unsigned long long>(password.size()));
    sodium_memzero(password.data(), static_cast<size_t>(password.size()));
    return rc == 0;
}
