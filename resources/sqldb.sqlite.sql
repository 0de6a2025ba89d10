-- Creation script of the embedded SQLite database: the same tables and columns as sqldb.db, with the
-- same declared type names, from which the program derives each column's display type.
-- Every statement is guarded, so the script may run again on an existing database.

-- The built-in administrator; its row comes with this script.
CREATE TABLE IF NOT EXISTS 管理员表 (
    用户名称 nvarchar(50) NOT NULL PRIMARY KEY,
    用户密码 nvarchar(255)
);

-- Ordinary users and their twelve rights.
CREATE TABLE IF NOT EXISTS 用户权限信息表 (
    用户编号 nvarchar(10) NOT NULL PRIMARY KEY,
    用户名称 nvarchar(50),
    用户密码 nvarchar(255),
    用户职位 nvarchar(50),
    系统设置 bit NOT NULL DEFAULT 0,
    用户管理 bit NOT NULL DEFAULT 0,
    数据备份 bit NOT NULL DEFAULT 0,
    数据恢复 bit NOT NULL DEFAULT 0,
    系统初始化 bit NOT NULL DEFAULT 0,
    学生管理 bit NOT NULL DEFAULT 0,
    教师管理 bit NOT NULL DEFAULT 0,
    教学班管理 bit NOT NULL DEFAULT 0,
    授课计划管理 bit NOT NULL DEFAULT 0,
    课堂签到管理 bit NOT NULL DEFAULT 0,
    课时复核管理 bit NOT NULL DEFAULT 0,
    财务数据管理 bit NOT NULL DEFAULT 0
);

-- The school's name, one row.
CREATE TABLE IF NOT EXISTS 使用单位 (
    使用单位 nvarchar(200)
);

CREATE TABLE IF NOT EXISTS 学生类别表 (
    学生类别号 nvarchar(20) NOT NULL PRIMARY KEY,
    学生类别名 nvarchar(50)
);

CREATE TABLE IF NOT EXISTS 教师类别表 (
    教师类别号 nvarchar(20) NOT NULL PRIMARY KEY,
    教师类别名 nvarchar(50)
);

CREATE TABLE IF NOT EXISTS 学期信息表 (
    学期编号 nvarchar(20) NOT NULL PRIMARY KEY,
    学期名称 nvarchar(50)
);

CREATE TABLE IF NOT EXISTS 时间段信息表 (
    时段号 nvarchar(20) NOT NULL PRIMARY KEY,
    时段名 nvarchar(50),
    起始时刻 nvarchar(20),
    截止时刻 nvarchar(20)
);

CREATE TABLE IF NOT EXISTS 课程信息表 (
    课程编号 nvarchar(20) NOT NULL PRIMARY KEY,
    课程名称 nvarchar(100)
);

CREATE TABLE IF NOT EXISTS 课室信息表 (
    课室编号 nvarchar(20) NOT NULL PRIMARY KEY,
    课室名称 nvarchar(50),
    课室位置 nvarchar(100)
);

CREATE TABLE IF NOT EXISTS 授课类型选项表 (
    类型号 nvarchar(20) NOT NULL PRIMARY KEY,
    类型名 nvarchar(50)
);

-- The institution tree; TreeCode is the path of node numbers.
CREATE TABLE IF NOT EXISTS 管理机构信息表 (
    ID INTEGER PRIMARY KEY AUTOINCREMENT,
    本ID int NOT NULL UNIQUE,
    父ID int,
    机构名称 nvarchar(100),
    负责人 nvarchar(50),
    联系电话 nvarchar(50),
    传真号码 nvarchar(50),
    邮政编码 nvarchar(20),
    通信地址 nvarchar(200),
    TreeCode nvarchar(400)
);

CREATE TABLE IF NOT EXISTS 教学班信息表 (
    班ID INTEGER PRIMARY KEY AUTOINCREMENT,
    班号 nvarchar(20) NOT NULL UNIQUE,
    班名 nvarchar(100),
    备注 nvarchar(500)
);

