// main() of a window test that sets OpenGL up as the program's start does.
#pragma once
// main() of a window test whose OpenGL is set up as the program's start sets it up, before the
// application object: the canvases' format and one share group for every context.
#include <QApplication>
#include <QtTest>

#include "views/qt/gl_canvas.h"

#define HABITOR_GL_TEST_MAIN(TestClass)      \
    int main(int argc, char** argv) {        \
        views::prepareOpenGL();              \
        QApplication app(argc, argv);        \
        TestClass t;                         \
        QTEST_SET_MAIN_SOURCE_PATH           \
        return QTest::qExec(&t, argc, argv); \
    }
