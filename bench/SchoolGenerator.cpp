/*
 * Fills an empty SQLite database with a made-up school, drawing every value from one seeded random
 * engine. The creation script runs first; then a single transaction drops the secondary indexes,
 * inserts the tables in order of dependence and builds the indexes again. Each step leaves the
 * keys it made in member lists, from which later steps draw, so students, classes, plans and
 * ledger rows refer to one another. Student balances are summed from the ledgers after the commit.
 * Opening by path generates a school only when the file does not exist yet.
 */
#include "SchoolGenerator.h"

#include <QBuffer>
#include <QColor>
#include <QDate>
#include <QFile>
#include <QImage>
#include <QSet>
#include <QStringList>
#include <cstdio>
#include <random>

#include "Database.h"

namespace {

const QStringList kSurnames = {"王", "李", "张", "刘", "陈", "杨", "黄", "赵", "吴", "周",
                               "徐", "孙", "马", "朱", "胡", "郭", "何", "高", "林", "罗"};
const QStringList kGiven = {"伟", "芳", "娜", "敏", "静", "丽",   "强", "磊", "军",   "洋",   "勇",  "艳",
                            "杰", "娟", "涛", "明", "超", "秀英", "华", "慧", "子涵", "浩然", "欣怡"};
const QStringList kCourses = {"数学", "语文", "英语", "物理", "化学", "生物", "钢琴", "书法", "美术", "编程"};
const QStringList kReasons = {"学费充值", "续费", "寒假班预存", "暑假班预存", "活动优惠充值"};

// The PNG is encoded in memory, so no image file is needed; Students() calls this once and stores
// the same bytes for each student with a photo.
QByteArray SmallPhoto() {
    QImage image(24, 32, QImage::Format_RGB32);
    image.fill(QColor(90, 130, 200));
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return png;
}

// Serves for one run on one connection. All steps share random_, so adding, removing or moving a
// single draw changes every value drawn after it.
class Generator {
  public:
    Generator(Connection& c, const SchoolSize& s) : c_(c), s_(s), random_(s.seed) {}

    // A failing step returns before Commit, with the reason in error, which must not be null.
    bool Run(QString* error) {
        Transaction transaction(c_);
        // The secondary indexes are built once after the load (sorted), not row by row during it.
        QStringList indexes;
        {
            Recordset rs(c_);
            // SQLite keeps a null sql for the indexes it makes itself for primary key and unique
            // constraints. Those cannot be dropped, so they stay in place and are kept up to date
            // row by row.
            if (!rs.OpenQuery(QStringLiteral(
                    "select name, sql from sqlite_master where type = 'index' and sql is not null"))) {
                *error = rs.LastError();
                return false;
            }
            for (; !rs.AtEnd(); rs.MoveNext()) {
                // The creation text has to be saved before the drop, since dropping the index
                // removes its row from sqlite_master.
                indexes.append(rs.ReadText(1));
                if (!Exec(QStringLiteral("drop index \"%1\"").arg(rs.ReadText(0)), {})) {
                    *error = c_.LastError();
                    return false;
                }
            }
        }
        // The order matters, because each step reads lists filled by earlier ones: classes need
        // semesters and students, plans need classes, teachers and rooms, charges need plans and
        // class members. The || chain stops at the first step that fails.
        if (!Codes() || !Institutions() || !Users() || !Teachers() || !Students() || !Classes() || !Plans() ||
            !TopUps() || !Charges() || !TeachingRecords() || !Purchases()) {
            *error = reason_.isEmpty() ? c_.LastError() : reason_;
            return false;
        }
        // A unique index is checked only while it is built here, so duplicate rows from the load
        // would make this step fail rather than their own insert.
        for (const QString& index : indexes) {
            if (!Exec(index, {})) {
                *error = c_.LastError();
                return false;
            }
        }
        if (!transaction.Commit()) {
            *error = c_.LastError();
            return false;
        }
        // Runs after the indexes are back, so the sums per student can use them. It is outside the
        // transaction: if it fails, the loaded rows are already committed.
        return Balances(error);
    }

