// The choice of words in any form in both search dialogs, the note of a text searched
// on the Russian layout, and the context search dialog after a change of font.
#include "core/ui/ZanMain.h"
#include "core/ui/ZedoApplication.h"
#include "platform/IniValueUpdate.h"
#include "search/FoundCodesModel.h"
#include "search/ui/SearchCode.h"
#include "search/ui/ZanFindContext.h"
#include "support/FakePlatform.h"
#include "support/MainWindowProbe.h"
#include "support/TestInstallation.h"
#include "support/WindowTest.h"

#include <QAction>
#include <QCheckBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTableView>
#include <QTest>

using namespace zedo;

class WordSearchWindowTest : public WindowTest {
    Q_OBJECT
private slots:
    void init() {
        startWindow({{QStringLiteral("OKVED"), QStringLiteral("context/OKVED.csv")}});
        // Another classifier's choice is its own.
        QVERIFY(updateIniValue(inst->settingsPath(), QStringLiteral("ZEDO\\OKPD"),
                               QStringLiteral("WordForms"), QStringLiteral("1")));
        showMainWindow();
        QVERIFY(QTest::qWaitForWindowActive(form.get()));
    }
    void cleanup() { finishWindow(true); }

    void theChoiceIsRememberedPerClassifierByBothDialogs() {
        QCOMPARE(wordFormsSetting(QStringLiteral("OKPD")), QStringLiteral("1"));
        // Offered unchecked for ОКВЭД; checked, it finds the words in other forms.
        bool offered = true;
        searchNames(QStringLiteral("хвойный лесоматериал"), true, &offered);
        QVERIFY(!offered);
        QCOMPARE(fake->messages.join(u"|"), QString());
        QCOMPARE(current(), QStringLiteral("02.2")); // "Лесоматериалы хвойные"
        QCOMPARE(wordFormsSetting(QStringLiteral("OKVED")), QStringLiteral("1"));

        // The context search dialog shows the same choice and searches by it.
        QStringList found;
        bool shown = false;
        whileOpen([&](TContextFinding* d) {
            shown = d->WordForms->isChecked();
            type(d, QStringLiteral("хвойные леса"));
            QTest::keyClick(d->ContextString, Qt::Key_Return);
            found = d->foundModel()->codes();
            d->WordForms->setChecked(false);
            d->MFExit->trigger();
        });
        QVERIFY(shown);
        QCOMPARE(found, QStringList{"02.1"}); // "ЛЕС ХВОЙНЫЙ"
        QCOMPARE(wordFormsSetting(QStringLiteral("OKVED")), QStringLiteral("0"));

        // Unchecked there, unchecked here; the other classifier keeps its own.
        searchNames(QStringLiteral("лесоматериалы"), false, &offered);
        QVERIFY(!offered);
        QCOMPARE(wordFormsSetting(QStringLiteral("OKPD")), QStringLiteral("1"));
        QVERIFY(fake->messages.isEmpty());
    }

    void aLatinTextIsSearchedOnTheRussianLayoutWithANote() {
        const QString note = QStringLiteral("Искали в русской раскладке: лесоводство");
        QString shown;
        QStringList found;
        whileOpen([&](TContextFinding* d) {
            type(d, QStringLiteral("ktcjdjlcndj"));
            QTest::keyClick(d->ContextString, Qt::Key_Return);
            found = d->foundModel()->codes();
            shown = d->SearchedNote->text();
            // A text found as typed shows no note.
            type(d, QStringLiteral("древесин"));
            QTest::keyClick(d->ContextString, Qt::Key_Return);
            QVERIFY(d->SearchedNote->text().isEmpty());
            d->MFExit->trigger();
        });
        QCOMPARE(found, QStringList{"02"});
        QCOMPARE(shown, note);

        // The names search tells it in the status line, under the code it shows.
        searchNames(QStringLiteral("ktcjdjlcndj"), false);
        QCOMPARE(current(), QStringLiteral("02"));
        QCOMPARE(inside(form).statusText(2), note);
        QVERIFY(fake->messages.isEmpty());
    }

    // The first search after the font grew: the button and all five columns inside.
    void nothingIsCutOnTheFirstSearchAfterAFontChange() {
        // Shown once at the font it was made with: its size is then the user's.
        whileOpen([&](TContextFinding* d) { d->MFExit->trigger(); });
        TContextFinding* dialog = inside(form).ContextFinding();
        QFont bigger = dialog->font();
        bigger.setPointSizeF(bigger.pointSizeF() * 2.5);
        dialog->setFont(bigger);
        whileOpen([&](TContextFinding* d) {
            type(d, QStringLiteral("древесин"));
            QTest::keyClick(d->ContextString, Qt::Key_Return);
            const QRect area = d->rect();
            QVERIFY(area.contains(QRect(d->BSearch->mapTo(d, QPoint(0, 0)), d->BSearch->size())));
            QVERIFY(area.contains(QRect(d->DList->mapTo(d, QPoint(0, 0)), d->DList->size())));
            QVERIFY(d->BSearch->width() >= d->BSearch->sizeHint().width());
            const QFontMetrics fm = d->DList->fontMetrics();
            QVERIFY(d->DList->verticalHeader()->defaultSectionSize() >= fm.height());
            for (int c = 0; c < FoundCodesModel::Columns; ++c)
                QVERIFY(d->DList->columnWidth(c) > fm.horizontalAdvance(QStringLiteral("02.3")));
            QVERIFY(d->DList->horizontalHeader()->length() <= d->DList->viewport()->width());
            d->MFExit->trigger();
        });
    }

private:
    QString current() const { return inside(form).work().currentCode(); }
    QString wordFormsSetting(const QString& table) const {
        return inst->settings().classifierValue(table, QStringLiteral("WordForms"));
    }
    // Ctrl+F8 with the text typed and the choice made; `offered` gets how the
    // dialog offered the choice.
    void searchNames(const QString& text, bool wordForms, bool* offered = nullptr) {
        fake->onDialog = [&](QDialog* d) {
            auto* search = qobject_cast<TSearch*>(d);
            if (!search)
                return int(QDialog::Rejected);
            if (offered)
                *offered = search->WordForms->isChecked();
            search->Edit1->setText(text);
            search->WordForms->setChecked(wordForms);
            return int(QDialog::Accepted);
        };
        inside(form).RxDBGrid1()->setFocus();
        QTest::keyClick(inside(form).RxDBGrid1(), Qt::Key_F8, Qt::ControlModifier);
        fake->onDialog = nullptr;
    }
    template <class Work> void whileOpen(Work work) {
        fake->onDialog = [&](QDialog* d) {
            auto* f = qobject_cast<TContextFinding*>(d);
            f->show();
            work(f);
            const int result = f->result();
            f->hide();
            return result;
        };
        inside(form).MSearch()->trigger();
        fake->onDialog = nullptr;
    }
    static void type(TContextFinding* d, const QString& text) {
        d->ContextString->clear();
        for (QChar c : text)
            QTest::sendKeyEvent(QTest::Click, d->ContextString, Qt::Key_unknown, QString(c),
                                Qt::NoModifier);
    }
};

int main(int argc, char** argv) {
    ZedoApplication app(argc, argv);
    WordSearchWindowTest t;
    return QTest::qExec(&t, argc, argv);
}

#include "WordSearchWindowTest.moc"
