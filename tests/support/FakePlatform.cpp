/*
 * Installs this object as both the platform and the dialog platform when built, and clears both
 * when destroyed, even if another instance was installed in between. Each shown text goes through
 * onText first, so a hook that throws stops the call before the text is recorded. Answers, file
 * names and folder names are taken from their queues front first. An empty answer queue throws,
 * while empty name queues answer with an empty string, as a cancel does.
 */
#include "support/FakePlatform.h"

#include <QDialog>
#include <stdexcept>

FakePlatform::FakePlatform() {
    zedo::setPlatform(this);
    zedo::setDialogPlatform(this);
}

FakePlatform::~FakePlatform() {
    zedo::setPlatform(nullptr);
    zedo::setDialogPlatform(nullptr);
}

void FakePlatform::message(const QString& text) {
    if (onText)
        onText(text);
    messages << text;
}

void FakePlatform::messageWithDetails(const QString& text, const QString& more) {
    message(text);
    details << more;
}

void FakePlatform::error(const QString& text) {
    if (onText)
        onText(text);
    errors << text;
}

// A plain confirmation uses up the same queued answer as a three-way one and is true only for Yes,
// so a queued No or Cancel both give false.
bool FakePlatform::confirm(const QString& text) {
    return confirmYesNoCancel(text) == Answer::Yes;
}

zedo::Platform::Answer FakePlatform::confirmYesNoCancel(const QString& text) {
    if (onText)
        onText(text);
    questions << text;
    if (answers.empty())
        throw std::logic_error("FakePlatform: unexpected question: " + text.toStdString());
    const Answer a = answers.front();
    answers.pop_front();
    return a;
}

QString FakePlatform::openFileName(const QString&, const QString&, const QString&) {
    if (fileNames.empty())
        return {};
    const QString f = fileNames.front();
    fileNames.pop_front();
    return f;
}

QString FakePlatform::saveFileName(const QString& t, const QString& d, const QString& f,
                                   const QString&) {
    return openFileName(t, d, f);
}

QString FakePlatform::folderName(const QString&, const QString&) {
    if (folderNames.empty())
        return {};
    const QString f = folderNames.front();
    folderNames.pop_front();
    return f;
}

// Records the title, then lets onDialog decide the result; with no hook, every dialog counts as
// rejected.
int FakePlatform::runModal(QDialog* dialog) {
    dialogs << dialog->windowTitle();
    return onDialog ? onDialog(dialog) : QDialog::Rejected;
}

bool FakePlatform::chooseFont(QFont& font) {
    ++fontDialogs;
    if (!nextFont)
        return false;
    font = *nextFont;
    return true;
}

void FakePlatform::beginWait() {
    ++waitDepth;
    maxWaitDepth = std::max(maxWaitDepth, waitDepth);
}

bool FakePlatform::openUrl(const QUrl& url) {
    openedUrls << url.toString();
    return openUrlWorks;
}

bool FakePlatform::startProgram(const QStringList& arguments) {
    startedPrograms << arguments;
    return startProgramWorks;
}
