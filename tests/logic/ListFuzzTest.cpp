/*
 * Fuzz-tests ListFile::read against Reference, a separate reading of the list format. Mutator
 * makes one to three random edits to a valid Windows-1251 list file. Each result is written to a
 * temporary file, read by Reference and by ListFile, and the two readings must agree. A file with
 * NUL bytes must be reported as damaged, and a non-list must carry no damage. A list must be
 * damaged exactly when Reference finds it not whole, and otherwise hold the same code sets. The
 * fixed seed makes the 500 rounds the same on every run.
 */
#include "catalogue/ListFile.h"
#include "support/TestFiles.h"

#include <QRegularExpression>
#include <QStringDecoder>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <random>

using namespace zedo;

namespace {

// The string is split after \xC6 so the 1 that follows is not taken into the hex escape. The
// [Other] section after the list holds a Select that must never be read as the list's.
const QByteArray ValidFile = "; saved by hand\r\n"
                             "[List]\r\n"
                             "Base=OKVED\r\n"
                             "Date=05.03.2009\r\n"
                             "Comment=\xCC\xEE\xE9 \xF1\xEF\xE8\xF1\xEE\xEA\r\n"
                             "Unselect=('01','01.1','02.20','\xC6"
                             "1','16')\r\n"
                             "Select=('A','C')\r\n"
                             "[Other]\r\n"
                             "Select=('X')\r\n";

// What a list file holds by a plain reading of the format, written apart from
// ListFile: whether it is a list at all, whether it is whole, and its sets.
struct Reference {
    bool list = false;  // a section [List] with the key Base
    bool whole = false; // a list whose sets hold everything the file meant
    QByteArray base;
    QStringList unselect, select;

    explicit Reference(const QByteArray& bytes) {
        // A NUL leaves both flags false; the test checks NUL files before it looks at the
        // reference.
        if (bytes.contains('\0'))
            return;
        QList<QByteArray> lines = bytes.split('\n');
        std::map<QByteArray, QByteArray> keys; // lower-case name: value of its first line
        bool inSection = false, seen = false;
        for (QByteArray line : lines) {
            if (line.endsWith('\r'))
                line.chop(1);
            const QByteArray text = blanksTrimmed(line);
            // Only the first [list] header opens the section. Any later line starting with "[",
            // including a second [list], ends it at the break below.
            if (!seen && text.compare("[list]", Qt::CaseInsensitive) == 0) {
                inSection = seen = true;
                continue;
            }
            if (!inSection)
                continue;
            if (text.startsWith('['))
                break;
            // The "=" is found in the untrimmed line. So "; Select=('C')" gives the name ";
            // select" and is not taken for the key.
            const qsizetype equals = line.indexOf('=');
            if (equals < 0)
                continue;
            const QByteArray name = blanksTrimmed(line.left(equals)).toLower();
            // A key that appears twice keeps the value of its first line.
            if (!keys.count(name))
                keys[name] = blanksTrimmed(line.mid(equals + 1));
        }
        if (!keys.count("base"))
            return;
        list = true;
        base = keys["base"];
        // Base alone makes a list, but both sets must be present, even if empty, for it to be
        // whole.
        if (!keys.count("unselect") || !keys.count("select"))
            return;
        whole = parse(keys["unselect"], unselect) && parse(keys["select"], select);
    }

    // Trims only space, tab and CR, unlike QByteArray::trimmed, which also strips other
    // whitespace.
    static QByteArray blanksTrimmed(QByteArray text) {
        while (!text.isEmpty() && QByteArray(" \t\r").contains(text.front()))
            text.remove(0, 1);
        while (!text.isEmpty() && QByteArray(" \t\r").contains(text.back()))
            text.chop(1);
        return text;
    }

    // "(", codes in apostrophes joined by ",", ")"; blanks and tabs around codes; a
    // code of printable Windows-1251 characters without an apostrophe.
    static bool parse(const QByteArray& text, QStringList& codes) {
        // An empty value or "()" is an empty set and counts as whole.
        if (text.isEmpty() || text == "()")
            return true;
        static const QRegularExpression set(
            QStringLiteral("^\\([ \\t]*'([^']+)'[ \\t]*(,[ \\t]*'[^']+'[ \\t]*)*\\)$"));
        // fromLatin1 maps each byte to one character, so the pattern checks the raw bytes before
        // decoding. For example, "('01','0" fails because it has no closing ")".
        const QString latin = QString::fromLatin1(text);
        if (!set.match(latin).hasMatch())
            return false;
        for (const char c : text) {
            const uchar b = uchar(c);
            // A set that matches the pattern is still not whole if it holds a control byte other
            // than tab, or 0x7F, or 0x98.
            if ((b < 0x20 && b != '\t') || b == 0x7F || b == 0x98)
                return false;
        }
        QStringDecoder cp1251("windows-1251");
        static const QRegularExpression quoted(QStringLiteral("'([^']+)'"));
        for (const auto& m : quoted.globalMatch(cp1251(text)))
            codes << m.captured(1);
        return true;
    }
};

class Mutator {
public:
    explicit Mutator(unsigned seed) : m_random(seed) {}

