// The options dialog driven from the main window, offscreen: what it shows, what OK
// stores in ZEDO.ini and applies, and that nothing else does.
#include "core/ui/HelpWindow.h"
#include "core/ui/ZanMain.h"
#include "core/ui/ZedoApplication.h"
#include "details/NamesPanelModel.h"
#include "options/ui/ZanOptions.h"
#include "support/FakePlatform.h"
#include "support/MainWindowProbe.h"
#include "support/TestInstallation.h"
#include "support/WindowTest.h"

#include <QAction>
#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QGroupBox>
#include <QLayout>
#include <QPushButton>
#include <QRadioButton>
#include <QTabBar>
#include <QTabWidget>
#include <QTableView>
#include <QTableWidget>
#include <QTest>
#include <QTextBrowser>
#include <QToolButton>

using namespace zedo;

class OptionsWindowTest : public WindowTest {
    Q_OBJECT
private slots:
    void init() {
        startWindow({{QStringLiteral("OKVED"), QStringLiteral("OKVED.csv")},
                     {QStringLiteral("ZEDO"), QStringLiteral("ZEDO.csv")}});
    }
    void cleanup() { finishWindow(true); }

    // The first run shows the design state; OK with the hierarchy off, all codes in the
    // names panel and undo off stores 4 for OKVED alone and changes the window at once.
    // Opened again, the dialog shows what was chosen.
    void okStoresAndApplies() {
        open(QStringLiteral("OKVED"));
        ViewOptions shown;
        bool hidden[2] = {true, true};
        fake->onDialog = [&](QDialog* d) {
            auto* o = qobject_cast<TOptions*>(d);
            if (!o)
                return int(QDialog::Rejected);
            shown = o->chosen();
            hidden[0] = o->CheckBox4->isHidden();
            hidden[1] = o->CheckBox7->isHidden();
            o->RBGrSlow->setChecked(true);
            o->CheckBox1->setChecked(false);
            o->CheckBox5->setChecked(false);
            o->OKBtn->click();
            return o->result();
        };
        QTest::keyClick(inside(form).RxDBGrid1(), Qt::Key_Down);
        QCOMPARE(inside(form).NamesPanel()->codeCount(), 1);
        inside(form).MOptions()->trigger();
        QCOMPARE(fake->dialogs, QStringList{QStringLiteral("Настройки")});
        QCOMPARE(shown.toValue(inside(form).session().ClassifierIndex), 39);
        QVERIFY(!hidden[0] && !hidden[1]);

        const SettingsStore settings = inst->settings();
        QCOMPARE(settings.classifierNumber(QStringLiteral("OKVED"), QStringLiteral("Options")),
                 std::optional<qint64>(4));
        QCOMPARE(settings.classifierNumber(QStringLiteral("ZEDO"), QStringLiteral("Options")),
                 std::nullopt);
        QVERIFY(!inside(form).MVI()->isChecked());
        QVERIFY(inside(form).StringGrid1()->isHidden());
        QVERIFY(inside(form).MVO()->isChecked());
        QVERIFY(!inside(form).GroupBox2()->isHidden());
        QVERIFY(!inside(form).session().NamesQuickMode);
        QCOMPARE(inside(form).RichEdit1()->verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOn);
        // Refilled at once: the slow panel holds every code of the list, the first
        // included, where the quick one started at the current code.
        QCOMPARE(inside(form).NamesPanel()->codeCount(), inside(form).ADOQuery1()->recordCount());
        QVERIFY(!inside(form).work().UndoEnabled);

        fake->onDialog = [&](QDialog* d) {
            auto* o = qobject_cast<TOptions*>(d);
            shown = o->chosen();
            o->CancelBtn->click();
            return o->result();
        };
        inside(form).MOptions()->trigger();
        QCOMPARE(shown.toValue(inside(form).session().ClassifierIndex), 4);
    }