  private:
    // Both ends are included, which is why callers picking from a list pass size() - 1. The
    // distribution requires low <= high.
    int Uniform(int low, int high) { return std::uniform_int_distribution<int>(low, high)(random_); }
    QString Name() {
        return kSurnames[Uniform(0, kSurnames.size() - 1)] + kGiven[Uniform(0, kGiven.size() - 1)];
    }
    // The list must not be empty: Uniform(0, -1) would break the distribution's precondition.
    QString Pick(const QStringList& list) { return list[Uniform(0, list.size() - 1)]; }
    // Gives a day from 2024-01-01 to 2025-12-01, both included.
    QDate Day() { return QDate(2024, 1, 1).addDays(Uniform(0, 700)); }
    bool Exec(const QString& sql, const QVariantList& values) { return c_.ExecuteStatement(sql, values).ok; }
    // Code("KC", 3, 3) gives KC003. The digits are a minimum width, so a number too long for them
    // makes the code longer instead of being cut.
    static QString Code(const char* prefix, int n, int digits) {
        return QString::fromLatin1(prefix) + QStringLiteral("%1").arg(n, digits, 10, QChar(u'0'));
    }

    bool Codes() {
        const QString course = QStringLiteral("insert into 课程信息表 (课程编号, 课程名称) values (?, ?)");
        for (int i = 0; i < kCourses.size(); ++i) {
            courses_.append(Code("KC", i + 1, 3));
            if (!Exec(course, {courses_.last(), kCourses[i]})) return false;
        }
        // i / 2 moves the year and i % 2 the term: i = 0 is 2024学年第1学期 and i = 3 is 2025学年第2学期.
        for (int i = 0; i < 4; ++i) {
            semesters_.append(Code("XQ", i + 1, 3));
            if (!Exec(QStringLiteral("insert into 学期信息表 (学期编号, 学期名称) values (?, ?)"),
                      {semesters_.last(), QStringLiteral("%1学年第%2学期").arg(2024 + i / 2).arg(i % 2 + 1)}))
                return false;
        }
        // These codes are not kept in a list. Students() builds them again with Uniform(1, 4), so
        // a kind added or removed here needs that range changed too.
        const QStringList studentKinds = {"普通学员", "VIP学员", "试听学员", "集训学员"};
        for (int i = 0; i < studentKinds.size(); ++i) {
            if (!Exec(QStringLiteral("insert into 学生类别表 (学生类别号, 学生类别名) values (?, ?)"),
                      {Code("LB", i + 1, 3), studentKinds[i]}))
                return false;
        }
        // Teachers() builds these codes again with Uniform(1, 3), which has to match the length of
        // this list.
        const QStringList teacherKinds = {"专职教师", "兼职教师", "外聘教师"};
        for (int i = 0; i < teacherKinds.size(); ++i) {
            if (!Exec(QStringLiteral("insert into 教师类别表 (教师类别号, 教师类别名) values (?, ?)"),
                      {Code("JL", i + 1, 3), teacherKinds[i]}))
                return false;
        }
        // Each slot ends 5400 seconds, or 90 minutes, after its start: 08:00 to 09:30. A start
        // after 22:30 would wrap past midnight, because QTime holds no date.
        const QStringList starts = {"08:00", "10:00", "13:30", "15:30", "18:30", "20:00"};
        for (int i = 0; i < starts.size(); ++i) {
            timeSlots_.append(Code("SD", i + 1, 3));
            if (!Exec(
                    QStringLiteral(
                        "insert into 时间段信息表 (时段号, 时段名, 起始时刻, 截止时刻) values (?, ?, ?, ?)"),
                    {timeSlots_.last(), QStringLiteral("第%1节").arg(i + 1), starts[i],
                     QTime::fromString(starts[i], QStringLiteral("HH:mm"))
                         .addSecs(5400)
                         .toString(QStringLiteral("HH:mm"))}))
                return false;
        }
        // Ten rooms share a floor: i = 0 is room 101 on floor 1, i = 39 is room 140 on floor 4.
        for (int i = 0; i < 40; ++i) {
            rooms_.append(Code("KS", i + 1, 3));
            if (!Exec(
                    QStringLiteral("insert into 课室信息表 (课室编号, 课室名称, 课室位置) values (?, ?, ?)"),
                    {rooms_.last(), QStringLiteral("%1号教室").arg(i + 101),
                     QStringLiteral("教学楼%1层").arg(i / 10 + 1)}))
                return false;
        }
        const QStringList types = {"小班课", "一对一", "大班课"};
        for (int i = 0; i < types.size(); ++i) {
            types_.append(Code("LX", i + 1, 3));
            if (!Exec(QStringLiteral("insert into 授课类型选项表 (类型号, 类型名) values (?, ?)"),
                      {types_.last(), types[i]}))
                return false;
        }
        return Exec(QStringLiteral("insert into 使用单位 (使用单位) values (?)"),
                    {QStringLiteral("明远培训学校")});
    }

