// The report view, and printing and copying the names panel.
#include "core/ui/ZanMain.h"

#include "browse/ui/TextViewForm.h"
#include "catalogue/CatalogueEntry.h"
#include "catalogue/ui/Commentary.h"
#include "details/NamesPanelModel.h"
#include "details/ui/NamesPanelPrint.h"
#include "details/ui/NamesPanelView.h"
#include "platform/Platform.h"
#include "platform/ui/CommandBoundary.h"
#include "platform/ui/DialogPlatform.h"
#include "reports/RtfDocument.h"
#include "reports/ui/ReportDocumentLoader.h"
#include "reports/ui/ZanReport.h"

#include <QDir>
#include <QFileInfo>
#include <QMenu>
#include <QMouseEvent>
#include <QPrinter>
#include <QPrinterInfo>
#include <QTableView>
#include <QTextDocument>
#include <QTextEdit>
#include <QToolBar>
#include <functional>
#include <memory>

namespace zedo {

namespace {

// A right click on the document leaves the report view; the browser's own
// context menu is not offered.
class RightClickReturn : public QObject {
public:
    static inline const QString Name = QStringLiteral("RightClickReturn");

    RightClickReturn(QObject* parent, std::function<void()> action)
        : QObject(parent), m_action(std::move(action)) {
        setObjectName(Name);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::ContextMenu)
            return true;
        if (event->type() == QEvent::MouseButtonPress &&
            static_cast<QMouseEvent*>(event)->button() == Qt::RightButton) {
            runCommand(m_action);
            return true;
        }
        return QObject::eventFilter(watched, event);
    }

private:
    std::function<void()> m_action;
};

// Printing wants sizes in points: a panel font set in pixels would come out at
// the printer's resolution, unreadably small.
QFont printFont(const QWidget* panel) {
    QFont font = panel->font();
    if (font.pixelSize() > 0)
        font.setPointSizeF(font.pixelSize() * 72.0 / panel->logicalDpiY());
    return font;
}

} // namespace

void TZanForm::ShowReportView() {
    QWidget* page = OleContainer1->viewport();
    if (!page->findChild<QObject*>(RightClickReturn::Name, Qt::FindDirectChildrenOnly))
        page->installEventFilter(new RightClickReturn(page, [this] { MReturnClick(); }));
    for (QAction* a : {MReturn, MWord, MRSave})
        a->setVisible(true);
    for (QMenu* m : {MView, MAction, MList})
        m->menuAction()->setVisible(false);
    for (QWidget* w : {static_cast<QWidget*>(ToolBar1), static_cast<QWidget*>(Panel1),
                       static_cast<QWidget*>(Panel2), static_cast<QWidget*>(Panel3)})
        w->hide();
    OleContainer1->show();
}

bool TZanForm::reportViewShown() const {
    return !OleContainer1->isHidden();
}

bool TZanForm::OpenReportFile(const QString& path) {
    if (!showReportDocument(path))
        return false;
    ShowReportView();
    m_session.ReportFile = path;
    // The text windows stay as they are: opening a report from the catalogue hides
    // them there, viewing one keeps them.
    return true;
}

bool TZanForm::showReportDocument(const QString& path) {
    // The status line is hidden in the report view: it comes back while the
    // document is read, so that the waiting text and the way out are seen.
    const bool statusHidden = Panel3->isHidden();
    Panel3->show();
    ReportDocumentLoader::Result read =
        ReportDocumentLoader::load(path, [this](const QString& text) { setStatusText(2, text); });
    Panel3->setHidden(statusHidden);
    if (!read.document) {
        if (!read.cancelled)
            platform().error(read.error);
        return false;
    }
    // Owned by the view, which lets the document it showed before go.
    read.document->setParent(OleContainer1);
    OleContainer1->setDocument(read.document.release());
    return true;
}

void TZanForm::ShowTextWindows(bool visible) {
    // The level and the first two description windows; the others stay as they are.
    for (int i = 0; i <= 2; ++i) {
        if (TextWindowOpened[i] && TextViews[i])
            TextViews[i]->setVisible(visible);
    }
}

void TZanForm::CopyTextToClipboard(const QString& text) {
    platform().setClipboardText(text);
}

