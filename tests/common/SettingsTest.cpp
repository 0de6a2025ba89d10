/*
 * Exercises INI reading and writing, the cipher, password hashing and the settings built on them,
 * inside a throwaway program directory. init() empties that directory and registers it before a
 * test or data row runs, so Path() and the settings functions meet at one file and nothing carries
 * over. The INI tests place exact bytes on disk and compare exact bytes afterwards, which exposes
 * changes that a read through the same code would hide. Later tests stack the layers: cipher text
 * passes through the INI file, under a key that is itself a setting. Data functions run before
 * init(), so their rows must not depend on the directory.
 */
#include <QDir>
#include <QFile>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QtTest>
#include <functional>

#ifdef Q_OS_UNIX
#include <unistd.h>
#endif

#include "Cipher.h"
#include "IniFile.h"
#include "Paths.h"
#include "Settings.h"
#include "TestHelpers.h"

namespace {

// Runs action without root's power to ignore file permissions, so a read-only folder really is one.
bool RunUnprivileged(const std::function<bool()>& action) {
#ifdef Q_OS_UNIX
    // Root passes permission checks whatever the mode bits say, so the effective user is switched
    // for the length of the action. Other users already meet the checks and go straight to the
    // plain call at the end.
    if (geteuid() == 0) {
        // If the switch is refused, the action still runs, as root. A test that relies on a
        // read-only folder would then see the write succeed.
        if (seteuid(65534) != 0) return action();
        const bool result = action();
        // Only the effective user was changed, so the process may switch back. Carrying on as the
        // wrong user would make later tests fail for unrelated reasons, hence the abort instead of
        // a return value.
        if (seteuid(0) != 0) qFatal("cannot return to the original user");
        return result;
    }
#endif
    return action();
}

// The layout matters to the write tests: a blank line closes the first section, comments stand
// outside the keys, and the last section ends in a line break, so a key or section added at the
// end can be expected as a plain append.
const QString kSample = QStringLiteral(
    "; settings\n"
    "[数据库信息]\n"
    "服务器地址=abc\n"
    "数据库用户名=sa\n"
    "\n"
    "# grid widths\n"
    "[学生管理界面表单项目]\n"
    "基本信息=30|0|80\n");

}  // namespace

// Each private slot is a test, except init() and cleanup(), which surround each of them, and the
// slots ending in _data, which supply the rows for the slot of the same name.
class SettingsTest : public QObject {
    Q_OBJECT

  private:
    // One directory serves the whole run and is deleted with the test object. Its contents are
    // wiped between rows by init().
    QTemporaryDir dir_;
    // The default name is the place where the settings functions keep their file under the program
    // directory; encipheredSettingRoundTrip checks that the two paths agree.
    QString Path(const QString& name = QStringLiteral("ini/sysdata.ini")) const {
        return dir_.filePath(name);
    }

  private slots:
    void init() {
        QVERIFY(dir_.isValid());
        // The directory is removed and made again, so a test starts without the "ini" folder as
        // well as without the file. iniMissingFileIsNotCreated depends on that.
        QDir(dir_.path()).removeRecursively();
        QDir().mkpath(dir_.path());
        SetProgramDirectory(dir_.path());
    }
    // The null string takes back the directory set by init(), so the setting does not outlive the
    // test.
    void cleanup() { SetProgramDirectory(QString()); }

    // ---------------------------------------------------------------- INI file

