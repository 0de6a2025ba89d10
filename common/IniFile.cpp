#include "IniFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QList>
#include <QSaveFile>

namespace {

const QByteArray kBom("\xEF\xBB\xBF");

enum class LineKind { Other, Section, Key };

struct Line {
    QByteArray text;    // without its line end
    QByteArray ending;  // "\n", "\r\n" or "" for a last line without one
    LineKind kind = LineKind::Other;
    QString name;  // section name or key name
    QString value;
};

struct Document {
    bool hasBom = false;
    QList<Line> lines;
    QByteArray newline = "\n";
};

QString UnquotedValue(const QString& trimmed) {
    if (trimmed.size() >= 2 && trimmed.startsWith(u'"') && trimmed.endsWith(u'"'))
        return trimmed.mid(1, trimmed.size() - 2);
    return trimmed;
}

void Classify(Line& line) {
    const QString text = QString::fromUtf8(line.text).trimmed();
    if (text.isEmpty() || text.startsWith(u';') || text.startsWith(u'#')) return;
    if (text.startsWith(u'[')) {
        const qsizetype close = text.indexOf(u']');
        if (close > 0) {
            line.kind = LineKind::Section;
            line.name = text.mid(1, close - 1).trimmed();
        }
        return;
    }
    const qsizetype equals = text.indexOf(u'=');
    if (equals <= 0) return;
    const QString key = text.left(equals).trimmed();
    if (key.isEmpty()) return;
    line.kind = LineKind::Key;
    line.name = key;
    line.value = UnquotedValue(text.mid(equals + 1).trimmed());
}

// Calls visit(line) for every line of the file's bytes, classified, in order; stops when it returns false.
template <typename Visit>
void ForEachLine(const QByteArray& data, Visit visit) {
    static const QByteArray lf("\n"), crlf("\r\n");  // shared, not allocated per line
    qsizetype start = data.startsWith(kBom) ? kBom.size() : 0;
    while (start < data.size()) {
        const qsizetype end = data.indexOf('\n', start);
        Line line;
        if (end < 0) {
            line.text = data.mid(start);
            start = data.size();
        } else {
            line.text = data.mid(start, end - start);
            line.ending = lf;
            if (line.text.endsWith('\r')) {
                line.text.chop(1);
                line.ending = crlf;
            }
            start = end + 1;
        }
        Classify(line);
        if (!visit(std::move(line))) return;
    }
}

Document Parse(const QByteArray& data) {
    Document doc;
    doc.hasBom = data.startsWith(kBom);
    bool newlineKnown = false;
    ForEachLine(data, [&](Line&& line) {
        if (!newlineKnown && !line.ending.isEmpty()) {
            doc.newline = line.ending;
            newlineKnown = true;
        }
        doc.lines.append(std::move(line));
        return true;
    });
    return doc;
}

bool SameName(const QString& a, const QString& b) { return a.compare(b, Qt::CaseInsensitive) == 0; }

// Index of the first key line of that name inside any section of that name, or -1.
qsizetype FindKey(const Document& doc, const QString& section, const QString& key) {
    bool inSection = false;
    for (qsizetype i = 0; i < doc.lines.size(); ++i) {
        const Line& line = doc.lines[i];
        if (line.kind == LineKind::Section)
            inSection = SameName(line.name, section);
        else if (inSection && line.kind == LineKind::Key && SameName(line.name, key))
            return i;
    }
    return -1;
}

// Index of the last key line of the first section of that name (its header when it has none), or -1.
// Blank lines and comments after it stay with what follows (often a comment heading the next section).
qsizetype FindSectionEnd(const Document& doc, const QString& section) {
    qsizetype last = -1;
    for (qsizetype i = 0; i < doc.lines.size(); ++i) {
        const Line& line = doc.lines[i];
        if (line.kind == LineKind::Section) {
            if (last >= 0) break;
            if (SameName(line.name, section)) last = i;
        } else if (last >= 0 && line.kind == LineKind::Key) {
            last = i;
        }
    }
    return last;
}

// A missing file is empty; false when the file exists but cannot be read in full.
bool LoadFile(const QString& path, QByteArray& data) {
    data.clear();
    QFileInfo info(path);
    if (!info.exists()) return true;
    if (!info.isFile() || info.size() > MaxIniFileSize) return false;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return false;
    data = file.read(MaxIniFileSize + 1);
    return data.size() <= MaxIniFileSize;
}

bool HasLineBreak(const QString& text) { return text.contains(u'\n') || text.contains(u'\r'); }

bool ValidSectionName(const QString& section) {
    return !section.isEmpty() && section == section.trimmed() && !HasLineBreak(section) &&
           !section.contains(u']');
}

bool ValidKeyName(const QString& key) {
    return !key.isEmpty() && key == key.trimmed() && !HasLineBreak(key) && !key.contains(u'=') &&
           !key.startsWith(u'[') && !key.startsWith(u';') && !key.startsWith(u'#');
}

// The value as written after "=": quoted when reading it back would otherwise change it.
QByteArray ValueText(const QString& value) {
    const bool needsQuotes = value != value.trimmed() || UnquotedValue(value) != value;
    return (needsQuotes ? QLatin1Char('"') + value + QLatin1Char('"') : value).toUtf8();
}

}  // namespace

