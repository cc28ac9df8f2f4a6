/*
 * Tests Snapshot::save and Snapshot::load, which store a ResultSet in a SQLite file and read it
 * back. Rows are built here from optional strings so that NULL, empty text and text stay distinct,
 * and after a round trip they are compared cell by cell. The tests cover large lists, chunked
 * storage with a value bigger than a chunk, the earlier one-row-per-row layout and replacing an
 * existing snapshot. Each failed save or load must throw a DbError naming the file and leave the
 * folder as it was. The last tests go through WorkingList to check that a snapshot with other
 * columns, or rows lacking K_O_D, is refused without harm.
 */
#include "worklist/Snapshot.h"

#include "core/Connection.h"
#include "core/DbError.h"
#include "core/Statement.h"
#include "support/FakePlatform.h"
#include "support/ListSession.h"
#include "support/OkvedSuite.h"
#include "support/TestInstallation.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <cstdint>
#include <gtest/gtest.h>
#include <optional>
#include <string>
#include <vector>

using namespace zedo;

namespace {

// A value as the tests write it: nullopt is NULL.
using Cell = std::optional<std::string>;
using Row = std::vector<Cell>;

// nullopt is appended as a null with no data, while an empty string is a non-null value of length
// 0, so the two stay apart in the ResultSet.
ResultSet makeRows(const QStringList& columns, const std::vector<Row>& rows) {
    ResultSet rs(columns);
    for (const Row& row : rows) {
        for (const Cell& cell : row)
            rs.appendValue(cell ? cell->data() : nullptr, cell ? int(cell->size()) : 0, !cell);
        rs.endRow();
    }
    return rs;
}

Row rowOf(const ResultSet& rs, int r) {
    Row row;
    for (int c = 0; c < rs.columnCount(); ++c) {
        int len = 0;
        const char* p = rs.data(r, c, &len);
        // isNull decides before the bytes are used, so a NULL never comes back as "".
        row.push_back(rs.isNull(r, c) ? Cell() : Cell(std::string(p, std::size_t(len))));
    }
    return row;
}

void expectSameRows(const ResultSet& expected, const ResultSet& actual) {
    EXPECT_EQ(expected.columns(), actual.columns());
    // The counts are asserted rather than just expected, so the loop below never reads past either
    // set.
    ASSERT_EQ(expected.rowCount(), actual.rowCount());
    ASSERT_EQ(expected.columnCount(), actual.columnCount());
    for (int r = 0; r < expected.rowCount(); ++r)
        EXPECT_EQ(rowOf(expected, r), rowOf(actual, r)) << "row " << r;
}

// Every entry under the folder, relative to it: what a save left behind.
QStringList entriesIn(const QString& folder) {
    QStringList out;
    // Hidden entries and subfolders are included, so a leftover journal or temporary file would
    // show up.
    QDirIterator it(folder, QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden,
                    QDirIterator::Subdirectories);
    while (it.hasNext())
        out << QDir(folder).relativeFilePath(it.next());
    out.sort();
    return out;
}

QByteArray contentsOf(const QString& path) {
    QFile f(path);
    // Returns empty for a file that cannot be opened, so a missing file compares equal before and
    // after a load.
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

void writeFile(const QString& path, const QByteArray& bytes) {
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    // The count written is checked, so a short write fails here and not later in a confusing way.
    ASSERT_EQ(f.write(bytes), bytes.size());
}

// Expects a DbError whose message names the file.
template <typename F> void expectDbErrorNaming(const QString& path, F&& action) {
    try {
        action();
        // Reached only if the action did not throw.
        ADD_FAILURE() << "no DbError for " << path.toStdString();
    } catch (const DbError& e) {
        // The path is looked for in native separator form.
        EXPECT_TRUE(e.message().contains(QDir::toNativeSeparators(path)))
            << e.message().toStdString();
    }
}

// Rows out of order on purpose, so that a sort anywhere on the way would show.
ResultSet mixedRows() {
    // Besides Cyrillic and NULLs, the values hold line breaks, quotes, SQL comment marks and the
    // literal text "NULL", which must not come back as a real NULL. One column is named rowid,
    // like SQLite's own row number.
    return makeRows(
        {QStringLiteral("Код"), QStringLiteral("Наименование \"полное\""), QStringLiteral("rowid"),
         QStringLiteral("Примечание")},
        {
            {"62.01", "Разработка компьютерного программного обеспечения", "3", ""},
            {"01", "РАЗДЕЛ A", std::nullopt, std::nullopt},
            {"", "", "", ""},
            {"10.11.1", "строка 1\nстрока 2\r\n\"кавычки\" и 'апострофы'; --", "1", "NULL"},
            {"01.11", std::nullopt, "2", "ёЁ ЃЇ \t "},
        });
}

} // namespace

TEST(SnapshotTest, RoundTripKeepsValuesColumnsAndOrder) {
    const struct {
        const char* name;
        ResultSet rows;
    } cases[] = {
        {"Cyrillic, NULL, empty text, line breaks and quotes", mixedRows()},
        {"columns without rows", makeRows({QStringLiteral("Код"), QStringLiteral("Имя")}, {})},
        // No value has a byte, so the rows hold no text at all.
        {"only empty texts and NULLs",
         makeRows({QStringLiteral("A"), QStringLiteral("B")},
                  {{"", std::nullopt}, {std::nullopt, ""}, {"", ""}})},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QTemporaryDir dir;
        ASSERT_TRUE(dir.isValid());
        // A fresh folder for each case, so entriesIn sees only this case's files.
        const QString path = dir.filePath(QStringLiteral("Undo.db"));

        Snapshot::save(c.rows, path);
        const auto loaded = Snapshot::load(path);

        ASSERT_TRUE(loaded);
        expectSameRows(c.rows, *loaded);
        // Only the snapshot remains, with no journal or temporary file.
        EXPECT_EQ(entriesIn(dir.path()), QStringList{QStringLiteral("Undo.db")});
    }
}

TEST(SnapshotTest, LargeListRoundTrips) {
    constexpr int Rows = 200000;
    const QStringList columns{QStringLiteral("K"), QStringLiteral("N"),    QStringLiteral("L"),
                              QStringLiteral("P"), QStringLiteral("Прим"), QStringLiteral("S")};
    // Each value follows from its row number; codes are scrambled, so not sorted.
    auto expectedRow = [](int r) {
        // Row 1 gets code 7919, and row 26 gets 205894 % 200000 = 5894. Because 7919 has no factor
        // 2 or 5 in common with 200000, every code from 0 to 199999 appears exactly once, out of
        // order.
        const int scrambled = int((std::int64_t(r) * 7919) % Rows);
        // Column P is NULL on every third row, Прим is empty text on every seventh, and S is "x"
        // in every row.
        return Row{std::to_string(scrambled),
                   "Наименование позиции номер " + std::to_string(r),
                   std::to_string(r % 5),
                   r % 3 == 0 ? Cell() : Cell(std::to_string(r / 3)),
                   r % 7 == 0 ? Cell("") : Cell("примечание\n" + std::to_string(r)),
                   Cell("x")};
    };
    ResultSet rows(columns);
    for (int r = 0; r < Rows; ++r) {
        for (const Cell& cell : expectedRow(r))
            rows.appendValue(cell ? cell->data() : nullptr, cell ? int(cell->size()) : 0, !cell);
        rows.endRow();
    }

    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("Exit.db"));
    Snapshot::save(rows, path);
    const auto loaded = Snapshot::load(path);

