#include <QApplication>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>
#include <QtTest>

#include "Messages.h"

// The real boxes, answered from the keyboard: a question that can lose data must not go ahead on a
// reflexive Enter or Space.
class MessagesTest : public QObject {
    Q_OBJECT

  private slots:
    void keyAnswersQuestion_data() {
        QTest::addColumn<bool>("okByDefault");
        QTest::addColumn<int>("key");
        QTest::addColumn<bool>("answer");
        QTest::newRow("Enter, cancel by default") << false << int(Qt::Key_Return) << false;
        QTest::newRow("Space, cancel by default") << false << int(Qt::Key_Space) << false;
        QTest::newRow("Esc, cancel by default") << false << int(Qt::Key_Escape) << false;
        QTest::newRow("Enter, OK by default") << true << int(Qt::Key_Return) << true;
        QTest::newRow("Space, OK by default") << true << int(Qt::Key_Space) << true;
        QTest::newRow("Esc, OK by default") << true << int(Qt::Key_Escape) << false;
    }

    void keyAnswersQuestion() {
        QFETCH(bool, okByDefault);
        QFETCH(int, key);
        QFETCH(bool, answer);
        bool seen = false;
        QTimer::singleShot(0, [&seen, key] {
            QWidget* box = QApplication::activeModalWidget();
            if (!qobject_cast<QMessageBox*>(box)) return;
            seen = true;
            QWidget* focused = box->focusWidget() ? box->focusWidget() : box;
            QTest::keyClick(focused, Qt::Key(key));
            // Space presses on release; a box still open after the key is closed as cancelled.
            if (box->isVisible())
                QTimer::singleShot(0, box, [box] { static_cast<QMessageBox*>(box)->reject(); });
        });
        const bool answered =
            okByDefault ? messages::Confirm(QStringLiteral("确定要删除么？"), nullptr, messages::OkByDefault)
                        : messages::Confirm(QStringLiteral("确定要删除么？"));
        QVERIFY(seen);
        QCOMPARE(answered, answer);
    }

    // Through the test hook the default is recorded, so window tests can tell which questions guard data.
    void responderRecordsCancelDefaults() {
        messages::TestResponder responder;
        messages::InstallTestResponder(&responder);
        messages::Confirm(QStringLiteral("确定要删除么？"));
        messages::Confirm(QStringLiteral("确定要恢复么？"), nullptr, messages::OkByDefault);
        messages::ShowMessage(QStringLiteral("删除完毕！！"));
        messages::InstallTestResponder(nullptr);
        QCOMPARE(responder.shown,
                 (QStringList{QStringLiteral("确定要删除么？"), QStringLiteral("确定要恢复么？"),
                              QStringLiteral("删除完毕！！")}));
        QCOMPARE(responder.cancelByDefault, QStringList{QStringLiteral("确定要删除么？")});
    }
};

QTEST_MAIN(MessagesTest)
#include "MessagesTest.moc"