    // OK changes its one value in ZEDO.ini as the file is now: a classifier imported
    // and lines written by hand while the program was open stay.
    void okKeepsWhatOthersWroteMeanwhile() {
        open(QStringLiteral("OKVED"));
        inst->importClassifier(QStringLiteral("TNVD"), QStringLiteral("TNVD.csv"));
        {
            QFile f(inst->settingsPath());
            QVERIFY(f.open(QIODevice::Append));
            f.write("; дописано вручную\n[ZEDO\\OKVED]\nNote=своя строка\n");
        }
        const QByteArray before = iniText();
        qint64 chosen = -1;
        fake->onDialog = [&](QDialog* d) {
            auto* o = qobject_cast<TOptions*>(d);
            o->CheckBox5->setChecked(false); // undo off
            chosen = o->chosen().toValue(inside(form).session().ClassifierIndex);
            o->OKBtn->click();
            return o->result();
        };
        inside(form).MOptions()->trigger();
        QVERIFY(!inside(form).work().UndoEnabled);
        // Only the line of the value is new.
        const auto withoutOptions = [](const QByteArray& text) {
            QList<QByteArray> lines = text.split('\n');
            lines.removeIf([](const QByteArray& l) { return l.startsWith("Options="); });
            return lines;
        };
        const QByteArray after = iniText();
        QCOMPARE(withoutOptions(after), withoutOptions(before));
        QVERIFY2(after.contains("; дописано вручную\n[ZEDO\\OKVED]\nNote=своя строка\n"),
                 after.constData());
        const SettingsStore settings = inst->settings();
        QCOMPARE(settings.classifierNumber(QStringLiteral("OKVED"), QStringLiteral("Options")),
                 std::optional<qint64>(chosen));
        QVERIFY(settings.hasClassifier(QStringLiteral("TNVD")));
    }

    // Cancel after changing every control: neither ZEDO.ini nor the window changes.
    void cancelChangesNothing() {
        open(QStringLiteral("OKVED"));
        const QByteArray before = iniText();
        int result = -1;
        fake->onDialog = [&](QDialog* d) {
            auto* o = qobject_cast<TOptions*>(d);
            o->RBGrSlow->setChecked(true);
            for (QCheckBox* b : {o->CheckBox1, o->CheckBox2, o->CheckBox4, o->CheckBox5,
                                 o->CheckBox6, o->CheckBox7})
                b->setChecked(!b->isChecked());
            o->CancelBtn->click();
            result = o->result();
            return result;
        };
        inside(form).MOptions()->trigger();
        QCOMPARE(result, int(QDialog::Rejected));
        QCOMPARE(iniText(), before);
        checkDesignState();
    }

    // The classifier without descriptions offers no such check box and never stores
    // the bit, even when the box is ticked behind the user's back.
    void descriptionsAreNotOfferedWhereThereAreNone() {
        open(QStringLiteral("ZEDO"));
        fake->onDialog = [&](QDialog* d) {
            auto* o = qobject_cast<TOptions*>(d);
            [&] {
                QVERIFY(o->CheckBox4->isHidden());
                QVERIFY(!o->CheckBox7->isHidden());
            }();
            o->CheckBox4->setChecked(true);
            o->CheckBox7->setChecked(true);
            o->OKBtn->click();
            return o->result();
        };
        inside(form).MOptions()->trigger();
        QCOMPARE(
            inst->settings().classifierNumber(QStringLiteral("ZEDO"), QStringLiteral("Options")),
            std::optional<qint64>(39 + ViewOptions::Tree));
        QVERIFY(!inside(form).MVE()->isChecked());
        QVERIFY(inside(form).StringGrid2()->isHidden());
        QVERIFY(inside(form).MTreeView()->isChecked());
        QVERIFY(!inside(form).GBTree()->isHidden());
    }

    // ZEDO.ini that cannot be written: the user is told, the dialog stays open and
    // the window keeps its state.
    void aFailedSaveIsToldAndChangesNothing() {
        open(QStringLiteral("OKVED"));
        // A folder in the file's place: the new file cannot take its name.
        QVERIFY(QFile::remove(inst->settingsPath()));
        QVERIFY(QDir().mkdir(inst->settingsPath()));
        int afterOk = -1;
        fake->onDialog = [&](QDialog* d) {
            auto* o = qobject_cast<TOptions*>(d);
            o->RBGrSlow->setChecked(true);
            o->CheckBox1->setChecked(false);
            o->OKBtn->click();
            afterOk = o->result();
            o->CancelBtn->click();
            return o->result();
        };
        inside(form).MOptions()->trigger();
        QCOMPARE(afterOk, 0); // still open: no result yet
        QCOMPARE(fake->errors.size(), 1);
        QVERIFY2(fake->errors[0].startsWith(QStringLiteral("Не удалось сохранить настройки")),
                 qPrintable(fake->errors[0]));
        checkDesignState();
        QVERIFY(QDir().rmdir(inst->settingsPath()));
    }

