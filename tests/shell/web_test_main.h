#pragma once
// main() of a test that shows web pages: the web engine runs as root (the test machines) only
// with its sandbox off, in this test process alone.
#include <QApplication>
#include <QtTest>

#define HABITOR_WEB_TEST_MAIN(TestClass)                                  \
    int main(int argc, char** argv) {                                     \
        qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");                      \
        QApplication app(argc, argv);                                     \
        TestClass t;                                                      \
        QTEST_SET_MAIN_SOURCE_PATH                                        \
        return QTest::qExec(&t, argc, argv);                              \
    }