    ASSERT_TRUE(loaded);
    EXPECT_EQ(loaded->columns(), columns);
    ASSERT_EQ(loaded->rowCount(), Rows);
    // Every 997th row is compared (0, 997, …, 199400); the last row, which the step misses, is
    // checked on its own.
    for (int r = 0; r < Rows; r += 997)
        EXPECT_EQ(rowOf(*loaded, r), expectedRow(r)) << "row " << r;
    EXPECT_EQ(rowOf(*loaded, Rows - 1), expectedRow(Rows - 1));
}

TEST(SnapshotTest, SavingOverAnExistingSnapshotReplacesIt) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("Undo.db"));
    const ResultSet second = makeRows({QStringLiteral("Код")}, {{"99"}});

    Snapshot::save(mixedRows(), path);
    // The first snapshot has 5 rows and 4 columns and the second has 1 and 1, so any leftover from
    // the first would show.
    Snapshot::save(second, path);

    expectSameRows(second, *Snapshot::load(path));
    EXPECT_EQ(entriesIn(dir.path()), QStringList{QStringLiteral("Undo.db")});
}

TEST(SnapshotTest, FailedSaveThrowsAndLeavesWhatWasThere) {
    enum class Before { Nothing, Folder, GoodSnapshot };
    const struct {
        const char* name;
        QString relativePath;
        Before before;
        ResultSet rows;
    } cases[] = {
        {"folder does not exist", QStringLiteral("нет такой папки/Undo.db"), Before::Nothing,
         mixedRows()},
        {"path is a folder", QStringLiteral("Undo.db"), Before::Folder, mixedRows()},
        // The file cannot hold two columns whose names differ only in case; the
        // failure comes after the temporary file was started.
        {"rows the file cannot hold, over a good snapshot", QStringLiteral("Undo.db"),
         Before::GoodSnapshot, makeRows({QStringLiteral("Kod"), QStringLiteral("KOD")}, {})},
    };
    const ResultSet good = makeRows({QStringLiteral("Код")}, {{"01"}, {"02"}});
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QTemporaryDir dir;
        ASSERT_TRUE(dir.isValid());
        const QString path = dir.filePath(c.relativePath);
        if (c.before == Before::Folder) {
            // The path itself is made a folder, so the save cannot put a file there.
            ASSERT_TRUE(QDir(dir.path()).mkdir(c.relativePath));
        }
        if (c.before == Before::GoodSnapshot)
            Snapshot::save(good, path);
        // Taken after the setup, so the comparison below covers only what the failed save did.
        const QStringList entriesBefore = entriesIn(dir.path());

        expectDbErrorNaming(path, [&] { Snapshot::save(c.rows, path); });

        EXPECT_EQ(entriesIn(dir.path()), entriesBefore);
        if (c.before == Before::Folder) {
            // The folder at the path has not been replaced by a file.
            EXPECT_TRUE(QFileInfo(path).isDir());
        }
        if (c.before == Before::GoodSnapshot)
            expectSameRows(good, *Snapshot::load(path));
    }
}

