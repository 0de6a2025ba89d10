// The student window over a school of 20,000 students, run by hand:
//   bench_student_list [file.sqlite]   (a school is seeded into the file, or into a temporary one)
//   bench_student_list file.sqlite show   (300 students; the window stays open to be looked at)
// Figures: opening the window with its first fill, a keyword search, a tab change, each against a bare
// walk of the same list statement; the detail panel of one student (photo, top-ups, plans).

#include <QApplication>
#include <QBuffer>
#include <QElapsedTimer>
#include <QImage>
#include <QLineEdit>
#include <QPushButton>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTabBar>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <random>

#include "AppState.h"
#include "BenchTiming.h"
#include "Clock.h"
#include "Database.h"
#include "GridFiller.h"
#include "ListGrid.h"
#include "Paths.h"
#include "PersonList.h"
#include "SchoolGenerator.h"
#include "StudentManagementWindow.h"

namespace {

// Not a constant, because show mode lowers it to 300 before seeding.
int students = 20000;
constexpr int kCategories = 6;

// Runs f several times and takes the median, so one slow run does not set the figure. Several
// callers pass a lambda that moves on at each run, so the number of runs also decides where it
// ends.
template <typename F>
double MedianMs(int times, F&& f) {
    return MedianOf(TimedRuns(times, std::forward<F>(f)));
}

// Seeds its own school instead of calling GenerateSchool, with a local engine and a fixed seed, so
// repeated runs measure the same rows. One transaction spans all inserts, which spares SQLite a
// commit per row.
bool Seed(Connection& db) {
    if (!db.ExecuteScript(SqliteCreationScript()).ok) return false;
    Transaction t(db);
    std::mt19937 random(20261221);
    const QStringList surnames = {"王", "李", "张", "刘", "陈", "杨", "赵", "黄", "周", "吴"};
    const QStringList given = {"芳", "伟", "娜", "敏", "静", "强", "磊", "洋", "艳", "杰", "涛", "明"};
    const QStringList branches = {"一分校", "二分校", "三分校"};
    for (int i = 1; i <= kCategories; ++i)
        db.ExecuteStatement(QStringLiteral("insert into 学生类别表 values (?, ?)"),
                            {QStringLiteral("C%1").arg(i), QStringLiteral("类别%1").arg(i)});
    db.ExecuteStatement(
        QStringLiteral("insert into 管理机构信息表 (本ID, 父ID, 机构名称, TreeCode) values "
                       "(1, 0, '总部', '0>1'), (2, 1, '一分校', '0>1>2'), (3, 1, '二分校', "
                       "'0>1>3'), (4, 1, '三分校', '0>1>4')"));
    // The picture is encoded once and its bytes are reused for every tenth student.
    QImage image(240, 320, QImage::Format_RGB32);
    image.fill(Qt::darkCyan);
    QByteArray photo;
    QBuffer buffer(&photo);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "JPG");
    for (int i = 1; i <= students; ++i) {
        const QString number = QStringLiteral("2024%1").arg(i, 6, 10, QChar(u'0'));
        const QDate birth = QDate(2005, 1, 1).addDays(int(random() % 5000));
        // Students without a photo get a null that still carries the byte array type, so the
        // column is bound as binary in both cases. Categories go round: student 6 is in C1 and
        // student 7 in C2.
        if (!db.ExecuteStatement(
                   QStringLiteral(
                       "insert into 学生信息表 (学生编号, 姓名, 性别, 出生日期, 入学日期, 民族, 类别, "
                       "手机号码, 家庭电话, 家长姓名, 家长联系方式, 家庭住址, 所属机构, 充值余额, 照片) "
                       "values (?, ?, ?, ?, ?, '汉族', ?, '13900000000', '010-1234567', '家长', "
                       "'13800000000', '北京市海淀区某路1号', ?, ?, ?)"),
                   {number, surnames[random() % surnames.size()] + given[random() % given.size()],
                    i % 2 ? QStringLiteral("男") : QStringLiteral("女"), birth,
                    QDate(2023, 9, 1).addDays(int(random() % 300)),
                    QStringLiteral("C%1").arg(1 + i % kCategories),
                    QStringLiteral("总部") + branches[random() % branches.size()],
                    double(random() % 100000) / 100,
                    i % 10 == 0 ? QVariant(photo) : QVariant(QMetaType(QMetaType::QByteArray))})
                 .ok)
            return false;
        // Ten top-ups a week apart, from 2024-01-01 to 2024-03-04, with amounts from 100 to 109.
        // The key joins student and counter: student 1 starts with C00000100.
        for (int k = 0; k < 10; ++k)
            db.ExecuteStatement(
                QStringLiteral("insert into 充值记录表 (充值流水号, 充值人, 充值时间, 充值金额, 充值事由) "
                               "values (?, ?, ?, ?, '学费')"),
                {QStringLiteral("C%1%2").arg(i, 6, 10, QChar(u'0')).arg(k, 2, 10, QChar(u'0')), number,
                 QDateTime(QDate(2024, 1, 1).addDays(k * 7), QTime(10, 0)), 100.0 + k});
        // Student 401 goes to class B1 in semester XQ2. With 20,000 students each of the 400
        // classes has 50 members, and since 400 is even they all share one semester.
        db.ExecuteStatement(
            QStringLiteral("insert into 学生与班级关系表 (所属学期, 教学班, 学生号) values (?, ?, ?)"),
            {QStringLiteral("XQ%1").arg(1 + i % 2), QStringLiteral("B%1").arg(i % 400), number});
    }
    for (int c = 0; c < 400; ++c) {
        db.ExecuteStatement(QStringLiteral("insert into 教学班信息表 (班号, 班名) values (?, ?)"),
                            {QStringLiteral("B%1").arg(c), QStringLiteral("班%1").arg(c)});
        // Each class gets one plan per semester; for student 401, P1_2 is the one whose class and
        // semester both match.
        for (int s = 1; s <= 2; ++s)
            db.ExecuteStatement(
                QStringLiteral("insert into 排课计划表 (排课号, 所属学期, 授课对象, 课时学费) "
                               "values (?, ?, ?, 80)"),
                {QStringLiteral("P%1_%2").arg(c).arg(s), QStringLiteral("XQ%1").arg(s),
                 QStringLiteral("B%1").arg(c)});
    }
    return t.Commit();
}

