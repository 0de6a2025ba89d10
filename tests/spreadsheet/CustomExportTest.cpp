/*
 * Drives the custom export window through its child widgets, found by object name, against four
 * seeded students, and reads the resulting workbook back as text rows. The link between the two is
 * the workbook opener hook: init installs a stub that records each path in opened_, and
 * ExportedRows reads the last one recorded. init also fixes the clock and points exports at a
 * temporary folder, and cleanup takes these hooks down before the connection is released.
 */
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTemporaryDir>
#include <QtTest>

#include "AppState.h"
#include "Clock.h"
#include "CustomExport.h"
#include "Database.h"
#include "ExportProgressWindow.h"
#include "Exports.h"
#include "FieldListMovesWindow.h"
#include "Messages.h"
#include "StudentCustomExportWindow.h"
#include "TestDatabase.h"
#include "TestSession.h"
#include "Workbook.h"

class CustomExportTest : public QObject {
    Q_OBJECT

    messages::TestResponder responder_;
    // Owns the connection; the application state gets just the raw pointer, so it must stay alive
    // for as long as a test uses the window.
    std::unique_ptr<Connection> db_;
    QTemporaryDir folder_;
    // Paths handed to the opener, oldest first. init clears it, so an empty list means that the
    // current test has exported nothing.
    QStringList opened_;

    // The rows of the one workbook the last export wrote, cells joined by "|".
    QStringList ExportedRows() {
        // A refused export and an unreadable file both become a single row of text, so one
        // comparison covers success and refusal and shows the reason on a mismatch.
        if (opened_.isEmpty()) return {QStringLiteral("no export")};
        const WorkbookReadResult read = ReadWorkbook(opened_.last());
        if (!read.ok) return {read.error};
        const WorkbookSheet& sheet = read.workbook.sheets[0];
        QStringList rows;
        // Sheet rows and columns count from 1 and the last ones are included.
        for (int r = 1; r <= sheet.LastRow(); ++r) {
            QStringList cells;
            for (int c = 1; c <= sheet.LastColumn(); ++c) cells.append(sheet.Text(r, c));
            rows.append(cells.join(u'|'));
        }
        return rows;
    }

  private slots:
    void init() {
        BeginTestSession(responder_);
        db_ = CreateTestDatabase();
        QVERIFY(db_);
        app::state().MainConnection = db_.get();
        SetClockForTests([] { return QDateTime(QDate(2026, 12, 21), QTime(15, 30, 12)); });
        SetExportFolderForTests(folder_.path());
        opened_.clear();
        // Returning true reports the file as opened, and the successful cases then expect no
        // message at all. The lambda captures this, so cleanup has to remove it.
        SetWorkbookOpenerForTests([this](const QString& path) {
            opened_.append(path);
            return true;
        });
        // The deletion marks are null, '已删除', an empty string and '否'; only 王五, marked '已删除', is
        // expected to be missing from exports. The addresses 北京100%路 and 北京100号 differ so that a
        // "%" acting as a wildcard would match both.
        QVERIFY(db_->ExecuteStatement(
                       "insert into 学生信息表 (学生编号, 姓名, 在读状态, 删除状态, 家庭住址) values "
                       "('2026120001', '张三', '毕业', null, '北京100%路'), ('2026120002', '李四', '在读', "
                       "'', '北京100号'), "
                       "('2026120003', '王五', '毕业', '已删除', ''), ('2026120004', '赵六', '毕业', '否', "
                       "'上海')")
                    .ok);
    }
    void cleanup() {
        SetWorkbookOpenerForTests(nullptr);
        SetExportFolderForTests(QString());
        SetClockForTests(nullptr);
        db_.reset();
        EndTestSession();
    }