void TZanForm::MReturnClick() {
    for (QAction* a : {MReturn, MWord, MRSave})
        a->setVisible(false);
    MView->menuAction()->setVisible(true);
    MAction->menuAction()->setVisible(true);
    // Without the catalogue the list menu stays hidden, as it was at start-up.
    MList->menuAction()->setVisible(catalogueOpen());
    for (QWidget* w : {static_cast<QWidget*>(ToolBar1), static_cast<QWidget*>(Panel1),
                       static_cast<QWidget*>(Panel2), static_cast<QWidget*>(Panel3)})
        w->show();
    // A document the text editor opened belongs to the program that shows it: the user
    // closes it there, and any unsaved edits of it are that program's business.
    OleContainer1->hide();
    OleContainer1->clear();
    RichEdit1->viewport()->update();
    ShowTextWindows(true);
    // The text windows shown again must not keep the activation the grid needs.
    activateWindow();
    RxDBGrid1->setFocus();
}

void TZanForm::MWordClick() {
    if (!platform().openUrl(QUrl::fromLocalFile(m_session.ReportFile)))
        platform().error(QStringLiteral("Не удалось открыть файл %1").arg(m_session.ReportFile));
}

void TZanForm::MRSaveClick() {
    // The view shows the file as it is on disk now, edits made elsewhere included.
    if (!showReportDocument(m_session.ReportFile))
        return;
    RtfDocument document(m_session.ReportFile);
    const QString file = platform().saveFileName(
        QStringLiteral("Запись отчета на диск"),
        QDir(listStartFolder()).filePath(QFileInfo(m_session.ReportFile).fileName()),
        QStringLiteral("*.rtf (*.rtf)"), QStringLiteral("rtf"));
    if (file.isEmpty())
        return;
    if (!document.copyTo(file)) {
        platform().error(QStringLiteral("Файл отчета не скопирован: %1").arg(document.error()));
        return;
    }
    m_session.ReportFile = file;
    TComment comment(catalogue(), m_session.ClassifierTable, this);
    comment.Entry.setFile(file);
    comment.Entry.EntryType = CatalogueEntry::ReportType;
    // The rows of the last report produced in this run, 0 before the first.
    comment.Entry.EntryCodeCount = ReportClass ? ReportClass->ReportRowCount() : 0;
    comment.Entry.EntryMarkedCount = 0;
    dialogPlatform().runModal(&comment);
}

void TZanForm::TBPrintClick() {
    // Linear in the panel's lines, but a panel of every code of a large list
    // takes a moment.
    const auto pages = [this] {
        WaitCursor wait;
        return std::make_unique<const NamesPanelPrint>(*NamesPanel, printFont(RichEdit1));
    }();
    const QString title = classifierInfo(m_session.ClassifierIndex).MenuName;
    const QPrinterInfo printerInfo = QPrinterInfo::defaultPrinter();
    if (!printerInfo.isNull()) {
        WaitCursor wait;
        QPrinter printer(printerInfo, QPrinter::HighResolution);
        if (pages->print(printer, title))
            return;
    }
    platform().error(QStringLiteral("Ошибка принтера"));
    // Without a printer the pages can still be kept, and printed elsewhere.
    if (!platform().confirm(QStringLiteral("Сохранить страницы в файл PDF?")))
        return;
    const QString file =
        platform().saveFileName(QStringLiteral("Сохранение в PDF"), listStartFolder(),
                                QStringLiteral("*.pdf (*.pdf)"), QStringLiteral("pdf"));
    if (file.isEmpty())
        return;
    bool written = false;
    {
        WaitCursor wait;
        QPrinter pdf(QPrinter::HighResolution);
        pdf.setOutputFormat(QPrinter::PdfFormat);
        pdf.setOutputFileName(file);
        written = pages->print(pdf, title);
    }
    if (!written)
        platform().error(QStringLiteral("Файл %1 не записан").arg(file));
}

void TZanForm::TBClipClick() {
    QString text = NamesPanel->text();
    if (text.endsWith(u'\n'))
        text.chop(1);
    text.replace(u'\n', QStringLiteral("\r\n"));
    platform().setClipboardText(QString());
    CopyTextToClipboard(text);
}

} // namespace zedo
