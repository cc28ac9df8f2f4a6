#include "core/ClassifierInfo.h"
#include "core/ViewOptions.h"

#include <gtest/gtest.h>

using namespace zedo;

namespace {

ViewOptions everythingOn() {
    return ViewOptions::fromValue(ViewOptions::QuickNames | ViewOptions::Hierarchy |
                                  ViewOptions::Names | ViewOptions::Descriptions |
                                  ViewOptions::Undo | ViewOptions::ReportAll | ViewOptions::Tree);
}

} // namespace

// Every choice made in the dialog, stored for each classifier and read back: the panels
// a classifier does not have never reach its value, all the rest survive.
TEST(OptionsValue, RoundTripForEveryClassifier) {
    const struct {
        int index;
        qint64 stored; // everything chosen
        bool descriptions;
        bool tree;
    } cases[] = {
        {classifier::ZedoVd, 247, true, true}, {classifier::Zedo, 231, false, true},
        {classifier::Okp, 247, true, true},    {classifier::Okonx, 247, true, true},
        {classifier::Okved, 247, true, true},  {classifier::Okof, 247, true, true},
        {classifier::Okz, 247, true, true},    {classifier::OkP, 119, true, false},
        {classifier::OkD, 119, true, false},   {classifier::Tnvd, 247, true, true},
        {classifier::Enao, 247, true, true},   {classifier::Tnvdr, 247, true, true},
        {classifier::Ekps, 247, true, true},   {classifier::Okpd, 247, true, true},
    };
    static_assert(std::size(cases) == ClassifierCount);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.index);
        EXPECT_EQ(ViewOptions::descriptionsOffered(c.index), c.descriptions);
        EXPECT_EQ(ViewOptions::treeOffered(c.index), c.tree);
        const qint64 stored = everythingOn().toValue(c.index);
        EXPECT_EQ(stored, c.stored);
        const ViewOptions back = ViewOptions::fromValue(stored);
        EXPECT_TRUE(back.valueStored);
        EXPECT_TRUE(back.namesQuickMode && back.hierarchyShown && back.namesShown);
        EXPECT_TRUE(back.undoEnabled && back.reportAllCodes);
        EXPECT_EQ(back.descriptionsShown, c.descriptions);
        EXPECT_EQ(back.treeShown, c.tree);
        EXPECT_EQ(back.toValue(c.index), stored);

        // Nothing chosen stores 0, which reads back as every panel hidden.
        const ViewOptions none = ViewOptions::fromValue(0);
        EXPECT_EQ(none.toValue(c.index), 0);
        EXPECT_FALSE(none.namesQuickMode || none.hierarchyShown || none.namesShown ||
                     none.descriptionsShown || none.treeShown || none.undoEnabled ||
                     none.reportAllCodes);
    }
}

TEST(OptionsValue, QuickModeTwoPanelsAndUndoStore39) {
    ViewOptions o = ViewOptions::fromValue(0);
    o.namesQuickMode = o.hierarchyShown = o.namesShown = o.undoEnabled = true;
    for (int i = 0; i < ClassifierCount; ++i)
        EXPECT_EQ(o.toValue(i), 39) << i;
}

// Bit 8 means nothing: a value that carries it (written by hand, say) loses it when
// stored again, and it changes nothing that is read.
TEST(OptionsValue, Bit8IsNeverWritten) {
    const ViewOptions withBit = ViewOptions::fromValue(255);
    EXPECT_EQ(withBit.toValue(classifier::Okved), 247);
    EXPECT_EQ(ViewOptions::fromValue(8).toValue(classifier::Okved), 0);
}

// A missing value keeps the panels as designed: it is not the same as 0.
TEST(OptionsValue, MissingValueGivesTheDesignState) {
    const ViewOptions o = ViewOptions::fromValue(std::nullopt);
    EXPECT_FALSE(o.valueStored);
    EXPECT_EQ(o.toValue(classifier::Okved), 39);
}
