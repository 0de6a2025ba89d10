#include "SchoolGenerator.h"

#include <QDate>
#include <QFile>
#include <QStringList>
#include <random>

#include "Database.h"

namespace {

const QStringList kSurnames = {"王", "李", "张", "刘", "陈", "杨", "黄", "赵", "吴", "周",
                               "徐", "孙", "马", "朱", "胡", "郭", "何", "高", "林", "罗"};
const QStringList kGiven = {"伟", "芳", "娜", "敏", "静", "丽",   "强", "磊", "军",   "洋",   "勇",  "艳",
                            "杰", "娟", "涛", "明", "超", "秀英", "华", "慧", "子涵", "浩然", "欣怡"};
const QStringList kCourses = {"数学", "语文", "英语", "物理", "化学", "生物", "钢琴", "书法", "美术", "编程"};
const QStringList kReasons = {"学费充值", "续费", "寒假班预存", "暑假班预存", "活动优惠充值"};

class Generator {
  public:
    Generator(Connection& c, const SchoolSize& s) : c_(c), s_(s), random_(s.seed) {}

    bool Run(QString* error) {
        Transaction transaction(c_);
        if (!Codes() || !Teachers() || !Students() || !Plans() || !TopUps() || !Charges() || !Purchases()) {
            *error = c_.LastError();
            return false;
        }
        if (!transaction.Commit()) {
            *error = c_.LastError();
            return false;
        }
        return Balances(error);
    }

  private:
    int Uniform(int low, int high) { return std::uniform_int_distribution<int>(low, high)(random_); }
    QString Name() {
        return kSurnames[Uniform(0, kSurnames.size() - 1)] + kGiven[Uniform(0, kGiven.size() - 1)];
    }
    QString Pick(const QStringList& list) { return list[Uniform(0, list.size() - 1)]; }
    QDate Day() { return QDate(2024, 1, 1).addDays(Uniform(0, 700)); }
    bool Exec(const QString& sql, const QVariantList& values) { return c_.ExecuteStatement(sql, values).ok; }

    bool Codes() {
        for (int i = 0; i < kCourses.size(); ++i) {
            if (!Exec(QStringLiteral("insert into 课程信息表 (课程编号, 课程名称) values (?, ?)"),
                      {QStringLiteral("KC%1").arg(i + 1, 3, 10, QChar(u'0')), kCourses[i]}))
                return false;
        }
        for (int i = 0; i < 4; ++i) {
            if (!Exec(QStringLiteral("insert into 学期信息表 (学期编号, 学期名称) values (?, ?)"),
                      {QStringLiteral("XQ%1").arg(i + 1, 3, 10, QChar(u'0')),
                       QStringLiteral("%1学年第%2学期").arg(2024 + i / 2).arg(i % 2 + 1)}))
                return false;
        }
        return true;
    }

    bool Teachers() {
        for (int i = 0; i < s_.teachers; ++i) {
            const QString number = QStringLiteral("J2024%1%2")
                                       .arg(i / 999 + 1, 2, 10, QChar(u'0'))
                                       .arg(i % 999 + 1, 3, 10, QChar(u'0'));
            teachers_.append(number);
            if (!Exec(QStringLiteral(
                          "insert into 教师信息表 (教师编号, 姓名, 性别, 所属机构, 课时费标准, 手机号码) "
                          "values (?, ?, ?, ?, ?, ?)"),
                      {number, Name(), Uniform(0, 1) ? QStringLiteral("男") : QStringLiteral("女"),
                       QStringLiteral("总校教学部"), Uniform(80, 300),
                       QStringLiteral("139%1").arg(Uniform(10000000, 99999999))}))
                return false;
        }
        return true;
    }

    bool Students() {
        for (int i = 0; i < s_.students; ++i) {
            const QString number = QStringLiteral("2024%1%2")
                                       .arg(i / 9999 + 1, 2, 10, QChar(u'0'))
                                       .arg(i % 9999 + 1, 4, 10, QChar(u'0'));
            students_.append(number);
            if (!Exec(
                    QStringLiteral("insert into 学生信息表 (学生编号, 姓名, 性别, 出生日期, 入学日期, 类别, "
                                   "手机号码, 所属机构, 优惠方式, 优惠值, 删除状态) values (?, ?, ?, ?, ?, "
                                   "?, ?, ?, ?, ?, ?)"),
                    {number, Name(), Uniform(0, 1) ? QStringLiteral("男") : QStringLiteral("女"),
                     QDate(2008, 1, 1).addDays(Uniform(0, 3650)), Day(), QStringLiteral("LB001"),
                     QStringLiteral("138%1").arg(Uniform(10000000, 99999999)), QStringLiteral("总校"),
                     QStringLiteral("无"), 1.0, Uniform(0, 50) == 0 ? QStringLiteral("已删除") : QString()}))
                return false;
        }
        return true;
    }

