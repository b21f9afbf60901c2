// GoogleTest runner for the tests of rooms that use Qt Core without widgets: one
// QCoreApplication for the whole run, for the event loop and QProcess.
#include <gtest/gtest.h>

#include <QCoreApplication>

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