    // A head office with three campuses, each with its departments.
    bool Institutions() {
        const QString insert = QStringLiteral(
            "insert into 管理机构信息表 (本ID, 父ID, 机构名称, 负责人, 联系电话, TreeCode) values (?, ?, ?, "
            "?, ?, ?)");
        if (!Exec(insert, {1, 0, QStringLiteral("总校"), Name(), QStringLiteral("010-88886666"),
                           QStringLiteral("1")}))
            return false;
        institutions_.append(QStringLiteral("总校"));
        const QStringList campuses = {"东城校区", "西城校区", "南城校区"};
        const QStringList departments = {"教学部", "招生部"};
        // Ids are handed out depth first, so the campuses get 2, 5 and 8 and their departments the
        // two ids after each. TreeCode repeats the position as a path: the first department of the
        // second campus has id 6, parent 5 and code 1.2.1.
        int id = 2;
        for (int c = 0; c < campuses.size(); ++c) {
            const int campus = id++;
            if (!Exec(insert, {campus, 1, campuses[c], Name(), QStringLiteral("010-6666%1").arg(c),
                               QStringLiteral("1.%1").arg(c + 1)}))
                return false;
            for (int d = 0; d < departments.size(); ++d) {
                if (!Exec(insert, {id++, campus, departments[d], Name(), QString(),
                                   QStringLiteral("1.%1.%2").arg(c + 1).arg(d + 1)}))
                    return false;
                // People are later assigned by this joined name, such as 东城校区教学部, and not by id.
                // The campuses themselves are not in the list, so nobody belongs to a campus
                // without a department.
                institutions_.append(campuses[c] + departments[d]);
            }
        }
        return true;
    }

    bool Users() {
        for (int i = 0; i < 20; ++i) {
            if (!Exec(QStringLiteral("insert into 用户权限信息表 (用户编号, 用户名称, 用户密码, 用户职位, "
                                     "学生管理, 教师管理) "
                                     "values (?, ?, ?, ?, ?, ?)"),
                      {Code("YH", i + 1, 3), QStringLiteral("user%1").arg(i + 1), QString(),
                       QStringLiteral("教务"), true, i % 2 == 0}))
                return false;
        }
        return true;
    }

    bool Teachers() {
        const QString insert = QStringLiteral(
            "insert into 教师信息表 (教师编号, 姓名, 性别, 出生日期, 类别, 所属机构, 课时费标准, 手机号码) "
            "values (?, ?, ?, ?, ?, ?, ?, ?)");
        // Numbers run in blocks of 999: i = 0 gives J202401001, i = 998 gives J202401999 and i =
        // 999 gives J202402001. The sequence therefore never reaches four digits, and 98,901
        // teachers fit before the block needs a third one.
        for (int i = 0; i < s_.teachers; ++i) {
            const QString number = QStringLiteral("J2024%1%2")
                                       .arg(i / 999 + 1, 2, 10, QChar(u'0'))
                                       .arg(i % 999 + 1, 3, 10, QChar(u'0'));
            teachers_.append(number);
            if (!Exec(insert, {number, Name(), Uniform(0, 1) ? QStringLiteral("男") : QStringLiteral("女"),
                               QDate(1970, 1, 1).addDays(Uniform(0, 9000)), Code("JL", Uniform(1, 3), 3),
                               Pick(institutions_), Uniform(80, 300),
                               QStringLiteral("139%1").arg(Uniform(10000000, 99999999))}))
                return false;
        }
        return true;
    }

