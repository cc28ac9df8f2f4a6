#include "core/ui/HelpWindow.h"

#include "platform/Platform.h"

#include <QDir>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QKeySequence>
#include <QShortcut>
#include <QTextBrowser>
#include <QToolButton>
#include <QVBoxLayout>

namespace zedo {

namespace {

constexpr int DefaultWidth = 720;
constexpr int DefaultHeight = 560;

QString contentsName() {
    return QStringLiteral("index.html");
}

// Pages the browser can show itself; any other file goes to the desktop's program.
bool isPage(const QFileInfo& file) {
    const QString suffix = file.suffix().toLower();
    return suffix == QLatin1String("html") || suffix == QLatin1String("htm");
}

} // namespace

THelpWindow::THelpWindow(QWidget* parent) : QWidget(parent, Qt::Window) {
    setWindowTitle(QStringLiteral("Помощь"));
    resize(DefaultWidth, DefaultHeight);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(4, 4, 4, 4);
    layout->setSpacing(4);

    auto* tools = new QHBoxLayout;
    tools->setSpacing(4);
    BackButton = new QToolButton(this);
    BackButton->setText(QStringLiteral("Назад"));
    BackButton->setToolTip(QStringLiteral("Предыдущая страница (Alt+Стрелка влево)"));
    BackButton->setEnabled(false);
    HomeButton = new QToolButton(this);
    HomeButton->setText(QStringLiteral("Содержание"));
    HomeButton->setToolTip(QStringLiteral("Оглавление справки"));
    HomeButton->setEnabled(false);
    tools->addWidget(BackButton);
    tools->addWidget(HomeButton);
    tools->addStretch(1);
    layout->addLayout(tools);

    Browser = new QTextBrowser(this);
    // Every link comes to followLink: pages of the help open here, web and mail
    // addresses go through the platform, so tests can see them without a browser.
    Browser->setOpenLinks(false);
    Browser->setOpenExternalLinks(false);
    layout->addWidget(Browser, 1);

    connect(Browser, &QTextBrowser::anchorClicked, this, &THelpWindow::followLink);
    connect(Browser, &QTextBrowser::backwardAvailable, BackButton, &QWidget::setEnabled);
    connect(BackButton, &QToolButton::clicked, Browser, &QTextBrowser::backward);
    connect(HomeButton, &QToolButton::clicked, this, &THelpWindow::goHome);

    auto* back = new QShortcut(QKeySequence::Back, this);
    connect(back, &QShortcut::activated, Browser, &QTextBrowser::backward);
    // The window stays open beside the main window; Esc puts it away like a text window.
    auto* close = new QShortcut(QKeySequence(Qt::Key_Escape), this);
    connect(close, &QShortcut::activated, this, &QWidget::close);
}

QString THelpWindow::topicPath(const QString& helpFolder, int topic) {
    // No help folder configured: no path, rather than a file at the root of the disk.
    if (helpFolder.isEmpty())
        return {};
    const QString name = topic == 0 ? contentsName() : QStringLiteral("topic-%1.html").arg(topic);
    const QString separator =
        helpFolder.endsWith(QLatin1Char('/')) ? QString() : QStringLiteral("/");
    return helpFolder + separator + name;
}

bool THelpWindow::openFile(const QString& path) {
    const QFileInfo file(path);
    if (path.isEmpty() || !file.isFile())
        return false;
    const QString absolute = file.absoluteFilePath();

    // A classifier's documentation page has no contents page beside it; its own page
    // is then the one to return to.
    const QFileInfo contents(file.dir().filePath(contentsName()));
    m_homePath = contents.isFile() ? contents.absoluteFilePath() : absolute;
    HomeButton->setEnabled(true);

    Browser->setSource(QUrl::fromLocalFile(absolute));
    setWindowState(windowState() & ~Qt::WindowMinimized);
    show();
    raise();
    activateWindow();
    return true;
}

bool THelpWindow::openTopic(const QString& helpFolder, int topic) {
    return openFile(topicPath(helpFolder, topic));
}

void THelpWindow::followLink(const QUrl& link) {
    const QUrl target = Browser->source().resolved(link);
    if (target.isRelative())
        return;
    if (!target.isLocalFile()) {
        platform().openUrl(target);
        return;
    }
    const QFileInfo file(target.toLocalFile());
    if (!file.isFile()) {
        // A page missing from the installation: say so without leaving the current page.
        platform().beep();
        return;
    }
    if (isPage(file))
        Browser->setSource(target);
    else
        platform().openUrl(target);
}

void THelpWindow::goHome() {
    if (!m_homePath.isEmpty() && QFileInfo(m_homePath).isFile())
        Browser->setSource(QUrl::fromLocalFile(m_homePath));
    else
        Browser->home();
}

} // namespace zedo
