/*
 * Builds a fixed-size, frameless, always-on-top splash window: a dark band with the title, a
 * picture from the compiled-in resources scaled to fit, and a dark band with a loading message,
 * stacked with no margins or spacing and centred on the primary screen. The caller shows it with
 * showAndPaint before blocking work, then starts a single-shot timer that closes and deletes it.
 */
#include "core/ui/SplashScreen.h"

#include "core/ui/Resources.h"

#include <QCoreApplication>
#include <QFrame>
#include <QGuiApplication>
#include <QLabel>
#include <QPixmap>
#include <QScreen>
#include <QTimer>
#include <QVBoxLayout>

namespace zedo {

namespace {

constexpr int Width = 480;
constexpr int Height = 447;
constexpr int TopBand = 41;
constexpr int PictureHeight = 360;
constexpr int BottomBand = 45;

// A dark band so that the white lettering reads on any desktop colour.
QFrame* makeBand(QWidget* parent, int height, const QString& text, int pixelSize,
                 Qt::Alignment align) {
    auto* band = new QFrame(parent);
    band->setFixedSize(Width, height);
    band->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    band->setLineWidth(1);
    // Without auto-fill the band's Window colour would not be painted and the white text could sit
    // on the desktop colour.
    band->setAutoFillBackground(true);
    QPalette pal = band->palette();
    pal.setColor(QPalette::Window, QColor(0x1F, 0x3A, 0x5F));
    pal.setColor(QPalette::WindowText, Qt::white);
    band->setPalette(pal);

    auto* label = new QLabel(text, band);
    QFont font = label->font();
    font.setPixelSize(pixelSize);
    font.setBold(true);
    label->setFont(font);
    label->setAlignment(align);
    auto* layout = new QVBoxLayout(band);
    layout->setContentsMargins(8, 0, 8, 0);
    layout->addWidget(label);
    return band;
}

} // namespace

TSplashScreen::TSplashScreen(QWidget* parent)
    : QWidget(parent, Qt::SplashScreen | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint) {
    // Must run before the pixmap below reads ":/images/splash.jpg", or the resource is not linked
    // in.
    initResources();
    setAttribute(Qt::WA_DeleteOnClose);
    setFixedSize(Width, Height);
    setAutoFillBackground(true);
    setBackgroundRole(QPalette::Window);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    layout->addWidget(makeBand(this, TopBand, QStringLiteral("ZEDO — классификаторы"), 16,
                               Qt::AlignLeft | Qt::AlignVCenter));

    auto* picture = new QLabel(this);
    picture->setFixedSize(Width, PictureHeight);
    picture->setAlignment(Qt::AlignCenter);
    const QPixmap pixmap(QStringLiteral(":/images/splash.jpg"));
    // A missing or unreadable picture leaves an empty label of the same fixed size, so the layout
    // keeps its height.
    if (!pixmap.isNull())
        picture->setPixmap(
            pixmap.scaled(Width, PictureHeight, Qt::KeepAspectRatio, Qt::SmoothTransformation));
    layout->addWidget(picture);

    layout->addWidget(makeBand(this, BottomBand,
                               QStringLiteral("Загрузка классификатора. Ждите..."), 13,
                               Qt::AlignCenter));

    // With no primary screen the window keeps its default position.
    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        QRect frame(QPoint(), size());
        frame.moveCenter(screen->availableGeometry().center());
        move(frame.topLeft());
    }
}

void TSplashScreen::showAndPaint() {
    show();
    raise();
    // Lets the show and expose events through, so repaint then paints at once.
    QCoreApplication::processEvents();
    repaint();
}

void TSplashScreen::startCloseTimer(int ms) {
    // Owned by the window, so an early close takes the timer with it.
    QTimer::singleShot(ms, this, [this] {
        close();
        deleteLater(); // also when it was never shown and close() had nothing to do
    });
}

} // namespace zedo
