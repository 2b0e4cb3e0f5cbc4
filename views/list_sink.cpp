/*
 * Turns each sink command into its immediate-mode OpenGL or GLU call, so a builder's calls between
 * newList and endList are compiled into that list instead of drawn. The object's own state is one
 * GLU quadric, made at the first cylinder and reused until destruction. Every call but the
 * constructor needs a current context.
 */
#include "views/list_sink.h"

#include <GL/gl.h>
#include <GL/glu.h>

namespace views {

namespace {
GLenum capOf(Cap c) {
    return c == Cap::CullFace ? GL_CULL_FACE : GL_BLEND;
}
}  // namespace

GLListSink::GLListSink() {}

GLListSink::~GLListSink() {
    // Null when no cylinder was ever sent, since only cylinder creates the quadric.
    if (quadric_) gluDeleteQuadric(static_cast<GLUquadric*>(quadric_));
}

void GLListSink::deleteLists(int32_t first, int32_t count) {
    // OpenGL reports an error for a negative count; a count of 0 has nothing to free.
    if (count > 0) glDeleteLists(first, count);
}
void GLListSink::newList(int32_t n) {
    glNewList(n, GL_COMPILE);
}
void GLListSink::endList() {
    glEndList();
}
void GLListSink::pushMatrix() {
    glPushMatrix();
}
void GLListSink::popMatrix() {
    glPopMatrix();
}
void GLListSink::begin(Prim p) {
    glBegin(p == Prim::Lines ? GL_LINES : GL_POLYGON);
}
void GLListSink::end() {
    glEnd();
}
void GLListSink::color(float r, float g, float b, float a) {
    glColor4f(r, g, b, a);
}
void GLListSink::normal(float x, float y, float z) {
    glNormal3f(x, y, z);
}
void GLListSink::vertex(float x, float y, float z) {
    glVertex3f(x, y, z);
}
void GLListSink::translate(float x, float y, float z) {
    glTranslatef(x, y, z);
}
void GLListSink::rotate(float deg, float x, float y, float z) {
    glRotatef(deg, x, y, z);
}

void GLListSink::cylinder(float base, float top, float height, bool closeBase, bool closeTop,
                          int32_t slices, int32_t stacks) {
    if (!quadric_) {
        GLUquadric* q = gluNewQuadric();
        gluQuadricNormals(q, GLU_SMOOTH);
        quadric_ = q;
    }
    auto* q = static_cast<GLUquadric*>(quadric_);
    gluQuadricOrientation(q, GLU_OUTSIDE);
    gluCylinder(q, base, top, height, slices, stacks);
    if (closeBase && base > 0) {
        // gluDisk faces +z by default, which at the base points into the solid. GLU_INSIDE turns
        // its normal to -z, and the orientation must go back because the top disk uses the same
        // quadric.
        gluQuadricOrientation(q, GLU_INSIDE);
        gluDisk(q, 0, base, slices, 1);
        gluQuadricOrientation(q, GLU_OUTSIDE);
    }
    if (closeTop && top > 0) {
        // gluDisk draws at z = 0, so the top cap is moved to the cylinder's end; the push and pop
        // keep that shift from the builder's next commands.
        glPushMatrix();
        glTranslatef(0, 0, height);
        gluDisk(q, 0, top, slices, 1);
        glPopMatrix();
    }
}

void GLListSink::enable(Cap c) {
    glEnable(capOf(c));
}
void GLListSink::disable(Cap c) {
    glDisable(capOf(c));
}
void GLListSink::blendAlpha() {
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
}

}  // namespace views