QString ReadIniValue(const QString& path, const QString& section, const QString& key) {
    if (path.isEmpty() || section.isEmpty() || key.isEmpty()) return {};
    QByteArray data;
    if (!LoadFile(path, data) || data.isEmpty()) return {};
    // A scan rather than a whole document: reads come often, and a file of countless lines stays cheap.
    const QString wantedSection = section.trimmed();
    const QString wantedKey = key.trimmed();
    bool inSection = false;
    QString value;
    ForEachLine(data, [&](Line&& line) {
        if (line.kind == LineKind::Section) {
            inSection = SameName(line.name, wantedSection);
        } else if (inSection && line.kind == LineKind::Key && SameName(line.name, wantedKey)) {
            value = line.value;
            return false;
        }
        return true;
    });
    return value;
}

bool WriteIniValue(const QString& path, const QString& section, const QString& key, const QString& value) {
    if (path.isEmpty() || !ValidSectionName(section) || !ValidKeyName(key) || HasLineBreak(value))
        return false;
    QByteArray data;
    if (!LoadFile(path, data)) return false;
    Document doc = Parse(data);
    data.clear();

    const QByteArray valueText = ValueText(value);
    const qsizetype keyIndex = FindKey(doc, section, key);
    if (keyIndex >= 0) {
        Line& line = doc.lines[keyIndex];
        line.text = line.name.toUtf8() + '=' + valueText;
    } else {
        Line keyLine;
        keyLine.text = key.toUtf8() + '=' + valueText;
        keyLine.ending = doc.newline;
        qsizetype at = FindSectionEnd(doc, section);
        if (at < 0) {
            Line header;
            header.text = '[' + section.toUtf8() + ']';
            header.ending = doc.newline;
            doc.lines.append(header);
            at = doc.lines.size() - 1;
        }
        doc.lines.insert(at + 1, keyLine);
        // A former last line without a line end now has lines after it.
        for (qsizetype i = 0; i + 1 < doc.lines.size(); ++i)
            if (doc.lines[i].ending.isEmpty()) doc.lines[i].ending = doc.newline;
    }

    QByteArray out;
    if (doc.hasBom) out += kBom;
    for (const Line& line : doc.lines) out += line.text + line.ending;
    if (out.size() > MaxIniFileSize) return false;

    if (!QDir().mkpath(QFileInfo(path).absolutePath())) return false;
    QSaveFile file(path);
    file.setDirectWriteFallback(false);
    if (!file.open(QIODevice::WriteOnly)) return false;
    if (file.write(out) != out.size()) {
        file.cancelWriting();
        return false;
    }
    return file.commit();
}
