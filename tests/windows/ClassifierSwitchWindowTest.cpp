/*
 * Checks the main window's classifier command end to end through the fake platform: the chooser
 * lists the installed classifiers, the window asks whether to save the current list, starts
 * another run with the chosen classifier's table name and hides itself. Each test starts on OKVED
 * with TNVD also installed, and `ChooserAnswer` stands in for the modal chooser through
 * `fake->onDialog`. `fake->answers` must be filled before each trigger, because the save question
 * takes its reply from there. Each new `TZanForm` plays the started run and reads back the list
 * that run's classifier saved.
 */
#include "core/ui/ClassifierChooser.h"
#include "core/ui/ZanMain.h"
#include "core/ui/ZedoApplication.h"
#include "support/FakePlatform.h"
#include "support/MainWindowProbe.h"
#include "support/TestFiles.h"
#include "support/TestInstallation.h"
#include "support/WindowTest.h"

#include <QListWidget>
#include <QTest>

using namespace zedo;

namespace {

// Sets the working list's codes and marks, then rebuilds the shown list and reapplies the marks
// after the rebuild, as the window's own code sets a list.
void showList(TZanForm& form, const QStringList& codes, const QStringList& marked) {
    inside(form).work().setCodeSets(CodeSet::fromCodes(codes), CodeSet::fromCodes(marked));
    inside(form).work().RebuildList();
    inside(form).work().RestoreMarks();
}

// Answers the chooser with the classifier of that Russian name (none: Cancel), and
// records what it offered and which was chosen at first.
struct ChooserAnswer {
    QString choice;
    QStringList offered;
    QString chosenAtFirst;

    // Any dialog other than the chooser is rejected. The offered names and the preselected one are
    // recorded before the selection changes, so they show what the chooser offered unprompted.
    int operator()(QDialog* dialog) {
        auto* chooser = qobject_cast<ClassifierChooser*>(dialog);
        if (!chooser)
            return QDialog::Rejected;
        auto* list = chooser->findChild<QListWidget*>(QStringLiteral("ClassifierList"));
        offered.clear();
        for (int i = 0; i < list->count(); ++i)
            offered << list->item(i)->text();
        // With no current item, the preselection is recorded as an empty string.
        chosenAtFirst = list->currentItem() ? list->currentItem()->text() : QString();
        // Only an exact name selects. A default-constructed answer has an empty choice that
        // matches no item, so it rejects, like Cancel.
        const auto found = list->findItems(choice, Qt::MatchExactly);
        if (found.isEmpty())
            return QDialog::Rejected;
        list->setCurrentItem(found[0]);
        return QDialog::Accepted;
    }
};

} // namespace

// "Другой классификатор…" and the start on a named classifier: one classifier per run,
// each with its own list, and one run per classifier.
class ClassifierSwitchWindowTest : public WindowTest {
    Q_OBJECT
private slots:
    void init() {
        startWindow({{QStringLiteral("OKVED"), QStringLiteral("OKVED.csv")},
                     {QStringLiteral("TNVD"), QStringLiteral("TNVD.csv")}});
    }
    void cleanup() { finishWindow(true); }