-- A student's membership of a class in one semester.
CREATE TABLE IF NOT EXISTS 学生与班级关系表 (
    生班ID INTEGER PRIMARY KEY AUTOINCREMENT,
    所属学期 nvarchar(20) NOT NULL,
    教学班 nvarchar(20) NOT NULL,
    学生号 nvarchar(20) NOT NULL
);

CREATE UNIQUE INDEX IF NOT EXISTS UX_学生与班级关系表_学期学生班级 ON 学生与班级关系表 (所属学期, 学生号, 教学班);

CREATE INDEX IF NOT EXISTS IX_学生与班级关系表_学生号 ON 学生与班级关系表 (学生号);

CREATE INDEX IF NOT EXISTS IX_学生与班级关系表_教学班 ON 学生与班级关系表 (教学班);

-- Students; 删除状态 '已删除' marks a soft-deleted row. 自定编号 and 身份证号 stay free of
-- constraints: the editor tests them and the empty text occurs many times.
CREATE TABLE IF NOT EXISTS 学生信息表 (
    学生编号 nvarchar(20) NOT NULL UNIQUE,
    自定编号 nvarchar(50),
    姓名 nvarchar(50),
    身份证号 nvarchar(30),
    出生日期 datetime,
    入学日期 datetime,
    性别 nvarchar(10),
    民族 nvarchar(20),
    文化基础 nvarchar(50),
    来源学校 nvarchar(100),
    类别 nvarchar(20),
    手机号码 nvarchar(50),
    备用电话 nvarchar(50),
    家庭电话 nvarchar(50),
    QQ号码 nvarchar(30),
    微信账号 nvarchar(50),
    电子邮箱 nvarchar(100),
    家长姓名 nvarchar(50),
    家长联系方式 nvarchar(100),
    家庭住址 nvarchar(200),
    所属机构 nvarchar(500),
    备注 nvarchar(500),
    优惠方式 nvarchar(10),
    优惠值 float,
    照片 varbinary,
    充值余额 money NOT NULL DEFAULT 0,
    删除状态 nvarchar(10),
    学生ID INTEGER PRIMARY KEY AUTOINCREMENT,
    所在年级 nvarchar(20),
    所在班 nvarchar(50),
    在读状态 nvarchar(10)
);

CREATE INDEX IF NOT EXISTS IX_学生信息表_自定编号 ON 学生信息表 (自定编号);

CREATE INDEX IF NOT EXISTS IX_学生信息表_身份证号 ON 学生信息表 (身份证号);

-- Top-ups; 充值人 is the student's 学生编号.
CREATE TABLE IF NOT EXISTS 充值记录表 (
    充值ID INTEGER PRIMARY KEY AUTOINCREMENT,
    充值流水号 nvarchar(20) NOT NULL UNIQUE,
    充值人 nvarchar(20),
    充值时间 datetime,
    充值金额 money,
    充值事由 nvarchar(200),
    经手人 nvarchar(50),
    充值学期 nvarchar(20)
);

CREATE INDEX IF NOT EXISTS IX_充值记录表_充值人 ON 充值记录表 (充值人);

-- Day ranges of the financial data window.
CREATE INDEX IF NOT EXISTS IX_充值记录表_充值时间 ON 充值记录表 (充值时间);

-- The totals of the financial data window (and of a day range), read from the index alone.
CREATE INDEX IF NOT EXISTS IX_充值记录表_充值时间金额 ON 充值记录表 (充值时间, 充值金额);

-- Cash journal, one income entry per top-up. 对应流水号 is not unique: a deleted top-up
-- keeps its entry, and its number may be drawn again.
CREATE TABLE IF NOT EXISTS 财务明细表 (
    发生时间 datetime,
    收入 money,
    对方信息 nvarchar(100),
    经手人 nvarchar(50),
    对应流水号 nvarchar(20)
);

CREATE INDEX IF NOT EXISTS IX_财务明细表_对应流水号 ON 财务明细表 (对应流水号);

