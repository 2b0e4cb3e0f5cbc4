// The peer of the start-up benchmark: about the least a Qt 6 program with an OpenGL view does
// before its window shows. A window of the main window's first size holding a QOpenGLWidget
// that clears its frame.
#include <QApplication>
#include <QOpenGLFunctions>
#include <QOpenGLWidget>
#include <QVBoxLayout>
#include <QWidget>

namespace {

class Canvas : public QOpenGLWidget, protected QOpenGLFunctions {
  protected:
    void initializeGL() override { initializeOpenGLFunctions(); }
    void paintGL() override {
        glClearColor(0, 0.6f, 0.6f, 1);
        glClear(GL_COLOR_BUFFER_BIT);
    }
};

}  // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QWidget window;
    window.setWindowTitle("Minimal OpenGL window");
    auto* layout = new QVBoxLayout(&window);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(new Canvas);
    window.resize(900, 640);
    window.show();
    return app.exec();
}
