#include "browse/ui/TextViewForm.h"
#include "catalogue/CatalogueChange.h"
#include "catalogue/CatalogueEntriesModel.h"
#include "catalogue/CatalogueStore.h"
#include "catalogue/SqliteCatalogueStore.h"
#include "catalogue/ui/CatList.h"
#include "catalogue/ui/Commentary.h"
#include "catalogue/ui/FCopyFile.h"
#include "core/Connection.h"
#include "core/ui/ZanMain.h"
#include "core/ui/ZedoApplication.h"
#include "search/CodeSearch.h"
#include "search/FoundCodesModel.h"
#include "search/ui/SearchCode.h"
#include "support/BindMount.h"
#include "support/FakePlatform.h"
#include "support/MainWindowProbe.h"
#include "support/TestFiles.h"
#include "support/TestInstallation.h"
#include "support/WindowTest.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QScreen>
#include <QSignalSpy>
#include <QStatusBar>
#include <QTableView>
#include <QTest>
#include <QTextEdit>
#include <functional>
#include <future>
#include <sys/stat.h>
#include <thread>

using namespace zedo;

// The catalogue window as the main window opens it: saved lists loaded, viewed,
// found, deleted, copied and moved; saved reports opened in the main window.
class CatalogueWindowTest : public WindowTest {
    Q_OBJECT
private slots:
    void init() {
        startWindow({{QStringLiteral("OKVED"), QStringLiteral("OKVED.csv")}});
        showMainWindow();
        folder = inst->root() + QStringLiteral("/мои списки");
        QDir().mkpath(folder);
        setList(QStringLiteral("('A','01','C')"), QStringLiteral("('01')"));
        fake->onDialog = [this](QDialog* dialog) { return answerDialog(dialog); };
    }
    void cleanup() { finishWindow(); }

    // "Заменить" brings back the saved codes with their marks, "Отменить" the list
    // before; an intersection that shares nothing leaves the list and says so.
    void loadingRestoresListAndUndo() {
        saveList(QStringLiteral("Выборка"));
        setList(QStringLiteral("('02','16')"), QStringLiteral("('16')"));
        const QStringList before = sets();
        QCOMPARE(before, (QStringList{"02", "16"}));

        openLists([](TListCatalog* c) {
            QCOMPARE(c->StatusPanel0->text(), QStringLiteral("Режим: Заменить"));
            QCOMPARE(c->StatusPanel1->text(), QStringLiteral("Количество списков: 1"));
            QTest::keyClick(c->DBGrid1, Qt::Key_Return);
        });
        QCOMPARE(fake->dialogs.last(), QStringLiteral("Каталог списков"));
        QVERIFY(fake->messages.isEmpty());
        QCOMPARE(sets(), (QStringList{"A,C", "01"}));

        inside(form).MUndoClick();
        QCOMPARE(sets(), before);

        // Codes 02 and 16 are not in the saved list.
        openLists([](TListCatalog* c) {
            c->MMc->trigger();
            QCOMPARE(c->StatusPanel0->text(), QStringLiteral("Режим: Пересечь"));
            c->OpenCurrentEntry();
        });
        QCOMPARE(fake->messages,
                 QStringList{"Результирующий список пуст.\r\nБудет восстановлен текущий"});
        QCOMPARE(sets(), before);

        // The next showing starts over in "Заменить". A list of another classifier
        // is refused whole, to load and to view, and the window stays.
        const QString foreign = folder + QStringLiteral("/Чужой.lst");
        writeFile(foreign, "[List]\r\nBase=TNVD\r\nUnselect=('02')\r\nSelect=\r\n");
        CatalogueEntry entry = CatalogueEntry::fromFileName(foreign);
        entry.Keyword = QStringLiteral("OKVED");
        entry.Type = CatalogueEntry::ListType;
        inside(form).catalogue().registerEntry(entry);
        openLists([&](TListCatalog* c) {
            QCOMPARE(c->StatusPanel0->text(), QStringLiteral("Режим: Заменить"));
            QVERIFY(c->MMr->isChecked());
            QSignalSpy closed(c, &QDialog::finished);
            c->selectRow(rowOf(c, foreign));
            c->OpenCurrentEntry();
            QCOMPARE(fake->messages.size(), 2);
            QVERIFY(fake->messages.last().contains(QStringLiteral("Список не загружен")));
            c->MSViewClick();
            QCOMPARE(fake->messages.size(), 3);
            QVERIFY(!c->DBGrid1->isHidden());
            QCOMPARE(closed.count(), 0);
            c->MExitClick();
            QCOMPARE(closed.count(), 1);
        });
        QCOMPARE(sets(), before);
        QCOMPARE(fake->messages.size(), 3);
    }

