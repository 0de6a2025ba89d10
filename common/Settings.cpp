/*
 * Reads and writes settings by section and key in one INI file, either plain or enciphered. The
 * enciphered pair goes through the plain pair and takes its key from CipherKeyText(), itself a
 * plain setting, so changing that setting leaves it out of step with values already stored.
 */
#include "Settings.h"

#include "Cipher.h"
#include "IniFile.h"
#include "Paths.h"

namespace {

QString SecuritySetting(const QString& key, const QString& fallback) {
    const QString value = ReadSetting(QStringLiteral("安全"), key);
    return value.isEmpty() ? fallback : value;
}

}  // namespace

QString ReadSetting(const QString& section, const QString& key) {
    return ReadIniValue(SettingsFilePath(), section, key);
}

bool WriteSetting(const QString& section, const QString& key, const QString& value) {
    return WriteIniValue(SettingsFilePath(), section, key, value);
}

QString ReadEncipheredSetting(const QString& section, const QString& key) {
    const QString stored = ReadSetting(section, key);
    return stored.isEmpty() ? QString() : Decipher(stored, CipherKeyText());
}

bool WriteEncipheredSetting(const QString& section, const QString& key, const QString& text) {
    const QString stored = Encipher(text, CipherKeyText());
    // An empty result for a text that is not empty means enciphering failed; stopping here keeps
    // the stored value from being overwritten with a blank.
    if (!text.isEmpty() && stored.isEmpty()) return false;
    return WriteSetting(section, key, stored);
}

QString CipherKeyText() {
    return SecuritySetting(QStringLiteral("CipherKeyText"), QStringLiteral("tqrnvw8364"));
}

QString InitialAdminPassword() {
    return SecuritySetting(QStringLiteral("InitialAdminPassword"), QStringLiteral("kvrop"));
}

QString InitialLoginPasswordText() {
    return SecuritySetting(QStringLiteral("LoginPasswordText"), QStringLiteral("kvrop"));
}