    // clang-format off
    void iniRoundTrip_data() {
        QTest::addColumn<QString>("section");
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("value");
        // The backslash must come back as one backslash: the format may not treat it as the start
        // of an escape sequence.
        QTest::newRow("chinese names") << "数据库信息" << "服务器地址" << "192.168.0.1\\SQLEXPRESS";
        QTest::newRow("latin names") << "LOGIN" << "username" << "张三";
        // The first "=" ends the key and the later one belongs to the value. Likewise ";" and "#"
        // start a comment at the head of a line, not inside a value.
        QTest::newRow("value with = and ;") << "安全" << "CipherKeyText" << "a=b;c#d";
        QTest::newRow("base64") << "数据库信息" << "数据库密码" << "q83vEjRWeJA+/w==";
        // A bare value is trimmed on reading, as the "blanks around" row of iniReads shows, so the
        // writer has to store this one in a form that protects its blanks.
        QTest::newRow("surrounding blanks") << "学生信息管理表单配置" << "基本信息" << "  30|80  ";
        // Quotes that belong to the value must survive too, and not be mistaken for a wrapping put
        // there by the writer.
        QTest::newRow("quoted value") << "S" << "k" << "\"quoted\"";
        QTest::newRow("empty value") << "S" << "k" << "";
    }
    // clang-format on
    void iniRoundTrip() {
        QFETCH(QString, section);
        QFETCH(QString, key);
        QFETCH(QString, value);
        QVERIFY(WriteIniValue(Path(), section, key, value));
        QCOMPARE(ReadIniValue(Path(), section, key), value);
        // Names are kept as written, not escaped.
        QVERIFY(QString::fromUtf8(ReadBytes(Path())).contains(QLatin1Char('[') + section + QLatin1Char(']')));
        // A second write replaces the value instead of adding a line.
        QVERIFY(WriteIniValue(Path(), section, key, QStringLiteral("second")));
        QCOMPARE(ReadIniValue(Path(), section, key), QStringLiteral("second"));
        // The count includes the "=" so that it finds key lines and not other places where the
        // name might occur. Two hits would mean the second write had appended a line.
        QCOMPARE(ReadBytes(Path()).count(key.toUtf8() + '='), 1);
    }

    // clang-format off
    void iniWriteKeepsEverythingElse_data() {
        // The rows give the complete file before and after writing "V", so a lost comment, a moved
        // blank line or a changed line end shows up as a difference.
        QTest::addColumn<QByteArray>("before");
        QTest::addColumn<QString>("section");
        QTest::addColumn<QString>("key");
        QTest::addColumn<QByteArray>("after");
        const QByteArray sample = kSample.toUtf8();
        QTest::newRow("replace a key")
            << sample << "数据库信息" << "数据库用户名"
            << QString(kSample).replace("数据库用户名=sa", "数据库用户名=V").toUtf8();
        // The new key goes after the last key of its section, not after the blank line. Otherwise
        // it would look as if it belonged to the comment and section below.
        QTest::newRow("add a key to a section, before its blank line")
            << sample << "数据库信息" << "数据库密码"
            << QString(kSample).replace("数据库用户名=sa\n", "数据库用户名=sa\n数据库密码=V\n").toUtf8();
        QTest::newRow("add a key to the last section")
            << sample << "学生管理界面表单项目" << "收费信息" << (kSample + "收费信息=V\n").toUtf8();
        QTest::newRow("add a section")
            << sample << "LOGIN" << "username" << (kSample + "[LOGIN]\nusername=V\n").toUtf8();
        // The unfinished last line must be closed first, or the result would be "x=1y=V" and both
        // keys would be damaged.
        QTest::newRow("no newline at the end")
            << QByteArray("[A]\nx=1") << "A" << "y" << QByteArray("[A]\nx=1\ny=V\n");
        // New lines take the line end the file already uses, for the added header as well as for
        // the key.
        QTest::newRow("CRLF stays CRLF")
            << QByteArray("[A]\r\nx=1\r\n") << "B" << "y" << QByteArray("[A]\r\nx=1\r\n[B]\r\ny=V\r\n");
        QTest::newRow("BOM stays")
            << QByteArray("\xEF\xBB\xBF[A]\nx=1\n") << "A" << "x" << QByteArray("\xEF\xBB\xBF[A]\nx=V\n");
        // Reading returns the first of two equal keys, so the first is the one to replace.
        // Changing the second would leave the old value in force.
        QTest::newRow("duplicate key: the first is replaced")
            << QByteArray("[A]\nx=1\nx=2\n") << "A" << "x" << QByteArray("[A]\nx=V\nx=2\n");
        // Section and key are matched without regard to case. Without that, a second [LOGIN]
        // section would appear beside [login].
        QTest::newRow("key spelled in another case keeps its spelling")
            << QByteArray("[login]\nUserName=1\n") << "LOGIN" << "username" << QByteArray("[login]\nUserName=V\n");
        // "[A" lacks its bracket and opens no section, and the "x=0" above it belongs to none. So
        // neither counts as a match for A/x, and a proper section is added at the end.
        QTest::newRow("junk and keys before any section are kept")
            << QByteArray("x=0\n\x01\x02 junk\n[A\n") << "A" << "x"
            << QByteArray("x=0\n\x01\x02 junk\n[A\n[A]\nx=V\n");
    }
    // clang-format on
    void iniWriteKeepsEverythingElse() {
        QFETCH(QByteArray, before);
        QFETCH(QString, section);
        QFETCH(QString, key);
        QFETCH(QByteArray, after);
        WriteBytes(Path(), before);
        QVERIFY(WriteIniValue(Path(), section, key, QStringLiteral("V")));
        // Bytes are compared before the value is read back, because the reader would accept many
        // layouts that differ from the expected one.
        QCOMPARE(ReadBytes(Path()), after);
        QCOMPARE(ReadIniValue(Path(), section, key), QStringLiteral("V"));
    }