    // A file deleted by hand is offered for removal (No keeps the row, Yes drops
    // it); "Удалить" drops the row and the file; an empty catalogue offers nothing.
    void deletingEntries() {
        // Nothing saved yet: no rows, and opening does nothing.
        openLists([](TListCatalog* c) {
            QCOMPARE(c->StatusPanel1->text(), QStringLiteral("Количество списков: 0"));
            QSignalSpy closed(c, &QDialog::finished);
            c->OpenCurrentEntry();
            c->MSDelClick();
            c->MSViewClick();
            QCOMPARE(closed.count(), 0);
            QVERIFY(!c->DBGrid1->isHidden());
            c->MExitClick();
        });
        QVERIFY(fake->questions.isEmpty());
        const QString first = saveList(QStringLiteral("Первый"));
        const QString second = saveList(QStringLiteral("Второй"));
        const QString third = saveList(QStringLiteral("Третий"));
        QFile::remove(first);
        const QString prompt =
            QStringLiteral("Список был удален с диска вручную.\r\nУдалить его из каталога?");

        openLists([&](TListCatalog* c) {
            c->selectRow(rowOf(c, first));
            fake->answers = {Platform::Answer::No};
            c->OpenCurrentEntry();
            QCOMPARE(fake->questions, QStringList{prompt});
            QCOMPARE(c->DataSource2->count(), 3);

            fake->answers = {Platform::Answer::Yes};
            c->MSViewClick();
            QCOMPARE(c->DataSource2->count(), 2);
            QCOMPARE(rowOf(c, first), -1);
            QCOMPARE(c->StatusPanel1->text(), QStringLiteral("Количество списков: 2"));

            c->selectRow(rowOf(c, second));
            fake->answers = {Platform::Answer::No};
            c->MSDelClick();
            QVERIFY(QFile::exists(second));
            fake->answers = {Platform::Answer::Yes};
            c->MSDelClick();
            QCOMPARE(fake->questions.last(),
                     QStringLiteral("Удалить файл %1 ?").arg(QDir::toNativeSeparators(second)));
            QVERIFY(!QFile::exists(second));
            QCOMPARE(rowOf(c, second), -1);
            QCOMPARE(c->StatusPanel1->text(), QStringLiteral("Количество списков: 1"));
            c->MExitClick();
        });
        const auto entries =
            inside(form).catalogue().SelectEntries("OKVED", CatalogueEntry::ListType);
        QCOMPARE(entries.size(), std::size_t(1));
        QCOMPARE(entries[0].fullFileName(), third);
        QVERIFY(QFile::exists(third));
    }

    // A list of an older edition names codes this classifier lacks: loading it says
    // how many and which (all of them in the details), loads the rest and leaves the
    // file as it was; a list with none of its codes here is not loaded at all.
    void aListOfAnotherEditionLoadsWhatTheClassifierHas() {
        const QString older = saveList(QStringLiteral("Прежняя редакция"));
        const QString gone = saveList(QStringLiteral("Ничего не осталось"));
        writeFile(older, "[List]\r\nBase=OKVED\r\nDate=01.01.2020\r\nComment=\r\n"
                         "Unselect=('A','99.99','C')\r\nSelect=('01','ZZ')\r\n");
        writeFile(gone, "[List]\r\nBase=OKVED\r\nDate=01.01.2020\r\nComment=\r\n"
                        "Unselect=('99.99')\r\nSelect=('ZZ')\r\n");
        const QByteArray bytes = readFile(older);
        setList(QStringLiteral("('02','16')"), QStringLiteral("('16')"));
        const QStringList before = sets();

        openLists([&](TListCatalog* c) {
            c->selectRow(rowOf(c, gone));
            c->OpenCurrentEntry();
            QCOMPARE(fake->messages.size(), 1);
            QVERIFY2(fake->messages[0].contains(
                         QStringLiteral("нет ни одного кода списка Ничего не осталось.lst")),
                     qPrintable(fake->messages[0]));
            QVERIFY(!c->DBGrid1->isHidden());
            c->selectRow(rowOf(c, older));
            c->OpenCurrentEntry();
        });
        QCOMPARE(fake->messages.size(), 2);
        QVERIFY2(fake->messages[1].contains(
                     QStringLiteral("нет 2 из 5 кодов списка Прежняя редакция.lst: '99.99', 'ZZ'")),
                 qPrintable(fake->messages[1]));
        QCOMPARE(fake->details, (QStringList{"99.99\nZZ", "99.99\nZZ"}));
        QVERIFY(fake->questions.isEmpty() && fake->errors.isEmpty());
        QCOMPARE(sets(), (QStringList{"A,C", "01"}));
        QCOMPARE(readFile(older), bytes);

        inside(form).MUndoClick();
        QCOMPARE(sets(), before);
    }

