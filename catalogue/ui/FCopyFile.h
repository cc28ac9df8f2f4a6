#pragma once

#include "catalogue/CatalogueEntry.h"

#include <QDialog>

class QLabel;
class QPushButton;

namespace zedo {

class CatalogueStore;

// Copies or moves the file of one catalogue entry into a folder the user picks;
// the catalogue follows (a copy gets an entry of its own, a moved entry its new
// folder). Created for one use by the catalogue window.
class TCopyFileForm : public QDialog {
    Q_OBJECT
public:
    explicit TCopyFileForm(CatalogueStore& catalogue, QWidget* parent = nullptr);

    // The entry whose file goes, and whether it is moved rather than copied; sets
    // the caption and the labels.
    void setEntry(const CatalogueEntry& entry, bool move);
    // The destination folder; OK is available once there is one.
    void setFolder(const QString& folder);
    const QString& folder() const { return m_folder; }

    QLabel* FC_Label1 = nullptr;
    QLabel* FC_Label2 = nullptr;
    QLabel* FC_Label3 = nullptr;
    QLabel* FC_Label4 = nullptr;
    QPushButton* FC_Choose = nullptr;
    QPushButton* FC_OK = nullptr;
    QPushButton* FC_C = nullptr;

    void FC_ChooseClick();
    void FC_OKClick();
    void FC_CClick();

private:
    void CopyEntryFile();

    CatalogueStore& m_catalogue;
    CatalogueEntry m_entry;
    bool m_move = false;
    QString m_folder;
};

} // namespace zedo
