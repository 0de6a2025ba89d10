/*
 * Stores a piece of markup as organisation, user, course, teacher and class name, and checks that
 * labels and message boxes show it letter by letter. Each row names one sink; the test brings it
 * up through the real window or box and takes its text and size hint. The text alone proves
 * little, since a label returns the same string when it renders it, so the size decides. The
 * picture, the current folder and a fresh database must be in place before a sink is built.
 */
#include <QApplication>
#include <QDir>
#include <QImage>
#include <QLabel>
#include <QMessageBox>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>
#include <functional>

#include "../teaching/TeachingFixture.h"
#include "AppState.h"
#include "Database.h"
#include "MainWindow.h"
#include "Messages.h"
#include "TeachingPlanManagementWindow.h"
#include "TestDatabase.h"
#include "TestSession.h"

// Names typed by users reach labels, status panes and message boxes; one that reads like markup must be
// shown as those characters, not loaded as a picture. big.png lies in the current folder, so a sink that
// renders rich text grows to the picture's 2000 pixels.
namespace {

// The relative path resolves only while the current folder is the one set in initTestCase; without
// the picture, rendered markup would stay small and go unnoticed.
const QString kMarkup = QStringLiteral("<img src=\"big.png\">");

// What a box showed: its text as the user reads it and how large it wanted to be.
struct BoxSeen {
    QString text;
    QSize sizeHint;
};

// Runs show (which opens a modal box) and looks at the box before closing it with Esc.
BoxSeen SeeBox(const std::function<void()>& show) {
    BoxSeen seen;
    // Queued before show() because show() blocks: the timer fires inside the box's own event loop.
    // Capturing seen by reference works since show() returns only after the box is closed.
    QTimer::singleShot(0, [&seen] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        // With no box, seen keeps an empty text and an invalid size, and the caller's comparisons
        // fail on them.
        if (!box) return;
        // This is the object name Qt itself gives to the text label inside a QMessageBox.
        if (auto* label = box->findChild<QLabel*>(QStringLiteral("qt_msgbox_label"))) {
            seen.text = label->text();
            seen.sizeHint = label->sizeHint();
        }
        box->reject();
    });
    show();
    return seen;
}

}  // namespace

class PlainTextSinksTest : public QObject {
    Q_OBJECT

  private slots:
    void initTestCase() {
        QVERIFY(folder_.isValid());
        QImage big(2000, 2000, QImage::Format_Mono);
        // A new QImage holds uninitialised pixels, so they are set before saving.
        big.fill(0);
        QVERIFY(big.save(folder_.filePath(QStringLiteral("big.png"))));
        QVERIFY(QDir::setCurrent(folder_.path()));
    }

    void init() {
        BeginTestSession(responder_);
        db_ = CreateTestDatabase();
        QVERIFY(db_);
        app::state().MainConnection = db_.get();
    }

    void cleanup() {
        messages::InstallTestResponder(nullptr);
        EndTestSession();
        // Released last, because app::state() was given a plain pointer to this connection.
        db_.reset();
    }

    void storedMarkupShownAsText_data() {
        QTest::addColumn<QString>("sink");
        QTest::addColumn<QString>("expected");
        QTest::newRow("banner") << QStringLiteral("透明标签1") << kMarkup + QStringLiteral("Corvanta");
        QTest::newRow("organisation pane") << QStringLiteral("状态条1_使用单位") << kMarkup;
        QTest::newRow("user pane") << QStringLiteral("状态条1_当前用户")
                                   << QStringLiteral("当前用户：") + kMarkup;
        // One arg() call replaces all three %1 markers, so the markup is expected as course,
        // teacher and class.
        QTest::newRow("current plan") << QStringLiteral("标签_当前授课计划")
                                      << QStringLiteral("课程：%1，教师：%1，对象：%1").arg(kMarkup);
        QTest::newRow("message box") << QStringLiteral("ShowMessage") << kMarkup;
        QTest::newRow("question box") << QStringLiteral("Confirm") << kMarkup;
    }

    void storedMarkupShownAsText() {
        QFETCH(QString, sink);
        QFETCH(QString, expected);
        Connection& db = *db_;
        QVERIFY(Run(db, QStringLiteral("insert into 使用单位 (使用单位) values (?)"), {kMarkup}));
        app::state().CurrentUserName = kMarkup;

        QString text;
        QSize sizeHint;
        if (sink == QStringLiteral("ShowMessage") || sink == QStringLiteral("Confirm")) {
            // With a responder installed no box would open, so it is removed to bring up the real
            // one.
            messages::InstallTestResponder(nullptr);
            const BoxSeen seen = SeeBox([&] {
                if (sink == QStringLiteral("ShowMessage"))
                    messages::ShowMessage(kMarkup);
                else
                    messages::Confirm(kMarkup);
            });
            text = seen.text;
            sizeHint = seen.sizeHint;
        } else if (sink == QStringLiteral("标签_当前授课计划")) {
            QVERIFY(fixture::SeedReference(db));
            // The updates have no where clause, so each seeded row carries the markup, whichever
            // one the plan refers to.
            for (const char* table :
                 {"课程信息表 set 课程名称", "教师信息表 set 姓名", "教学班信息表 set 班名"})
                QVERIFY(Run(db, QStringLiteral("update ") + QString::fromUtf8(table) + QStringLiteral("=?"),
                            {kMarkup}));
            QVERIFY(fixture::AddPlan(db, {QStringLiteral("P202603001")}));
            TeachingPlanManagementWindow window;
            auto* label = window.findChild<QLabel*>(sink);
            QVERIFY(label);
            text = label->text();
            sizeHint = label->sizeHint();
        } else {
            MainWindow window;
            // Building MainWindow has replaced the connection set in init, so it is set again
            // before FinishStartUp reads the stored name.
            app::state().MainConnection = db_.get();
            window.FinishStartUp();
            auto* label = window.findChild<QLabel*>(sink);
            QVERIFY(label);
            text = label->text();
            sizeHint = label->sizeHint();
        }
        QCOMPARE(text, expected);
        // A line of plain text stays well inside these limits, while a rendered picture of 2000 by
        // 2000 breaks both. An invalid hint fails too, so a sink that was not found cannot pass.
        QVERIFY2(sizeHint.isValid() && sizeHint.width() < 1000 && sizeHint.height() < 200,
                 qPrintable(QStringLiteral("%1 x %2").arg(sizeHint.width()).arg(sizeHint.height())));
    }

  private:
    QTemporaryDir folder_;
    messages::TestResponder responder_;
    std::unique_ptr<Connection> db_;
};

QTEST_MAIN(PlainTextSinksTest)
#include "PlainTextSinksTest.moc"
