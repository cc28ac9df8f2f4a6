#pragma once

#include <QDialog>

class QLabel;
class QPushButton;

namespace zedo {

// The "about" box: version, picture, authors, and the site and mail links.
class TAboutBox : public QDialog {
    Q_OBJECT
public:
    explicit TAboutBox(QWidget* parent = nullptr);

    // A click (or linkActivated) opens the address through platform().openUrl.
    QLabel* LinkSite = nullptr;
    QLabel* LinkMail = nullptr;
    QPushButton* OKButton = nullptr;
};

} // namespace zedo
