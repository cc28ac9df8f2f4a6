/*
 * Sets up and tears down window tests. startWindowTest makes the installation, imports the
 * classifiers, makes the installation root the current folder and only then creates the fake
 * platform. endWindowTest drops the platform before taking the error log and dropping the
 * installation. WindowTest holds all three objects and, in finishWindow, destroys the main window
 * first, so that a question asked as it closes still meets the scripted platform.
 */
#include "support/WindowTest.h"

#include "catalogue/ui/Commentary.h"
#include "core/ui/ZanMain.h"

#include <QLineEdit>
#include <QPushButton>

#include <QDir>
#include <QTest>

void startWindowTest(std::unique_ptr<TestInstallation>& inst, std::unique_ptr<FakePlatform>& fake,
                     const QList<QPair<QString, QString>>& classifiers, bool install) {
    inst = std::make_unique<TestInstallation>();
    if (install)
        inst->install();
    for (const auto& [table, csv] : classifiers)
        inst->importClassifier(table, csv);
    QDir::setCurrent(inst->root());
    fake = std::make_unique<FakePlatform>();
}

QString endWindowTest(std::unique_ptr<TestInstallation>& inst,
                      std::unique_ptr<FakePlatform>& fake) {
    // The platform goes first, so anything written to Error.log as it goes is in the returned
    // text.
    fake.reset();
    const QString log = inst->takeErrorLog();
    // The log is taken before this reset, because the temporary folder holding it is removed with
    // the installation.
    inst.reset();
    return log;
}

int answerCommentDialog(QDialog* dialog, const QString& comment) {
    auto* c = qobject_cast<zedo::TComment*>(dialog);
    if (!c)
        return int(QDialog::Rejected);
    c->Edit1->setText(comment);
    c->Button1->click();
    return c->result();
}

WindowTest::WindowTest() = default;
WindowTest::~WindowTest() = default;

void WindowTest::startWindow(const QList<QPair<QString, QString>>& classifiers, bool install) {
    startWindowTest(inst, fake, classifiers, install);
}

zedo::TZanForm& WindowTest::showMainWindow() {
    form = std::make_unique<zedo::TZanForm>();
    form->show();
    return *form;
}

void WindowTest::finishWindow(bool answerNo) {
    if (!inst)
        return; // the test finished it already
    // The answer is queued before the window is destroyed, since its closing may ask a question.
    if (answerNo && fake)
        fake->answers = {zedo::Platform::Answer::No};
    form.reset();
    const QString log = endWindowTest(inst, fake);
    QVERIFY2(log.isEmpty(), qPrintable(log));
}
