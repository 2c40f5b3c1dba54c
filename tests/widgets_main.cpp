// Test entry for window tests: a QApplication on Qt's offscreen platform (no display in CI).
#include <gtest/gtest.h>

#include <QApplication>

#include "platform/event_loop_qt.h"

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const quorvel::QtMainLoopScope mainLoop;
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
