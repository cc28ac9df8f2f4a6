#include "bench/WindowBench.h"
#include "bench/SavedListsBench.h"

#include "bench/CodePool.h"
#include "bench/Scenario.h"
#include "core/ClassifierInfo.h"
#include "core/Query.h"
#include "core/ui/ZanMain.h"
#include "core/ui/ZedoApplication.h"
#include "platform/ConfigFolder.h"
#include "platform/SettingsStore.h"
#include "search/FoundCodesModel.h"
#include "search/ui/ZanFindContext.h"
#include "support/FakePlatform.h"
#include "support/MainWindowProbe.h"
#include "worklist/CodeSet.h"

#include <QAction>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QTableView>
#include <QTest>

namespace zedo::bench {

namespace {

constexpr int Classifier = classifier::Okved;
const QString Table = classifierInfo(Classifier).TableName;
// The context replace starts from the list and searches the word of the lines
// without a window.
const QString& Word = ContextWord;

// What the user waits for after a key: the events the command left behind (layouts,
// queued refills) handled, then the window's first paint, of what the command changed,
// as the event loop asks for it.
void settle(QWidget& window) {
    QCoreApplication::sendPostedEvents();
    QEvent paint(QEvent::UpdateRequest);
    QCoreApplication::sendEvent(&window, &paint);
}

// The main window over the classifier, its platform and what the steps work on.
class WindowRun {
public:
    WindowRun(TZanForm& form, FakePlatform& fake, const CodePool& allCodes, Scenario& scenario)
        : m_form(form), m_fake(fake), m_scenario(scenario),
          m_suffix(QStringLiteral("_%1").arg(listSizeFor(scenario.size))), m_allCodes(allCodes) {}

    void readFixtures();
    void stepDown();
    void markAllAndDelete();
    void namesPanel();
    void contextReplace();

private:
    MainWindowProbe in() const { return inside(m_form); }
    QTableView* grid() const { return in().RxDBGrid1(); }
    // The list of these sets shown as a command leaves it, the window painted.
    void show(CodeSet unmarked, CodeSet marked);
    // Times `key` on the list grid; the note names the line without a window.
    void press(const QString& name, Qt::Key key, Qt::KeyboardModifiers modifiers,
               const QString& against);
    QString note(const QString& against) const;
    // The whole window painted again after a key that changes nothing: the floor of
    // every line above, whatever the list.
    void repaint(const QString& name);

