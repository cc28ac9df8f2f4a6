#include "core/ui/ZanMain.h"
#include "core/ui/ZedoApplication.h"
#include "support/FakePlatform.h"
#include "support/MainWindowProbe.h"
#include "support/TestFiles.h"
#include "support/TestInstallation.h"
#include "support/WindowTest.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTest>
#include <functional>

using namespace zedo;

namespace {

// Replaces the first line of the file that starts with `line` after the text `after`.
void garbleLine(const QString& path, const QByteArray& after, const QByteArray& line) {
    QByteArray bytes = readFile(path);
    const qsizetype from = bytes.indexOf(line, bytes.indexOf(after));
    QVERIFY(from >= 0);
    bytes.replace(from, bytes.indexOf('\n', from) - from, QByteArray("\x9c\xe2\x00\x17", 4));
    writeFile(path, bytes);
}

void replaceText(const QString& path, const QByteArray& from, const QByteArray& to) {
    QByteArray bytes = readFile(path);
    QVERIFY(bytes.contains(from));
    writeFile(path, bytes.replace(from, to));
}

enum class Outcome {
    Terminated, // no classifier opens
    Kept,       // a classifier opens at its top level; nothing is saved at exit
    Rebuilt,    // the list of Doda.ini's sets; a save at exit writes what was shown
    Unsaveable, // the same, but the save at exit is refused and says why
    FewerMarks, // the saved list with the marks Doda.ini still names
};

} // namespace
Q_DECLARE_METATYPE(Outcome)

// A damaged file at start-up never costs the list saved at the last exit: Doda.ini,
// Exit.db and the list files stay as they are through start and exit, unless the
// user saw the list and chose to save it.
class DamagedStartWindowTest : public WindowTest {
    Q_OBJECT
private slots:
    void init() {
        startWindow({{QStringLiteral("OKVED"), QStringLiteral("OKVED.csv")},
                     {QStringLiteral("TNVD"), QStringLiteral("TNVD.csv")}});
    }
    void cleanup() { finishWindow(); }

    void theSavedListSurvivesADamagedFile_data() {
        QTest::addColumn<QString>("damage");
        QTest::addColumn<QString>("told");
        QTest::addColumn<Outcome>("outcome");
        QTest::newRow("empty ZEDO.ini") << "empty settings"
                                        << "нет раздела [ZEDO]" << Outcome::Terminated;
        QTest::newRow("zeroed ZEDO.ini") << "zeroed settings"
                                         << "нет раздела [ZEDO]" << Outcome::Terminated;
        QTest::newRow("garbled Path of the saved classifier")
            << "garbled path"
            << "не указан путь к базе классификатора" << Outcome::Kept;
        QTest::newRow("[ZEDO] missing") << "no program section"
                                        << "нет раздела [ZEDO]" << Outcome::Kept;
        QTest::newRow("garbled Exit.db")
            << "garbled snapshot"
            << "Не удалось прочитать снимок рабочего списка" << Outcome::Rebuilt;
        QTest::newRow("NULL codes in Exit.db") << "null codes"
                                               << "в строке 2 нет кода" << Outcome::Rebuilt;
        QTest::newRow("Exit.db is a folder") << "snapshot folder"
                                             << "на месте файла папка" << Outcome::Unsaveable;
        QTest::newRow("an apostrophe missing in Select")
            << "apostrophe"
            << "в значении Select" << Outcome::FewerMarks;
        QTest::newRow("Select cut short") << "cut select"
                                          << "в значении Select" << Outcome::FewerMarks;
    }
    void theSavedListSurvivesADamagedFile() {
        QFETCH(QString, damage);
        QFETCH(QString, told);
        QFETCH(Outcome, outcome);
        saveAtExit();
        QVERIFY(QFileInfo(exitPath()).isFile());
        damageFiles(damage);
        if (QTest::currentTestFailed())
            return;
        const auto files = [&] {
            return QList<QByteArray>{readFile(inst->iniFilePath()), readFile(exitPath()),
                                     readFile(listPath()), readFile(inst->settingsPath())};
        };
        const QList<QByteArray> before = files();
        const QStringList saved = {"01", "01.1", "16", "16.10"};

        auto form = std::make_unique<TZanForm>();
        QVERIFY2(fake->errors.filter(told).size() == 1, qPrintable(fake->errors.join(u'|')));
        // A snapshot that could not be taken as saved leaves its cause in the log.
        if (outcome == Outcome::Rebuilt || outcome == Outcome::Unsaveable)
            QVERIFY(!inst->takeErrorLog().isEmpty());
        QCOMPARE(files(), before);
        if (outcome == Outcome::Terminated) {
            QVERIFY(form->terminated());
            form->close(); // no question
            QVERIFY(fake->questions.isEmpty());
            QCOMPARE(files(), before);
            return;
        }
        if (outcome == Outcome::Kept) {
            QCOMPARE(markedCodes(*form), QStringList());
            QVERIFY(!shownCodes(*form).contains(QStringLiteral("16.10")));
        } else {
            QCOMPARE(shownCodes(*form), saved);
        }
        const QStringList shownMarks = markedCodes(*form);
        if (outcome == Outcome::FewerMarks)
            QVERIFY(shownMarks.size() < 2);
        else if (outcome != Outcome::Kept)
            QCOMPARE(shownMarks, QStringList({"01.1", "16.10"}));

        fake->answers = {Platform::Answer::Yes};
        const bool closed = form->close();
        if (outcome == Outcome::Kept) {
            QVERIFY(closed);
            QVERIFY2(fake->errors.last().startsWith(QStringLiteral("Список не сохранен: ")),
                     qPrintable(fake->errors.last()));
            QCOMPARE(files(), before);
            QVERIFY(!QFileInfo::exists(inst->root() + QStringLiteral("/Exit.db")));
            return;
        }
        if (outcome == Outcome::Unsaveable) {
            QVERIFY(!closed);
            QVERIFY2(fake->errors.last().contains(QDir::toNativeSeparators(exitPath()) +
                                                  QStringLiteral(": на его месте папка")),
                     qPrintable(fake->errors.last()));
            fake->answers = {Platform::Answer::No};
            QVERIFY(form->close());
            QCOMPARE(files(), before);
            return;
        }
        // The user saw the list and chose to save it: the next start shows it again.
        QVERIFY(closed);
        form.reset();
        fake->errors.clear();
        TZanForm again;
        QVERIFY2(fake->errors.isEmpty(), qPrintable(fake->errors.join(u'|')));
        QCOMPARE(shownCodes(again), saved);
        QCOMPARE(markedCodes(again), shownMarks);
    }

private:
    QString exitPath() const { return inst->workFolder() + QStringLiteral("Exit.db"); }
    QString listPath() const { return inst->dataDir() + QStringLiteral("/Лесные коды.lst"); }