// The list statement of the window read with a bare QSqlQuery, every value turned into text.
double BareWalk(Connection& db, const PersonListRequest& request) {
    // Built once, outside the timing; the preparing, binding and reading below are timed in every
    // run.
    const BoundStatement statement = BuildPersonListQuery(db.Dialect(), persons::Students(), request);
    return MedianMs(5, [&] {
        QSqlQuery query(db.Database());
        // Forward only lets the driver drop rows already read, so the walk does not pay for a
        // cache it never uses.
        query.setForwardOnly(true);
        query.prepare(statement.sql);
        for (const QVariant& v : statement.values) query.addBindValue(BindableValue(v, db.Dialect().Kind()));
        query.exec();
        // Adding up the lengths makes use of every converted value. A total of 0 also reveals a
        // statement that failed, as exec() is not checked by itself.
        qint64 characters = 0;
        const int fields = query.record().count();
        while (query.next())
            for (int f = 0; f < fields; ++f) characters += query.value(f).toString().size();
        if (characters == 0) std::printf("empty walk\n");
    });
}

// The plain request, with no category and no search. main() copies it and narrows the copies, so
// all bare walks read the same columns.
PersonListRequest DefaultRequest(Connection& db) {
    QStringList columns;
    TableColumnNames(db, persons::Students(), columns);
    PersonListRequest request;
    request.columns = ResolveListColumns(persons::Students(), columns, {});
    request.today = CurrentDate();
    return request;
}

}  // namespace