    TZanForm& m_form;
    FakePlatform& m_fake;
    Scenario& m_scenario;
    const QString m_suffix;
    const CodePool& m_allCodes;
    QString m_parent;
};

void WindowRun::readFixtures() {
    Query q(&in().session().ADOConnection1);
    m_parent = widestBranch(q, Table);
    if (m_parent.isEmpty())
        throw Failure{QStringLiteral("window: no codes with children")};
}

void WindowRun::show(CodeSet unmarked, CodeSet marked) {
    WorkingList& work = in().work();
    work.setCodeSets(std::move(unmarked), std::move(marked));
    work.RebuildList();
    work.RestoreMarks();
    in().FillNamesPanel();
    QCoreApplication::processEvents();
    m_form.repaint();
}

QString WindowRun::note(const QString& against) const {
    return QStringLiteral("rows %1, marked %2; against %3")
        .arg(in().ADOQuery1()->recordCount())
        .arg(in().work().MarkedCount)
        .arg(against);
}

void WindowRun::press(const QString& name, Qt::Key key, Qt::KeyboardModifiers modifiers,
                      const QString& against) {
    grid()->setFocus();
    QCoreApplication::processEvents();
    settle(m_form); // nothing of the steps before is left to paint in this one
    m_scenario.run(
        name,
        [&] {
            QTest::keyClick(grid(), key, modifiers);
            settle(m_form);
        },
        [&] { return note(against); });
}

void WindowRun::repaint(const QString& name) {
    grid()->setFocus();
    QCoreApplication::processEvents();
    settle(m_form);
    m_scenario.run(
        name,
        [&] {
            QTest::keyClick(grid(), Qt::Key_Shift);
            m_form.update();
            settle(m_form);
        },
        [&] { return note(QStringLiteral("nothing: the paint alone")); });
}

void WindowRun::stepDown() {
    const int marks = listSizeFor(m_scenario.size);
    // The line without a window steps into the branch without marks and with a few
    // before it steps in with these: so does the window, untimed, so that both read
    // the branch's rows from the engine's cache and the lines compare the steps alone.
    for (const int before : {0, marks}) {
        CodeSet parent;
        parent.AddCode(m_parent);
        show(std::move(parent), before == 0 ? CodeSet() : m_allCodes.spread(marks, m_parent));
        if (!in().ADOQuery1()->locate(QStringLiteral("K_O_D"), m_parent, false))
            throw Failure{m_parent + QStringLiteral(": not in the window's list")};
        if (before == marks)
            break;
        grid()->setFocus();
        QTest::keyClick(grid(), Qt::Key_Return);
        settle(m_form);
    }
    const QString marked = QStringLiteral("_%1").arg(marks);
    press(QStringLiteral("window_step_down") + marked, Qt::Key_Return, Qt::NoModifier,
          QStringLiteral("step_down") + marked);
    press(QStringLiteral("window_undo_step_down") + marked, Qt::Key_Z, Qt::ControlModifier,
          QStringLiteral("undo_step_down") + marked);
}

void WindowRun::markAllAndDelete() {
    show(m_allCodes.spread(listSizeFor(m_scenario.size), QString()), CodeSet());
    repaint(QStringLiteral("window_repaint") + m_suffix);
    press(QStringLiteral("window_mark_all") + m_suffix, Qt::Key_Plus, Qt::KeypadModifier,
          QStringLiteral("mark_all") + m_suffix);
    // Every other code marked, as the line without a window deletes them.
    CodeSet unmarked, marked;
    const auto rows = in().ADOQuery1()->rows();
    for (int r = 0; r < rows->rowCount(); ++r)
        (r % 2 == 0 ? marked : unmarked).AddCode(rows->text(r, 0));
    show(std::move(unmarked), std::move(marked));
    press(QStringLiteral("window_delete_marked") + m_suffix, Qt::Key_Delete, Qt::ControlModifier,
          QStringLiteral("delete_marked") + m_suffix);
    press(QStringLiteral("window_undo_delete_marked") + m_suffix, Qt::Key_Z, Qt::ControlModifier,
          QStringLiteral("undo_delete_marked") + m_suffix);
}

void WindowRun::namesPanel() {
    Query& list = *in().ADOQuery1();
    for (const bool quick : {true, false}) {
        // From the middle of the list, as the mode shows it there.
        in().SetNamesQuickMode(quick);
        if (!quick)
            in().FillNamesPanel(); // the whole list, the first code current
        list.setRecNo(list.recordCount() / 2);
        if (quick)
            in().FillNamesPanel();
        else
            in().ScrollNamesPanel(in().work().currentCode());
        settle(m_form);
        const QString mode = quick ? QStringLiteral("quick") : QStringLiteral("slow");
        const QString against = QStringLiteral("names_panel_fill_") + mode + m_suffix;
        press(QStringLiteral("window_names_%1_down").arg(mode) + m_suffix, Qt::Key_Down,
              Qt::NoModifier, against);
        press(QStringLiteral("window_names_%1_end").arg(mode) + m_suffix, Qt::Key_End,
              Qt::NoModifier, against);
    }
    in().SetNamesQuickMode(true);
}

void WindowRun::contextReplace() {
    CodeSet unmarked, marked;
    contextStartSets(m_allCodes, listSizeFor(m_scenario.size), unmarked, marked);
    show(std::move(unmarked), std::move(marked));
    int found = 0;
    m_fake.onDialog = [&](QDialog* dialog) {
        auto* d = qobject_cast<TContextFinding*>(dialog);
        if (!d)
            return int(QDialog::Rejected);
        // The regions of the line without a window: names, descriptions, exclusions.
        for (QAction* region : {d->MSRDescription, d->MSRExcl})
            region->trigger();
        d->ContextString->setText(Word);
        QTest::keyClick(d->ContextString, Qt::Key_Return);
        found = d->foundModel()->count();
        // The dialog is not on screen: the main window paints as it would after it.
        m_scenario.run(
            QStringLiteral("window_context_replace") + m_suffix,
            [&] {
                d->MFRepl->trigger();
                settle(m_form);
            },
            [&] {
                return QStringLiteral("%1 found; ").arg(found) +
                       note(QStringLiteral("context_replace") + m_suffix);
            });
        return d->result();
    };
    in().MSearch()->trigger();
    m_fake.onDialog = nullptr;
}

// Points the installation's classifier at `database`: the steps without a window
// read that file, and an edition imported meanwhile may have moved the setting.
void useDatabase(const QString& database) {
    SettingsStore settings(settingsFilePath());
    QString error;
    if (!settings.load())
        throw Failure{settingsFilePath() + QStringLiteral(": cannot read")};
    settings.setClassifierValue(Table, QStringLiteral("Path"), database);
    if (!settings.save(&error))
        throw Failure{error};
}

// Whatever the window told or logged, as comment lines: a step that failed says so.
void reportLeftovers(const FakePlatform& fake, const QString& workFolder) {
    for (const QString& text : fake.allTexts())
        out() << "# window said: " << text << Qt::endl;
    QFile log(workFolder + QStringLiteral("Error.log"));
    if (log.open(QIODevice::ReadOnly))
        out() << "# window Error.log: " << log.readAll().trimmed() << Qt::endl;
}

} // namespace

std::unique_ptr<QCoreApplication> makeApplication(int& argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    return std::make_unique<ZedoApplication>(argc, argv);
}

void measureWindow(const QString& database, const CodePool& allCodes, const QString& workFolder,
                   Scenario& scenario) {
    useDatabase(database);
    const QString before = QDir::currentPath();
    QDir::setCurrent(workFolder);
    FakePlatform fake;
    fake.answers = {Platform::Answer::No}; // the exit question, when the window goes
    {
        TZanForm form;
        form.resize(1280, 800);
        form.show();
        if (form.terminated() || !QTest::qWaitForWindowActive(&form))
            throw Failure{QStringLiteral("window: the main window did not open")};
        inside(form).waitForNamesIndex();
        inside(form).SetUndoEnabled(true);
        WindowRun run(form, fake, allCodes, scenario);
        run.readFixtures();
        run.stepDown();
        run.markAllAndDelete();
        run.namesPanel();
        run.contextReplace();
    }
    reportLeftovers(fake, workFolder);
    QDir::setCurrent(before);
}

} // namespace zedo::bench