    // clang-format off
    void iniReads_data() {
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<QString>("section");
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("expected");
        const QByteArray sample = kSample.toUtf8();
        QTest::newRow("present") << sample << "数据库信息" << "数据库用户名" << "sa";
        // An absent key reads as empty text, the same answer as for a key without a value; callers
        // cannot tell the two apart.
        QTest::newRow("missing key") << sample << "数据库信息" << "数据库密码" << "";
        QTest::newRow("missing section") << sample << "LOGIN" << "username" << "";
        QTest::newRow("key of another section") << sample << "学生管理界面表单项目" << "服务器地址" << "";
        QTest::newRow("CRLF") << QByteArray("[A]\r\nk=v\r\n") << "A" << "k" << "v";
        QTest::newRow("BOM")
            << QByteArray("\xEF\xBB\xBF[数据库信息]\n服务器地址=s\n") << "数据库信息" << "服务器地址" << "s";
        QTest::newRow("blanks around") << QByteArray("  [ A ]  \n  k  =  v w  \n") << "A" << "k" << "v w";
        QTest::newRow("case of names") << QByteArray("[login]\nUSERNAME=x\n") << "LOGIN" << "username" << "x";
        QTest::newRow("duplicate key: first wins") << QByteArray("[A]\nk=1\nk=2\n") << "A" << "k" << "1";
        // Sections of the same name act as one. The first [A] has no k, so the search goes on past
        // [B] to the second [A] and stops there with 2; the 3 is not reached.
        QTest::newRow("duplicate section: first occurrence of the key wins")
            << QByteArray("[A]\nx=1\n[B]\nk=b\n[A]\nk=2\n[A]\nk=3\n") << "A" << "k" << "2";
        QTest::newRow("no sections") << QByteArray("k=v\nother\n") << "A" << "k" << "";
        QTest::newRow("commented key") << QByteArray("[A]\n;k=v\n#k=w\n") << "A" << "k" << "";
        // A header without its closing bracket is no header, so k=v stays outside any section and
        // is not found under A.
        QTest::newRow("header without bracket") << QByteArray("[A\nk=v\n") << "A" << "k" << "";
        QTest::newRow("value with =") << QByteArray("[A]\nk=a=b\n") << "A" << "k" << "a=b";
        QTest::newRow("empty file") << QByteArray() << "A" << "k" << "";
        // The length is given because the text would otherwise end at the first NUL: 4 bytes of
        // header, 2 NULs and two lines of 4 make 14. The NULs become part of the first key's name,
        // so the plain k on the next line supplies "w".
        QTest::newRow("NUL bytes") << QByteArray("[A]\n\0\0k=v\nk=w\n", 14) << "A" << "k" << "w";
    }
    // clang-format on
    void iniReads() {
        QFETCH(QByteArray, content);
        QFETCH(QString, section);
        QFETCH(QString, key);
        QFETCH(QString, expected);
        WriteBytes(Path(), content);
        QCOMPARE(ReadIniValue(Path(), section, key), expected);
    }