    // "Удалить" removes the file only when its entry went: a refused entry keeps its
    // file and says so (the reason logged); a file that cannot be removed (a folder
    // of its name here, which no one can unlink) is named once its entry has gone.
    void aDeletionSaysWhatFailed() {
        const QString kept = saveList(QStringLiteral("Оставить"));
        const QString stuck = saveList(QStringLiteral("Застрявший"));
        QFile::remove(stuck);
        QDir().mkpath(stuck);
        inside(form).session().ADOConnection2.exec(
            QStringLiteral("CREATE TRIGGER refuse BEFORE DELETE ON "
                           "Catalogue BEGIN SELECT RAISE(ABORT, "
                           "'refused'); END"));
        openLists([&](TListCatalog* c) {
            c->selectRow(rowOf(c, kept));
            fake->answers = {Platform::Answer::Yes};
            c->MSDelClick();
            QVERIFY(QFile::exists(kept));
            QVERIFY(rowOf(c, kept) >= 0);
            QCOMPARE(
                fake->errors,
                QStringList{
                    CatalogueChange::DeleteFailed +
                    QStringLiteral("\r\nФайл %1 не удален.").arg(QDir::toNativeSeparators(kept))});
            inside(form).session().ADOConnection2.exec(QStringLiteral("DROP TRIGGER refuse"));

            c->selectRow(rowOf(c, stuck));
            fake->answers = {Platform::Answer::Yes};
            c->MSDelClick();
            QCOMPARE(rowOf(c, stuck), -1);
            QCOMPARE(c->StatusPanel1->text(), QStringLiteral("Количество списков: 1"));
            QCOMPARE(fake->errors.size(), 2);
            QVERIFY2(fake->errors[1].startsWith(
                         QStringLiteral("Запись удалена из каталога, но файл %1 удалить не удалось")
                             .arg(QDir::toNativeSeparators(stuck))),
                     qPrintable(fake->errors[1]));
            c->MExitClick();
        });
        const QString log = inst->takeErrorLog();
        QVERIFY2(log.contains(CatalogueChange::DeleteFailed) &&
                     log.contains(QStringLiteral("refused")),
                 qPrintable(log));
    }

    // A move out of a folder where the original cannot be removed (mounted read-only):
    // the copy is made and registered, and the user learns that the original stayed.
    void aMoveThatCannotRemoveTheOriginalSaysSo() {
        saveList(QStringLiteral("Выборка"));
        const QString readOnly = inst->root() + QStringLiteral("/только чтение");
        const QString moved = inst->root() + QStringLiteral("/перенос");
        QDir().mkpath(readOnly);
        QDir().mkpath(moved);
        const BindMount mount(folder, readOnly, true);
        if (!mount.mounted())
            QSKIP("no read-only folder can be made here (needs root)");
        // The entry names the file as the read-only folder shows it.
        CatalogueEntry entry = *inside(form).catalogue().SelectEntry(
            QStringLiteral("OKVED"), folder, QStringLiteral("Выборка"), QStringLiteral("lst"));
        QVERIFY(inside(form).catalogue().deleteEntry(entry));
        entry.Path = readOnly;
        QVERIFY(inside(form).catalogue().registerEntry(entry));
        const QString original = entry.fullFileName();

        openLists([&](TListCatalog* c) {
            c->selectRow(rowOf(c, original));
            fake->folderNames = {moved};
            c->MSMoveClick();
            QVERIFY(rowOf(c, original) >= 0);
            QVERIFY(rowOf(c, moved + QStringLiteral("/Выборка.lst")) >= 0);
            c->MExitClick();
        });
        QCOMPARE(fake->errors.size(), 1);
        const QString told = fake->errors[0];
        for (const QString& part :
             {QStringLiteral("Файл скопирован в папку ") + QDir::toNativeSeparators(moved),
              QDir::toNativeSeparators(original) + QStringLiteral(" удалить не удалось"),
              QStringLiteral("Исходный файл остался на месте")})
            QVERIFY2(told.contains(part), qPrintable(told));
        QVERIFY(QFile::exists(original));
        QVERIFY(QFile::exists(moved + QStringLiteral("/Выборка.lst")));
    }

