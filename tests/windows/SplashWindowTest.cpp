// The splash window closes itself on a timer, also while a start-up message box is
// open; the box must neither belong to it nor be freed with it.
#include "core/ui/SplashScreen.h"
#include "platform/ui/QtPlatform.h"

#include <QApplication>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <QTimer>

using namespace zedo;

class SplashWindowTest : public QObject {
    Q_OBJECT
private slots:
    void aBoxOutlivesTheSplashThatWasActive() {
        QPointer<TSplashScreen> splash = new TSplashScreen();
        splash->showAndPaint();
        QApplication::setActiveWindow(splash);
        QCOMPARE(QApplication::activeWindow(), splash.data());
        splash->startCloseTimer(50);

        // The box stays open well past the splash's time, then is answered.
        bool boxOpen = false;
        bool splashGone = false;
        QTimer::singleShot(600, [&] {
            splashGone = splash.isNull();
            for (QWidget* w : QApplication::topLevelWidgets()) {
                if (auto* box = qobject_cast<QMessageBox*>(w); box && box->isVisible()) {
                    boxOpen = true;
                    box->button(QMessageBox::Yes)->click();
                }
            }
        });
        QtPlatform platform;
        QVERIFY(platform.confirm(QStringLiteral("Вопрос при запуске")));
        QVERIFY(boxOpen);
        QVERIFY(splashGone);
    }
};

QTEST_MAIN(SplashWindowTest)
#include "SplashWindowTest.moc"
