// "Формировать отчет": the report settings dialog of the main window.
#include "core/ui/ZanMain.h"
#include "platform/Platform.h"
#include "platform/ui/DialogPlatform.h"
#include "reports/ui/ZanReport.h"

#include <QLabel>
#include <QProgressBar>
#include <exception>

namespace zedo {

void TZanForm::createReportDialog() {
    auto* dialog = new TReportClass(m_session, work(), this);
    dialog->openHelp = [this](int topic) { openHelpTopic(topic); };
    // Painted at once: the report is produced without returning to the event loop.
    dialog->status = [this](const QString& text) {
        setStatusText(2, text);
        StatusPanels[2]->repaint();
    };
    dialog->progress = [this](int percent) {
        ProgressBar1->setValue(percent);
        ProgressBar1->repaint();
    };
    ReportClass = dialog;
}

void TZanForm::MReportFormClick() {
    if (!ReportClass)
        return;
    try {
        if (!m_session.ReportAllCodes) {
            // The report sees the marks as they are now; opening it is no change to undo.
            const bool undoWasAvailable = m_work->undoAvailable();
            m_work->CollectCodeSets();
            if (!undoWasAvailable)
                m_work->setUndoAvailable(false);
        }
        if (reportViewShown())
            MReturnClick();
        ReportClass->FormActivate();
        dialogPlatform().runModal(ReportClass);
    } catch (const std::exception& e) {
        LogException(QString::fromUtf8(e.what()));
        platform().error(QStringLiteral("Невозможно сформировать отчет"));
    }
}

} // namespace zedo