    // Viewing shows the unmarked codes, then the marked ones; the details are the
    // entry's; a name is found whole, whatever the letter case.
    void viewingDetailsAndFinding() {
        saveList(QStringLiteral("альфа"));
        saveList(QStringLiteral("Выборка"), QStringLiteral("для проверки"));
        openLists([&](TListCatalog* c) {
            script.findText = QStringLiteral("ВЫБОРКА");
            c->MSFindClick();
            QCOMPARE(fake->dialogs.last(), QStringLiteral("Поиск списка"));
            QCOMPARE(c->currentEntry()->Name, QStringLiteral("Выборка"));
            QCOMPARE(inside(form).search().SearchText, QStringLiteral("ВЫБОРКА"));

            script.findText = QStringLiteral("АЛЬФ");
            c->MSFindClick();
            QCOMPARE(fake->beeps, 1);
            QCOMPARE(fake->messages, QStringList{"Список не найден"});
            QCOMPARE(c->currentEntry()->Name, QStringLiteral("Выборка"));

            const CatalogueEntry e = *c->currentEntry();
            c->MInfoClick();
            QCOMPARE(fake->messages.last(),
                     QDir::toNativeSeparators(folder) + "   Выборка.lst   " + e.CreateDate + "   " +
                         e.CreateTime +
                         "   \r\n Кодов      всего:   3\r\n       отмеченных:   "
                         "1\r\nКомментарий:   для проверки");

            c->MSViewClick();
            QCOMPARE(c->ListCodes->codes(), (QStringList{"A", "C", "01"}));
            QVERIFY(!c->Panel1->isHidden());
            QVERIFY(c->DBGrid1->isHidden());
            QVERIFY(c->StatusBar1->isHidden());
            QVERIFY(c->MReturn->isVisible());
            QVERIFY(!c->MService->menuAction()->isVisible());

            c->MReturn->trigger();
            QVERIFY(c->Panel1->isHidden());
            QVERIFY(!c->DBGrid1->isHidden());
            QVERIFY(!c->StatusBar1->isHidden());
            QVERIFY(!c->MReturn->isVisible());
            QVERIFY(c->MMode->menuAction()->isVisible());
            c->MExitClick();
        });
    }

    // The report catalogue has no load modes and no code counts; opening an entry
    // shows the report in the main window.
    void reportCatalogueOpensReport() {
        saveList(QStringLiteral("Выборка")); // a list: not in the report catalogue
        const QString reports = inst->root() + QStringLiteral("/отчеты");
        QDir().mkpath(reports);
        writeFile(reports + QStringLiteral("/Отчет.rtf"),
                  "{\\rtf1\\ansi\\ansicpg1251\\deff0{\\fonttbl{\\f0 Arial;}}\\f0 "
                  "\\'cf\\'f0\\'e8\\'e2\\'e5\\'f2 report\\par}");
        CatalogueEntry report =
            CatalogueEntry::fromFileName(reports + QStringLiteral("/Отчет.rtf"));
        report.Keyword = QStringLiteral("OKVED");
        report.Type = CatalogueEntry::ReportType;
        report.CodeNum = 5;
        inside(form).catalogue().registerEntry(report);
        // An open text window: opening the report hides it, viewing it keeps it.
        inside(form).TextWindowOpened()[0] = true;
        inside(form).TextViews()[0]->show();

        bool opened = false;
        script.catalogue = [&](TListCatalog* c) {
            QCOMPARE(c->windowTitle(), QStringLiteral("Каталог отчетов"));
            QVERIFY(!c->MMode->menuAction()->isVisible());
            QVERIFY(c->DBGrid1->isColumnHidden(CatalogueEntriesModel::CodeNum));
            QCOMPARE(c->StatusPanel0->text(), QString());
            QCOMPARE(c->StatusPanel1->text(), QStringLiteral("Количество отчетов: 1"));
            c->OpenCurrentEntry();
            opened = c->isHidden();
        };
        inside(form).MReportCatalogClick();
        QVERIFY(opened);
        QVERIFY(inside(form).reportViewShown());
        QVERIFY(
            inside(form).OleContainer1()->toPlainText().contains(QStringLiteral("Привет report")));
        QCOMPARE(inside(form).session().ReportFile, reports + QStringLiteral("/Отчет.rtf"));
        QVERIFY(inside(form).TextViews()[0]->isHidden());
        inside(form).MReturnClick();
        QVERIFY(!inside(form).reportViewShown());
        QVERIFY(!inside(form).TextViews()[0]->isHidden());
        script.catalogue = [](TListCatalog* c) { c->MSViewClick(); };
        inside(form).MReportCatalogClick();
        QVERIFY(inside(form).reportViewShown());
        QVERIFY(!inside(form).TextViews()[0]->isHidden());
        inside(form).MReturnClick();

        // The list catalogue of the same classifier shows the list only, with its counts.
        openLists([](TListCatalog* c) {
            QCOMPARE(c->StatusPanel1->text(), QStringLiteral("Количество списков: 1"));
            QVERIFY(!c->DBGrid1->isColumnHidden(CatalogueEntriesModel::CodeNum));
            QVERIFY(c->MMode->menuAction()->isVisible());
            c->MExitClick();
        });
    }

