#pragma once

#include "support/FakePlatform.h"
#include "support/TestInstallation.h"

#include <QList>
#include <QObject>
#include <QPair>
#include <QString>
#include <memory>

class QDialog;

namespace zedo {
class TZanForm;
}

// How a window test starts: a fresh installation with these classifiers (table and
// CSV file of tests/data; none and no install step when `install` is false), made
// the current folder so that Error.log lands in it, and the scripted platform.
void startWindowTest(std::unique_ptr<TestInstallation>& inst, std::unique_ptr<FakePlatform>& fake,
                     const QList<QPair<QString, QString>>& classifiers, bool install = true);

// How it ends: the platform and the installation go, and what Error.log held is
// returned, so that a test fails on an error it did not expect (an unanswered
// question of the platform included). A test that expects one takes the log itself.
QString endWindowTest(std::unique_ptr<TestInstallation>& inst, std::unique_ptr<FakePlatform>& fake);

// Answers the comment dialog of a save: types the comment and presses "OK".
// Returns how the dialog ended; Rejected for any other dialog.
int answerCommentDialog(QDialog* dialog, const QString& comment);

// The base of a window test class: its installation, the scripted platform and
// the main window, started and ended as every window test does.
class WindowTest : public QObject {
protected:
    WindowTest();
    ~WindowTest() override;

    // startWindowTest with this test's installation and platform.
    void startWindow(const QList<QPair<QString, QString>>& classifiers, bool install = true);
    // The main window of the installation, made and shown.
    zedo::TZanForm& showMainWindow();
    // The main window goes (a question at its close answered "No" when `answerNo`),
    // then the platform and the installation; the test fails on what Error.log held.
    // Nothing when the test has finished it already.
    void finishWindow(bool answerNo = false);

    std::unique_ptr<TestInstallation> inst;
    std::unique_ptr<FakePlatform> fake;
    std::unique_ptr<zedo::TZanForm> form;
};
