#pragma once

// What the ledger tests share: reading single values, every ledger row as text, and driving windows by
// their controls' names.

#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <QWidget>
#include <functional>

#include "Database.h"

inline QVariant Value(Connection& c, const QString& sql, const QVariantList& values = {}) {
    Recordset rs(c);
    if (!rs.OpenQuery(sql, values) || rs.RecordCount() == 0) return {};
    return rs.ReadValue(0);
}

// Every ledger row and balance as text: a failed command must leave it exactly as it was.
inline QString LedgerSnapshot(Connection& c) {
    QString text;
    for (const QString& sql : {
             QStringLiteral("select * from 充值记录表 order by 充值ID"),
             QStringLiteral("select * from 财务明细表 order by rowid"),
             QStringLiteral("select * from 消费记录表 order by 消费ID"),
             QStringLiteral("select * from 学生非课程消费记录表 order by ID"),
             QStringLiteral("select 学生编号, 充值余额 from 学生信息表 order by 学生编号"),
         }) {
        Recordset rs(c);
        if (!rs.OpenQuery(sql)) return QStringLiteral("unreadable");
        for (; !rs.AtEnd(); rs.MoveNext()) {
            for (int f = 0; f < rs.FieldCount(); ++f) text += rs.ReadValue(f).toString() + u'|';
            text += u'\n';
        }
    }
    return text;
}

template <typename T>
T* Find(QWidget& window, const char* name) {
    T* widget = window.findChild<T*>(QString::fromUtf8(name));
    if (!widget) qWarning("no control %s", name);
    return widget;
}
inline void Click(QWidget& window, const char* name) { Find<QPushButton>(window, name)->click(); }
inline void Type(QWidget& window, const char* name, const QString& text) {
    Find<QLineEdit>(window, name)->setText(text);
}
inline QString Text(QWidget& window, const char* name) { return Find<QLineEdit>(window, name)->text(); }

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
