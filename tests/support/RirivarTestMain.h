// The main() of a GUI test that runs under the window program's application object (exception guard, login
// dialog) instead of a plain QApplication; the test program links ririvar_application.
//     RIRIVAR_TEST_MAIN(tst_frameQuery)
#pragma once

#include "RirivarApplication.h"

#include <QTest>

//! Like QTEST_MAIN, with RirivarApplication as the application object.
#define RIRIVAR_TEST_MAIN(TestObject)                                                                        \
    int main(int argc, char** argv) {                                                                        \
        RirivarApplication app(argc, argv);                                                                  \
        app.setAttribute(Qt::AA_Use96Dpi, true);                                                             \
        TestObject test;                                                                                     \
        QTEST_SET_MAIN_SOURCE_PATH                                                                           \
        return QTest::qExec(&test, argc, argv);                                                              \
    }