    // An entry whose name now is a folder or a pipe: told as what it is, not
    // offered for deletion as a file deleted by hand, and nothing is read from it.
    void anEntryThatIsNoFileIsToldAsWhatItIs() {
        const QString reports = inst->root() + QStringLiteral("/отчеты");
        const QString folderEntry = reports + QStringLiteral("/Папка.rtf");
        QDir().mkpath(folderEntry);
        const QString pipe = reports + QStringLiteral("/Канал.rtf");
        QCOMPARE(::mkfifo(QFile::encodeName(pipe).constData(), 0600), 0);
        const struct {
            QString file;
            QString kind;
        } cases[] = {{folderEntry, QStringLiteral("папка")},
                     {pipe, QStringLiteral("канал (FIFO)")}};
        for (const auto& c : cases) {
            CatalogueEntry report = CatalogueEntry::fromFileName(c.file);
            report.Keyword = QStringLiteral("OKVED");
            report.Type = CatalogueEntry::ReportType;
            QVERIFY(inside(form).catalogue().registerEntry(report));
        }
        for (const auto& c : cases) {
            fake->errors.clear();
            int closedByOpening = -1;
            script.catalogue = [&](TListCatalog* catalogue) {
                QSignalSpy closed(catalogue, &QDialog::finished);
                catalogue->selectRow(rowOf(catalogue, c.file));
                catalogue->OpenCurrentEntry();
                closedByOpening = int(closed.count());
                QCOMPARE(catalogue->DataSource2->count(), 2);
                catalogue->MExitClick();
            };
            inside(form).MReportCatalogClick();
            QCOMPARE(closedByOpening, 0);
            QCOMPARE(fake->errors, QStringList{QStringLiteral("Отчет ") + c.file +
                                               QStringLiteral(" — не файл, а ") + c.kind +
                                               QStringLiteral(": открыть его нельзя.")});
            QVERIFY(fake->questions.isEmpty());
            QVERIFY(!inside(form).reportViewShown());
        }
    }

    // A copy gets an entry of its own; a move takes the entry along and the file
    // away; cancelling changes nothing. A long destination is shortened on screen only.
    void copyingAndMoving() {
        const QString source = saveList(QStringLiteral("Выборка"), QStringLiteral("комментарий"));
        const QString copies = inst->root() + "/" + QString(120, u'к');
        const QString moved = inst->root() + QStringLiteral("/перенос");
        QDir().mkpath(copies);
        QDir().mkpath(moved);
        const QByteArray bytes = readFile(source);

        openLists([&](TListCatalog* c) {
            fake->folderNames = {copies};
            c->MSCopyClick();
            QCOMPARE(fake->dialogs.last(), QStringLiteral("Копирование файла"));
            QCOMPARE(script.copyLabels[0], QStringLiteral("Копировать файл "));
            QVERIFY(script.copyLabels[1] != QDir::toNativeSeparators(copies));
            QCOMPARE(script.copyLabels[2], QDir::toNativeSeparators(copies));
            QCOMPARE(readFile(copies + QStringLiteral("/Выборка.lst")), bytes);
            QCOMPARE(c->StatusPanel1->text(), QStringLiteral("Количество списков: 2"));

            c->selectRow(rowOf(c, source));
            fake->folderNames = {moved};
            c->MSMoveClick();
            QCOMPARE(fake->dialogs.last(), QStringLiteral("Перемещение файла"));
            QCOMPARE(script.copyLabels[0], QStringLiteral("Переместить файл "));
            QVERIFY(!QFile::exists(source));
            QCOMPARE(readFile(moved + QStringLiteral("/Выборка.lst")), bytes);
            QVERIFY(rowOf(c, moved + QStringLiteral("/Выборка.lst")) >= 0);

            // No folder chosen: OK stays unavailable and Cancel closes.
            c->selectRow(0);
            c->MSCopyClick();
            QCOMPARE(c->DataSource2->count(), 2);
            c->MExitClick();
        });
        QVERIFY(fake->errors.isEmpty());
        const auto entries =
            inside(form).catalogue().SelectEntries("OKVED", CatalogueEntry::ListType);
        QCOMPARE(entries.size(), std::size_t(2));
        for (const CatalogueEntry& e : entries) {
            QVERIFY(e.Path == copies || e.Path == moved);
            QCOMPARE(e.Comment, QStringLiteral("комментарий"));
            QCOMPARE(e.CodeNum, 3);
            QCOMPARE(e.SelCodeNum, 1);
        }
    }

