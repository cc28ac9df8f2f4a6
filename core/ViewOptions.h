#pragma once

#include <QtGlobal>
#include <optional>

namespace zedo {

// The view options of a classifier, stored as the bits of its value Options.
struct ViewOptions {
    static constexpr qint64 QuickNames = 1;
    static constexpr qint64 Hierarchy = 2;
    static constexpr qint64 Names = 4;
    static constexpr qint64 Descriptions = 16;
    static constexpr qint64 Undo = 32;
    static constexpr qint64 ReportAll = 64;
    static constexpr qint64 Tree = 128;

    // Without a stored value the panels stay as designed; with one, each panel is
    // shown exactly when its bit is set.
    bool valueStored = false;
    bool namesQuickMode = true;
    bool hierarchyShown = true;
    bool namesShown = true;
    bool descriptionsShown = false;
    bool treeShown = false;
    bool undoEnabled = true;
    bool reportAllCodes = false;

    static ViewOptions fromValue(std::optional<qint64> value);
    qint64 toValue() const;

    // Whether the classifier has the panel at all: the one without a description
    // command shows no description grid, and ОКПДТР has no hierarchy tree.
    static bool descriptionsOffered(int classifierIndex);
    static bool treeOffered(int classifierIndex);
    // The value stored for the classifier: the bits of panels it does not offer are
    // never written, whatever the choice.
    qint64 toValue(int classifierIndex) const;
};

} // namespace zedo
