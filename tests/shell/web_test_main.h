// main() of a test that shows web pages.
#pragma once
// main() of a test that shows web pages: OpenGL set up before the application as the program's
// start sets it up (the web engine's pages come in a context shared from the start), and the
// web engine, which runs as root (the test machines) only with its sandbox off, so run in
// this test process alone.
#include <QApplication>
#include <QtTest>

#include "views/qt/gl_canvas.h"

#define HABITOR_WEB_TEST_MAIN(TestClass)             \
    int main(int argc, char** argv) {                \
        qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1"); \
        views::prepareOpenGL();                      \
        QApplication app(argc, argv);                \
        TestClass t;                                 \
        QTEST_SET_MAIN_SOURCE_PATH                   \
        return QTest::qExec(&t, argc, argv);         \
    }
