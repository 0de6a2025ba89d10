/*
 * Builds date texts, LIKE patterns and half-width number texts, with no state kept between calls.
 */
#include "TextRoutines.h"

QString FormatDateText(const QDateTime& moment, bool dateOnly) {
    if (!moment.isValid()) return {};
    const QDate date = moment.date();
    QString text = QStringLiteral("%1-%2-%3")
                       .arg(date.year())
                       .arg(date.month(), 2, 10, QLatin1Char('0'))
                       .arg(date.day(), 2, 10, QLatin1Char('0'));
    if (dateOnly) return text;
    const QTime time = moment.time();
    return text + QStringLiteral(" %1:%2:%3").arg(time.hour()).arg(time.minute()).arg(time.second());
}

QString EscapeLikeKeyword(const QString& keyword) {
    QString escaped;
    escaped.reserve(keyword.size() * 2);
    for (const QChar c : keyword) {
        // The backslash is the escape character itself, so it has to be escaped as well: 5%_a
        // becomes 5\%\_a.
        if (c == u'\\' || c == u'%' || c == u'_' || c == u'[') escaped += u'\\';
        escaped += c;
    }
    return escaped;
}

QString LikeContains(const QString& keyword) {
    return QLatin1Char('%') + EscapeLikeKeyword(keyword) + QLatin1Char('%');
}

QString HalfWidthNumberText(const QString& text) {
    QString plain = text;
    for (QChar& c : plain) {
        const char16_t code = c.unicode();
        // Full-width digits follow one another in Unicode as the ASCII ones do, so the offset
        // carries over: ７ lies 7 past ０ and becomes 7.
        if (code >= u'０' && code <= u'９') c = QChar(u'0' + (code - u'０'));
        if (code == u'．') c = u'.';
        if (code == u'－') c = u'-';
    }
    return plain;
}
