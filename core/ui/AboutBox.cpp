/*
 * A modal "about" dialog of fixed size. It stacks a coloured title band, a picture scaled into the
 * space between, and a raised panel with the names, two link labels and the OK button. Each link
 * label opens its address through platform().openUrl after a left click pressed and released
 * inside it.
 */
#include "core/ui/AboutBox.h"

#include "core/ui/Resources.h"
#include "platform/Platform.h"

#include <QFrame>
#include <QGridLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPixmap>
#include <QPushButton>
#include <QUrl>
#include <QVBoxLayout>

namespace zedo {

namespace {

// The three stacked parts fill exactly these sizes, because the outer layout has no margins and no
// spacing.
constexpr int Width = 313;
constexpr int Height = 353;
constexpr int TitleHeight = 33;
constexpr int PanelHeight = 86;

// Plain text made to look like a link. The address goes through the platform,
// never straight to the desktop, so that tests can see it without a browser.
class LinkLabel : public QLabel {
public:
    LinkLabel(const QString& text, const QUrl& target, QWidget* parent)
        : QLabel(text, parent), m_target(target) {
        setStyleSheet(QStringLiteral("color: #0000FF; text-decoration: underline;"));
        setCursor(Qt::PointingHandCursor);
        setToolTip(target.toString());
        connect(this, &QLabel::linkActivated, this, [this] { open(); });
    }

protected:
    void mousePressEvent(QMouseEvent* event) override {
        // Only the press is recorded here; opening waits for the release.
        if (event->button() == Qt::LeftButton)
            m_pressed = true;
        event->accept();
    }
    void mouseReleaseEvent(QMouseEvent* event) override {
        // A click needs a left press and then a left release inside the label, so pressing and
        // dragging off it cancels the opening.
        const bool click = m_pressed && event->button() == Qt::LeftButton &&
                           rect().contains(event->position().toPoint());
        m_pressed = false;
        event->accept();
        if (click)
            open();
    }

private:
    void open() { platform().openUrl(m_target); }

    QUrl m_target;
    bool m_pressed = false;
};

} // namespace

TAboutBox::TAboutBox(QWidget* parent) : QDialog(parent) {
    // Resources are initialised before the picture is loaded from ":/images/about.jpg".
    initResources();
    setWindowTitle(QStringLiteral("О программе"));
    setModal(true);
    setFixedSize(Width, Height);
    // No explicit move: QDialog centres itself over its parent (or the screen) when shown.

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    // ZEDO_VERSION is joined to the literal at compile time, so it has to expand to a string
    // literal.
    auto* title = new QLabel(QStringLiteral("ZEDO " ZEDO_VERSION), this);
    title->setFixedSize(Width, TitleHeight);
    title->setAlignment(Qt::AlignCenter);
    title->setAutoFillBackground(true);
    QPalette titlePalette = title->palette();
    titlePalette.setColor(QPalette::Window, QColor(0x1F, 0x3A, 0x5F));
    titlePalette.setColor(QPalette::WindowText, Qt::white);
    title->setPalette(titlePalette);
    QFont titleFont = title->font();
    titleFont.setPixelSize(16);
    titleFont.setBold(true);
    title->setFont(titleFont);
    layout->addWidget(title);

    // Example: 353 - 33 - 86 leaves 234 pixels for the picture.
    const int pictureHeight = Height - TitleHeight - PanelHeight;
    auto* picture = new QLabel(this);
    picture->setFixedSize(Width, pictureHeight);
    picture->setAlignment(Qt::AlignCenter);
    const QPixmap pixmap(QStringLiteral(":/images/about.jpg"));
    // If the image is missing from the resources, the picture area stays blank at its fixed size.
    if (!pixmap.isNull())
        picture->setPixmap(
            pixmap.scaled(Width, pictureHeight, Qt::KeepAspectRatio, Qt::SmoothTransformation));
    layout->addWidget(picture);

    auto* panel = new QFrame(this);
    panel->setFixedSize(Width, PanelHeight);
    panel->setFrameStyle(QFrame::Panel | QFrame::Raised);
    // A fixed size keeps the longest line inside the fixed width whatever the desktop font.
    QFont panelFont = panel->font();
    panelFont.setPixelSize(11);
    panel->setFont(panelFont);
    auto* grid = new QGridLayout(panel);
    grid->setContentsMargins(6, 4, 6, 4);
    grid->setHorizontalSpacing(8);
    grid->setVerticalSpacing(0);

    auto* name = new QLabel(QStringLiteral("Справочник общероссийских классификаторов"), panel);
    auto* authors = new QLabel(QStringLiteral("© Разработчики ZEDO, 2026"), panel);
    LinkSite = new LinkLabel(QStringLiteral("https://zedo.example.org"),
                             QUrl(QStringLiteral("https://zedo.example.org")), panel);
    LinkMail = new LinkLabel(QStringLiteral("E-Mail: zedo@example.org"),
                             QUrl(QStringLiteral("mailto:zedo@example.org")), panel);
    OKButton = new QPushButton(QStringLiteral("OK"), panel);
    OKButton->setDefault(true);
    OKButton->setAutoDefault(true);
    connect(OKButton, &QPushButton::clicked, this, &QDialog::accept);

    // The name and authors lines span both columns. The links sit in column 0, and OK spans rows 2
    // and 3 of column 1, pushed right because column 0 takes the stretch.
    grid->addWidget(name, 0, 0, 1, 2);
    grid->addWidget(authors, 1, 0, 1, 2);
    grid->addWidget(LinkSite, 2, 0, Qt::AlignLeft);
    grid->addWidget(LinkMail, 3, 0, Qt::AlignLeft);
    grid->addWidget(OKButton, 2, 1, 2, 1, Qt::AlignRight | Qt::AlignVCenter);
    grid->setColumnStretch(0, 1);
    layout->addWidget(panel);

    // Focus starts on OK, the default button, so Enter closes the dialog through accept.
    OKButton->setFocus();
}

} // namespace zedo
