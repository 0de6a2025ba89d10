#pragma once

// The program's settings file (SettingsFilePath(): ini/sysdata.ini beside the program).
// Reading never creates the file: whether it exists decides the start-up path.

#include <QString>

// Plain values ("" when the file, section or key is missing). Write returns false when it cannot write.
QString ReadSetting(const QString& section, const QString& key);
bool WriteSetting(const QString& section, const QString& key, const QString& value);

// Values kept enciphered under CipherKeyText(); a value that does not decipher reads as "".
QString ReadEncipheredSetting(const QString& section, const QString& key);
bool WriteEncipheredSetting(const QString& section, const QString& key, const QString& text);

// Plain settings in section 安全, each with its default when missing or empty.
QString CipherKeyText();             // key CipherKeyText, default "tqrnvw8364"
QString InitialAdminPassword();      // key InitialAdminPassword, default "kvrop"
QString InitialLoginPasswordText();  // key LoginPasswordText, default "kvrop"