    bool Students() {
        const QString insert = QStringLiteral(
            "insert into 学生信息表 (学生编号, 姓名, 性别, 出生日期, 入学日期, 类别, 手机号码, 所属机构, "
            "优惠方式, "
            "优惠值, 删除状态, 照片) values (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)");
        const QByteArray photo = SmallPhoto();
        // Blocks hold 9999 students here: i = 9998 gives 2024019999 and i = 9999 gives 2024020001.
        // The default 20,000 students just reach a third block, ending at 2024030002.
        for (int i = 0; i < s_.students; ++i) {
            const QString number = QStringLiteral("2024%1%2")
                                       .arg(i / 9999 + 1, 2, 10, QChar(u'0'))
                                       .arg(i % 9999 + 1, 4, 10, QChar(u'0'));
            students_.append(number);
            // Uniform(0, 50) has 51 outcomes, so about one student in 51 is marked 已删除. With
            // photoEvery = 10 the students at i = 0, 10, 20 get the photo and the others a null;
            // photoEvery must not be 0.
            if (!Exec(insert,
                      {number, Name(), Uniform(0, 1) ? QStringLiteral("男") : QStringLiteral("女"),
                       QDate(2008, 1, 1).addDays(Uniform(0, 3650)), Day(), Code("LB", Uniform(1, 4), 3),
                       QStringLiteral("138%1").arg(Uniform(10000000, 99999999)), Pick(institutions_),
                       QStringLiteral("无"), 1.0, Uniform(0, 50) == 0 ? QStringLiteral("已删除") : QString(),
                       i % s_.photoEvery == 0 ? QVariant(photo) : QVariant()}))
                return false;
        }
        return true;
    }

    // Classes with their members, one semester each.
    bool Classes() {
        const QString insertClass =
            QStringLiteral("insert into 教学班信息表 (班号, 班名, 备注) values (?, ?, ?)");
        const QString insertMember =
            QStringLiteral("insert into 学生与班级关系表 (所属学期, 教学班, 学生号) values (?, ?, ?)");
        for (int i = 0; i < s_.classes; ++i) {
            const QString number = QStringLiteral("B2024%1%2")
                                       .arg(i / 9999 + 1, 2, 10, QChar(u'0'))
                                       .arg(i % 9999 + 1, 4, 10, QChar(u'0'));
            // classes_, classSemesters_ and members_ each grow by one entry per class, so one
            // index finds the number, the semester and the members of the same class.
            classes_.append(number);
            classSemesters_.append(Pick(semesters_));
            if (!Exec(insertClass, {number, Pick(kCourses) + QStringLiteral("%1班").arg(i + 1), QString()}))
                return false;
            QStringList members;
            // Members lie 7 apart and wrap at the end of the list: with 20,000 students and first
            // = 19990 they are 19990, 19997, 4, 11 and so on. They stay distinct while a class has
            // no more members than there are students, or than a seventh of them when the number
            // of students is a multiple of 7.
            const int first = Uniform(0, s_.students - 1);
            for (int m = 0; m < s_.membersPerClass; ++m) {
                // Consecutive students from a random start: distinct within the class.
                members.append(students_[(first + m * 7) % s_.students]);
                if (!Exec(insertMember, {classSemesters_.last(), number, members.last()})) return false;
            }
            members_.append(members);
        }
        return true;
    }

