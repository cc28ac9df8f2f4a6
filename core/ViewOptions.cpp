/*
 * Converts a classifier's view options between the bit set of its stored Options value and
 * separate flags, and drops the bits of panels the classifier lacks.
 */
#include "core/ViewOptions.h"

#include "core/ClassifierInfo.h"

namespace zedo {

ViewOptions ViewOptions::fromValue(std::optional<qint64> value) {
    ViewOptions o;
    // With no stored value the defaults stay and valueStored stays false; a stored 0 instead turns
    // every flag off, quick mode included.
    if (!value)
        return o;
    const qint64 v = *value;
    o.valueStored = true;
    o.namesQuickMode = v & QuickNames;
    o.hierarchyShown = v & Hierarchy;
    o.namesShown = v & Names;
    o.descriptionsShown = v & Descriptions;
    o.treeShown = v & Tree;
    o.undoEnabled = v & Undo;
    o.reportAllCodes = v & ReportAll;
    return o;
}

qint64 ViewOptions::toValue() const {
    return (namesQuickMode ? QuickNames : 0) | (hierarchyShown ? Hierarchy : 0) |
           (namesShown ? Names : 0) | (descriptionsShown ? Descriptions : 0) |
           (treeShown ? Tree : 0) | (undoEnabled ? Undo : 0) | (reportAllCodes ? ReportAll : 0);
}

bool ViewOptions::descriptionsOffered(int classifierIndex) {
    return classifierIndex != classifier::Zedo;
}

bool ViewOptions::treeOffered(int classifierIndex) {
    return classifierIndex != classifier::OkP && classifierIndex != classifier::OkD;
}

qint64 ViewOptions::toValue(int classifierIndex) const {
    qint64 v = toValue();
    if (!descriptionsOffered(classifierIndex))
        v &= ~Descriptions;
    // For OkP or OkD a chosen tree gives no Tree bit: 128 | 4 is stored as 4.
    if (!treeOffered(classifierIndex))
        v &= ~Tree;
    return v;
}

} // namespace zedo