TEST(SnapshotTest, LoadingAnythingButASnapshotThrows) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    auto pathOf = [&](const char* name) { return dir.filePath(QString::fromUtf8(name)); };

    // A zero-byte file.
    writeFile(pathOf("empty.db"), {});
    QByteArray noise(4096, '\0');
    // A fixed seed gives the same pseudo-random bytes on every run, so a failure reproduces.
    unsigned state = 12345;
    for (char& b : noise) {
        state = state * 1103515245u + 12345u;
        // Each byte is the top 8 bits of the state.
        b = char(state >> 24);
    }
    writeFile(pathOf("noise.db"), noise);
    {
        Connection db;
        // A valid SQLite database that Snapshot did not make.
        db.open(pathOf("foreign.db"), Connection::Mode::Create);
        db.exec(QStringLiteral("CREATE TABLE Codes (K TEXT, N TEXT)"));
        db.exec(QStringLiteral("INSERT INTO Codes VALUES ('01', 'Раздел')"));
    }
    Snapshot::save(mixedRows(), pathOf("later.db"));
    {
        // A snapshot written by a later version of the program.
        Connection db;
        db.open(pathOf("later.db"), Connection::Mode::ReadWrite);
        // A version number one above what Snapshot writes must be refused.
        db.exec(QStringLiteral("UPDATE zedo_snapshot SET version = version + 1"));
    }

    // missing.db is never created, so the load must also fail on a path with no file.
    for (const char* name : {"missing.db", "empty.db", "noise.db", "foreign.db", "later.db"}) {
        SCOPED_TRACE(name);
        const QString path = pathOf(name);
        const QByteArray before = contentsOf(path);
        expectDbErrorNaming(path, [&] { Snapshot::load(path); });
        // A failed load must leave the file byte for byte as it was.
        EXPECT_EQ(contentsOf(path), before) << "loading changed the file";
    }
    // The failed load must not create the missing file either.
    EXPECT_FALSE(QFileInfo::exists(pathOf("missing.db")));
}