    bool Plans() {
        const QString insert = QStringLiteral(
            "insert into 排课计划表 (排课号, 所属学期, 授课对象, 授课教师, 课程, 授课类型, 总课时数, "
            "剩余时数, 开始日期, "
            "结束日期, 课时学费, 课时酬金, 排课人, 状态, 课室) values (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, "
            "?, ?, ?)");
        const QString weekly = QStringLiteral(
            "insert into 每周课程安排表 (周计划号, 对应排课号, 周几, 教学时段, 所在教室) values (?, ?, ?, ?, "
            "?)");
        const QStringList days = {"星期一", "星期二", "星期三", "星期四", "星期五", "星期六", "星期日"};
        for (int i = 0; i < s_.plans; ++i) {
            const QString number = QStringLiteral("P2024%1%2")
                                       .arg(i / 999 + 1, 2, 10, QChar(u'0'))
                                       .arg(i % 999 + 1, 3, 10, QChar(u'0'));
            // Plans go round the classes, so with 2000 plans and 1000 classes, plans 0 and 1000
            // both belong to class 0. There must be at least one class.
            const int klass = i % s_.classes;
            plans_.append(number);
            // Position i of planClasses_ and planTeachers_ describes plan i. The class is held as
            // an index, because members and semesters are looked up by it.
            planClasses_.append(klass);
            planTeachers_.append(Pick(teachers_));
            // The same number is written as total and as remaining hours; the steps after this one
            // leave both alone.
            const int hours = Uniform(20, 80);
            if (!Exec(insert,
                      {number, classSemesters_[klass], classes_[klass], planTeachers_.last(), Pick(courses_),
                       Pick(types_), hours, hours, QDate(2024, 2, 1), QDate(2024, 7, 1), Uniform(50, 200),
                       Uniform(80, 300), QStringLiteral("admin"), QStringLiteral("执行中"), Pick(rooms_)}))
                return false;
            // The two weekly lessons are three weekdays apart and so never share a day: plan i = 5
            // gets 星期六 and, from (5 + 3) % 7 = 1, 星期二.
            for (int w = 0; w < 2; ++w) {
                if (!Exec(weekly, {number + QStringLiteral("%1").arg(w + 1, 2, 10, QChar(u'0')), number,
                                   days[(i + w * 3) % 7], Pick(timeSlots_), Pick(rooms_)}))
                    return false;
            }
        }
        return true;
    }

    // Ledger keys: letter, yyyyMMdd, a 4-digit daily sequence.
    QString LedgerKey(const QString& letter, const QDate& day, QHash<QDate, int>& sequences) {
        // A day not yet in the hash starts at 0, so its first key ends in 0001, as in
        // C202401010001. Each caller passes its own hash, which gives every ledger a separate
        // count.
        return letter + day.toString(QStringLiteral("yyyyMMdd")) +
               QStringLiteral("%1").arg(++sequences[day], 4, 10, QChar(u'0'));
    }

    // For 200,000 rows and a limit of 5000 there are 41 days of at most 4879 rows each, and the
    // last row falls on 2024-02-10. The result never goes back as index grows, and Charges()
    // relies on that.
    QDate SpreadDay(int index, int count, int perDayLimit) {
        // Enough days that no day runs past its 9999 keys.
        // Day after day, so the keys come in their own order and the unique indexes grow at their end.
        const int days = std::max(1, count / perDayLimit + 1);
        // The product is taken in 64 bits because index * days outgrows an int at a few million
        // rows; the inner max keeps an empty table from dividing by zero.
        return QDate(2024, 1, 1).addDays(int(qint64(index) * days / std::max(1, count)));
    }

    // Each top-up is written twice, to its own ledger and as income to 财务明细表, under the same key,
    // moment and amount. Amounts are whole hundreds from 200 to 6000.
    bool TopUps() {
        QHash<QDate, int> sequences;
        const QString insert = QStringLiteral(
            "insert into 充值记录表 (充值流水号, 充值人, 充值时间, 充值金额, 充值事由, 经手人, 充值学期) "
            "values (?, ?, ?, ?, ?, ?, ?)");
        const QString journal = QStringLiteral(
            "insert into 财务明细表 (发生时间, 收入, 对方信息, 经手人, 对应流水号) values (?, ?, ?, ?, ?)");
        for (int i = 0; i < s_.topUps; ++i) {
            const QDate day = SpreadDay(i, s_.topUps, 5000);
            const QString key = LedgerKey(QStringLiteral("C"), day, sequences);
            const QDateTime moment(day, QTime(Uniform(8, 20), Uniform(0, 59), Uniform(0, 59)));
            const double amount = Uniform(2, 60) * 100.0;
            const QString student = Pick(students_);
            if (!Exec(insert, {key, student, moment, amount, Pick(kReasons), QStringLiteral("admin"),
                               Pick(semesters_)}) ||
                !Exec(journal, {moment, amount, student, QStringLiteral("admin"), key}))
                return false;
        }
        return true;
    }

