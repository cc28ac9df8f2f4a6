#pragma once

#include "core/ViewOptions.h"

#include <QDialog>
#include <functional>

class QCheckBox;
class QPushButton;
class QRadioButton;
class QTabWidget;

namespace zedo {

// "Настройки": the view options of the open classifier. Made anew for every use;
// OK hands the choice to saveOptions, which stores and applies it. Closing it any
// other way changes nothing.
class TOptions : public QDialog {
    Q_OBJECT
public:
    // The classifier decides which panels can be chosen; the description check box
    // carries the caption of the main window's description command.
    TOptions(int classifierIndex, const QString& descriptionCaption, QWidget* parent = nullptr);

    // Shows the main window's current state.
    void FormActivate(const ViewOptions& current);
    // What the controls show now.
    ViewOptions chosen() const;

    // Stores and applies the choice; false (the user told why) keeps the dialog open.
    std::function<bool(const ViewOptions&)> saveOptions;
    std::function<void(int topic)> openHelp;

    QTabWidget* PageControl1;
    QWidget* TabSheet1;
    QWidget* TabSheet2;
    QWidget* TabSheet3;
    QRadioButton* RBGrQuick;
    QRadioButton* RBGrSlow;
    QCheckBox* CheckBox1; // hierarchy
    QCheckBox* CheckBox2; // names panel
    QCheckBox* CheckBox4; // descriptions
    QCheckBox* CheckBox7; // tree
    QCheckBox* CheckBox5; // undo
    QCheckBox* CheckBox6; // report of all codes
    QPushButton* OKBtn;
    QPushButton* CancelBtn;
    QPushButton* HelpBtn;

private:
    QWidget* createNamesTab();
    QWidget* createPanelsTab(const QString& descriptionCaption);
    QWidget* createSpeedTab();
    void OKBtnClick();
    void HelpBtnClick();

    const int m_classifierIndex;
};

} // namespace zedo