-- Non-lesson purchases.
CREATE TABLE IF NOT EXISTS 学生非课程消费记录表 (
    ID INTEGER PRIMARY KEY AUTOINCREMENT,
    消费记录号 nvarchar(20) NOT NULL UNIQUE,
    消费学期 nvarchar(20),
    消费时间 datetime,
    消费人 nvarchar(20),
    消费商品 nvarchar(100),
    消费数量 int,
    商品单价 money,
    商品总价 money,
    优惠金额 money,
    消费金额 money,
    消费事由 nvarchar(200),
    经手人 nvarchar(50)
);

CREATE INDEX IF NOT EXISTS IX_学生非课程消费记录表_消费人 ON 学生非课程消费记录表 (消费人);

CREATE INDEX IF NOT EXISTS IX_学生非课程消费记录表_消费时间 ON 学生非课程消费记录表 (消费时间);

-- The semester filter of the financial data window.
CREATE INDEX IF NOT EXISTS IX_学生非课程消费记录表_消费学期 ON 学生非课程消费记录表 (消费学期);

-- The totals of the financial data window (and of a day range), read from the index alone.
CREATE INDEX IF NOT EXISTS IX_学生非课程消费记录表_消费时间金额 ON 学生非课程消费记录表 (消费时间, 消费金额);

-- Lesson charges; 消费课程 is the plan's 排课号.
CREATE TABLE IF NOT EXISTS 消费记录表 (
    消费ID INTEGER PRIMARY KEY AUTOINCREMENT,
    消费记录号 nvarchar(20) NOT NULL UNIQUE,
    消费人 nvarchar(20),
    消费课程 nvarchar(20),
    消费课时 decimal(10,2),
    课时单价 money,
    上课日期 datetime,
    上课时段 nvarchar(20),
    消费时间 datetime,
    消费金额 money,
    消费事由 nvarchar(200),
    经手人 nvarchar(50)
);

CREATE INDEX IF NOT EXISTS IX_消费记录表_消费人 ON 消费记录表 (消费人);

CREATE INDEX IF NOT EXISTS IX_消费记录表_消费课程 ON 消费记录表 (消费课程);

CREATE INDEX IF NOT EXISTS IX_消费记录表_上课日期 ON 消费记录表 (上课日期);

-- The totals of the financial data window (and of a day range), read from the index alone.
CREATE INDEX IF NOT EXISTS IX_消费记录表_上课日期金额 ON 消费记录表 (上课日期, 消费课时, 消费金额);
-- One charge per student for one lesson: plan, slot attended, day. A second scan or a second
-- workstation is refused by the database itself. NULLs count as distinct here, as the filter on SQL
-- Server makes them.
CREATE UNIQUE INDEX IF NOT EXISTS UX_消费记录表_课程时段日期学生 ON 消费记录表 (消费课程, 上课时段, 上课日期, 消费人);

-- Teachers; 删除状态 '已删除' marks a soft-deleted row.
CREATE TABLE IF NOT EXISTS 教师信息表 (
    教师编号 nvarchar(20) NOT NULL PRIMARY KEY,
    自定编号 nvarchar(50),
    姓名 nvarchar(50),
    身份证号 nvarchar(30),
    性别 nvarchar(10),
    出生日期 datetime,
    民族 nvarchar(20),
    类别 nvarchar(20),
    来源单位 nvarchar(100),
    所属机构 nvarchar(500),
    月薪标准 money,
    课时费标准 money,
    备注 nvarchar(500),
    当前学历 nvarchar(20),
    当前学位 nvarchar(20),
    毕业专业 nvarchar(100),
    毕业学校 nvarchar(100),
    手机号码 nvarchar(50),
    备用电话 nvarchar(50),
    家庭电话 nvarchar(50),
    QQ号码 nvarchar(30),
    微信账号 nvarchar(50),
    电子邮箱 nvarchar(100),
    现居住地 nvarchar(200),
    照片 varbinary,
    删除状态 nvarchar(10)
);

