// View options of the open classifier, the view toggles, the font and help.
#include "core/ui/ZanMain.h"

#include "browse/ui/TextViewForm.h"
#include "core/ViewOptions.h"
#include "core/ui/HelpWindow.h"
#include "details/ui/NamesPanelView.h"
#include "options/ui/ZanOptions.h"
#include "platform/IniValueUpdate.h"
#include "platform/Platform.h"
#include "platform/SettingsStore.h"
#include "platform/ui/DialogPlatform.h"

#include <QAction>
#include <QFileInfo>
#include <QGroupBox>
#include <QPlainTextEdit>
#include <QTableView>
#include <QTableWidget>

namespace zedo {

namespace {

// Writes the value of the classifier's options into ZEDO.ini as it is on disk now:
// the administration tool or another copy of the program may have changed it since
// start-up, and all of that stays. The store in memory takes the one value only when
// the file was written, so a failure leaves both as they were.
bool storeOptionsValue(SettingsStore& settings, const QString& table, qint64 value) {
    const QString name = QStringLiteral("Options");
    const QString text = QString::number(value);
    QString error;
    if (!updateIniValue(settings.path(), SettingsStore::classifierSection(table), name, text,
                        &error)) {
        platform().error(QStringLiteral("Не удалось сохранить настройки:\n%1").arg(error));
        return false;
    }
    if (!settings.hasClassifier(table))
        settings.addClassifier(table);
    settings.setClassifierValue(table, name, text);
    return true;
}

} // namespace

ViewOptions TZanForm::currentViewOptions() const {
    ViewOptions o;
    o.valueStored = true;
    o.namesQuickMode = m_session.NamesQuickMode;
    o.hierarchyShown = MVI->isChecked();
    o.namesShown = MVO->isChecked();
    o.descriptionsShown = MVE->isChecked();
    o.treeShown = MTreeView->isChecked();
    o.undoEnabled = m_work->UndoEnabled;
    o.reportAllCodes = m_session.ReportAllCodes;
    return o;
}

void TZanForm::ApplyOptions() {
    // The section of the open classifier is created when it is missing.
    if (!m_settings->hasClassifier(m_session.ClassifierTable)) {
        m_settings->addClassifier(m_session.ClassifierTable);
        m_settings->save();
    }
    const ViewOptions o = ViewOptions::fromValue(
        m_settings->classifierNumber(m_session.ClassifierTable, QStringLiteral("Options")));
    if (!o.valueStored) {
        RichEdit1->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        SetNamesQuickMode(true);
        SetUndoEnabled(true);
        SetReportAllCodes(false);
        return;
    }
    RichEdit1->setVerticalScrollBarPolicy(o.namesQuickMode ? Qt::ScrollBarAlwaysOff
                                                           : Qt::ScrollBarAlwaysOn);
    SetNamesQuickMode(o.namesQuickMode);
    // Each toggle below flips its mark, so every panel ends shown exactly when its bit is set.
    MVI->setChecked(!o.hierarchyShown);
    MVO->setChecked(!o.namesShown);
    MVE->setChecked(!o.descriptionsShown);
    MTreeView->setChecked(!o.treeShown);
    SetUndoEnabled(o.undoEnabled);
    SetReportAllCodes(o.reportAllCodes);
    MTreeViewClick();
    MVIClick();
    MVOClick();
    MVEClick();
}

void TZanForm::SetNamesQuickMode(bool on) {
    m_session.NamesQuickMode = on;
}

void TZanForm::SetUndoEnabled(bool on) {
    m_work->UndoEnabled = on;
}

void TZanForm::SetReportAllCodes(bool on) {
    m_session.ReportAllCodes = on;
}

void TZanForm::MVIClick() {
    // Hidden with its splitter; shown above the splitter, as the splitter sits below it.
    if (MVI->isChecked()) {
        MVI->setChecked(false);
        StringGrid1->hide();
    } else {
        MVI->setChecked(true);
        StringGrid1->show();
    }
}

void TZanForm::MVOClick() {
    MVO->setChecked(!MVO->isChecked());
    GroupBox2->setVisible(MVO->isChecked());
}

void TZanForm::MFontClick() {
    QFont font = RxDBGrid1->font();
    if (dialogPlatform().chooseFont(font))
        ApplyFont(font);
}

void TZanForm::ApplyFont(const QFont& font) {
    RxDBGrid1->setFont(font);
    StringGrid1->setFont(font);
    StringGrid2->setFont(font);
    RichEdit1->setFont(font);
    // The first three text windows follow the choice; the last two keep theirs.
    for (int i = 0; i < 3; ++i)
        TextViews[i]->Memo1->setFont(font);
    // Columns, rows and the list panel follow the new letters.
    FitSizesToContent();
    FillNamesPanel();
}

void TZanForm::MOptionsClick() {
    TOptions dialog(m_session.ClassifierIndex, MVE->text(), this);
    dialog.saveOptions = [this](const ViewOptions& chosen) {
        if (!storeOptionsValue(*m_settings, m_session.ClassifierTable,
                               chosen.toValue(m_session.ClassifierIndex)))
            return false;
        ApplyOptions();
        FillNamesPanel();
        ScrollNamesPanel(m_work->currentCode());
        return true;
    };
    dialog.openHelp = [this](int topic) { openHelpTopic(topic); };
    dialog.FormActivate(currentViewOptions());
    dialogPlatform().runModal(&dialog);
}

void TZanForm::openHelp(const QString& path) {
    if (!HelpWindow)
        HelpWindow = new THelpWindow();
    if (!HelpWindow->openFile(path))
        platform().message(QStringLiteral("Файл справки не найден:\n%1").arg(path));
}

void TZanForm::openHelpTopic(int topic) {
    openHelp(THelpWindow::topicPath(m_session.HelpFile, topic));
}

void TZanForm::MContentClick() {
    openHelpTopic(0);
}

void TZanForm::MKeyboardClick() {
    openHelpTopic(1);
}

void TZanForm::MDocClick() {
    // Read each time, so that documentation installed while the program runs is found.
    SettingsStore current(m_settings->path());
    current.load();
    const QString doc = current.classifierValue(m_session.ClassifierTable, QStringLiteral("Help"));
    if (doc.isEmpty()) {
        platform().message(QStringLiteral("Документация классификатора не установлена"));
        return;
    }
    openHelp(doc);
}

} // namespace zedo