    // Lesson charges of the members of a plan's class. A student is charged once per lesson (plan, slot,
    // day), as the unique index on the charges demands: the charges of a day are drawn at random and a
    // lesson and student already charged that day is drawn again. The days come in order, so only the
    // current day's charges are remembered.
    bool Charges() {
        QHash<QDate, int> sequences;
        const QString insert = QStringLiteral(
            "insert into 消费记录表 (消费记录号, 消费人, 消费课程, 消费课时, 课时单价, 上课日期, 上课时段, "
            "消费时间, "
            "消费金额, 消费事由, 经手人) values (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)");
        const qint64 slotCount = timeSlots_.size();
        const qint64 memberCount = s_.membersPerClass;
        // Members of a class are distinct students (see Classes), so (plan, slot, member) is a lesson and
        // student. Half the day's lessons at most, so that redrawing stays quick.
        const qint64 lessonsPerDay = qint64(s_.plans) * slotCount * memberCount;
        // Has to be the same day count that SpreadDay works out for a limit of 5000; otherwise the
        // check below would judge a different number of charges per day.
        const int days = std::max(1, s_.lessonCharges / 5000 + 1);
        // With the default size there are 2000 * 6 * 30 = 360,000 possible lessons a day against
        // 4976 charges, so the check passes easily. Without it, a small school with many charges
        // could keep the drawing loop below running forever.
        if (qint64(s_.lessonCharges / days + 1) * 2 > lessonsPerDay) {
            reason_ =
                QStringLiteral("too many lesson charges a day for the plans, time slots and class members");
            return false;
        }
        QSet<qint64> charged;
        QDate chargedDay;
        for (int i = 0; i < s_.lessonCharges; ++i) {
            const QDate day = SpreadDay(i, s_.lessonCharges, 5000);
            // chargedDay starts as a null date, so the first charge always enters here. Forgetting
            // the previous day is right only because SpreadDay never returns to it.
            if (day != chargedDay) {
                charged.clear();
                chargedDay = day;
            }
            int plan, slot, member;
            // Plan, slot and member are packed into one number. With 6 slots and 30 members, plan
            // 3, slot 2, member 5 gives (3 * 6 + 2) * 30 + 5 = 605, and no other triple gives the
            // same. At most half the numbers are taken, so fewer than two draws are needed on
            // average.
            do {
                plan = Uniform(0, s_.plans - 1);
                slot = Uniform(0, int(slotCount) - 1);
                member = Uniform(0, int(memberCount) - 1);
            } while (!Insert(charged, (plan * slotCount + slot) * memberCount + member));
            const int hours = Uniform(1, 3);
            // Prices lie between 40.0 and 200.0 in steps of a tenth. The amount is rounded to two
            // decimals, so a price of 123.4 for 3 hours is stored as 370.2 without a binary
            // remainder.
            const double price = Uniform(400, 2000) / 10.0;
            if (!Exec(insert,
                      {LedgerKey(QStringLiteral("X"), day, sequences), members_[planClasses_[plan]][member],
                       plans_[plan], hours, price, day, timeSlots_[slot],
                       QDateTime(day, QTime(Uniform(8, 20), 0)), std::round(price * hours * 100.0) / 100.0,
                       QStringLiteral("听课消费"), QStringLiteral("admin")}))
                return false;
        }
        return true;
    }

    // True when the value was not in the set yet.
    static bool Insert(QSet<qint64>& set, qint64 value) {
        // QSet::insert does not say whether the value was new, so the size before and after tells
        // it.
        const qsizetype before = set.size();
        set.insert(value);
        return set.size() != before;
    }

    bool TeachingRecords() {
        QHash<QDate, int> sequences;
        const QString insert = QStringLiteral(
            "insert into 教师教学记录表 (教学记录号, 授课教师, 教学课程, 教学时数, 授课日期, 授课学期, "
            "教学时段, 经手人) "
            "values (?, ?, ?, ?, ?, ?, ?, ?)");
        for (int i = 0; i < s_.teachingRecords; ++i) {
            const QDate day = SpreadDay(i, s_.teachingRecords, 5000);
            // Teacher and semester are looked up through the drawn plan, so a record agrees with
            // its plan. Only the time slot is drawn freely.
            const int plan = Uniform(0, s_.plans - 1);
            if (!Exec(insert, {LedgerKey(QStringLiteral("J"), day, sequences), planTeachers_[plan],
                               plans_[plan], Uniform(1, 3), day, classSemesters_[planClasses_[plan]],
                               Pick(timeSlots_), QStringLiteral("admin")}))
                return false;
        }
        return true;
    }