int main(int argc, char** argv) {
    QApplication application(argc, argv);
    // Declared before the connection and so destroyed after it: the database is closed by the time
    // the temporary folder is removed.
    QTemporaryDir folder;
    SetProgramDirectory(folder.path());  // no settings file of the user is read or written
    const QString path =
        argc > 1 ? QString::fromLocal8Bit(argv[1]) : folder.filePath(QStringLiteral("school.sqlite"));
    const bool show = argc > 2 && QString::fromLocal8Bit(argv[2]) == QStringLiteral("show");
    if (show) students = 300;
    // A file named on the command line is deleted and seeded anew at every start, so it must not
    // be one worth keeping.
    QFile::remove(path);
    Connection db;
    if (!db.ConnectSqlite(path) || !Seed(db)) {
        std::printf("seeding failed: %s\n", qPrintable(db.LastError()));
        return 1;
    }
    // The window is not handed a connection, so the shared state has to be filled before the first
    // window is made.
    app::state().MainConnection = &db;
    app::state().CurrentUserName = QStringLiteral("admin");

    QWidget main;
    if (show) {
        StudentManagementWindow::Open(nullptr);
        return application.exec();
    }
    main.resize(1400, 900);
    StudentManagementWindow* window = nullptr;
    // Each run deletes the window of the run before, so that cost is part of the figure. The last
    // window stays and serves all later measurements.
    const double open = MedianMs(5, [&] {
        delete window;
        window = new StudentManagementWindow(&main);
        window->show();
    });
    auto* grid = window->findChild<ListGrid*>(QStringLiteral("高级表格1"));
    // RowCount() includes the heading row, hence the - 1.
    std::printf("students listed: %d\n", grid->RowCount() - 1);
    const PersonListRequest all = DefaultRequest(db);
    const double openBare = BareWalk(db, all);
    std::printf("%-52s %8.1f ms   bare walk %7.1f ms   ratio %.2f\n", "open the window, first tab filled",
                open, openBare, open / openBare);

    auto* keyword = window->findChild<QLineEdit*>(QStringLiteral("编辑框_关键词"));
    auto* search = window->findChild<QPushButton*>(QStringLiteral("按钮_查询"));
    keyword->setText(QStringLiteral("王"));
    // click() calls directly connected slots before it returns, so the search is timed without an
    // event loop.
    const double searched = MedianMs(5, [&] { search->click(); });
    std::printf("keyword rows: %d\n", grid->RowCount() - 1);
    // Repeats by hand what was typed into the window, so that both sides of the ratio list the
    // same students.
    PersonListRequest byKeyword = all;
    byKeyword.searchMode = SearchMode::Keyword;
    byKeyword.searchField = 1;
    byKeyword.keyword = QStringLiteral("王");
    const double searchedBare = BareWalk(db, byKeyword);
    std::printf("%-52s %8.1f ms   bare walk %7.1f ms   ratio %.2f\n", "keyword search 姓名 contains 王",
                searched, searchedBare, searched / searchedBare);

    window->findChild<QPushButton*>(QStringLiteral("按钮_刷新"))->click();
    auto* tabs = window->findChild<QTabBar*>(QStringLiteral("高级选择夹_学生信息管理"));
    int next = 0;
    // QTabBar signals only a real change of index, so the target alternates 1, 0, 1, 0, 1, 0. Half
    // the runs go to each tab, which is why the bare figure below is the mean of two walks.
    const double changed = MedianMs(6, [&] { tabs->setCurrentIndex(next = next == 0 ? 1 : 0); });
    PersonListRequest byCategory = all;
    byCategory.categoryCode = QStringLiteral("C1");
    const double changedBare = (BareWalk(db, byCategory) + openBare) / 2;
    std::printf("%-52s %8.1f ms   bare walk %7.1f ms   ratio %.2f\n",
                "tab change (所有 <-> 类别1, mean of both)", changed, changedBare, changed / changedBare);

    const double reloadAll = MedianMs(5, [&] { window->LoadStudentList(0); });
    std::printf("%-52s %8.1f ms\n", "reload of tab 所有 alone", reloadAll);
    QVector<double> toCategory, toAll;
    // The two directions are timed separately, one run at a time, because a median over mixed runs
    // would hide the difference. After sorting, index 2 is the upper of the two middle values: 13
    // out of 10, 11, 13, 20.
    for (int i = 0; i < 4; ++i) {
        toCategory.append(MedianMs(1, [&] { tabs->setCurrentIndex(1); }));
        toAll.append(MedianMs(1, [&] { tabs->setCurrentIndex(0); }));
    }
    std::sort(toCategory.begin(), toCategory.end());
    std::sort(toAll.begin(), toAll.end());
    std::printf("%-52s %8.1f ms / %.1f ms\n", "tab change to 类别1 / back to 所有", toCategory[2], toAll[2]);
    // The grid is filled again first, and the clearing is timed only once, since a second run
    // would find it empty.
    window->LoadStudentList(0);
    const double clearing = MedianMs(1, [&] { grid->ClearGrid(); });
    std::printf("%-52s %8.1f ms\n", "ClearGrid of the 20,000-row grid", clearing);
    const double category = MedianMs(5, [&] { window->LoadStudentList(1); });
    std::printf("%-52s %8.1f ms   bare walk %7.1f ms   ratio %.2f\n", "reload of tab 类别1 alone", category,
                BareWalk(db, byCategory), category / BareWalk(db, byCategory));

    tabs->setCurrentIndex(0);
    auto* identity = window->findChild<QLineEdit*>(QStringLiteral("编辑框_电话"));
    int row = 0;
    int shown = 0;
    // The row moves on by 5 each time, from 5 to 105, so every run selects a new cell. Clearing
    // the field first means that text found afterwards was put there by this selection.
    const double detail = MedianMs(21, [&] {
        identity->clear();
        grid->SetCurrentCell(row += 5, kKeyColumn);
        if (!identity->text().isEmpty()) ++shown;
    });
    std::printf("%-52s %8.1f ms (%d of 21 shown, every second one with a photo)\n",
                "detail panel (photo, 10 top-ups) of a student", detail, shown);
    // Switched before the timing starts, so only the selections are measured. row carries on from
    // 105 and runs from 110 to 210.
    window->findChild<QTabBar*>(QStringLiteral("高级选择夹1"))->setCurrentIndex(1);
    const double plans = MedianMs(21, [&] { grid->SetCurrentCell(row += 5, kKeyColumn); });
    std::printf("%-52s %8.1f ms\n", "detail panel (photo, plans) of a student", plans);
    // The window goes while the connection is still set, and the shared pointer is cleared before
    // db is destroyed. Deleting a child also takes it off its parent, so main does not delete it
    // again.
    delete window;
    app::state().MainConnection = nullptr;
    return 0;
}