    // Coming back to the window starts over as a showing does: the mode returns to
    // "Заменить", the grid view comes back and what another program saved meanwhile
    // is listed, the current entry kept. A box closing over the window during one of
    // its commands does the same once the command is over.
    void everyActivationStartsOver() {
        saveList(QStringLiteral("Первый"));
        const QString second = saveList(QStringLiteral("Второй"));
        openLists([&](TListCatalog* c) {
            c->selectRow(rowOf(c, second));
            c->MMi->trigger();
            c->MSViewClick();
            QVERIFY(c->DBGrid1->isHidden());
            changeElsewhere([&](CatalogueStore& s) { s.registerEntry(listEntry("Третий")); });
            boxClosesOver(c);
            QCOMPARE(c->StatusPanel0->text(), QStringLiteral("Режим: Заменить"));
            QVERIFY(c->MMr->isChecked());
            QVERIFY(!c->DBGrid1->isHidden() && c->Panel1->isHidden());
            QCOMPARE(c->StatusPanel1->text(), QStringLiteral("Количество списков: 3"));
            QCOMPARE(c->currentEntry()->Name, QStringLiteral("Второй"));

            c->MMc->trigger();
            fake->onText = [&](const QString&) {
                changeElsewhere(
                    [&](CatalogueStore& s) { s.registerEntry(listEntry("Четвертый")); });
                boxClosesOver(c);
            };
            c->MInfo->trigger();
            fake->onText = {};
            QCOMPARE(fake->messages.size(), 1);
            QCOMPARE(c->StatusPanel0->text(), QStringLiteral("Режим: Заменить"));
            QCOMPARE(c->StatusPanel1->text(), QStringLiteral("Количество списков: 4"));
            QCOMPARE(c->currentEntry()->Name, QStringLiteral("Второй"));
            c->MExitClick();
        });
    }

    // The question of a deletion closes over the window while another program drops
    // the entry asked about: the grid is not read again under the deletion, which so
    // cannot fall on the entry that re-reading would make current.
    void aDeletionIsNotReadAgainUnderItsQuestion() {
        const QString first = saveList(QStringLiteral("Первый"));
        const QString second = saveList(QStringLiteral("Второй"));
        QString countDuringQuestion;
        openLists([&](TListCatalog* c) {
            c->selectRow(rowOf(c, second));
            c->MMe->trigger();
            fake->onText = [&](const QString&) {
                changeElsewhere([&](CatalogueStore& s) {
                    s.deleteEntry(listEntry("Второй"));
                    s.registerEntry(listEntry("Третий"));
                });
                boxClosesOver(c);
                countDuringQuestion = c->StatusPanel1->text();
            };
            fake->answers = {Platform::Answer::Yes};
            c->MSDel->trigger();
            fake->onText = {};
            QCOMPARE(countDuringQuestion, QStringLiteral("Количество списков: 2"));
            // Started over once the deletion was done.
            QCOMPARE(c->StatusPanel0->text(), QStringLiteral("Режим: Заменить"));
            QCOMPARE(c->StatusPanel1->text(), QStringLiteral("Количество списков: 2"));
            c->MExitClick();
        });
        QVERIFY(QFile::exists(first));
        QVERIFY(!QFile::exists(second));
        QStringList names;
        for (const CatalogueEntry& e :
             inside(form).catalogue().SelectEntries("OKVED", CatalogueEntry::ListType))
            names << e.Name;
        QCOMPARE(names, (QStringList{"Первый", "Третий"}));
    }

    // At its first size the window shows every column up to the count, however long
    // the folders and comments are; the count column holds the widest count.
    void theFirstSizeShowsEveryColumn() {
        const QString deep = inst->root() + u'/' + QString(70, u'п') + u'/' + QString(70, u'д');
        for (int i = 0; i < 3; ++i) {
            CatalogueEntry e =
                CatalogueEntry::fromFileName(deep + QStringLiteral("/Список%1.lst").arg(i));
            e.Keyword = QStringLiteral("OKVED");
            e.Type = CatalogueEntry::ListType;
            e.Comment = QString(120, u'к');
            e.CodeNum = i == 1 ? 1234567 : 7;
            QVERIFY(inside(form).catalogue().registerEntry(e));
        }
        openLists([&](TListCatalog* c) {
            c->show();
            QVERIFY(QTest::qWaitForWindowExposed(c));
            const QHeaderView* header = c->DBGrid1->horizontalHeader();
            const int count = CatalogueEntriesModel::CodeNum;
            QVERIFY2(header->sectionViewportPosition(count) + header->sectionSize(count) <=
                         c->DBGrid1->viewport()->width(),
                     qPrintable(QStringLiteral("%1 + %2 > %3")
                                    .arg(header->sectionViewportPosition(count))
                                    .arg(header->sectionSize(count))
                                    .arg(c->DBGrid1->viewport()->width())));
            QVERIFY(header->sectionSize(count) >
                    c->DBGrid1->fontMetrics().horizontalAdvance(QStringLiteral("1234567")));
            QVERIFY(c->frameGeometry().width() <= c->screen()->availableGeometry().width());
            c->hide();
            c->MExitClick();
        });
    }

