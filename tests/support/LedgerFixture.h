#pragma once

// What the ledger tests share: every ledger row as text, beside the shared helpers.

#include "Database.h"
#include "TestHelpers.h"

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
