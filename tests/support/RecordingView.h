#pragma once

#include "worklist/WorkingList.h"

#include <QStringList>

// Records what the working list asked of its window.
class RecordingView : public zedo::WorkingListView {
public:
    QStringList calls;
    QString status[3];
    QStringList statusShown; // every non-empty text of panel 2, in order
    bool undoEnabled = false;

    void ShowLevelChain() override { calls << "chain"; }
    void FillNamesPanel() override { calls << "names"; }
    void ShowCurrentCode() override { calls << "current"; }
    void setStatusText(int panel, const QString& text) override {
        status[panel] = text;
        if (panel == 2 && !text.isEmpty())
            statusShown << text;
    }
    void setUndoCommandEnabled(bool enabled) override { undoEnabled = enabled; }
    void marksChanged() override {}
};
