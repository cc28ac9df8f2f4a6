/*
 * Builds a fixed-size dialog that names one catalogue entry's file and a destination folder, and
 * on OK hands both to FileTransfer to copy or move the file. The creator calls setEntry and
 * setFolder before showing it, and setFolder runs again whenever the user picks a folder; OK stays
 * disabled until a folder is set. The OK and folder-choice handlers run through runCommand, while
 * Cancel simply rejects. After the transfer, any catalogue refusal is told first and then any file
 * error, and the dialog is accepted whatever the outcome.
 */
#include "catalogue/ui/FCopyFile.h"

#include "catalogue/FileTransfer.h"
#include "catalogue/ui/CatalogueRefusal.h"
#include "platform/Platform.h"
#include "platform/ui/CommandBoundary.h"

#include <QDir>
#include <QFontMetrics>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace zedo {

TCopyFileForm::TCopyFileForm(CatalogueStore& catalogue, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint |
                          Qt::WindowCloseButtonHint),
      m_catalogue(catalogue) {
    setWindowTitle(QStringLiteral("Копирование файла"));
    const QFontMetrics fm = fontMetrics();
    // Room for a long path; a longer one is shortened in the middle.
    const int pathWidth = fm.averageCharWidth() * 60;

    FC_Label1 = new QLabel(QStringLiteral("Копировать файл "), this);
    FC_Label2 = new QLabel(this);
    // The width is fixed so that showPath can measure the room before the dialog is first shown;
    // with an average character of 7 pixels, both path labels are 420 pixels wide.
    FC_Label2->setFixedWidth(pathWidth);
    FC_Label3 = new QLabel(QStringLiteral("в"), this);
    FC_Label4 = new QLabel(this);
    FC_Label4->setFixedWidth(pathWidth);
    FC_Label4->setFrameShape(QFrame::StyledPanel);
    FC_Choose = new QPushButton(QStringLiteral("Выбрать папку..."), this);
    FC_OK = new QPushButton(QStringLiteral("OK"), this);
    FC_OK->setDefault(true);
    FC_OK->setEnabled(false);
    FC_C = new QPushButton(QStringLiteral("Отмена"), this);

    auto* grid = new QGridLayout;
    grid->addWidget(FC_Label1, 0, 0);
    grid->addWidget(FC_Label2, 0, 1, 1, 2);
    grid->addWidget(FC_Label3, 1, 0, Qt::AlignRight);
    grid->addWidget(FC_Label4, 1, 1);
    grid->addWidget(FC_Choose, 1, 2);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(FC_OK);
    buttons->addWidget(FC_C);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(grid);
    layout->addSpacing(fm.height());
    layout->addLayout(buttons);
    layout->setSizeConstraint(QLayout::SetFixedSize);

    connect(FC_Choose, &QPushButton::clicked, this,
            [this] { runCommand([&] { FC_ChooseClick(); }); });
    connect(FC_OK, &QPushButton::clicked, this, [this] { runCommand([&] { FC_OKClick(); }); });
    connect(FC_C, &QPushButton::clicked, this, [this] { FC_CClick(); });
}

namespace {

// The text shortened with an ellipsis in the middle when the label cannot hold it;
// the whole text stays in the tooltip.
void showPath(QLabel* label, const QString& path) {
    const QString shown = QDir::toNativeSeparators(path);
    // Leaves out the frame on both sides plus one average character of slack; for a frameless
    // label 420 pixels wide with a 7-pixel average character, room is 420 - 0 - 7 = 413 pixels.
    const int room =
        label->width() - 2 * label->frameWidth() - label->fontMetrics().averageCharWidth();
    label->setText(label->fontMetrics().elidedText(shown, Qt::ElideMiddle, room));
    label->setToolTip(shown);
}

} // namespace

void TCopyFileForm::setEntry(const CatalogueEntry& entry, bool move) {
    m_entry = entry;
    m_move = move;
    setWindowTitle(move ? QStringLiteral("Перемещение файла")
                        : QStringLiteral("Копирование файла"));
    FC_Label1->setText(move ? QStringLiteral("Переместить файл ")
                            : QStringLiteral("Копировать файл "));
    showPath(FC_Label2, entry.fullFileName());
}

void TCopyFileForm::setFolder(const QString& folder) {
    m_folder = folder;
    showPath(FC_Label4, folder);
    // An empty folder disables OK again; FC_OKClick also returns early on an empty folder.
    FC_OK->setEnabled(!folder.isEmpty());
}

void TCopyFileForm::FC_ChooseClick() {
    // The picker starts from the chosen folder, or from the process's current directory before one
    // is chosen; a cancelled pick returns empty and keeps the previous folder.
    const QString start = m_folder.isEmpty() ? QDir::currentPath() : m_folder;
    const QString chosen = platform().folderName(QStringLiteral("Выбор папки"), start);
    if (!chosen.isEmpty())
        setFolder(chosen);
}

void TCopyFileForm::FC_OKClick() {
    if (m_folder.isEmpty())
        return;
    // Closed whatever happened: the catalogue window then shows the catalogue as it is.
    struct CloseOnExit {
        QDialog* dialog;
        // The destructor runs on the normal return and also when CopyEntryFile throws, so the
        // dialog is accepted either way.
        ~CloseOnExit() { dialog->accept(); }
    } close{this};
    CopyEntryFile();
}

void TCopyFileForm::FC_CClick() {
    reject();
}

void TCopyFileForm::CopyEntryFile() {
    FileTransfer transfer(m_catalogue);
    using Outcome = FileTransfer::Outcome;
    const Outcome outcome =
        m_move ? transfer.moveEntry(m_entry, m_folder) : transfer.copyEntry(m_entry, m_folder);
    // The file operation stays done whatever the catalogue said.
    tellCatalogueChange(transfer.catalogueChange());
    // Failed puts a caption naming the copy or move before the transfer's error, SourceKept shows
    // the transfer's text alone, and any other outcome shows nothing.
    if (outcome == Outcome::Failed)
        platform().error((m_move ? QStringLiteral("Файл не перемещен:\n%1")
                                 : QStringLiteral("Файл не скопирован:\n%1"))
                             .arg(transfer.error()));
    else if (outcome == Outcome::SourceKept)
        platform().error(transfer.error());
}

} // namespace zedo
