#pragma once

#include <QString>
#include <QStringList>
#include <QUrl>

namespace zedo {

// Everything that blocks on the user or leaves the process goes through here:
// the program installs the Qt implementation, tests a scripted one, so that no
// test ever waits on a modal dialog. Dialogs of widget type go through
// DialogPlatform (platform/ui/).
class Platform {
public:
    enum class Answer { Yes, No, Cancel };

    virtual ~Platform();

    // A plain message box with OK.
    virtual void message(const QString& text) = 0;
    // The same with details the user opens on request, selectable and copyable: for
    // what is too long for the message itself. Without its own box, the message alone.
    virtual void messageWithDetails(const QString& text, const QString& details);
    // An error box with OK.
    virtual void error(const QString& text) = 0;
    // Confirmation with Yes and No; true for Yes.
    virtual bool confirm(const QString& text) = 0;
    // Confirmation with Yes, No and Cancel; closing the box answers Cancel.
    virtual Answer confirmYesNoCancel(const QString& text) = 0;

    // File dialogs: the chosen path, or empty when the user cancelled.
    virtual QString openFileName(const QString& title, const QString& folder,
                                 const QString& filter) = 0;
    virtual QString saveFileName(const QString& title, const QString& folder, const QString& filter,
                                 const QString& defaultSuffix) = 0;
    // The chosen folder, or empty when cancelled.
    virtual QString folderName(const QString& title, const QString& start) = 0;

    virtual void beep() = 0;
    // Nested: the cursor returns to normal when every wait has ended.
    virtual void beginWait() = 0;
    virtual void endWait() = 0;

    virtual void setClipboardText(const QString& text) = 0;
    virtual QString clipboardText() = 0;
    // Opens a web or mail address or a document with the desktop's program.
    virtual bool openUrl(const QUrl& url) = 0;
    // Starts this program again, detached, with these arguments (never through a
    // shell); false when it could not be started.
    virtual bool startProgram(const QStringList& arguments) = 0;
};

// The installed implementation; a silent one until the program or a test sets its own.
Platform& platform();
void setPlatform(Platform* p);

// Shows the wait cursor for the lifetime of the object, on every exit path.
class WaitCursor {
public:
    WaitCursor() { platform().beginWait(); }
    ~WaitCursor() { platform().endWait(); }
    WaitCursor(const WaitCursor&) = delete;
    WaitCursor& operator=(const WaitCursor&) = delete;
};

} // namespace zedo
