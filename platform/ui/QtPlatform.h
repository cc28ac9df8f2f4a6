/*
 * Declares the desktop object that implements both the logic-side Platform and the widget-side
 * DialogPlatform, so one instance can be installed as both.
 */
#pragma once

#include "platform/Platform.h"
#include "platform/ui/DialogPlatform.h"

namespace zedo {

// The desktop implementation: real dialogs, cursor, clipboard and browser.
class QtPlatform : public Platform, public DialogPlatform {
public:
    QtPlatform() = default;
    ~QtPlatform() override;

    void message(const QString& text) override;
    void error(const QString& text) override;
    bool confirm(const QString& text) override;
    Answer confirmYesNoCancel(const QString& text) override;
    void messageWithDetails(const QString& text, const QString& details) override;

    QString openFileName(const QString& title, const QString& folder,
                         const QString& filter) override;
    // A chosen name without a suffix gets defaultSuffix, with or without a leading dot. If that
    // file exists, replacing it is asked again, and a refusal returns an empty string.
    QString saveFileName(const QString& title, const QString& folder, const QString& filter,
                         const QString& defaultSuffix) override;
    QString folderName(const QString& title, const QString& start) override;

    int runModal(QDialog* dialog) override;
    bool chooseFont(QFont& font) override;

    void beep() override;
    void beginWait() override;
    void endWait() override;

    void setClipboardText(const QString& text) override;
    QString clipboardText() override;
    bool openUrl(const QUrl& url) override;
    bool startProgram(const QStringList& arguments) override;

private:
    // Nesting depth of beginWait: the first call sets the wait cursor and the matching last
    // endWait restores it. The destructor unwinds any waits still open.
    int m_waitDepth = 0;
};

} // namespace zedo