    bool Plans() {
        for (int i = 0; i < s_.plans; ++i) {
            const QString number = QStringLiteral("P2024%1%2")
                                       .arg(i / 999 + 1, 2, 10, QChar(u'0'))
                                       .arg(i % 999 + 1, 3, 10, QChar(u'0'));
            plans_.append(number);
            const int hours = Uniform(20, 80);
            if (!Exec(QStringLiteral(
                          "insert into 排课计划表 (排课号, 所属学期, 授课对象, 授课教师, 课程, 总课时数, "
                          "剩余时数, 开始日期, 结束日期, 课时学费, 课时酬金, 状态) "
                          "values (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
                      {number, QStringLiteral("XQ001"), QStringLiteral("B2024010001"), Pick(teachers_),
                       QStringLiteral("KC%1").arg(Uniform(1, kCourses.size()), 3, 10, QChar(u'0')), hours,
                       hours, QDate(2024, 2, 1), QDate(2024, 7, 1), Uniform(50, 200), Uniform(80, 300),
                       QStringLiteral("执行中")}))
                return false;
        }
        return true;
    }

    // Ledger keys: letter, yyyyMMdd, a 4-digit daily sequence.
    QString LedgerKey(const QString& letter, const QDate& day, QHash<QDate, int>& sequences) {
        return letter + day.toString(QStringLiteral("yyyyMMdd")) +
               QStringLiteral("%1").arg(++sequences[day], 4, 10, QChar(u'0'));
    }

    QDate SpreadDay(int index, int count, int perDayLimit) {
        // Enough days that no day runs past its 9999 keys.
        const int days = std::max(1, count / perDayLimit + 1);
        return QDate(2024, 1, 1).addDays(index % days);
    }

    bool TopUps() {
        QHash<QDate, int> sequences;
        for (int i = 0; i < s_.topUps; ++i) {
            const QDate day = SpreadDay(i, s_.topUps, 5000);
            if (!Exec(QStringLiteral(
                          "insert into 充值记录表 (充值流水号, 充值人, 充值时间, 充值金额, 充值事由, 经手人) "
                          "values (?, ?, ?, ?, ?, ?)"),
                      {LedgerKey(QStringLiteral("C"), day, sequences), Pick(students_),
                       QDateTime(day, QTime(Uniform(8, 20), Uniform(0, 59), Uniform(0, 59))),
                       Uniform(2, 60) * 100.0, Pick(kReasons), QStringLiteral("admin")}))
                return false;
        }
        return true;
    }

    bool Charges() {
        QHash<QDate, int> sequences;
        for (int i = 0; i < s_.lessonCharges; ++i) {
            const QDate day = SpreadDay(i, s_.lessonCharges, 5000);
            const int hours = Uniform(1, 3);
            const double price = Uniform(400, 2000) / 10.0;
            if (!Exec(
                    QStringLiteral(
                        "insert into 消费记录表 (消费记录号, 消费人, 消费课程, 消费课时, 课时单价, 上课日期, "
                        "上课时段, 消费时间, 消费金额, 消费事由, 经手人) values (?, ?, ?, ?, ?, ?, ?, ?, ?, "
                        "?, ?)"),
                    {LedgerKey(QStringLiteral("X"), day, sequences), Pick(students_), Pick(plans_), hours,
                     price, day, QStringLiteral("SD00%1").arg(Uniform(1, 6)),
                     QDateTime(day, QTime(Uniform(8, 20), 0)), std::round(price * hours * 100.0) / 100.0,
                     QStringLiteral("听课消费"), QStringLiteral("admin")}))
                return false;
        }
        return true;
    }

    bool Purchases() {
        QHash<QDate, int> sequences;
        for (int i = 0; i < s_.purchases; ++i) {
            const QDate day = SpreadDay(i, s_.purchases, 5000);
            const int quantity = Uniform(1, 5);
            const double price = Uniform(10, 200);
            if (!Exec(
                    QStringLiteral(
                        "insert into 学生非课程消费记录表 (消费记录号, 消费学期, 消费时间, 消费人, 消费商品, "
                        "消费数量, 商品单价, 商品总价, 优惠金额, 消费金额, 经手人) "
                        "values (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
                    {LedgerKey(QStringLiteral("F"), day, sequences), QStringLiteral("XQ001"), day,
                     Pick(students_), QStringLiteral("教材"), quantity, price, price * quantity, 0.0,
                     price * quantity, QStringLiteral("admin")}))
                return false;
        }
        return true;
    }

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

    Connection& c_;
    SchoolSize s_;
    std::mt19937 random_;
    QStringList students_, teachers_, plans_;
};

}  // namespace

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
    return Generator(connection, size).Run(error);
}
