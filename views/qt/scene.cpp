#include "views/qt/scene.h"

#include <GL/gl.h>
#include <GL/glu.h>

#include <QCoreApplication>
#include <cmath>

#include "engine/colors.h"
#include "engine/model.h"
#include "engine/util.h"
#include "platform/conv.h"
#include "platform/errors.h"
#include "platform/frame.h"
#include "views/qt/gl_canvas.h"
#include "views/qt/scene_globals.h"
#include "views/view_state.h"

namespace views {

using mBFDHQV4::engine;

namespace {

// Builders still keep their books when no context exists yet (a canvas never shown).
class NullSink : public ListSink {
  public:
    void deleteLists(int32_t, int32_t) override {}
    void newList(int32_t) override {}
    void endList() override {}
    void pushMatrix() override {}
    void popMatrix() override {}
    void begin(Prim) override {}
    void end() override {}
    void color(float, float, float, float) override {}
    void normal(float, float, float) override {}
    void vertex(float, float, float) override {}
    void translate(float, float, float) override {}
    void rotate(float, float, float, float) override {}
    void cylinder(float, float, float, bool, bool, int32_t, int32_t) override {}
    void enable(Cap) override {}
    void disable(Cap) override {}
    void blendAlpha() override {}
};

// The edges' cylinders in the colour their list set, straight from their arrays.
void drawCylinderMesh(const CylinderMesh& m) {
    if (m.triangles.empty()) return;
    glEnableClientState(GL_VERTEX_ARRAY);
    glEnableClientState(GL_NORMAL_ARRAY);
    glVertexPointer(3, GL_FLOAT, 0, m.xyz.data());
    glNormalPointer(GL_FLOAT, 0, m.normals.data());
    glDrawElements(GL_TRIANGLES, static_cast<GLsizei>(m.triangles.size()), GL_UNSIGNED_INT,
                   m.triangles.data());
    glDisableClientState(GL_NORMAL_ARRAY);
    glDisableClientState(GL_VERTEX_ARRAY);
}

ListSink& sinkOf(glxCtl* cv) {
    static NullSink none;
    return cv ? cv->quadric() : none;
}

// How far a face label stands out from its face, as a share of the solid's largest radius.
constexpr float kLabelOffset = 0.04f;

bool sideBySide(int16_t split) {
    return split == 1 || split == 2;
}

// The stereo perspectives are half the canvas wide (side by side) or of aspect 0.5
// (anaglyphs); the camera's fit takes the narrower, so the crystal shows whole in both.
double stereoWidth(int w, int h) {
    return std::min(w / 2.0, h * 0.5);
}

void subscriptCheck(bool ok) {
    if (!ok) err::raise(err::Subscript);
}

}  // namespace

CXXX::CXXX() = default;

glxCtl* CXXX::canvas() const {
    glxCtl* cv = glCanvas.data();
    if (!cv || !cv->isValid()) return nullptr;
    cv->makeCurrent();
    return cv;
}

float CXXX::getBox(int n) const {
    subscriptCheck(n >= 0 && n <= 2);
    return box.centre[n];
}

float CXXX::getRange(int i, int j) const {
    subscriptCheck(i >= 0 && i <= 2 && j >= 0 && j <= 1);
    return box.range[i][j];
}

void CXXX::setAtomRadius(int16_t n, float x) {
    subscriptCheck(n >= 0 && n <= 120);
    atomRadius[n] = x;
}
float CXXX::getAtomRadius(int16_t n) const {
    subscriptCheck(n >= 0 && n <= 120);
    return atomRadius[n];
}
void CXXX::setAtomColor(int16_t n, int32_t x) {
    subscriptCheck(n >= 0 && n <= 120);
    atomColour[n] = x;
}
int32_t CXXX::getAtomColor(int16_t n) const {
    subscriptCheck(n >= 0 && n <= 120);
    return atomColour[n];
}

float CXXX::getFill(int16_t i, int16_t n) const {
    if (n < 0 || n > 8) return 0;
    subscriptCheck(i >= 0 && i <= 20);
    return fillTable[i][n];
}

int16_t CXXX::getNO() const {
    int16_t c = 0;
    for (int k = 1; k <= lists.lastList; ++k) {
        subscriptCheck(k <= 99);
        if (listFlags[k] == 1) ++c;
    }
    return c;
}

void CXXX::init() {
    dragMode = 1;
}

void CXXX::InitGL() {
    ViewState& vs = viewState();
    LightSettings& ls = vs.lightSettings;
    ls.lightColor[0] = 0;
    ls.lightColor[1] = 0xFFFFFF;
    ls.lightColor[2] = 0xFFFFFF;
    ls.lightDir = {0, 1, 1};
    views::UNITYVECTOR(ls.lightDir, 0);
    ls.lightDistance = 30;
    if (glxCtl* cv = glCanvas.data()) {
        GlxLight& l = cv->lights().item(1);
        l.ambient = {0, 0, 0, 1};
        l.diffuse = {1, 1, 1, 1};
        l.specular = {1, 1, 1, 1};
        l.on = true;
        cv->lights().setting = 0;
        GlxCamera& cam = cv->camera();
        cam.farDist = 100;
        cam.nearDist = 0.9;
        cam.fieldOfView = 45;
        cam.eye = {0, 0, 25};
        cam.target = {0, 0, 0};
        GlxMaterial& m = cv->material();
        m.face = 0x408;
        m.ambient = m.diffuse = m.specular = {1, 1, 1, 1};
        m.shininess = 50;
        m.further = 250;
        cv->setupFlag = false;
        cv->modeValue = 1;
        if (canvas()) glClearColor(0, 0.5f, 0.5f, 0);
    }
    vs.orthoProjection = true;
}

void CXXX::Refresh() {
    glxCtl* cv = glCanvas.data();
    if (cv && cv->isVisible()) {
        cv->preRedraw = 0;
        cv->redraw();
    } else if (sceneHooks().display2) {
        sceneHooks().display2();
    }
}

void CXXX::setBackColorGL(double r, double g, double b) {
    const float fr = static_cast<float>(r), fg = static_cast<float>(g), fb = static_cast<float>(b);
    if (canvas()) glClearColor(fr, fg, fb, 0);
    backColour = {fr, fg, fb, 1};
}

void CXXX::setBackground() {
    const int32_t c = bAnaglyph != 0 ? anaglyphBackground : 0;
    setBackColorGL(mCOLOR::getRed(c) / 255.0, mCOLOR::getGreen(c) / 255.0,
                   mCOLOR::getBlue(c) / 255.0);
}

void CXXX::toggleFog() {
    fogOn = fogOn ? 0 : -1;
    if (glxCtl* cv = glCanvas.data()) cv->redraw();
}

void CXXX::clearScene() {
    // Everything any builder compiled goes, not only up to the list begun last: a single
    // list rebuilt after the full build lowers lastList, and the outlines of faces that have
    // since vanished would otherwise survive into the next solid.
    const int32_t top = std::max(lists.lastList, lists.highestList);
    if (top >= 1) sinkOf(canvas()).deleteLists(1, top);
    lists.highestList = 0;
    // The edges and cylinders are drawn from arrays, not from the lists just deleted: a new,
    // empty document must not go on showing the last crystal's edges.
    std::fill(lists.listBuilt.begin(), lists.listBuilt.end(), 0);
    lists.edges.clear();
    lists.cylinders = {};
}

// ---- display lists --------------------------------------------------------------------

void CXXX::setBFDHData() {
    clearScene();
    glxCtl* cv = canvas();
    ListSink& s = sinkOf(cv);
    lists.reset(engine().faceCount + 101);
    const float unit =
        sceneUnit(mBFDHQV4::getMaxDistance(), cornerRadius(engine().faceList, engine().faceCount));
    // The zoom and the pan keep their share of the crystal when its size changes (every
    // distance scaled), as everything else the view shows does.
    if (unit != lists.unit) {
        const double k = double(unit) / lists.unit;
        m_TranslateZ = static_cast<float>(m_TranslateZ * k);
        panX = static_cast<float>(panX * k);
        panY = static_cast<float>(panY * k);
    }
    lists.unit = unit;
    buildAxesList(s, lists);
    setCellFrameData();
    buildEdgeLinesList(s, lists);
    // The edges keep the width the slider shows.
    buildCylinderList(s, lists, viewState().cylinderWidth);
    buildNormalsList(s, lists);
    setFacesData(0);
    lists.scenePresent = true;
}

void CXXX::ensureLists() {
    if (!lists.scenePresent || !lists.built(kListFaces) || !canvas()) return;
    if (!glIsList(kListFaces)) setBFDHData();
}

void CXXX::setFacesData(int32_t monocolor) {
    bMONO = monocolor != 0;
    FacesResult r = buildFacesList(sinkOf(canvas()), lists, monocolor);
    box.centre = r.boxCentre;
    box.size = r.sceneSize;
    box.radius = cornerRadius(engine().faceList, engine().faceCount);
    platform::mainFrame().showFaceCount(r.count);
}

void CXXX::setCylinderData() {
    ListSink& s = sinkOf(canvas());
    s.deleteLists(kListCylinders, 1);
    buildCylinderList(s, lists, viewState().cylinderWidth);
}

void CXXX::setCellFrameData() {
    // The camera's place follows the crystal at every frame (loadPerspective).
    buildCellFrameList(sinkOf(canvas()), lists);
}

void CXXX::setHauyData() {
    // The block counts follow the solid drawn now, also when no list was rebuilt since it
    // changed (a document opened while the switch was off).
    calcSceneBox();
    buildHauyList(sinkOf(canvas()), lists, box.size);
}

// ---- projection, zoom, stereo -----------------------------------------------------------

void CXXX::zoomOrtho() {
    const ViewState& vs = viewState();
    if (!vs.orthoProjection && bSplitScreen == 0) return;
    glxCtl* cv = canvas();
    calcSceneBox();
    viewState().cellCorners.radius = viewRadius(box.size);
    if (!cv) return;
    const int w = cv->canvasWidth(), h = cv->canvasHeight();
    if (h == 0) err::raise(err::DivisionByZero);
    glViewport(0, 0, w, h);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    const double u = lists.unit;
    if (!vs.orthoProjection && sideBySide(bSplitScreen)) {
        const PerspectiveFit f = perspectiveFit(box, 45, stereoWidth(w, h), h);
        gluPerspective(45, (double(w) / h) / 2, f.nearDist / u, f.farDist / u);
    } else {
        const OrthoBox b = orthoBox(box, m_TranslateZ, float(w), float(h), bSplitScreen);
        if (b.valid)
            glOrtho(b.left / u, b.right / u, b.bottom / u, b.top / u, b.nearZ / u, b.farZ / u);
    }
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    Refresh();
}

void CXXX::zoomPers() {
    glxCtl* cv = canvas();
    if (!cv) return;
    viewState().cellCorners.radius = viewRadius(box.size);
    if (bSplitScreen != 0 && !viewState().orthoProjection) {
        const int w = cv->canvasWidth(), h = cv->canvasHeight();
        // Around the whole crystal as the camera sees it from its fitted place.
        const PerspectiveFit f = perspectiveFit(box, 45, stereoWidth(w, h), h);
        glViewport(0, 0, w, h);
        glMatrixMode(GL_PROJECTION);
        glLoadIdentity();
        gluPerspective(45, 0.5, f.nearDist / lists.unit, f.farDist / lists.unit);
        glMatrixMode(GL_MODELVIEW);
        glLoadIdentity();
        Refresh();
    } else {
        cv->redraw();
    }
}

void CXXX::zoomInOut(double m) {
    const float step = zoomStep(box.size);
    if (m < 0)
        m_TranslateZ = m_TranslateZ + step;
    else
        m_TranslateZ = m_TranslateZ - step;
    const bool ortho = viewState().orthoProjection;
    if (ortho) m_TranslateZ = std::min(m_TranslateZ, maxOrthoTranslateZ(box));
    dragMode = 2;
    Refresh();
    dragMode = 1;
    if (ortho) zoomOrtho();
}

void CXXX::zoomReset() {
    orientation.Identity();
    orientation.ActiveAxis(3);
    orientation.KeyDown(90);
    // A box left from a zoom before would show the reset crystal cut off or lost in the view.
    fitView();
    if (platform::shellState().sidePage == 5 && sceneHooks().wulffDraw) sceneHooks().wulffDraw();
}

void CXXX::fitView() {
    m_TranslateZ = 0;
    panX = 0;
    panY = 0;
    calcSceneBox();
    // A projection of its own is loaded and drawn at once; the plain perspective's camera is
    // fitted as the frame is drawn.
    if (viewState().orthoProjection || bSplitScreen != 0)
        fitProjection();
    else
        Refresh();
}

void CXXX::resize() {
    if (sideBySide(bSplitScreen) && !viewState().orthoProjection) zoomOrtho();
}

void CXXX::calcSceneBox() {
    views::calcSceneBox(engine().faceList, engine().faceCount, box);
}

void CXXX::fitProjection() {
    if (viewState().orthoProjection)
        zoomOrtho();
    else if (bSplitScreen != 0)
        sideBySide(bSplitScreen) ? zoomOrtho() : zoomPers();
}

void CXXX::toggleStereo(int16_t sn) {
    const int16_t mode = nextStereoMode(bSplitScreen, sn);
    bSplitScreen = mode;
    bAnaglyph = 0;
    anaglyphBackground = 0xFFFFFF;
    if (mode == 0) bSplitScreen = 5;
    if (mode == -1) bSplitScreen = 4;
    const int16_t m = bSplitScreen;
    glxCtl* cv = glCanvas.data();
    if (cv) {
        GlxLight& l = cv->lights().item(1);
        if (m == 4) {
            l.diffuse = {0.65f, 0.65f, 0.65f, 1};
        } else {
            const int32_t c = viewState().lightSettings.lightColor[1];
            l.setDiffuseBytes(mCOLOR::getRed(c), mCOLOR::getGreen(c), mCOLOR::getBlue(c), 255);
        }
    }
    const bool ortho = viewState().orthoProjection;
    if (m == 3 || m == 4) {
        bAnaglyph = m;
        setBackground();
        ortho ? zoomOrtho() : zoomPers();
        if (cv) cv->redraw();
    } else if (m == 1 || m == 2) {
        setBackground();
        zoomOrtho();
        if (cv) cv->redraw();
    } else if (m == 5) {
        setBackground();
        zoomPers();
        bSplitScreen = 0;
        if (!ortho) {
            zoomPers();
        } else {
            zoomOrtho();
            if (cv) cv->redraw();
        }
    }
}

// ---- rotation by mouse, keys and animation ---------------------------------------------

bool CXXX::Reshape(int, int) {
    return true;
}

void CXXX::keyRotate(int16_t ax, float w, bool b) {
    static const int32_t kAxis[3] = {5, 3, 4};
    if (ax >= 1 && ax <= 3) {
        orientation.ActiveAxis(kAxis[ax - 1]);
        orientation.KeyDown(w);
    }
    if (!b) Refresh();
    if (platform::shellState().sidePage == 5 && sceneHooks().wulffDraw) sceneHooks().wulffDraw();
}

void CXXX::KeyDown(int16_t keyCode, int16_t shift) {
    ViewState& vs = viewState();
    if (vs.animationStep == 0) vs.animationStep = 0.5f;
    float step = vs.animationStep;
    if (shift & 2) step = 90;
    if (!(shift & 1)) {
        switch (keyCode) {
            case 38:
                keyRotate(2, -step, false);
                break;
            case 40:
                keyRotate(2, step, false);
                break;
            case 37:
                keyRotate(1, -step, false);
                break;
            case 39:
                keyRotate(1, step, false);
                break;
            default:
                break;
        }
    } else {
        switch (keyCode) {
            case 38:
            case 37:
                keyRotate(3, -step, false);
                break;
            case 40:
            case 39:
                keyRotate(3, step, false);
                break;
            default:
                break;
        }
    }
}

void CXXX::KeyPress(int16_t keyAscii) {
    switch (keyAscii) {
        case 45:
            zoomInOut(1);
            break;
        case 43:
        case 61:
            zoomInOut(-1);
            break;
        case 32:
            zoomReset();
            break;
        default:
            break;
    }
}

void CXXX::MouseDown(int16_t button, int16_t, float x, float y) {
    if (button == 0) return;
    glxCtl* cv = glCanvas.data();
    if (cv && cv->isVisible()) cv->setFocus();
    const int twips = cv ? cv->widthTwips() : 0;
    if (button == 2 && 15.0 * x > twips / 2.0)
        dragMode = 2;
    else if (platform::shellState().keyShift != 0)
        dragMode = 3;
    else
        dragMode = 1;
    dragStartZoom = m_TranslateZ;
    dragStartX = conv::clng(x);
    dragStartY = conv::clng(y);
    lastMouseX = x;
    lastMouseY = y;
}

void CXXX::MouseMove(int16_t button, int16_t, float x, float y) {
    if (button == 0) return;
    const float largest = static_cast<float>(mQV4UTIL::max3(box.size[0], box.size[1], box.size[2]));
    if (button == 1) {
        if (dragMode == 1) {
            keyRotate(1, (x - lastMouseX) / 5, true);
            keyRotate(2, (y - lastMouseY) / 5, true);
        } else if (dragMode == 3) {
            const float s = largest / 400;
            panX = (x - dragStartX) * s;
            panY = -(y - dragStartY) * s;
        }
    } else if (button == 2) {
        if (dragMode == 1) {
            keyRotate(3, -((x - lastMouseX) + (y - lastMouseY)) / 5, false);
        } else if (dragMode == 2) {
            const float s = largest / 100;
            m_TranslateZ = (y - dragStartY) * s + dragStartZoom;
            if (viewState().orthoProjection) {
                m_TranslateZ = std::min(m_TranslateZ, maxOrthoTranslateZ(box));
                zoomOrtho();
                return;
            }
        }
    }
    Refresh();
    lastMouseX = x;
    lastMouseY = y;
}

void CXXX::MouseUp(int16_t, int16_t, float, float) {}

void CXXX::animate(int16_t n) {
    ViewState& vs = viewState();
    if (vs.animationStep == 0) vs.animationStep = 0.1f;
    bANIMATE = !bANIMATE;
    const bool outer = !animLoop_;
    animLoop_ = true;
    // Esc stops the turning: a press from before it started does not.
    if (outer) mQV4UTIL::clearEscKey();
    while (bANIMATE) {
        // The loop keeps the program alive through processEvents, so the window may close
        // (or the program end) under it: stop before touching a canvas that is going away.
        glxCtl* cv = glCanvas.data();
        if (!cv || !cv->window()->isVisible() || QCoreApplication::closingDown()) {
            bANIMATE = false;
            break;
        }
        if (n >= 0 && n <= 2) keyRotate(static_cast<int16_t>(n + 1), -vs.animationStep, false);
        QCoreApplication::processEvents(QEventLoop::AllEvents);
        if (outer && mQV4UTIL::escPressed() != 0) bANIMATE = false;
    }
    if (outer) animLoop_ = false;
}

void CXXX::rotate90(int16_t n) {
    keyRotate(static_cast<int16_t>(n + 1), -90, false);
    Refresh();
}

void CXXX::clinoGraphic() {
    keyRotate(1, -3.687f, true);
    keyRotate(2, 1.9188f, true);
    Refresh();
}

// ---- frame drawing -----------------------------------------------------------------------

void CXXX::ensureFont(int height) {
    glxCtl* cv = glCanvas.data();
    // A canvas whose context shares no lists with the one the font was made in has no font.
    if (labelFontBase <= lists.lastList || labelFontBase < 500 || !glIsList(labelFontBase + 'a'))
        cv->text().createFont(cv->deviceValue(), labelFontBase, "Arial", 0, 0, height);
}

double CXXX::loadPerspective() {
    glxCtl* cv = glCanvas.data();
    const double u = lists.unit;
    if (viewState().orthoProjection) {
        const double eye = orthoEyeDistance(box) / u;
        glTranslated(0, 0, -eye);
        return eye;
    }
    // The camera stands where the whole crystal fills the view at zoom 0, whatever its size.
    GlxCamera& cam = cv->camera();
    const int w = cv->canvasWidth(), h = cv->canvasHeight();
    const PerspectiveFit f =
        perspectiveFit(box, cam.fieldOfView, bSplitScreen == 0 ? w : stereoWidth(w, h), h);
    cam.eye = {0, 0, f.eyeDistance / u};
    cam.nearDist = f.nearDist / u;
    cam.farDist = f.farDist / u;
    if (bSplitScreen == 0) cam.applyProjection(w, h);
    cam.applyLookAt();
    return cam.eye[2];
}

void CXXX::draw() {
    glxCtl* cv = canvas();
    if (!cv || !lists.scenePresent) return;
    const ViewState& vs = viewState();
    // The canvas starts each frame from here too; a direct call (the PDF export) must not
    // build on the transformation of the frame before.
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    const bool s9 = sw(swGreyscale), s10 = sw(swBlackWhite), s11 = sw(swHauy);

    // The view's sizes are those of a crystal whose largest central distance is 1 (sceneUnit):
    // the lists hold the solid in that unit, and the zoom and pan follow it there.
    const double u = lists.unit;
    const double eye = loadPerspective();
    glShadeModel(GL_SMOOTH);
    glTranslated(0, 0, m_TranslateZ / u);
    glTranslated(panX / u, panY / u, 0);

    if (bAnaglyph <= 2) {
        const int32_t c = vs.sceneColors[1];
        setBackColorGL(mCOLOR::getRedGL(c), mCOLOR::getGreenGL(c), mCOLOR::getBlueGL(c));
    } else {
        const int32_t c = anaglyphBackground;
        setBackColorGL(mCOLOR::getRed(c) / 255.0, mCOLOR::getGreen(c) / 255.0,
                       mCOLOR::getBlue(c) / 255.0);
    }

    const int w = cv->canvasWidth(), h = cv->canvasHeight();
    const int half = conv::clng(w / 2.0);
    if (bAnaglyph == 0 && bSplitScreen != 0) {
        glViewport(0, 0, half, h);
    } else {
        glViewport(0, 0, w, h);
    }

    GlxLight& light = cv->lights().item(1);
    light.on = true;
    light.apply();
    cv->material().apply();

    glRotatef(-90, 1, 0, 0);
    if (s9 || s10 || s11) glClearColor(1, 1, 1, 0);
    if (s10) glDisable(GL_LIGHT0);

    if (bAnaglyph == 4 || s9 || s10)
        glDisable(GL_COLOR_MATERIAL);
    else
        glEnable(GL_COLOR_MATERIAL);
    glColorMaterial(GL_FRONT_AND_BACK, GL_AMBIENT_AND_DIFFUSE);

    if (fogOn) {
        // Over the crystal's own depth, wherever the zoom has taken it.
        const FogRange fog = fogRange(box, eye * u - m_TranslateZ);
        glEnable(GL_FOG);
        glFogi(GL_FOG_MODE, GL_LINEAR);
        glFogfv(GL_FOG_COLOR, backColour.data());
        glFogf(GL_FOG_START, static_cast<float>(fog.start / u));
        glFogf(GL_FOG_END, static_cast<float>(fog.end / u));
    } else {
        glDisable(GL_FOG);
    }

    // The canvas cleared before this frame chose its background; clear again now that it has.
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    if (bAnaglyph != 0) glColorMask(GL_TRUE, GL_FALSE, GL_FALSE, GL_TRUE);

    const auto& e = engine();
    const int n = std::min<int>(e.faceCount, static_cast<int>(e.faceList.size()));
    const auto& m = orientation.data();
    std::vector<char> facing(n, 0);
    for (int i = 0; i < n; ++i) {
        const auto& nv = e.faceList[i].normal;
        facing[i] = -(double(m[1]) * nv[0] + double(m[5]) * nv[1] + double(m[9]) * nv[2]) > -0.001;
    }

    drawPass(facing);
    if (bSplitScreen != 0) {
        if (bAnaglyph != 0) {
            glColorMask(GL_FALSE, GL_TRUE, GL_TRUE, GL_TRUE);
            glClear(GL_DEPTH_BUFFER_BIT);
            glRotatef(-3, 0, 0, 1);
        } else {
            glViewport(half, 0, half, h);
            glRotatef(bSplitScreen == 2 ? 3.0f : -3.0f, 0, 0, 1);
        }
        drawPass(facing);
        glFlush();
        glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    }
}

void CXXX::drawPass(const std::vector<char>& facing) {
    glPushMatrix();
    orientation.Apply();
    glPolygonMode(GL_FRONT_AND_BACK, GL_FILL);
    glEnable(GL_LIGHTING);
    if (sw(swBlackWhite) && !sw(swCulling) && !sw(swHauy))
        glDisable(GL_CULL_FACE);
    else
        glEnable(GL_CULL_FACE);
    glEnable(GL_LINE_SMOOTH);
    glLineWidth(1);

    const std::vector<FaceLabel> labels = faceLabels(facing);
    // Labels of faces turned away go first, so the faces in front hide or veil them.
    drawLabels(labels, false);
    drawEdges(facing);

    const int top = 15 + std::abs(viewState().optionSwitch[swHauy]);
    for (int k = kListAxes; k <= top; ++k) {
        if (k == kListEdgeLines || !lists.built(k)) continue;
        bool call = true;
        switch (k) {
            case kListAxes:
                call = sw(swAxes);
                break;
            case kListCellFrame:
                call = sw(swUnitCell);
                break;
            case kListCylinders:
                call = sw(swEdgeCylinders) && !sw(swBlackWhite);
                break;
            case kListNormals:
                call = sw(swNormals);
                break;
            case kListFaces:
                call = !sw(swHideFaces) && !sw(swBlackWhite);
                break;
            default:
                break;
        }
        if (!call) continue;
        if (k == kListFaces) {
            drawFaces();
            continue;
        }
        // Lines show their own colours: lit by whatever normal was current they would turn
        // dark or vanish. Cylinders, faces and blocks are lit.
        const bool lines = k == kListAxes || k == kListCellFrame || k == kListNormals;
        if (lines) glDisable(GL_LIGHTING);
        glCallList(k);
        if (k == kListCylinders) drawCylinderMesh(lists.cylinders);
        if (lines) glEnable(GL_LIGHTING);
    }
    drawLabels(labels, true);

    if (sw(swAxes)) {
        ensureFont(10);
        const bool grey = sw(swGreyscale) || sw(swBlackWhite);
        static const int32_t kColour[3] = {0xFF0000, 0x00FF00, 0x0000FF};
        static const char* kName[3] = {"a", "b", "c"};
        // Beyond the tips of the drawn axes, in the lists' own coordinates.
        const auto& ends = viewState().axisEnds;
        for (int a = 0; a < 3; ++a)
            glCanvas->text().draw(labelFontBase, kName[a], ends[a][0], ends[a][1], ends[a][2],
                                  grey ? 0 : kColour[a]);
    }
    glPopMatrix();
}

void CXXX::drawFaces() {
    if (!sw(swTransparent)) {
        glCallList(kListFaces);
        return;
    }
    // A translucent face blends over whatever was drawn before it, so the order matters: the
    // faces turned away go first, without hiding anything, then those turned towards the
    // viewer, each set chosen by culling. The faces of one set of a convex solid never
    // overlap, so the picture no longer depends on the order of the face table. Blending is
    // set here too: the list turns it on only after its polygons.
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    if (!sw(swCulling)) {
        glEnable(GL_CULL_FACE);
        glCullFace(GL_FRONT);
        glDepthMask(GL_FALSE);
        glCallList(kListFaces);
        glDepthMask(GL_TRUE);
    }
    glEnable(GL_CULL_FACE);
    glCullFace(GL_BACK);
    glCallList(kListFaces);
}

std::vector<CXXX::FaceLabel> CXXX::faceLabels(const std::vector<char>& facing) {
    std::vector<FaceLabel> out;
    if (!sw(swFaceNumbers) && !sw(swHKLLabels)) return out;
    ensureFont(8);
    const ViewState& vs = viewState();
    const auto& e = engine();
    const int n = static_cast<int>(facing.size());
    const bool s10 = sw(swBlackWhite), s12 = sw(swCulling);
    const int32_t lc = vs.sceneColors[6];
    int32_t c = rgb(mCOLOR::getBlue(lc), mCOLOR::getGreen(lc), mCOLOR::getRed(lc));
    // Greyscale, black-and-white and the block model draw on white: yellow would not read there.
    if (sw(swGreyscale) || s10 || sw(swHauy)) c = 0;
    // Just outside the face's centre, so an opaque face does not hide its own label; with the
    // normals shown, beyond their tips.
    const double unit = lists.unit;
    const double out0 = kLabelOffset * mBFDHQV4::getMaxRadius() / unit;
    const double step = out0 + (sw(swNormals) ? 0.5 : 0.0);
    for (int i = 0; i < n; ++i) {
        bool shown = false;
        if (facing[i]) {
            if (s10) c = 0;
            shown = true;
        } else if (!s12) {
            if (s10) c = rgb(155, 155, 155);
            shown = true;
        }
        const auto& f = e.faceList[i];
        if (!shown || f.present == 0) continue;
        FaceLabel l;
        l.text = sw(swHKLLabels) ? conv::trim(f.label) : conv::str(i + 1);
        for (int k = 0; k < 3; ++k)
            l.at[k] = static_cast<float>(f.centre[k] / unit + step * f.normal[k]);
        l.colour = c;
        l.front = facing[i] != 0;
        out.push_back(std::move(l));
    }
    return out;
}

void CXXX::drawLabels(const std::vector<FaceLabel>& labels, bool front) {
    bool any = false;
    for (const FaceLabel& l : labels) any = any || l.front == front;
    if (!any) return;
    // A label in front of a face turned towards the viewer is never covered by the convex
    // solid; without the depth test its letters are not cut by the face they stand on.
    if (front) glDisable(GL_DEPTH_TEST);
    for (const FaceLabel& l : labels)
        if (l.front == front)
            glCanvas->text().draw(labelFontBase, l.text, l.at[0], l.at[1], l.at[2], l.colour);
    if (front) glEnable(GL_DEPTH_TEST);
}

void CXXX::drawEdges(const std::vector<char>& facing) {
    const bool s10 = sw(swBlackWhite), s12 = sw(swCulling);
    if (!(s10 || sw(swEdgeLines)) || !lists.built(kListEdgeLines)) return;

    // Each edge once: solid where a face beside it is turned towards the viewer, dotted where
    // both are turned away (not at all with culling). One vertex array for each kind.
    const int n = static_cast<int>(facing.size());
    auto towards = [&](int32_t f) { return f >= 0 && f < n && facing[f] != 0; };
    std::vector<float> front, back;
    for (const SolidEdge& edge : lists.edges) {
        std::vector<float>& to = towards(edge.face[0]) || towards(edge.face[1]) ? front : back;
        to.insert(to.end(), {edge.a[0], edge.a[1], edge.a[2], edge.b[0], edge.b[1], edge.b[2]});
    }
    glDisable(GL_LIGHTING);
    glColor3f(mCOLOR::getRedGL(lists.edgeColour), mCOLOR::getGreenGL(lists.edgeColour),
              mCOLOR::getBlueGL(lists.edgeColour));
    glEnableClientState(GL_VERTEX_ARRAY);
    if (!s12 && !back.empty()) {
        glLineWidth(1.0f);
        glEnable(GL_LINE_STIPPLE);
        glLineStipple(4, 0x5555);
        glVertexPointer(3, GL_FLOAT, 0, back.data());
        glDrawArrays(GL_LINES, 0, static_cast<GLsizei>(back.size() / 3));
        glDisable(GL_LINE_STIPPLE);
    }
    if (!front.empty()) {
        glLineWidth(s12 ? 1.0f : 1.5f);
        glVertexPointer(3, GL_FLOAT, 0, front.data());
        glDrawArrays(GL_LINES, 0, static_cast<GLsizei>(front.size() / 3));
    }
    glDisableClientState(GL_VERTEX_ARRAY);
    glLineWidth(1);
    glEnable(GL_LIGHTING);
}

}  // namespace views
