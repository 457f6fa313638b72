#pragma once

// Window tests run inside the program's own application object, so that the
// separator, translations, fonts and pictures are those the program has.

#include "HaughApplication.h"

#include <QTest>

#define HAUGH_TEST_MAIN(TestClass)                                                                 \
    int main(int argc, char **argv)                                                                \
    {                                                                                              \
        HaughApplication application(argc, argv);                                                  \
        TestClass test;                                                                            \
        return QTest::qExec(&test, argc, argv);                                                    \
    }
