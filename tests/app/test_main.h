#pragma once

#include <QTest>

#include "window/halvo_application.h"

// Runs a Qt Test class under Halvo's own application object, so that the error boundary of the
// event loop is in place as in the program. The tests' window speaks Japanese whatever the
// locale they run under.
#define HALVO_APP_TEST_MAIN(TestClass)                                                  \
    int main(int argc, char** argv) {                                                   \
        halvo::app::HalvoApplication application(argc, argv,                            \
                                                 halvo::app::WindowLanguage::Japanese); \
        TestClass test;                                                                 \
        return QTest::qExec(&test, argc, argv);                                         \
    }