-- Teaching plans; 剩余时数 follows the teaching records.
CREATE TABLE IF NOT EXISTS 排课计划表 (
    排课ID INTEGER PRIMARY KEY AUTOINCREMENT,
    排课号 nvarchar(20) NOT NULL UNIQUE,
    所属学期 nvarchar(20),
    授课对象 nvarchar(20),
    授课教师 nvarchar(20),
    课程 nvarchar(20),
    授课类型 nvarchar(20),
    总课时数 decimal(10,2),
    剩余时数 decimal(10,2),
    开始日期 datetime,
    结束日期 datetime,
    课时学费 money,
    课时酬金 money,
    备注 nvarchar(500),
    排课人 nvarchar(50),
    状态 nvarchar(10),
    复核情况 nvarchar(10),
    课室 nvarchar(20)
);

CREATE INDEX IF NOT EXISTS IX_排课计划表_授课对象 ON 排课计划表 (授课对象);

CREATE INDEX IF NOT EXISTS IX_排课计划表_授课教师 ON 排课计划表 (授课教师);

-- Weekly lessons of a plan.
CREATE TABLE IF NOT EXISTS 每周课程安排表 (
    周计划号 nvarchar(20) NOT NULL PRIMARY KEY,
    对应排课号 nvarchar(20),
    周几 nvarchar(10),
    教学时段 nvarchar(20),
    所在教室 nvarchar(20)
);

CREATE INDEX IF NOT EXISTS IX_每周课程安排表_对应排课号 ON 每周课程安排表 (对应排课号);

-- Lessons given by a teacher; 教学课程 is the plan's 排课号.
CREATE TABLE IF NOT EXISTS 教师教学记录表 (
    教学记录ID INTEGER PRIMARY KEY AUTOINCREMENT,
    教学记录号 nvarchar(20) NOT NULL UNIQUE,
    授课教师 nvarchar(20),
    教学课程 nvarchar(20),
    教学时数 decimal(10,2),
    授课日期 datetime,
    授课学期 nvarchar(20),
    教学时段 nvarchar(20),
    备注 nvarchar(500),
    经手人 nvarchar(50)
);

CREATE INDEX IF NOT EXISTS IX_教师教学记录表_教学课程 ON 教师教学记录表 (教学课程);

CREATE INDEX IF NOT EXISTS IX_教师教学记录表_授课教师 ON 教师教学记录表 (授课教师);

CREATE INDEX IF NOT EXISTS IX_教师教学记录表_授课日期 ON 教师教学记录表 (授课日期);

-- The totals of the financial data window (and of a day range), read from the index alone.
CREATE INDEX IF NOT EXISTS IX_教师教学记录表_授课日期时数 ON 教师教学记录表 (授课日期, 教学课程, 教学时数);

-- Covering indexes of the look-ups the lists join: a number with the names shown for it, so a join
-- (or a keyword that narrows the small table first) reads the index and never the table's rows.
CREATE INDEX IF NOT EXISTS IX_学生信息表_学生编号姓名 ON 学生信息表 (学生编号, 姓名, 身份证号, 所属机构);

CREATE INDEX IF NOT EXISTS IX_教师信息表_教师编号姓名 ON 教师信息表 (教师编号, 姓名, 身份证号, 所属机构);

CREATE INDEX IF NOT EXISTS IX_排课计划表_排课号课程 ON 排课计划表 (排课号, 课程, 授课类型, 授课教师, 所属学期, 课时酬金);

CREATE INDEX IF NOT EXISTS IX_课程信息表_课程编号名称 ON 课程信息表 (课程编号, 课程名称);

CREATE INDEX IF NOT EXISTS IX_授课类型选项表_类型号名 ON 授课类型选项表 (类型号, 类型名);

CREATE INDEX IF NOT EXISTS IX_时间段信息表_时段号名 ON 时间段信息表 (时段号, 时段名);

CREATE INDEX IF NOT EXISTS IX_学期信息表_学期编号名称 ON 学期信息表 (学期编号, 学期名称);

-- The administrator's password is set when the program first starts.
INSERT OR IGNORE INTO 管理员表 (用户名称, 用户密码) VALUES ('admin', '');