TEST(SnapshotTest, ASnapshotOfTheEarlierLayoutStillLoads) {
    // One table row per list row, a column per value: what the program wrote
    // before, so the list a user left at exit survives the update.
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("Exit.db"));
    {
        Connection db;
        db.open(path, Connection::Mode::Create);
        db.exec(QStringLiteral("CREATE TABLE zedo_snapshot (version INTEGER NOT NULL)"));
        db.exec(QStringLiteral("INSERT INTO zedo_snapshot VALUES (1)"));
        db.exec(QStringLiteral(
            "CREATE TABLE zedo_rows (zedo_row INTEGER PRIMARY KEY, \"K_O_D\" TEXT, \"N\" TEXT)"));
        // Rows are inserted out of zedo_row order (1, 0, 2); the expected order 01, 02, А shows
        // that the result follows zedo_row, not the order of insertion.
        db.exec(QStringLiteral("INSERT INTO zedo_rows VALUES (1, '02', NULL), (0, '01', ''), "
                               "(2, 'А', 'Раздел')"));
    }
    // NULL and empty text stay apart in the old layout too: zedo_row 0 holds '' and zedo_row 1
    // holds NULL.
    const ResultSet expected = makeRows({QStringLiteral("K_O_D"), QStringLiteral("N")},
                                        {{"01", ""}, {"02", std::nullopt}, {"А", "Раздел"}});
    expectSameRows(expected, *Snapshot::load(path));

    // Read a part at a time, the rows are the same, in the same order, for both layouts.
    const QString later = dir.filePath(QStringLiteral("later.db"));
    Snapshot::save(expected, later);
    for (const QString& file : {path, later}) {
        ResultSet joined(expected.columns());
        // This load takes the expected columns and hands the rows over in parts through the
        // callback; the parts are appended in the order they arrive.
        Snapshot::load(file, expected.columns(), [&](const ResultSet& part) {
            for (int r = 0; r < part.rowCount(); ++r) {
                for (int c = 0; c < part.columnCount(); ++c) {
                    int len = 0;
                    const char* p = part.data(r, c, &len);
                    // Data, length and the null flag are copied together, so a NULL stays NULL.
                    joined.appendValue(p, len, part.isNull(r, c));
                }
                joined.endRow();
            }
        });
        expectSameRows(expected, joined);
    }
}

TEST(SnapshotTest, ChunksHoldWholeRowsWhateverTheirSize) {
    // Rows are packed into chunks of a few megabytes: a value larger than a chunk,
    // rows on both sides of it and many rows across chunk ends must all come back.
    const std::string huge(9 << 20, 'z');
    std::vector<Row> rows;
    for (int r = 0; r < 30000; ++r) {
        // About 200 bytes a row over 30,000 rows, so many rows fall across chunk ends; P is NULL
        // in every ordinary row.
        rows.push_back({std::to_string(r), std::string(200, char('a' + r % 26)), Cell()});
        if (r == 10)
            rows.push_back({"huge", huge, Cell("")});
    }
    const ResultSet expected =
        makeRows({QStringLiteral("K"), QStringLiteral("N"), QStringLiteral("P")}, rows);
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("Exit.db"));
    Snapshot::save(expected, path);
    {
        Connection db;
        db.open(path, Connection::Mode::ReadOnly);
        // zedo_rows holds one table row per chunk, so a count of at least 3 means the data was
        // split.
        Statement count(db, QStringLiteral("SELECT count(*) FROM zedo_rows"));
        ASSERT_TRUE(count.step());
        EXPECT_GE(count.integer(0), 3) << "the rows did not span several chunks";
    }
    expectSameRows(expected, *Snapshot::load(path));

    // A chunk cut short by a byte is not read as rows.
    {
        Connection db;
        db.open(path, Connection::Mode::ReadWrite);
        // Drops the last byte of the first chunk's rows value.
        db.exec(QStringLiteral("UPDATE zedo_rows SET rows = substr(rows, 1, length(rows) - 1) "
                               "WHERE chunk = 0"));
    }
    // The shortened chunk must make the load throw with the file named.
    expectDbErrorNaming(path, [&] { Snapshot::load(path); });
}