    // 全选 on a fresh window chooses every column but 照片, in table order.
    void chooseAll() {
        StudentCustomExportWindow window(*db_);
        auto* table = window.findChild<QListWidget*>(QStringLiteral("列表框_数据表字段"));
        auto* chosen = window.findChild<QListWidget*>(QStringLiteral("列表框_自定义导出字段"));
        // Copied before the click, because 全选 empties this list; the same copy later proves that
        // 清空 puts the columns back in their first order.
        const QStringList offered = ItemTexts(table);
        QVERIFY(!offered.contains(QStringLiteral("照片")));
        QCOMPARE(offered.first(), QStringLiteral("学生编号"));
        window.findChild<QPushButton*>(QStringLiteral("按钮_全选"))->click();
        QCOMPARE(ItemTexts(chosen), offered);
        QCOMPARE(table->count(), 0);
        QCOMPARE(window.findChild<QGroupBox*>(QStringLiteral("分组框6"))->title(),
                 QStringLiteral("自定义导出字段(%1)").arg(offered.size()));
        window.findChild<QPushButton*>(QStringLiteral("按钮_清空"))->click();
        QCOMPARE(ItemTexts(table), offered);
        QCOMPARE(chosen->count(), 0);
    }

    // The chosen columns in the chosen order, live students narrowed by a keyword taken literally.
    void exports_data() {
        QTest::addColumn<bool>("narrow");
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("keyword");
        QTest::addColumn<QStringList>("rows");
        QTest::addColumn<QString>("message");
        // With narrow false the field and keyword are still entered in the window but must have no
        // effect.
        QTest::newRow("all live") << false << "所在年级"
                                  << ""
                                  << QStringList{"姓名|学生编号", "张三|2026120001", "李四|2026120002",
                                                 "赵六|2026120004"}
                                  << "";
        QTest::newRow("graduated") << true << "在读状态"
                                   << "毕业"
                                   << QStringList{"姓名|学生编号", "张三|2026120001", "赵六|2026120004"}
                                   << "";
        QTest::newRow("percent is literal")
            << true << "家庭住址"
            << "100%" << QStringList{"姓名|学生编号", "张三|2026120001"} << "";
        QTest::newRow("empty keyword")
            << true << "姓名"
            << "" << QStringList{"no export"} << "你选择了附加查询条件，请输入查询关键词！";
        QTest::newRow("no such column")
            << true << "籍贯"
            << "北京" << QStringList{"no export"} << "学生信息表中没有【籍贯】字段，不能按它查询！";
        QTest::newRow("no phone column")
            << true << "联系电话"
            << "138" << QStringList{"no export"} << "学生信息表中没有【联系电话】字段，不能按它查询！";
    }
    void exports() {
        QFETCH(bool, narrow);
        QFETCH(QString, field);
        QFETCH(QString, keyword);
        QFETCH(QStringList, rows);
        QFETCH(QString, message);
        StudentCustomExportWindow window(*db_);
        auto* table = window.findChild<QListWidget*>(QStringLiteral("列表框_数据表字段"));
        auto* exportButton = window.findChild<QPushButton*>(QStringLiteral("按钮_导出到EXCEL"));
        // Nothing is chosen yet, so this click must be refused.
        exportButton->click();
        QCOMPARE(responder_.Last(), QStringLiteral("请加入要导出的字段！"));
        for (const QString& name : {QStringLiteral("学生编号"), QStringLiteral("姓名")}) {
            table->setCurrentItem(table->findItems(name, Qt::MatchExactly).first());
            window.findChild<QPushButton*>(QStringLiteral("按钮_右移"))->click();
        }
        auto* chosen = window.findChild<QListWidget*>(QStringLiteral("列表框_自定义导出字段"));
        // Row 1 is 姓名, added second; moving it up makes the chosen order differ from the table
        // order, which the exported header must follow.
        chosen->setCurrentRow(1);
        window.findChild<QPushButton*>(QStringLiteral("按钮_上移"))->click();
        QCOMPARE(ItemTexts(chosen), (QStringList{"姓名", "学生编号"}));
        window.findChild<QCheckBox*>(QStringLiteral("选择框_附加"))->setChecked(narrow);
        window.findChild<QComboBox*>(QStringLiteral("组合框_查询字段"))->setCurrentText(field);
        window.findChild<QLineEdit*>(QStringLiteral("编辑框_关键词"))->setText(keyword);
        // Drops the refusal from the first click; otherwise Last() could still return it where a
        // successful export expects an empty text.
        responder_.shown.clear();
        exportButton->click();
        QCOMPARE(responder_.Last(), message);
        QCOMPARE(ExportedRows(), rows);
    }
};

QTEST_MAIN(CustomExportTest)
#include "CustomExportTest.moc"