    // At the default font every tab's caption shows whole, "Быстродействие" too:
    // no scroll arrows in the tab bar, no caption cut or pushed out of it.
    void everyTabShowsWithoutScrolling() {
        open(QStringLiteral("OKVED"));
        QStringList problems;
        fake->onDialog = [&](QDialog* d) {
            auto* o = qobject_cast<TOptions*>(d);
            o->show();
            o->layout()->activate();
            const QTabBar* bar = o->PageControl1->tabBar();
            for (const QToolButton* arrow : bar->findChildren<QToolButton*>()) {
                if (arrow->isVisible())
                    problems << QStringLiteral("scroll arrow");
            }
            for (int i = 0; i < bar->count(); ++i) {
                const QRect tab = bar->tabRect(i);
                if (!bar->rect().contains(tab))
                    problems << bar->tabText(i) + QStringLiteral(" outside the bar");
                if (tab.width() < bar->fontMetrics().horizontalAdvance(bar->tabText(i)))
                    problems << bar->tabText(i) + QStringLiteral(" cut");
            }
            o->CancelBtn->click();
            return o->result();
        };
        inside(form).MOptions()->trigger();
        QCOMPARE(problems, QStringList());
    }

    // Help opens topic 6 on the speed tab and topic 5 on the others.
    void helpTopicFollowsTheTab() {
        open(QStringLiteral("OKVED"));
        QStringList opened;
        fake->onDialog = [&](QDialog* d) {
            auto* o = qobject_cast<TOptions*>(d);
            for (QWidget* page : {o->TabSheet1, o->TabSheet2, o->TabSheet3}) {
                o->PageControl1->setCurrentWidget(page);
                o->HelpBtn->click();
                opened << helpShown();
            }
            o->CancelBtn->click();
            return o->result();
        };
        inside(form).MOptions()->trigger();
        QCOMPARE(opened, QStringList({"topic-5.html", "topic-5.html", "topic-6.html"}));
    }

private:
    void open(const QString& table) {
        QFile f(inst->iniFilePath());
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("[Work]\r\nBase=" + table.toLatin1() + "\r\n");
        f.close();
        showMainWindow();
        QVERIFY(QTest::qWaitForWindowActive(form.get()));
        QCOMPARE(inside(form).session().ClassifierTable, table);
        checkDesignState();
    }
    // No value stored yet: the panels as designed, quick names, undo on.
    void checkDesignState() {
        QVERIFY(inside(form).MVI()->isChecked() && !inside(form).StringGrid1()->isHidden());
        QVERIFY(inside(form).MVO()->isChecked() && !inside(form).GroupBox2()->isHidden());
        QVERIFY(!inside(form).MVE()->isChecked() && inside(form).StringGrid2()->isHidden());
        QVERIFY(!inside(form).MTreeView()->isChecked() && inside(form).GBTree()->isHidden());
        QVERIFY(inside(form).session().NamesQuickMode);
        QVERIFY(inside(form).work().UndoEnabled);
        QVERIFY(!inside(form).session().ReportAllCodes);
    }
    QByteArray iniText() const {
        QFile f(inst->settingsPath());
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    // The file name of the help page shown, or of the one reported missing.
    QString helpShown() const {
        if (!fake->messages.isEmpty())
            return fake->messages.takeLast().section(QLatin1Char('/'), -1);
        if (!inside(form).HelpWindow())
            return {};
        return inside(form).HelpWindow()->Browser->source().fileName();
    }
};

int main(int argc, char** argv) {
    ZedoApplication app(argc, argv);
    OptionsWindowTest t;
    return QTest::qExec(&t, argc, argv);
}

#include "OptionsWindowTest.moc"