    // The OKVED list saved on the first switch comes back in its next run. A run started without a
    // name then opens TNVD, whose list was the last saved, because the final OKVED close answers
    // No.
    void theChooserSwitchesAndEachClassifierGetsItsListBack() {
        showMainWindow();
        QCOMPARE(inside(form).session().ClassifierTable, QStringLiteral("OKVED"));
        showList(*form, {"01", "16"}, {"16"});
        ChooserAnswer answer{QStringLiteral("ТН ВЭД СНГ"), {}, {}};
        // The fake gets a reference, so the fields it records are read here after the trigger, and
        // later changes to `choice` reach it.
        fake->onDialog = std::ref(answer);
        // This Yes answers the save question, so the OKVED list 01, 16 with 16 marked is stored
        // before the switch.
        fake->answers = {Platform::Answer::Yes};
        inside(form).MClassifier()->trigger();
        QCOMPARE(answer.offered, QStringList({"ОКВЭД", "ТН ВЭД СНГ"}));
        QCOMPARE(answer.chosenAtFirst, QStringLiteral("ОКВЭД"));
        QCOMPARE(fake->questions, QStringList{"Сохранить текущий список?"});
        // The started run is given the table name, not the chooser's display name.
        QCOMPARE(fake->startedPrograms, QList<QStringList>{{"TNVD"}});
        QVERIFY(!form->isVisible());

        // The run the switch started, as `zedo TNVD` starts it.
        form = std::make_unique<TZanForm>(QStringLiteral("TNVD"));
        QCOMPARE(inside(form).session().ClassifierTable, QStringLiteral("TNVD"));
        QCOMPARE(shownCodes(*form), QStringList{"01"}); // its top level: no list of its own
        showList(*form, {"0101", "010121"}, {"010121"});
        answer.choice = QStringLiteral("ОКВЭД");
        fake->answers = {Platform::Answer::Yes};
        inside(form).MClassifier()->trigger();
        QCOMPARE(fake->startedPrograms.last(), QStringList{"OKVED"});

        form = std::make_unique<TZanForm>(QStringLiteral("OKVED"));
        QCOMPARE(shownCodes(*form), QStringList({"01", "16"}));
        QCOMPARE(markedCodes(*form), QStringList{"16"});
        // No to saving on close, so the list saved last stays the TNVD one.
        fake->answers = {Platform::Answer::No};
        QVERIFY(form->close());

        // Without a name, the classifier saved last.
        form = std::make_unique<TZanForm>();
        QCOMPARE(inside(form).session().ClassifierTable, QStringLiteral("TNVD"));
        QCOMPARE(shownCodes(*form), QStringList({"0101", "010121"}));
        QCOMPARE(markedCodes(*form), QStringList{"010121"});
        // Neither errors nor messages appear anywhere along the switch.
        QCOMPARE(fake->errors, QStringList());
        QCOMPARE(fake->messages, QStringList());
    }

    // Nothing switches if the chooser is cancelled or the open classifier is chosen, and neither
    // asks the save question. Cancelling that question keeps the window, and a failed start is
    // reported as an error.
    void cancellingTheChooserOrTheQuestionKeepsTheRun() {
        showMainWindow();
        ChooserAnswer answer; // Cancel in the chooser
        fake->onDialog = std::ref(answer);
        inside(form).MClassifier()->trigger();
        // The open classifier chosen again: nothing to switch.
        answer.choice = QStringLiteral("ОКВЭД");
        inside(form).MClassifier()->trigger();
        // Neither of the first two triggers asked anything.
        QCOMPARE(fake->questions, QStringList());

        answer.choice = QStringLiteral("ТН ВЭД СНГ");
        // Cancel to the save question stops the switch before any program starts.
        fake->answers = {Platform::Answer::Cancel};
        inside(form).MClassifier()->trigger();
        QCOMPARE(fake->questions.size(), 1);
        QVERIFY(fake->startedPrograms.isEmpty());
        QVERIFY(form->isVisible());

        // A program that cannot be started: told, and the window stays.
        fake->startProgramWorks = false;
        fake->answers = {Platform::Answer::No};
        inside(form).MClassifier()->trigger();
        QCOMPARE(fake->errors,
                 QStringList{"Не удалось запустить программу с классификатором ТН ВЭД СНГ."});
        QVERIFY(form->isVisible());
    }

    // A run without a name is refused with a message while OKVED is open in another window, but a
    // different classifier opens. After the first window closes and is destroyed, OKVED opens
    // again without a second message.
    void aSecondRunOfTheSameClassifierSaysItIsOpen() {
        showMainWindow();
        {
            TZanForm second;
            // Refusal shows in `terminated()`. The object still exists until the block ends.
            QVERIFY(second.terminated());
            QCOMPARE(fake->messages,
                     QStringList{"Классификатор ОКВЭД уже открыт в другом окне программы."});
        }
        TZanForm other(QStringLiteral("TNVD"));
        QVERIFY(!other.terminated());
        fake->answers = {Platform::Answer::No};
        QVERIFY(other.close());
        // Once the first run ends, its classifier opens again.
        fake->answers = {Platform::Answer::No};
        QVERIFY(form->close());
        // Destroying the first window, not only closing it, comes before the next run on the same
        // classifier.
        form.reset();
        TZanForm again;
        QVERIFY(!again.terminated());
        fake->answers = {Platform::Answer::No};
        QVERIFY(again.close());
        // Only the refusal inside the block produced a message.
        QCOMPARE(fake->messages.size(), 1);
    }
};

int main(int argc, char** argv) {
    // The application object is created before the test object, whose windows need it. `qExec`
    // runs each private slot between `init` and `cleanup`.
    ZedoApplication app(argc, argv);
    ClassifierSwitchWindowTest t;
    return QTest::qExec(&t, argc, argv);
}

#include "ClassifierSwitchWindowTest.moc"