    // Another program writes the catalogue file while a list is saved: the save
    // waits for it with "Каталог занят. Ждите..." in the main window's status, and
    // the list is registered once the other program is done.
    void aSaveWaitsForAnotherProgramsWrite() {
        QVERIFY(QTest::qWaitForWindowExposed(form.get()));
        std::promise<void> holding;
        std::promise<void> done;
        bool released = false;
        std::thread other([&] {
            Connection writer;
            writer.open(inst->cataloguePath(), Connection::Mode::ReadWrite);
            writer.exec(QStringLiteral("BEGIN IMMEDIATE"));
            holding.set_value();
            done.get_future().wait();
            writer.exec(QStringLiteral("COMMIT"));
        });
        holding.get_future().wait();
        // The other program finishes once the wait is on the screen.
        struct PaintWatch : QObject {
            std::function<void(const QString&)> painted;
            bool eventFilter(QObject* o, QEvent* e) override {
                if (e->type() == QEvent::Paint)
                    painted(static_cast<QLabel*>(o)->text());
                return false;
            }
        } watch;
        QStringList shown;
        watch.painted = [&](const QString& text) {
            shown << text;
            if (text == QStringLiteral("Каталог занят. Ждите...") && !released) {
                released = true;
                done.set_value();
            }
        };
        inside(form).StatusPanels()[2]->installEventFilter(&watch);
        const QString file = saveList(QStringLiteral("Занятый"), QStringLiteral("дождался"));
        inside(form).StatusPanels()[2]->removeEventFilter(&watch);
        if (!released)
            done.set_value();
        other.join();
        QVERIFY2(shown.contains(QStringLiteral("Каталог занят. Ждите...")),
                 qPrintable(shown.join(u'|')));
        QCOMPARE(shown.last(), QString()); // the status as the save had left it
        QCOMPARE(inside(form).statusText(2), QString());
        QCOMPARE(fake->waitDepth, 0);
        QVERIFY(fake->errors.isEmpty());
        const auto entries =
            inside(form).catalogue().SelectEntries("OKVED", CatalogueEntry::ListType);
        QCOMPARE(entries.size(), std::size_t(1));
        QCOMPARE(entries[0].fullFileName(), file);
        QCOMPARE(entries[0].Comment, QStringLiteral("дождался"));
    }

    // The comment dialog of a save has the keyboard as soon as it is shown: what the
    // user types straight away goes into the comment.
    void theCommentDialogTakesTheKeyboardAtOnce() {
        QVERIFY(QTest::qWaitForWindowActive(form.get()));
        bool focused = false;
        fake->onDialog = [&](QDialog* dialog) {
            auto* c = qobject_cast<TComment*>(dialog);
            c->show();
            // What the window system already posted, and no more.
            QCoreApplication::processEvents();
            focused = c->Edit1->hasFocus();
            // Typed where the keyboard is, as the user does.
            for (const QChar ch : QStringLiteral("сразу")) {
                if (QWidget* keyboard = QApplication::focusWidget())
                    QTest::sendKeyEvent(QTest::Click, keyboard, Qt::Key_unknown, QString(ch),
                                        Qt::NoModifier);
            }
            c->Button1->click();
            return c->result();
        };
        const QString file = folder + QStringLiteral("/Быстро.lst");
        fake->fileNames = {file};
        inside(form).MLSaveClick();
        QVERIFY(focused);
        const auto entries =
            inside(form).catalogue().SelectEntries("OKVED", CatalogueEntry::ListType);
        QCOMPARE(entries.size(), std::size_t(1));
        QCOMPARE(entries[0].Comment, QStringLiteral("сразу"));
    }

    // Copy and move of an entry whose file is gone offer to drop the entry, as opening
    // does, without the copy dialog; a file that goes while the dialog is open is
    // neither copied nor moved, its entry stays, and the user is told.
    void copyingOrMovingAGoneFile() {
        const QString gone = saveList(QStringLiteral("Пропавший"));
        const QString going = saveList(QStringLiteral("Уходящий"));
        const QString to = inst->root() + QStringLiteral("/туда");
        QDir().mkpath(to);
        QFile::remove(gone);
        openLists([&](TListCatalog* c) {
            c->selectRow(rowOf(c, gone));
            fake->answers = {Platform::Answer::No};
            c->MSCopy->trigger();
            QVERIFY(rowOf(c, gone) >= 0);
            c->selectRow(rowOf(c, gone));
            fake->answers = {Platform::Answer::Yes};
            c->MSMove->trigger();
            QCOMPARE(rowOf(c, gone), -1);
            QCOMPARE(fake->dialogs.filter(QStringLiteral("файла")), QStringList());

            script.beforeCopy = [&] { QFile::remove(going); };
            for (QAction* command : {c->MSCopy, c->MSMove}) {
                writeFile(going, "[List]\r\nBase=OKVED\r\nUnselect=('01')\r\nSelect=\r\n");
                c->selectRow(rowOf(c, going));
                fake->folderNames = {to};
                command->trigger();
                QVERIFY(rowOf(c, going) >= 0);
                QCOMPARE(c->DataSource2->count(), 1);
            }
            script.beforeCopy = {};
            c->MExitClick();
        });
        const QString prompt =
            QStringLiteral("Список был удален с диска вручную.\r\nУдалить его из каталога?");
        QCOMPARE(fake->questions, QStringList(2, prompt));
        QCOMPARE(fake->errors.size(), 2);
        QVERIFY2(fake->errors[0].startsWith(QStringLiteral("Файл не скопирован")),
                 qPrintable(fake->errors[0]));
        QVERIFY2(fake->errors[1].startsWith(QStringLiteral("Файл не перемещен")),
                 qPrintable(fake->errors[1]));
        QVERIFY(QDir(to).entryList(QDir::Files).isEmpty());
    }

private:
    // What the scripted user does in each of our dialogs.
    struct Script {
        std::function<void(TListCatalog*)> catalogue;
        QString comment;
        QString findText;
        QStringList copyLabels; // FC_Label1, FC_Label4's text and tooltip of the last copy dialog
        std::function<void()> beforeCopy; // while the copy dialog is open, before "OK"
    };

