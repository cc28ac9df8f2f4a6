#pragma once

#include <QWidget>

namespace zedo {

// Shown while the first classifier loads; closes itself a few seconds after the
// main window is up.
class TSplashScreen : public QWidget {
    Q_OBJECT
public:
    explicit TSplashScreen(QWidget* parent = nullptr);

    // Shows the window and paints it at once, before the long load blocks the loop.
    void showAndPaint();
    // Closes and deletes the window after ms milliseconds.
    void startCloseTimer(int ms = 4000);
};

} // namespace zedo
