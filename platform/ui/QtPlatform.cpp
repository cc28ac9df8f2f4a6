#include "platform/ui/QtPlatform.h"

#include <QApplication>
#include <QClipboard>
#include <QDesktopServices>
#include <QDialog>
#include <QFileDialog>
#include <QFileInfo>
#include <QFontDialog>
#include <QGuiApplication>
#include <QMessageBox>
#include <QPointer>
#include <QProcess>
#include <QPushButton>

namespace zedo {

namespace {

const QString Caption = QStringLiteral("ZEDO");

// The buttons are named here rather than through translators, so that the
// boxes speak Russian whatever the system locale.
void addButton(QMessageBox& box, QMessageBox::StandardButton which, const QString& text) {
    box.addButton(which)->setText(text);
}

// The window a dialog belongs to. Never the splash window: it deletes itself on a
// timer, and a dialog it owned would go with it while still open.
QWidget* dialogParent() {
    QWidget* active = QApplication::activeWindow();
    if (active && active->windowType() == Qt::SplashScreen)
        return nullptr;
    return active;
}

int runBox(QMessageBox::Icon icon, const QString& text, QMessageBox::StandardButtons buttons,
           QMessageBox::StandardButton defaultButton, QMessageBox::StandardButton escapeButton,
           const QString& details = {}) {
    // On the heap and guarded: should its parent be deleted while the box is open,
    // the box goes with it and counts as escaped instead of being freed twice.
    QPointer<QMessageBox> box =
        new QMessageBox(icon, Caption, text, QMessageBox::NoButton, dialogParent());
    if (!details.isEmpty())
        box->setDetailedText(details);
    if (buttons & QMessageBox::Yes)
        addButton(*box, QMessageBox::Yes, QStringLiteral("Да"));
    if (buttons & QMessageBox::No)
        addButton(*box, QMessageBox::No, QStringLiteral("Нет"));
    if (buttons & QMessageBox::Cancel)
        addButton(*box, QMessageBox::Cancel, QStringLiteral("Отмена"));
    if (buttons & QMessageBox::Ok)
        addButton(*box, QMessageBox::Ok, QStringLiteral("OK"));
    box->setDefaultButton(defaultButton);
    box->setEscapeButton(escapeButton);
    // A box closed by the title bar reports the escape button.
    const int answer = box->exec();
    if (!box)
        return escapeButton;
    delete box.data();
    return answer;
}

} // namespace

QtPlatform::~QtPlatform() {
    while (m_waitDepth > 0)
        endWait();
}

void QtPlatform::message(const QString& text) {
    runBox(QMessageBox::NoIcon, text, QMessageBox::Ok, QMessageBox::Ok, QMessageBox::Ok);
}

void QtPlatform::messageWithDetails(const QString& text, const QString& details) {
    runBox(QMessageBox::NoIcon, text, QMessageBox::Ok, QMessageBox::Ok, QMessageBox::Ok, details);
}

void QtPlatform::error(const QString& text) {
    runBox(QMessageBox::Critical, text, QMessageBox::Ok, QMessageBox::Ok, QMessageBox::Ok);
}

bool QtPlatform::confirm(const QString& text) {
    return runBox(QMessageBox::Question, text, QMessageBox::Yes | QMessageBox::No, QMessageBox::Yes,
                  QMessageBox::No) == QMessageBox::Yes;
}

Platform::Answer QtPlatform::confirmYesNoCancel(const QString& text) {
    switch (runBox(QMessageBox::Question, text,
                   QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel, QMessageBox::Yes,
                   QMessageBox::Cancel)) {
    case QMessageBox::Yes:
        return Answer::Yes;
    case QMessageBox::No:
        return Answer::No;
    default:
        return Answer::Cancel;
    }
}

QString QtPlatform::openFileName(const QString& title, const QString& folder,
                                 const QString& filter) {
    return QFileDialog::getOpenFileName(dialogParent(), title, folder, filter);
}

QString QtPlatform::saveFileName(const QString& title, const QString& folder, const QString& filter,
                                 const QString& defaultSuffix) {
    // The static dialog has no default suffix, so it is added here; a name the
    // user typed with a suffix of its own is left alone.
    QString path = QFileDialog::getSaveFileName(dialogParent(), title, folder, filter);
    if (path.isEmpty() || defaultSuffix.isEmpty())
        return path;
    if (QFileInfo(path).suffix().isEmpty()) {
        const QString suffix =
            defaultSuffix.startsWith(u'.') ? defaultSuffix.mid(1) : defaultSuffix;
        if (path.endsWith(u'.'))
            path.chop(1);
        path += u'.' + suffix;
        // The dialog asked about the name without the suffix; ask again for the real one.
        if (QFileInfo::exists(path) &&
            !confirm(QStringLiteral("Файл %1 уже существует. Заменить его?")
                         .arg(QFileInfo(path).fileName())))
            return {};
    }
    return path;
}

QString QtPlatform::folderName(const QString& title, const QString& start) {
    return QFileDialog::getExistingDirectory(dialogParent(), title, start);
}

int QtPlatform::runModal(QDialog* dialog) {
    return dialog ? dialog->exec() : int(QDialog::Rejected);
}

bool QtPlatform::chooseFont(QFont& font) {
    bool ok = false;
    const QFont chosen = QFontDialog::getFont(&ok, font, dialogParent(), QStringLiteral("Шрифт"));
    if (ok)
        font = chosen;
    return ok;
}

void QtPlatform::beep() {
    QApplication::beep();
}

void QtPlatform::beginWait() {
    if (m_waitDepth++ == 0)
        QApplication::setOverrideCursor(Qt::WaitCursor);
}

void QtPlatform::endWait() {
    if (m_waitDepth == 0)
        return;
    if (--m_waitDepth == 0)
        QApplication::restoreOverrideCursor();
}

void QtPlatform::setClipboardText(const QString& text) {
    QGuiApplication::clipboard()->setText(text);
}

QString QtPlatform::clipboardText() {
    return QGuiApplication::clipboard()->text();
}

bool QtPlatform::openUrl(const QUrl& url) {
    return QDesktopServices::openUrl(url);
}

bool QtPlatform::startProgram(const QStringList& arguments) {
    return QProcess::startDetached(QCoreApplication::applicationFilePath(), arguments);
}

} // namespace zedo