    bool Purchases() {
        QHash<QDate, int> sequences;
        const QString insert = QStringLiteral(
            "insert into 学生非课程消费记录表 (消费记录号, 消费学期, 消费时间, 消费人, 消费商品, 消费数量, "
            "商品单价, "
            "商品总价, 优惠金额, 消费金额, 消费事由, 经手人) values (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)");
        const QStringList goods = {"教材", "练习册", "文具套装", "校服", "书包"};
        // No discount is given, so the total price and the amount paid are both price * quantity,
        // and Balances() subtracts the latter.
        for (int i = 0; i < s_.purchases; ++i) {
            const QDate day = SpreadDay(i, s_.purchases, 5000);
            const int quantity = Uniform(1, 5);
            const double price = Uniform(10, 200);
            if (!Exec(insert, {LedgerKey(QStringLiteral("F"), day, sequences), Pick(semesters_), day,
                               Pick(students_), Pick(goods), quantity, price, price * quantity, 0.0,
                               price * quantity, QStringLiteral("购买"), QStringLiteral("admin")}))
                return false;
        }
        return true;
    }

    // Balance is top-ups less lesson charges less purchases: 500 - 120 - 0 = 380. The sum over no
    // rows is null and would turn the whole difference null, hence each coalesce. Charges are
    // drawn without regard to top-ups, so a balance can be negative.
    bool Balances(QString* error) {
        const StatementResult r = c_.ExecuteStatement(QStringLiteral(
            "update 学生信息表 set 充值余额 = coalesce((select sum(充值金额) from 充值记录表 where 充值人 = "
            "学生信息表.学生编号), 0)"
            " - coalesce((select sum(消费金额) from 消费记录表 where 消费人 = 学生信息表.学生编号), 0)"
            " - coalesce((select sum(消费金额) from 学生非课程消费记录表 where 消费人 = "
            "学生信息表.学生编号), 0)"));
        if (!r.ok) *error = r.error;
        return r.ok;
    }

    // Held by reference, so the connection has to outlive the generator.
    Connection& c_;
    SchoolSize s_;
    std::mt19937 random_;
    QStringList students_, teachers_, plans_, courses_, semesters_, timeSlots_, rooms_, types_, institutions_,
        classes_;
    QStringList classSemesters_, planTeachers_;
    QList<int> planClasses_;
    // Student numbers by class index, then by position in the class; Charges() draws that
    // position.
    QList<QStringList> members_;
    QString reason_;  // why a step failed when no statement did
};

}  // namespace

// The path is fixed at compile time through CORVANTA_RESOURCE_DIR. A file that cannot be opened
// gives a null string and no message.
QString SqliteCreationScript() {
    QFile file(QStringLiteral(CORVANTA_RESOURCE_DIR "/sqldb.sqlite.sql"));
    if (!file.open(QIODevice::ReadOnly)) return {};
    return QString::fromUtf8(file.readAll());
}

bool GenerateSchool(Connection& connection, const SchoolSize& size, QString* error) {
    const StatementResult created = connection.ExecuteScript(SqliteCreationScript());
    if (!created.ok) {
        *error = created.error;
        return false;
    }
    // A fresh file written in one go: a cache that holds the indexes, no waits for the disk.
    connection.ExecuteStatement(QStringLiteral("pragma cache_size = -262144"));
    connection.ExecuteStatement(QStringLiteral("pragma synchronous = off"));
    return Generator(connection, size).Run(error);
}

bool OpenOrGenerateSchool(Connection& connection, const QString& path) {
    return OpenOrGenerateSchool(connection, path, SchoolSize());
}

bool OpenOrGenerateSchool(Connection& connection, const QString& path, const SchoolSize& size) {
    // Asked before connecting, because opening an SQLite database can create the file and the
    // answer would then always be yes.
    const bool exists = QFile::exists(path);
    if (!connection.ConnectSqlite(path)) {
        std::printf("cannot open %s\n", qPrintable(path));
        return false;
    }
    // An existing file is used as it stands, without comparing it with size. After changing
    // SchoolSize, delete the file to get a school of the new size.
    if (exists) return true;
    std::printf("generating %s ...\n", qPrintable(path));
    QString error;
    if (GenerateSchool(connection, size, &error)) return true;
    std::printf("generation failed: %s\n", qPrintable(error));
    return false;
}
