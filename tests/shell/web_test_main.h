#pragma once
// main() of a test that shows web pages: the web engine shares the 3D view's OpenGL contexts
// only when told before the application starts, and runs as root (the test machines) only
// with its sandbox off, in this test process alone.
#include <QApplication>
#include <QtTest>

#define HABITOR_WEB_TEST_MAIN(TestClass)                                  \
    int main(int argc, char** argv) {                                     \
        qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");                      \
        QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);       \
        QApplication app(argc, argv);                                     \
        TestClass t;                                                      \
        QTEST_SET_MAIN_SOURCE_PATH                                        \
        return QTest::qExec(&t, argc, argv);                              \
    }