namespace {

// The top level of a small classifier, ready for snapshots of its own and of others.
class SnapshotColumnsTest : public OkvedSuite {
protected:
    // The classifier's rows with the columns rearranged: each entry names a column
    // of the classifier, or is a column of its own (filled with "x").
    ResultSet rearranged(const QStringList& columns) const {
        // The classifier's current rows, as the session's list holds them.
        const auto rows = session.list.rows();
        ResultSet out(columns);
        for (int r = 0; r < rows->rowCount(); ++r) {
            for (const QString& column : columns) {
                // A column the classifier lacks gets an index below 0 and is filled with "x".
                const int c = rows->columnIndex(column);
                out.appendValue(c < 0 ? QStringLiteral("x") : rows->text(r, c));
            }
            out.endRow();
        }
        return out;
    }
};

} // namespace

TEST_F(SnapshotColumnsTest, SnapshotWithOtherColumnsIsRefusedAndTheListStays) {
    WorkingList& work = session.work;
    const QStringList own = session.list.fieldNames();
    // K_O_D is first, so dropping the first column removes the code and swapping columns 0 and 1
    // moves it.
    ASSERT_EQ(own.first(), QStringLiteral("K_O_D"));
    QStringList withoutCode = own;
    withoutCode.removeFirst();
    QStringList swapped = own;
    swapped.swapItemsAt(0, 1);
    const struct {
        const char* name;
        QStringList columns;
    } cases[] = {
        {"without K_O_D", withoutCode},
        {"K_O_D and INTERPRET swapped", swapped},
        {"an extra column", own + QStringList{QStringLiteral("EXTRA")}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Snapshot::save(rearranged(c.columns), work.exitPath());
        // Loading with the classifier's own columns must refuse each of these arrangements.
        expectDbErrorNaming(work.exitPath(), [&] { Snapshot::load(work.exitPath(), own); });

        work.setCodeSets(work.UnmarkedCodes(), CodeSet::fromLiteral(QStringLiteral("('A')")));
        // The restore fails and logs an error naming the snapshot path.
        EXPECT_FALSE(work.RestoreExitSnapshot());
        EXPECT_TRUE(takeErrorLog().contains(QDir::toNativeSeparators(work.exitPath())));
        // The list still shows the top level, A and C.
        EXPECT_EQ(session.codes(), QStringList({"A", "C"})); // the top level, as before
        EXPECT_EQ(session.list.fieldNames(), own);
        session.list.first();
        work.ToggleMark(true); // read K_O_D of the list's own rows
        // The first row's code is A, read from the list's own rows and not from the refused
        // snapshot.
        EXPECT_EQ(session.marked(), QStringList{"A"});
        // Cleared so that the next case starts with nothing marked.
        work.UnmarkAll();
    }

    // Letter case aside, the classifier's own columns in order load.
    QStringList lower;
    for (const QString& column : own)
        lower << column.toLower();
    Snapshot::save(rearranged(lower), work.exitPath());
    EXPECT_TRUE(work.RestoreExitSnapshot());
}

TEST_F(SnapshotColumnsTest, RowsWithoutTheCodeColumnFailSafely) {
    WorkingList& work = session.work;
    QStringList withoutCode = session.list.fieldNames();
    withoutCode.removeFirst();
    auto rows = std::make_shared<ResultSet>(rearranged(withoutCode));
    // Rows lacking K_O_D go into the working list directly, without the column check of
    // Snapshot::load.
    work.replaceRows(rows);
    session.list.first();
    // Each reader of K_O_D throws DbError rather than reading some other column.
    EXPECT_THROW(work.ToggleMark(false), DbError);
    EXPECT_THROW(work.CollectMarkedCodes(), DbError);
    EXPECT_THROW(session.list.fieldText(QStringLiteral("K_O_D")), DbError);
    EXPECT_THROW(rows->column(QStringLiteral("K_O_D")), DbError);
    // Out-of-range indexes throw as well: column -1, row rowCount and column columnCount.
    EXPECT_THROW(rows->text(0, -1), DbError);
    EXPECT_THROW(rows->text(rows->rowCount(), 0), DbError);
    EXPECT_THROW(rows->isNull(0, rows->columnCount()), DbError);
}