    QByteArray mutate(QByteArray b) {
        const int steps = 1 + below(3);
        for (int s = 0; s < steps; ++s)
            step(b);
        return b;
    }

private:
    // Returns 0 to n-1, and 0 when n is zero or negative.
    int below(int n) { return n <= 0 ? 0 : int(m_random() % unsigned(n)); }

    void step(QByteArray& b) {
        // Format tokens inserted at random positions to split keys, sets, headers and line
        // endings.
        static const QByteArray special[] = {"'",
                                             ",",
                                             "(",
                                             ")",
                                             "\r\n",
                                             "\n",
                                             "\r",
                                             " ",
                                             "\t",
                                             QByteArray(1, '\0'),
                                             "=",
                                             "[",
                                             "\x98",
                                             "\x01",
                                             "Select=('Z')\r\n",
                                             "''",
                                             "\xC0",
                                             "[list]\r\n",
                                             "Unselect=\r\n"};
        // at runs from 0 to size so an insert can append; the bit flip wraps it with % to stay
        // inside.
        const int at = below(int(b.size()) + 1);
        switch (below(7)) {
        case 0: // flip a bit
            if (!b.isEmpty())
                b[at % b.size()] = char(b[at % b.size()] ^ char(1 << below(8)));
            break;
        // Cases 1 and 2 both insert, so an insertion is chosen with chance 2/7, twice that of each
        // other edit.
        case 1:
        case 2:
            b.insert(at, special[below(int(std::size(special)))]);
            break;
        case 3:
            b.remove(at, 1 + below(4));
            break;
        case 4:
            b.truncate(at);
            break;
        case 5: { // a line dropped
            const qsizetype start = b.lastIndexOf('\n', at - 1) + 1;
            const qsizetype end = b.indexOf('\n', at);
            // If no newline follows at, end is -1 and the line is kept. Otherwise the line is
            // removed together with its newline.
            if (end > start)
                b.remove(start, end + 1 - start);
            break;
        }
        default: // a line zeroed
        {
            const qsizetype start = b.lastIndexOf('\n', at - 1) + 1;
            const qsizetype end = b.indexOf('\n', at);
            // The line keeps its length and newline, and its bytes become NULs.
            if (end > start)
                b.replace(start, end - start, QByteArray(end - start, '\0'));
            break;
        }
        }
    }

    std::mt19937 m_random;
};

} // namespace

// Damaged list files, a few hundred of them from one seed: each is read whole, with
// exactly the codes it holds, or is known to be damaged; never a part taken for
// the whole.
TEST(ListFuzz, DamagedListsAreReadWholeOrKnownDamaged) {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("fuzz.lst"));
    // The unmutated file must read whole with five Unselect codes, or every later comparison would
    // rest on a broken reference.
    const Reference valid(ValidFile);
    ASSERT_TRUE(valid.whole);
    ASSERT_EQ(valid.unselect.size(), 5);

    Mutator mutator(20261213);
    int whole = 0;
    for (int round = 0; round < 500; ++round) {
        const QByteArray bytes = mutator.mutate(ValidFile);
        SCOPED_TRACE(round);
        SCOPED_TRACE(bytes.toPercentEncoding(",.:;=()[] \r\n'").toStdString());
        writeFile(path, bytes);
        const Reference ref(bytes);
        const ListFile::Contents c = ListFile::read(path, QStringLiteral("OKVED"));
        // Damage must be reported through damage; the read itself never fails.
        ASSERT_TRUE(c.readable);
        if (bytes.contains('\0')) {
            EXPECT_TRUE(c.damage.contains(QStringLiteral("нулевые байты")))
                << c.damage.toStdString();
            continue;
        }
        // A file that is not a list must not match the base and must report no damage.
        if (!ref.list) {
            EXPECT_FALSE(c.baseMatches);
            EXPECT_TRUE(c.damage.isEmpty()) << c.damage.toStdString();
            continue;
        }
        // The damage text is empty exactly when the reference finds the list whole.
        EXPECT_EQ(c.damage.isEmpty(), ref.whole) << c.damage.toStdString();
        EXPECT_EQ(c.baseMatches, ref.base == "OKVED");
        // Code sets are compared only for whole lists of the requested base.
        if (!ref.whole || !c.baseMatches)
            continue;
        ++whole;
        EXPECT_EQ(c.Unselect.codes(), ref.unselect);
        EXPECT_EQ(c.Select.codes(), ref.select);
    }
    // The mutations are meant to hit both outcomes.
    EXPECT_GT(whole, 20);
    EXPECT_LT(whole, 480);
}
