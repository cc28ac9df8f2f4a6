#include "core/Statement.h"
#include "core/Connection.h"
#include "core/DbError.h"
#include "core/Query.h"

#include <functional>
#include <gtest/gtest.h>
#include <sqlite3.h>

using namespace zedo;

namespace {

class StatementTest : public ::testing::Test {
protected:
    void SetUp() override {
        db.open(QStringLiteral(":memory:"), Connection::Mode::Create);
        // A without a type keeps each value's own type, so typeof() shows how it was bound.
        db.exec(QStringLiteral("CREATE TABLE T (A, B INTEGER)"));
        db.exec(QStringLiteral("INSERT INTO T VALUES ('x', 1), ('y', 2), (NULL, 3)"));
    }

    // The values of column A, in rowid order, NULL as "<null>".
    QStringList columnA() {
        Statement s(db, QStringLiteral("SELECT A FROM T ORDER BY rowid"));
        QStringList out;
        while (s.step())
            out << (s.isNull(0) ? QStringLiteral("<null>") : s.text(0));
        return out;
    }

    Connection db;
};

} // namespace

// SQLite reads a mark left without a value as NULL, which matches nothing: a statement
// missing a value would quietly give no rows. It must refuse to run instead.
TEST_F(StatementTest, MissingValuesRefuseToRunInsteadOfGivingNoRows) {
    const QString sql = QStringLiteral("SELECT B FROM T WHERE A = ? OR B = ?");
    for (int bound = 0; bound < 2; ++bound) {
        SCOPED_TRACE(bound);
        Statement s(db, sql);
        EXPECT_EQ(s.parameterCount(), 2);
        if (bound == 1)
            s.bindText(QStringLiteral("x"));
        try {
            s.step();
            ADD_FAILURE() << "no error";
        } catch (const DbError& e) {
            EXPECT_TRUE(
                e.message().contains(QStringLiteral("нужно значений: 2, передано: %1").arg(bound)))
                << e.message().toStdString();
        }
    }

    // Through a query: a forgotten addValue is an error, not an empty list.
    Query q(&db);
    q.addLine(sql);
    q.addValue(QStringLiteral("x"));
    EXPECT_THROW(q.open(), DbError);
    EXPECT_FALSE(q.isOpen());
    EXPECT_THROW(q.execute(), DbError);
    q.addValue(3);
    q.open();
    EXPECT_EQ(q.recordCount(), 2);
}

TEST_F(StatementTest, ResetAsksForEveryValueAgain) {
    Statement insert(db, QStringLiteral("INSERT INTO T (A, B) VALUES (?, ?)"));
    insert.bindText(QStringLiteral("z"));
    insert.bindInt(4);
    insert.execute();
    insert.reset();
    // The values of the row before do not carry over.
    insert.bindText(QStringLiteral("w"));
    EXPECT_THROW(insert.execute(), DbError);
    EXPECT_EQ(columnA(), QStringList({"x", "y", "<null>", "z"}));
}

// Each bind is checked: a value past the last mark, or one the connection cannot take,
// is reported where it is bound.
TEST_F(StatementTest, AFailedBindIsReported) {
    {
        Statement s(db, QStringLiteral("SELECT A FROM T WHERE B = ?"));
        s.bindInt(1);
        try {
            s.bindText(QStringLiteral("extra"));
            ADD_FAILURE() << "no error";
        } catch (const DbError& e) {
            EXPECT_EQ(e.code(), SQLITE_RANGE);
            EXPECT_TRUE(e.message().contains(QStringLiteral("Значение 2 не передано")))
                << e.message().toStdString();
        }
        // The values bound before stay usable.
        ASSERT_TRUE(s.step());
        EXPECT_EQ(s.text(0), QStringLiteral("x"));
    }
    {
        sqlite3_limit(db.handle(), SQLITE_LIMIT_LENGTH, 100);
        Statement s(db, QStringLiteral("SELECT A FROM T WHERE A = ?"));
        try {
            s.bindText(QString(200, u'a'));
            ADD_FAILURE() << "no error";
        } catch (const DbError& e) {
            EXPECT_EQ(e.code(), SQLITE_TOOBIG);
        }
        EXPECT_EQ(s.boundCount(), 0);
    }
    // A query with more values than marks fails the same way.
    Query q(&db);
    q.addLine(QStringLiteral("SELECT A FROM T WHERE B = ?"));
    q.addValue(1);
    q.addValue(2);
    EXPECT_THROW(q.open(), DbError);
}

TEST_F(StatementTest, ValuesKeepNullEmptyTextAndNumbersApart) {
    Statement insert(db, QStringLiteral("INSERT INTO T (A, B) VALUES (?, ?)"));
    const QByteArray kept = QByteArrayLiteral("статично");
    struct Row {
        std::function<void()> bindA;
        const char* expected;
    } rows[] = {
        {[&] { insert.bindText(QString()); }, ""}, // a null QString is the empty text
        {[&] { insert.bindStaticText(kept.constData(), int(kept.size())); }, "статично"},
        {[&] { insert.bindStaticText(nullptr, 0); }, ""},
        {[&] { insert.bindNull(); }, "<null>"},
        {[&] { insert.bind(QVariant()); }, "<null>"},
        {[&] { insert.bind(QVariant(42)); }, "42"},
        {[&] { insert.bind(QVariant(QStringLiteral("Ёж"))); }, "Ёж"},
    };
    for (const Row& r : rows) {
        r.bindA();
        insert.bindInt(9);
        insert.execute();
        insert.reset();
    }
    QStringList expected{"x", "y", "<null>"};
    for (const Row& r : rows)
        expected << QString::fromUtf8(r.expected);
    EXPECT_EQ(columnA(), expected);

    Statement typed(db, QStringLiteral("SELECT typeof(A) FROM T WHERE B = 9 ORDER BY rowid"));
    QStringList types;
    while (typed.step())
        types << typed.text(0);
    EXPECT_EQ(types, QStringList({"text", "text", "text", "null", "null", "integer", "text"}));
}

TEST_F(StatementTest, StatementsTheDatabaseRefusesAreReported) {
    struct Case {
        const char* sql;
        const char* message;
    } cases[] = {
        {"SELECT nothing FROM T", "no such column"},
        {"SELECT A FROM Missing", "no such table"},
        {"  -- only a comment", "пустой запрос"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.sql);
        try {
            Statement s(db, QString::fromUtf8(c.sql));
            ADD_FAILURE() << "no error";
        } catch (const DbError& e) {
            EXPECT_TRUE(e.message().contains(QString::fromUtf8(c.message)))
                << e.message().toStdString();
        }
    }
    Connection closed;
    EXPECT_THROW(Statement(closed, QStringLiteral("SELECT 1")), DbError);
    // A step the database refuses.
    db.exec(QStringLiteral("CREATE TABLE U (K TEXT PRIMARY KEY)"));
    Statement insert(db, QStringLiteral("INSERT INTO U VALUES (?)"));
    insert.bindText(QStringLiteral("a"));
    insert.execute();
    insert.reset();
    insert.bindText(QStringLiteral("a"));
    EXPECT_THROW(insert.execute(), DbError);
}
