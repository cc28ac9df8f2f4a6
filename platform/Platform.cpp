/*
 * Holds the process-wide Platform pointer, which starts at a silent implementation and is swapped
 * with setPlatform. platform() therefore always returns an object, even before start-up installs
 * the real one.
 */
#include "platform/Platform.h"

namespace zedo {

Platform::~Platform() = default;

void Platform::messageWithDetails(const QString& text, const QString&) {
    // The details are dropped, so a platform that does not override this shows only the text.
    message(text);
}

namespace {

// Used before anything is installed (the admin tool, early start-up): answers
// every question negatively and shows nothing.
class SilentPlatform final : public Platform {
public:
    void message(const QString&) override {}
    void error(const QString&) override {}
    bool confirm(const QString&) override { return false; }
    Answer confirmYesNoCancel(const QString&) override { return Answer::Cancel; }
    QString openFileName(const QString&, const QString&, const QString&) override { return {}; }
    QString saveFileName(const QString&, const QString&, const QString&, const QString&) override {
        return {};
    }
    QString folderName(const QString&, const QString&) override { return {}; }
    void beep() override {}
    void beginWait() override {}
    void endWait() override {}
    void setClipboardText(const QString&) override {}
    QString clipboardText() override { return {}; }
    bool openUrl(const QUrl&) override { return false; }
    bool startProgram(const QStringList&) override { return false; }
};

// silent has static storage, so the fallback exists before any setPlatform call.
SilentPlatform silent;
Platform* current = &silent;

} // namespace

Platform& platform() {
    return *current;
}

void setPlatform(Platform* p) {
    // A null pointer restores the silent platform. Only the pointer is stored, so the object
    // passed in must outlive its use.
    current = p ? p : &silent;
}

} // namespace zedo