    int answerDialog(QDialog* dialog) {
        if (auto* c = qobject_cast<TListCatalog*>(dialog)) {
            if (script.catalogue)
                script.catalogue(c);
            return c->result();
        }
        if (auto* s = qobject_cast<TSearch*>(dialog)) {
            s->Edit1->setText(script.findText);
            return int(QDialog::Accepted);
        }
        if (auto* f = qobject_cast<TCopyFileForm*>(dialog)) {
            f->FC_Choose->click();
            if (script.beforeCopy)
                script.beforeCopy();
            script.copyLabels = {f->FC_Label1->text(), f->FC_Label4->text(),
                                 f->FC_Label4->toolTip()};
            (f->FC_OK->isEnabled() ? f->FC_OK : f->FC_C)->click();
            return f->result();
        }
        return answerCommentDialog(dialog, script.comment);
    }

    void setList(const QString& unmarked, const QString& marked) {
        inside(form).work().setCodeSets(CodeSet::fromLiteral(unmarked),
                                        CodeSet::fromLiteral(marked));
        inside(form).work().RebuildList();
        inside(form).work().RestoreMarks();
    }

    // The working list as "unmarked codes", "marked codes", each sorted; read from
    // the list itself, since collecting the sets would take a new undo state.
    QStringList sets() const {
        const auto rows = inside(form).work().list().rows();
        QStringList unmarked, marked;
        if (rows) {
            const int column = rows->column(QStringLiteral("K_O_D"));
            for (int r = 0; r < rows->rowCount(); ++r)
                (inside(form).work().isMarked(r) ? marked : unmarked) << rows->text(r, column);
        }
        unmarked.sort();
        marked.sort();
        return {unmarked.join(u','), marked.join(u',')};
    }

    // Saves the working list through "Сохранить" as <folder>/<name>.lst.
    QString saveList(const QString& name, const QString& comment = QString()) {
        const QString path = folder + u'/' + name + QStringLiteral(".lst");
        fake->fileNames = {path};
        script.comment = comment;
        inside(form).MLSaveClick();
        if (!QFile::exists(path))
            qFatal("the list was not saved");
        return path;
    }

    void openLists(std::function<void(TListCatalog*)> act) {
        script.catalogue = std::move(act);
        inside(form).MLLoadClick();
        script.catalogue = {};
    }

    // Another program's change of the catalogue file, on a connection of its own.
    void changeElsewhere(const std::function<void(CatalogueStore&)>& change) const {
        Connection other;
        other.open(inst->cataloguePath(), Connection::Mode::ReadWrite);
        SqliteCatalogueStore store(other);
        change(store);
    }

    CatalogueEntry listEntry(const char* name) const {
        CatalogueEntry e = CatalogueEntry::fromFileName(folder + u'/' + QString::fromUtf8(name) +
                                                        QStringLiteral(".lst"));
        e.Keyword = QStringLiteral("OKVED");
        e.Type = CatalogueEntry::ListType;
        return e;
    }

    // What a box or dialog closing over the window does to it.
    static void boxClosesOver(QWidget* window) {
        QEvent left(QEvent::WindowDeactivate);
        QCoreApplication::sendEvent(window, &left);
        QEvent back(QEvent::WindowActivate);
        QCoreApplication::sendEvent(window, &back);
    }

    static int rowOf(TListCatalog* c, const QString& path) {
        const auto& entries = c->DataSource2->entries();
        for (std::size_t i = 0; i < entries.size(); ++i) {
            if (entries[i].fullFileName() == path)
                return int(i);
        }
        return -1;
    }

    Script script;
    QString folder;
};

int main(int argc, char** argv) {
    ZedoApplication app(argc, argv);
    CatalogueWindowTest t;
    return QTest::qExec(&t, argc, argv);
}

#include "CatalogueWindowTest.moc"