    // Reading must leave no trace: neither the file nor its folder may appear. Both come into
    // being with the first write, which has to make the folder itself.
    void iniMissingFileIsNotCreated() {
        QCOMPARE(ReadIniValue(Path(), QStringLiteral("数据库信息"), QStringLiteral("服务器地址")), QString());
        QVERIFY(!QFileInfo::exists(Path()));
        QVERIFY(!QFileInfo::exists(QFileInfo(Path()).absolutePath()));
        // A write creates folder and file.
        QVERIFY(WriteIniValue(Path(), QStringLiteral("A"), QStringLiteral("k"), QStringLiteral("v")));
        QCOMPARE(ReadBytes(Path()), QByteArray("[A]\nk=v\n"));
    }

    // clang-format off
    void iniHostileFiles_data() {
        QTest::addColumn<QByteArray>("content");
        // The fixed seed gives the same junk on every run, so a failure can be repeated.
        QRandomGenerator random(20240305);
        for (const int size : {1, 100, 4096, 1 << 19}) {
            QByteArray junk(size, '\0');
            for (char& c : junk) c = static_cast<char>(random.bounded(256));
            QTest::newRow(qPrintable(QStringLiteral("random %1 bytes").arg(size))) << junk;
        }
        // The 4096 bytes left free make room for the section and key that the test adds, since a
        // write that passes the size bound is refused.
        const int nearlyAll = int(MaxIniFileSize) - 4096;
        QTest::newRow("one huge line") << QByteArray(nearlyAll, 'x');
        QTest::newRow("huge bracket line") << QByteArray(nearlyAll, '[');
        QTest::newRow("flood of line ends") << QByteArray(nearlyAll, '\n');
        // The line takes 33 bytes in UTF-8: ten characters of 3 bytes, two brackets and a line
        // break. Dividing by 40 therefore keeps the repeated text below the bound.
        QTest::newRow("flood of sections") << QByteArray("[学生管理界面表单项目]\n").repeated(nearlyAll / 40);
        // The lead bytes here lack the continuation bytes they announce. Decoding and encoding the
        // whole file would replace them, so a writer has to carry the original bytes over.
        QTest::newRow("truncated UTF-8") << QByteArray("[\xE6\x95]\n\xE6=\xE6\n");
    }
    // clang-format on
    void iniHostileFiles() {
        QFETCH(QByteArray, content);
        WriteBytes(Path(), content);
        QCOMPARE(ReadIniValue(Path(), QStringLiteral("数据库信息"), QStringLiteral("服务器地址")), QString());
        // Writing into such a file keeps its bytes and adds the value after them.
        QVERIFY(WriteIniValue(Path(), QStringLiteral("数据库信息"), QStringLiteral("服务器地址"),
                              QStringLiteral("s")));
        QCOMPARE(ReadIniValue(Path(), QStringLiteral("数据库信息"), QStringLiteral("服务器地址")),
                 QStringLiteral("s"));
        QVERIFY(ReadBytes(Path()).startsWith(content));
    }

