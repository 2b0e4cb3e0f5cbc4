// CXXX: the 3D scene object of the crystal view.
#pragma once
// The 3D view of the crystal: orientation, zoom, pan, stereo, fog, drag state, the box of the
// drawn solid and the bookkeeping of its display lists. It draws into glCanvas; the window
// that hosts a canvas forwards the canvas's events here (see canvas_handlers.h).
#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "views/scene_lists.h"
#include "views/scene_math.h"
#include "views/transform_matrix.h"

namespace views {

class glxCtl;

class CXXX {
  public:
    CXXX();

    // ---- public variables ----
    float m_TranslateZ = 0;
    bool bwire = false;
    int32_t ibond = 0;
    int32_t iatom = 0;
    bool bANIMATE = false;
    bool bMONO = false;
    int16_t bAnaglyph = 0;
    int16_t bSplitScreen = 0;
    int16_t bTitle = 0;

    // ---- members ----
    float getBox(int n) const;
    float getRange(int i, int j) const;
    void toggleFog();
    void setAtomRadius(int16_t n, float x);
    float getAtomRadius(int16_t n) const;
    void setAtomColor(int16_t n, int32_t x);
    int32_t getAtomColor(int16_t n) const;
    void setBackground();
    void resize();
    void toggleStereo(int16_t sn);
    int16_t getNfill() const { return fillCount; }
    float getFill(int16_t i, int16_t n) const;
    void animate(int16_t n);
    void rotate90(int16_t n);
    void clinoGraphic();
    int16_t getNO() const;
    void InitGL();
    void zoomInOut(double m);
    void zoomReset();
    void init();
    void setBackColorGL(double r, double g, double b);
    void Refresh();
    void CX_GetMatrix(std::array<float, 16>& mx) const { orientation.GetMatrix(mx); }
    void draw();
    bool Reshape(int width, int height);
    void keyRotate(int16_t ax, float w, bool b);
    void KeyDown(int16_t keyCode, int16_t shift);
    void KeyPress(int16_t keyAscii);
    void MouseDown(int16_t button, int16_t shift, float x, float y);
    void MouseMove(int16_t button, int16_t shift, float x, float y);
    void MouseUp(int16_t button, int16_t shift, float x, float y);
    void UNITYVECTOR(V3& h, float fac) const { views::UNITYVECTOR(h, fac); }
    float angle(V3& u, V3& v) const { return views::angle(u, v); }
    void V3Subf(V3& d, const V3& a, const V3& b) const { views::V3Subf(d, a, b); }
    void V3Lengthf(float& l, const V3& v) const { views::V3Lengthf(l, v); }
    void V3Swapf(V3& a, V3& b) const { views::V3Swapf(a, b); }
    void V3Normalizef(V3& v) const { views::V3Normalizef(v); }
    void V3Crossf(V3& d, const V3& a, const V3& b) const { views::V3Crossf(d, a, b); }
    void V3Dotf(float& d, const V3& a, const V3& b) const { views::V3Dotf(d, a, b); }
    bool V3IsEqualf(const V3& a, const V3& b) const { return views::V3IsEqualf(a, b); }
    void clearScene();
    void setBFDHData();
    void setHauyData();
    void setFacesData(int32_t monocolor);
    void setCylinderData();
    void setCellFrameData();
    void zoomPers();
    void zoomOrtho();

    // ---- state ----
    CMatrix orientation;
    std::array<std::array<float, 9>, 21> fillTable{};
    int16_t fillCount = 0;
    int32_t dragMode = 0;
    float panX = 0, panY = 0;
    float dragStartZoom = 0;
    int32_t dragStartX = 0, dragStartY = 0;
    int16_t fogOn = 0;
    int32_t labelFontBase = 0;
    float lastMouseX = 0, lastMouseY = 0;
    SceneBox box;  // sceneSize, boxCentre, sceneRange
    std::array<int, 100> listFlags{};
    int32_t anaglyphBackground = 0;
    std::array<float, 4> backColour{};
    std::array<float, 121> atomRadius{};
    std::array<int32_t, 121> atomColour{};
    ListBook lists;  // listBuilt, lastList, scenePresent

    // The canvas the scene draws into now (glCanvas), made current; null when there is none.
    glxCtl* canvas() const;
    // Measures the box of the present faces into box (sceneSize, boxCentre, sceneRange); the
    // projections and the POV-Ray writer call it.
    void calcSceneBox();
    // Sized and loaded projection for the canvas that just changed size (resize events).
    void fitProjection();
    // The whole crystal in the view: zoom and pan back to 0 and the projection fitted to the
    // crystal as it is now (a document opened, a new prediction taken over). The turn stays.
    void fitView();
    // Compiles the lists again when the scene was built before any canvas had a context (a
    // document opened before the window was first shown): the books say built, OpenGL has none.
    void ensureLists();
    // Ends a running animation loop; windows call this before they close.
    void stopAnimation() { bANIMATE = false; }
    // True while animate() is looping.
    bool animating() const { return animLoop_; }

  private:
    struct FaceLabel {
        std::string text;
        V3 at{};
        int32_t colour = 0;
        bool front = false;  // on a face turned towards the viewer
    };
    void drawPass(const std::vector<char>& facing);
    std::vector<FaceLabel> faceLabels(const std::vector<char>& facing);
    void drawLabels(const std::vector<FaceLabel>& labels, bool front);
    void drawEdges(const std::vector<char>& facing);
    void drawFaces();
    void ensureFont(int height);
    // Loads the camera (the perspective's, or the orthographic view's place) into the model
    // view; the eye's distance from the turning centre, in the lists' unit.
    double loadPerspective();
    bool animLoop_ = false;
};

}  // namespace views
