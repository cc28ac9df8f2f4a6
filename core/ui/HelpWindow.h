#pragma once

#include <QString>
#include <QUrl>
#include <QWidget>

class QTextBrowser;
class QToolButton;

namespace zedo {

// The help viewer: the program's help pages and a classifier's documentation page,
// shown in one non-modal window that the user can keep open beside the main window.
class THelpWindow : public QWidget {
    Q_OBJECT
public:
    explicit THelpWindow(QWidget* parent = nullptr);

    // helpFolder + "/topic-N.html"; topic 0 is the contents page, helpFolder + "/index.html".
    static QString topicPath(const QString& helpFolder, int topic);

    // Shows the window with the page and brings it to the front. A page that does not
    // exist shows nothing and gives false.
    bool openFile(const QString& path);
    bool openTopic(const QString& helpFolder, int topic);

    QTextBrowser* Browser = nullptr;
    QToolButton* BackButton = nullptr;
    QToolButton* HomeButton = nullptr;

private:
    void followLink(const QUrl& link);
    void goHome();

    // The contents page of the pages being read: "Содержание" returns there.
    QString m_homePath;
};

} // namespace zedo