    // The bound holds in both directions. A file above it reads as if the key were absent and is
    // not rewritten, which avoids replacing it with a partly read copy.
    void iniOversizedFileIsLeftAlone() {
        QByteArray big = "[A]\nk=v\n";
        big += QByteArray(MaxIniFileSize, ';');
        WriteBytes(Path(), big);
        QCOMPARE(ReadIniValue(Path(), QStringLiteral("A"), QStringLiteral("k")), QString());
        QVERIFY(!WriteIniValue(Path(), QStringLiteral("A"), QStringLiteral("k"), QStringLiteral("w")));
        QCOMPARE(ReadBytes(Path()).size(), big.size());
        // Nor does a write push a file past the bound, where it could no longer be read.
        const QByteArray full = "[A]\nk=v\n" + QByteArray(MaxIniFileSize - 20, ';');
        WriteBytes(Path(), full);
        QCOMPARE(ReadIniValue(Path(), QStringLiteral("A"), QStringLiteral("k")), QStringLiteral("v"));
        QVERIFY(!WriteIniValue(Path(), QStringLiteral("A"), QStringLiteral("k2"), QString(40, u'w')));
        QCOMPARE(ReadBytes(Path()), full);
    }

    // clang-format off
    void iniRefusesWhatWouldBreakTheFile_data() {
        QTest::addColumn<QString>("section");
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("value");
        // Written as it stands, this value would end its own line and then open another section
        // with a server address in it, changing a setting the caller did not name.
        QTest::newRow("line break in value") << "A" << "k" << "v\n[数据库信息]\n服务器地址=evil";
        QTest::newRow("carriage return in value") << "A" << "k" << "v\rx";
        // The header would be "[A]x]", in which the first bracket already closes the name A.
        QTest::newRow("] in section") << "A]x" << "k" << "v";
        QTest::newRow("line break in section") << "A\nB" << "k" << "v";
        // The line would read "k=x=v" and come back as key k with the value "x=v".
        QTest::newRow("= in key") << "A" << "k=x" << "v";
        QTest::newRow("key looks like a section") << "A" << "[k" << "v";
        QTest::newRow("key looks like a comment") << "A" << ";k" << "v";
        QTest::newRow("empty key") << "A" << "" << "v";
        QTest::newRow("empty section") << "" << "k" << "v";
    }
    // clang-format on
    void iniRefusesWhatWouldBreakTheFile() {
        QFETCH(QString, section);
        QFETCH(QString, key);
        QFETCH(QString, value);
        WriteBytes(Path(), kSample.toUtf8());
        QVERIFY(!WriteIniValue(Path(), section, key, value));
        // A refusal must come before the file is touched, so the sample is expected back byte for
        // byte.
        QCOMPARE(ReadBytes(Path()), kSample.toUtf8());
    }

