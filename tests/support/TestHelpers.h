#pragma once

// What the tests share: statements and single values on a test database, a window's controls found and
// driven by their names, and files written and read whole.

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <QWidget>
#include <QtTest>
#include <functional>

#include "Database.h"

// Runs a statement the test needs; a failure fails the calling test and is returned, for the seeding
// helpers that stop on it.
inline bool Run(Connection& c, const QString& sql, const QVariantList& values = {}) {
    const StatementResult r = c.ExecuteStatement(sql, values);
    return QTest::qVerify(r.ok, "Run", qPrintable(r.error + " / " + sql), __FILE__, __LINE__);
}

// The first column of the first row; invalid when the query fails or finds no row.
inline QVariant Value(Connection& c, const QString& sql, const QVariantList& values = {}) {
    Recordset rs(c);
    if (!rs.OpenQuery(sql, values) || rs.RecordCount() == 0) return {};
    return rs.ReadValue(0);
}

// The first column of the first row as a whole number (a count); -1 when the query fails.
inline int Count(Connection& c, const QString& sql, const QVariantList& values = {}) {
    Recordset rs(c);
    if (!rs.OpenQuery(sql, values)) return -1;
    return rs.ReadInteger(0);
}

// The number of rows in a table; -1 when it cannot be read.
inline int TableRows(Connection& c, const QString& table) {
    return Count(c, QStringLiteral("select count(*) from %1").arg(c.Dialect().QuoteIdentifier(table)));
}

// The window's control of that name, nullptr (with a warning) when it has none.
template <typename T>
T* Find(QWidget& window, const QString& name) {
    T* found = window.findChild<T*>(name);
    if (!found) qWarning("no control %s", qPrintable(name));
    return found;
}
template <typename T>
T* Find(QWidget* window, const QString& name) {
    return Find<T>(*window, name);
}

inline void Click(QWidget& window, const QString& name) { Find<QPushButton>(window, name)->click(); }
inline void Type(QWidget& window, const QString& name, const QString& text) {
    Find<QLineEdit>(window, name)->setText(text);
}
inline QString Text(QWidget& window, const QString& name) { return Find<QLineEdit>(window, name)->text(); }

// Acts on the next modal dialog once it is up, then closes it if it is still open.
inline void WhenModalOpens(std::function<void(QWidget*)> act) {
    QTimer::singleShot(10, [act] {
        QWidget* dialog = QApplication::activeModalWidget();
        if (!dialog) {
            WhenModalOpens(act);
            return;
        }
        act(dialog);
        if (dialog->isVisible()) dialog->close();
    });
}

// Writes a file whole, making its folder; a failure fails the calling test and is returned.
inline bool WriteBytes(const QString& path, const QByteArray& bytes) {
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    const bool ok =
        file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(bytes) == bytes.size();
    return QTest::qVerify(ok, "WriteBytes", qPrintable(path), __FILE__, __LINE__);
}

// A file's bytes; empty when it cannot be read.
inline QByteArray ReadBytes(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}
