// Test entry for tests that need Qt's application object (the main loop serves the hand-offs).
#include <gtest/gtest.h>

#include <QCoreApplication>

#include "platform/event_loop_qt.h"

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const quorvel::QtMainLoopScope mainLoop;
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
