#pragma once

#include "platform/Platform.h"
#include "platform/ui/DialogPlatform.h"

#include <QFont>
#include <QStringList>
#include <deque>
#include <functional>
#include <optional>

// Answers questions in the order given and records every text it was shown.
class FakePlatform : public zedo::Platform, public zedo::DialogPlatform {
public:
    FakePlatform();
    ~FakePlatform() override;

    QStringList messages;  // plain boxes
    QStringList details;   // the details of each plain box that had them
    QStringList errors;    // error boxes
    QStringList questions; // confirmations of both kinds
    QStringList dialogs;   // titles of modal dialogs run
    QStringList openedUrls;
    bool openUrlWorks = true; // false: no program opens what is asked (still recorded)
    int beeps = 0;
    int waitDepth = 0;
    int maxWaitDepth = 0;
    QString clipboard;

    std::deque<Answer> answers; // for confirmYesNoCancel and confirm (Yes/No)
    std::deque<QString> fileNames;
    std::deque<QString> folderNames; // for folderName; none left = cancelled
    // Called with each modal dialog before it "closes"; returns the result code.
    std::function<int(QDialog*)> onDialog;

    // Called with every text before it is recorded: a test throws from it to
    // stand for a command that fails.
    std::function<void(const QString&)> onText;

    void message(const QString& text) override;
    void messageWithDetails(const QString& text, const QString& details) override;
    void error(const QString& text) override;
    bool confirm(const QString& text) override;
    Answer confirmYesNoCancel(const QString& text) override;
    QString openFileName(const QString&, const QString&, const QString&) override;
    QString saveFileName(const QString&, const QString&, const QString&, const QString&) override;
    QString folderName(const QString&, const QString&) override;
    int runModal(QDialog* dialog) override;
    // The font the next font dialog "chooses"; none = the user cancels.
    std::optional<QFont> nextFont;
    int fontDialogs = 0;
    bool chooseFont(QFont& font) override;
    void beep() override { ++beeps; }
    void beginWait() override;
    void endWait() override { --waitDepth; }
    void setClipboardText(const QString& text) override { clipboard = text; }
    QString clipboardText() override { return clipboard; }
    bool openUrl(const QUrl& url) override;
    // The arguments of each start of the program again; nothing is started.
    QList<QStringList> startedPrograms;
    bool startProgramWorks = true;
    bool startProgram(const QStringList& arguments) override;

    QStringList allTexts() const { return messages + errors + questions; }
};
