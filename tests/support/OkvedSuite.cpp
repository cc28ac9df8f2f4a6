/*
 * Builds one installation with OKVED imported for the whole suite and enters its root folder. Each
 * test opens its own list, and Error.log is checked after every test.
 */
#include "support/OkvedSuite.h"

#include "support/TestFiles.h"

TestInstallation* OkvedSuite::inst = nullptr;
CurrentFolder* OkvedSuite::s_folder = nullptr;

void OkvedSuite::SetUpTestSuite() {
    inst = new TestInstallation();
    inst->install();
    inst->importClassifier(QStringLiteral("OKVED"), QStringLiteral("OKVED.csv"));
    s_folder = new CurrentFolder(inst->root());
}

void OkvedSuite::TearDownTestSuite() {
    delete s_folder;
    s_folder = nullptr;
    delete inst;
    inst = nullptr;
}

void OkvedSuite::SetUp() {
    session.open(*inst, QStringLiteral("OKVED"));
}

void OkvedSuite::TearDown() {
    // Taking the log also removes it, so the next test starts with none.
    const QString log = takeErrorLog();
    EXPECT_TRUE(log.isEmpty()) << log.toStdString();
}
