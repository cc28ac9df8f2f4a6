#pragma once

#include "support/FakePlatform.h"
#include "support/ListSession.h"
#include "support/TestInstallation.h"

#include <QString>
#include <gtest/gtest.h>

class CurrentFolder;

// A logic suite on one installation of ОКВЭД (tests/data/OKVED.csv), made once for
// the suite and made the current folder, so that Error.log lands in it. Each test
// has the scripted platform and a working list at the top level, and fails on a
// line of Error.log it did not take itself.
class OkvedSuite : public ::testing::Test {
protected:
    static void SetUpTestSuite();
    static void TearDownTestSuite();
    void SetUp() override;
    void TearDown() override;

    // The text of Error.log, which is then removed; empty when nothing was logged.
    static QString takeErrorLog() { return inst->takeErrorLog(); }

    static TestInstallation* inst;
    FakePlatform fake;
    ListSession session;

private:
    static CurrentFolder* s_folder;
};