    // A run that ends with "Да": codes 01 and 16 unmarked, 01.1 and 16.10 marked.
    void saveAtExit() {
        {
            TZanForm form;
            inside(form).work().setCodeSets(CodeSet::fromCodes({"01", "16"}),
                                            CodeSet::fromCodes({"01.1", "16.10"}));
            inside(form).work().RebuildList();
            inside(form).work().RestoreMarks();
            fake->answers = {Platform::Answer::Yes};
            QVERIFY(form.close());
        }
        QVERIFY(readFile(inst->iniFilePath()).contains("Select=('01.1','16.10')"));
        // The list only in the plain pair, as the earlier program left it: the files
        // damaged below are the ones the start reads.
        QVERIFY(QDir(inst->configDir() + QStringLiteral("/OKVED")).removeRecursively());
        QVERIFY(QDir(inst->workFolder() + QStringLiteral("OKVED")).removeRecursively());
        writeFile(listPath(), "[List]\r\nBase=OKVED\r\nUnselect=('02')\r\nSelect=('16')\r\n");
        QCOMPARE(fake->questions, QStringList{QStringLiteral("Сохранить текущий список?")});
        QVERIFY(fake->messages.isEmpty() && fake->errors.isEmpty());
        fake->questions.clear();
    }

    void damageFiles(const QString& damage) {
        const QString settings = inst->settingsPath();
        if (damage == QLatin1String("empty settings")) {
            writeFile(settings, {});
        } else if (damage == QLatin1String("zeroed settings")) {
            writeFile(settings, QByteArray(readFile(settings).size(), '\0'));
        } else if (damage == QLatin1String("garbled path")) {
            garbleLine(settings, "[ZEDO\\OKVED]", "Path=");
        } else if (damage == QLatin1String("no program section")) {
            replaceText(settings, "[ZEDO]\n", QByteArray("[\x8f\x13\x00O]\n", 7));
        } else if (damage == QLatin1String("garbled snapshot")) {
            QByteArray bytes = readFile(exitPath());
            writeFile(exitPath(), bytes.replace(0, 16, "garbage garbage!"));
        } else if (damage == QLatin1String("null codes")) {
            QVERIFY(dropSnapshotCodes(exitPath(), true));
        } else if (damage == QLatin1String("snapshot folder")) {
            QVERIFY(QFile::remove(exitPath()));
            QVERIFY(QDir().mkpath(exitPath()));
        } else if (damage == QLatin1String("apostrophe")) {
            replaceText(inst->iniFilePath(), "Select=('01.1','16.10')", "Select=('01.1,'16.10')");
        } else if (damage == QLatin1String("cut select")) {
            replaceText(inst->iniFilePath(), "Select=('01.1','16.10')", "Select=('01.1','16");
        } else {
            QFAIL(qPrintable(damage));
        }
    }
};

int main(int argc, char** argv) {
    ZedoApplication app(argc, argv);
    DamagedStartWindowTest t;
    return QTest::qExec(&t, argc, argv);
}

#include "DamagedStartWindowTest.moc"