    void iniFailedWriteLeavesTheOldFile() {
        WriteBytes(Path(), kSample.toUtf8());
        const QString folder = QFileInfo(Path()).absolutePath();
        // The file itself stays writable: only a write in place could change it.
        const auto read = QFile::ReadOwner | QFile::ReadGroup | QFile::ReadOther;
        const auto write = QFile::WriteOwner | QFile::WriteGroup | QFile::WriteOther;
        const auto enter = QFile::ExeOwner | QFile::ExeGroup | QFile::ExeOther;
        // A temporary directory is private to its owner. The switched user must be able to pass
        // through it, or the write would fail here and say nothing about the read-only folder
        // below.
        QVERIFY(QFile::setPermissions(dir_.path(), read | enter | QFile::WriteOwner));
        QVERIFY(QFile::setPermissions(Path(), read | write));
        // Without write permission on the folder no new file can be created in it and none can be
        // renamed, so a write that goes through a temporary file must fail.
        QVERIFY(QFile::setPermissions(folder, read | enter));
        const bool written = RunUnprivileged([&] {
            return WriteIniValue(Path(), QStringLiteral("数据库信息"), QStringLiteral("服务器地址"),
                                 QStringLiteral("changed"));
        });
        // Permissions are restored before the checks, because a failing QVERIFY leaves the
        // function at once and the folder could then not be emptied for the next test.
        QFile::setPermissions(folder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        QVERIFY(!written);
        QCOMPARE(ReadBytes(Path()), kSample.toUtf8());
        // Hidden files are listed too, so that a leftover temporary file with a leading dot would
        // be noticed.
        QCOMPARE(QDir(folder).entryList(QDir::Files | QDir::Hidden),
                 QStringList{QStringLiteral("sysdata.ini")});
    }

    void iniWriteIntoAFileThatIsAFolderFails() {
        QVERIFY(QDir().mkpath(Path()));
        QVERIFY(!WriteIniValue(Path(), QStringLiteral("A"), QStringLiteral("k"), QStringLiteral("v")));
        QCOMPARE(ReadIniValue(Path(), QStringLiteral("A"), QStringLiteral("k")), QString());
    }

    // ---------------------------------------------------------------- cipher

    // clang-format off
    void cipherRoundTrip_data() {
        QTest::addColumn<QString>("plain");
        QTest::newRow("ascii") << "sa";
        QTest::newRow("chinese") << "数据库密码：张三";
        QTest::newRow("quotes and sql") << "O'Brien'; drop table x --";
        QTest::newRow("percent and dashes") << "100% -- _x_ [y]";
        QTest::newRow("server name") << "192.168.1.10\\SQLEXPRESS";
        // 5000 characters are 15000 bytes in UTF-8. The cipher text has to remain a single line at
        // this length, since a line break would make the INI write refuse it.
        QTest::newRow("long") << QString(5000, QChar(u'密'));
    }
    // clang-format on
    void cipherRoundTrip() {
        QFETCH(QString, plain);
        const QString key = QStringLiteral("tqrnvw8364");
        const QString first = Encipher(plain, key);
        const QString second = Encipher(plain, key);
        QVERIFY(!first.isEmpty());
        QVERIFY(first != second);  // a fresh nonce every time
        QVERIFY(!first.contains(plain));
        QCOMPARE(Decipher(first, key), plain);
        QCOMPARE(Decipher(second, key), plain);
        // The text survives an INI file.
        QVERIFY(WriteIniValue(Path(), QStringLiteral("数据库信息"), QStringLiteral("数据库密码"), first));
        QCOMPARE(
            Decipher(ReadIniValue(Path(), QStringLiteral("数据库信息"), QStringLiteral("数据库密码")), key),
            plain);
    }

    // clang-format off
    void cipherRefusesWhatDoesNotDecipher_data() {
        const QString key = QStringLiteral("tqrnvw8364");
        const QString good = Encipher(QStringLiteral("secret"), key);
        // The stored text is base64. Decoding it gives access to single bytes: the nonce in the
        // first 24, the enciphered text after them.
        QByteArray raw = QByteArray::fromBase64(good.toLatin1());
        QByteArray flipped = raw;
        // One changed bit must be enough for a refusal. A cipher without an integrity check would
        // return slightly wrong text instead.
        flipped[flipped.size() - 1] = static_cast<char>(flipped.back() ^ 1);
        QByteArray nonceFlipped = raw;
        nonceFlipped[0] = static_cast<char>(nonceFlipped[0] ^ 1);

        QTest::addColumn<QString>("stored");
        QTest::addColumn<QString>("keyText");
        QTest::newRow("another key") << good << "tqrnvw8365";
        QTest::newRow("empty key") << good << "";
        QTest::newRow("cipher text changed") << QString::fromLatin1(flipped.toBase64()) << key;
        QTest::newRow("nonce changed") << QString::fromLatin1(nonceFlipped.toBase64()) << key;
        QTest::newRow("cut short") << QString::fromLatin1(raw.left(30).toBase64()) << key;
        QTest::newRow("nonce only") << QString::fromLatin1(raw.left(24).toBase64()) << key;
        QTest::newRow("not base64") << "###not base64###" << key;
        QTest::newRow("chinese text") << "服务器地址" << key;
        QTest::newRow("plain text") << "secret" << key;
        QTest::newRow("empty") << "" << key;
        QTest::newRow("blanks") << "   " << key;
    }
    // clang-format on
    void cipherRefusesWhatDoesNotDecipher() {
        QFETCH(QString, stored);
        QFETCH(QString, keyText);
        // Failure is reported as empty text, without a reason, so a wrong key, a damaged value and
        // an empty value look alike to the caller.
        QCOMPARE(Decipher(stored, keyText), QString());
    }

    // Empty text is passed through without a nonce, which lets the settings clear a value by
    // writing empty text.
    void cipherEmptyStaysEmpty() { QCOMPARE(Encipher(QString(), QStringLiteral("k")), QString()); }

    // ---------------------------------------------------------------- password hashes

    // clang-format off
    void passwordHash_data() {
        QTest::addColumn<QString>("password");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<bool>("verifies");
        QTest::newRow("right") << "kvrop" << "kvrop" << true;
        QTest::newRow("chinese right") << "密码123" << "密码123" << true;
        QTest::newRow("wrong") << "kvrop" << "kvroq" << false;
        QTest::newRow("other case") << "kvrop" << "KVROP" << false;
        QTest::newRow("prefix") << "kvrop" << "kvro" << false;
        QTest::newRow("empty typed") << "kvrop" << "" << false;
    }
    // clang-format on
    void passwordHash() {
        QFETCH(QString, password);
        QFETCH(QString, typed);
        QFETCH(bool, verifies);
        const QString hash = HashPassword(password);
        // The prefix marks the encoded form, which carries its parameters and salt along. That is
        // why VerifyPassword needs nothing but this text and the typed password.
        QVERIFY(hash.startsWith(QStringLiteral("$argon2id$")));
        QVERIFY(!hash.contains(password));
        QVERIFY(hash != HashPassword(password));  // salted
        QCOMPARE(VerifyPassword(hash, typed), verifies);
    }

    // clang-format off
    void passwordHashRefusesBadStoredHashes_data() {
        QTest::addColumn<QString>("stored");
        const QString hash = HashPassword(QStringLiteral("kvrop"));
        QTest::newRow("empty") << "";
        QTest::newRow("the password itself") << "kvrop";
        QTest::newRow("an enciphered password") << Encipher(QStringLiteral("kvrop"), QStringLiteral("tqrnvw8364"));
        QTest::newRow("cut short") << hash.left(hash.size() - 5);
        // The last character is swapped for one that certainly differs: B if it was A, otherwise
        // A.
        QTest::newRow("changed") << hash.left(hash.size() - 1) + (hash.endsWith(u'A') ? u'B' : u'A');
        QTest::newRow("too long") << hash + QString(200, u'x');
        // A conversion to a C string would stop at the NUL, leaving a valid hash in front of it,
        // so the text has to be refused by its full length.
        QTest::newRow("with NUL") << hash + QChar(u'\0') + "x";
        QTest::newRow("chinese") << "用户密码";
    }
    // clang-format on
    void passwordHashRefusesBadStoredHashes() {
        QFETCH(QString, stored);
        QVERIFY(!VerifyPassword(stored, QStringLiteral("kvrop")));
    }

    // ---------------------------------------------------------------- settings

    void encipheredSettingOnMissingFile() {
        // With no file the key falls back to its built-in default and the value to empty, and
        // asking for either must not create the file.
        QCOMPARE(ReadEncipheredSetting(QStringLiteral("数据库信息"), QStringLiteral("服务器地址")),
                 QString());
        QCOMPARE(CipherKeyText(), QStringLiteral("tqrnvw8364"));
        QVERIFY(!QFileInfo::exists(SettingsFilePath()));
    }

    void encipheredSettingRoundTrip() {
        QVERIFY(WriteEncipheredSetting(QStringLiteral("LOGIN"), QStringLiteral("username"),
                                       QStringLiteral("张三")));
        QCOMPARE(SettingsFilePath(), Path());
        QCOMPARE(ReadEncipheredSetting(QStringLiteral("LOGIN"), QStringLiteral("username")),
                 QStringLiteral("张三"));
        // ReadSetting returns the text as it is stored, which shows that the name did not reach
        // the disk in the clear.
        const QString stored = ReadSetting(QStringLiteral("LOGIN"), QStringLiteral("username"));
        QVERIFY(!stored.isEmpty() && stored != QStringLiteral("张三"));
        QCOMPARE(Decipher(stored, QStringLiteral("tqrnvw8364")), QStringLiteral("张三"));
        // Writing empty clears the value.
        QVERIFY(WriteEncipheredSetting(QStringLiteral("LOGIN"), QStringLiteral("username"), QString()));
        QCOMPARE(ReadEncipheredSetting(QStringLiteral("LOGIN"), QStringLiteral("username")), QString());
    }

    void encipheredSettingEditedByHandReadsEmpty() {
        QVERIFY(WriteSetting(QStringLiteral("数据库信息"), QStringLiteral("数据库密码"),
                             QStringLiteral("plain")));
        // A value typed into the file by hand does not decipher. It reads as empty, and the raw
        // text is not handed out in its place.
        QCOMPARE(ReadEncipheredSetting(QStringLiteral("数据库信息"), QStringLiteral("数据库密码")),
                 QString());
    }

    void cipherKeyTextOverride() {
        QVERIFY(WriteEncipheredSetting(QStringLiteral("数据库信息"), QStringLiteral("数据库用户名"),
                                       QStringLiteral("sa")));
        // The key is stored as an ordinary setting, since it has to be readable before anything
        // can be deciphered. The change takes effect with the next call and does not convert
        // values written earlier.
        QVERIFY(WriteSetting(QStringLiteral("安全"), QStringLiteral("CipherKeyText"),
                             QStringLiteral("other key")));
        QCOMPARE(CipherKeyText(), QStringLiteral("other key"));
        // Values enciphered under the old key no longer read.
        QCOMPARE(ReadEncipheredSetting(QStringLiteral("数据库信息"), QStringLiteral("数据库用户名")),
                 QString());
        QVERIFY(WriteEncipheredSetting(QStringLiteral("数据库信息"), QStringLiteral("数据库用户名"),
                                       QStringLiteral("sb")));
        QCOMPARE(Decipher(ReadSetting(QStringLiteral("数据库信息"), QStringLiteral("数据库用户名")),
                          QStringLiteral("other key")),
                 QStringLiteral("sb"));
        // An empty setting falls back to the default.
        QVERIFY(WriteSetting(QStringLiteral("安全"), QStringLiteral("CipherKeyText"), QString()));
        QCOMPARE(CipherKeyText(), QStringLiteral("tqrnvw8364"));
    }

    // clang-format off
    void passwordSettings_data() {
        QTest::addColumn<QString>("key");
        QTest::addColumn<int>("which");
        QTest::newRow("initial admin password") << "InitialAdminPassword" << 0;
        QTest::newRow("login box text") << "LoginPasswordText" << 1;
    }
    // clang-format on
    void passwordSettings() {
        QFETCH(QString, key);
        QFETCH(int, which);
        // The lambda calls the function anew each time, so the second comparison sees the setting
        // written in between instead of a value kept from the first.
        const auto value = [which] {
            return which == 0 ? InitialAdminPassword() : InitialLoginPasswordText();
        };
        QCOMPARE(value(), QStringLiteral("kvrop"));
        // The default was returned without writing it to the file.
        QVERIFY(!QFileInfo::exists(SettingsFilePath()));
        QVERIFY(WriteSetting(QStringLiteral("安全"), key, QStringLiteral("n3w")));
        QCOMPARE(value(), QStringLiteral("n3w"));
    }

    void writeSettingFailsWhenTheFileCannotBeWritten() {
        QVERIFY(QDir().mkpath(SettingsFilePath()));  // a folder where the file should be
        QVERIFY(!WriteSetting(QStringLiteral("A"), QStringLiteral("k"), QStringLiteral("v")));
        QVERIFY(!WriteEncipheredSetting(QStringLiteral("A"), QStringLiteral("k"), QStringLiteral("v")));
    }
};

QTEST_MAIN(SettingsTest)
#include "SettingsTest.moc"
