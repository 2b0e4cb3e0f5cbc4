/*
 * Writes a crystal scene as POV-Ray text, gathered line by line in a SceneWriter and put on disk
 * by one commit at the end. Points and face normals are turned by the view matrix on their way
 * into the text, and the writer remembers the largest screen and depth values it has seen. The
 * camera, lights and background are derived from those extents, so they must come after the
 * geometry. An error raised before the commit leaves the target untouched.
 */
#include "exports/povray.h"

#include <cmath>

#include "engine/colors.h"
#include "engine/model.h"
#include "engine/util.h"
#include "platform/conv.h"
#include "platform/errors.h"
#include "platform/file_io.h"
#include "views/scene_math.h"
#include "views/view_state.h"

namespace exports {

namespace {

// 3.141592654 / 180: the angle factor the scene files have always been computed with.
constexpr double kAngle = 0.017453292522222223;

// Narrows to float but raises Overflow for infinity, NaN and anything beyond the largest float, so
// such a value cannot end up as text in the scene.
float toFloat(double x) {
    if (!std::isfinite(x) || std::fabs(x) > 3.4028234663852886e38) err::raise(err::Overflow);
    return static_cast<float>(x);
}

std::string colourPart(int16_t byte) {
    return povNum(static_cast<float>(byte) / 255.0f);
}

// Gives the local date and time as text and hands the year back through the pointer; tm_year
// counts from 1900.
std::string dateText(std::time_t when, int* year) {
    std::tm tm{};
    localtime_r(&when, &tm);
    *year = tm.tm_year + 1900;
    char buf[32];
    std::strftime(buf, sizeof buf, "%Y-%m-%d %H:%M:%S", &tm);
    return buf;
}

// The scene is gathered whole and only then put in place of the file, so a scene that cannot
// be completed never leaves a half-written file behind.
class SceneWriter {
  public:
    // The target is checked before any text is gathered, so a path that cannot be written fails at
    // once. The view is held by reference and must outlive the writer.
    SceneWriter(const std::string& path, const PovView& view) : view_(view), path_(path) {
        platform::checkWritableTarget(path_);
    }

    void line(const std::string& text) {
        out_ += text;
        out_ += "\r\n";
    }

    void commit() { platform::writeFileReplacing(path_, out_); }

    // The view's rotation carries a point into POV-Ray's frame: screen x stays x, the view's
    // depth becomes POV-Ray's y and the view's y its depth. Every transformed value widens the
    // extents the camera is fitted to.
    std::array<float, 3> transform(double p0, double p1, double p2) {
        // The matrix is in column order, so m[0], m[4], m[8] form its first row; the second and
        // third rows change places. With the identity matrix (1, 2, 3) becomes (1, 3, 2). The
        // translation elements are not used, which is why directions such as face normals can pass
        // through here as well as points.
        const auto& m = view_.matrix;
        std::array<float, 3> t{toFloat(m[0] * p0 + m[4] * p1 + m[8] * p2),
                               toFloat(m[2] * p0 + m[6] * p1 + m[10] * p2),
                               toFloat(m[1] * p0 + m[5] * p1 + m[9] * p2)};
        if (std::fabs(t[0]) > screenExtent) screenExtent = std::fabs(t[0]);
        if (std::fabs(t[1]) > screenExtent) screenExtent = std::fabs(t[1]);
        if (std::fabs(t[2]) > depthExtent) depthExtent = std::fabs(t[2]);
        return t;
    }

    std::string point(double p0, double p1, double p2) {
        const auto t = transform(p0, p1, p2);
        return "<" + povNum(t[0]) + ", " + povNum(t[1]) + ", " + povNum(t[2]) + " >";
    }

    std::string cylinder(const std::array<double, 3>& a, const std::array<double, 3>& b,
                         const std::string& radius) {
        return "cylinder { " + point(a[0], a[1], a[2]) + ", " + " " + point(b[0], b[1], b[2]) +
               " " + " " + radius + " }";
    }

    // Largest absolute x or y, and largest absolute z, of everything transformed so far; both only
    // grow, so the order of the calls does not matter.
    float screenExtent = 0;
    float depthExtent = 0;

  private:
    const PovView& view_;
    std::string path_;
    std::string out_;
};

}  // namespace

// One to three decimals: 0.5 stays "0.5" and 0.12345 becomes "0.123". The decimal point is forced
// because POV-Ray reads a comma as a separator.
std::string povNum(float x) {
    return conv::fixDecimalPoint(conv::format(x, "0.0##"));
}

std::string povRGB(int32_t colour) {
    return " <" + colourPart(mCOLOR::getRed(colour)) + "," + colourPart(mCOLOR::getGreen(colour)) +
           "," + colourPart(mCOLOR::getBlue(colour)) + "> ";
}

std::string povRGBF(int32_t colour, float t) {
    return " <" + colourPart(mCOLOR::getRed(colour)) + "," + colourPart(mCOLOR::getGreen(colour)) +
           "," + colourPart(mCOLOR::getBlue(colour)) + "," + povNum(t) + "> ";
}

std::string povSngSp(float x) {
    return conv::fixDecimalPoint(conv::str(x)) + " ";
}

std::string povSngComma(float x) {
    return conv::fixDecimalPoint(conv::str(x)) + ",";
}

std::string povVec3(float x, float y, float z) {
    return " <" + povNum(x) + "," + povNum(y) + "," + povNum(z) + "> ";
}

void POVRAY_HBR(const std::string& f, float xdif, float xamb, float xspc, float xref, float xrgh,
                float xgls, const PovView& view) {
    auto& e = mBFDHQV4::engine();
    const auto& vs = views::viewState();
    // In the glass form the finish comes from glass.inc, and the diffuse, ambient, specular,
    // reflection and roughness values go unused.
    const bool glass = xgls > 0;
    const auto& c = vs.cellCorners.centre;
    const auto& S = e.solidCentre;

    SceneWriter w(f, view);
    int year = 0;
    const std::string date = dateText(view.when != 0 ? view.when : std::time(nullptr), &year);

    // Closes the pigment and texture braces that textureLine opens; the glass form adds its filter
    // before them and an interior after them.
    const std::string texEnd =
        glass ? " filter " + povNum(xgls) + " }} interior{ I_Glass caustics 1 }"
              : std::string("}}");
    auto textureLine = [&](int32_t colour) {
        return "texture { TXbox pigment { rgb " + povRGB(colour) + texEnd;
    };

    w.line("// Persistence of Vision Ray Tracer Scene Description File");
    w.line("// File: " + mQV4UTIL::getFileName(f));
    w.line("// Vers: 3.5");
    w.line("// Desc: " + view.caption);
    w.line("// Date: " + date);
    w.line("// Auth: Created by Habitor, " + conv::str(year));
    w.line("");
    if (glass) w.line("#include \"glass.inc\"");
    w.line("");
    w.line("//[Global]");
    w.line(" global_settings { ");
    w.line(glass ? "  max_trace_level 15" : "  max_trace_level 5");
    w.line(" }");
    w.line("");

    for (const char* name : {"TXbox", "TXpoly"}) {
        w.line(std::string(name[2] == 'b' ? "//[Material Properties - UnitCellFrame]"
                                          : "//[Material Properties - Polygons]"));
        if (glass) {
            w.line(std::string("#declare ") + name + " = texture { finish { F_Glass3 } }");
        } else {
            w.line(std::string("#declare ") + name + " = texture {");
            w.line("   finish {");
            w.line("     diffuse " + povNum(xdif));
            w.line("     ambient " + povNum(xamb));
            w.line("     specular " + povNum(xspc));
            w.line("     reflection " + povNum(xref));
            if (xrgh != 0) w.line("     roughness " + povNum(xrgh));
            w.line("     metallic }");
            w.line("}");
        }
        w.line("");
    }

    if (views::sw(views::swAxes)) {
        w.line("//[Axes ]");
        // Axes reach a tenth beyond the largest distance: 10 gives L = 11.
        const float L = mBFDHQV4::getMaxDistance() * 1.1f;
        const int32_t colours[3] = {views::rgb(255, 0, 0), views::rgb(0, 255, 0),
                                    views::rgb(0, 0, 255)};
        for (int i = 0; i < 3; ++i) {
            mBFDHQV4::Vec3f h{0, 0, 0};
            h[i] = 1;
            mBFDHQV4::vectorToCartesian(h, 1);
            views::UNITYVECTOR(h, 0);
            std::array<double, 3> base{}, tip{};
            for (int k = 0; k < 3; ++k) base[k] = toFloat(L * h[k] - c[k]);
            // The tip starts as a copy of the base and only component i is lengthened, so with L =
            // 11 and h[i] = 1 the cone runs from 11 to 11.88 before the centre is taken off.
            tip = base;
            tip[i] = 1.08 * L * h[i] - c[i];
            w.line("union {" +
                   w.cylinder({-double(c[0]), -double(c[1]), -double(c[2])}, base, "0.01"));
            w.line("cone { " + w.point(base[0], base[1], base[2]) + ", 0.03 " + " " +
                   w.point(tip[0], tip[1], tip[2]) + " 0 }");
            w.line(textureLine(colours[i]));
            w.line("}");
        }
        w.line("");
    }

    if (views::sw(views::swUnitCell)) {
        w.line("//[Cell Frame]");
        w.line("union {");
        const auto& cc = vs.cellCorners;
        // Moves a corner so that the cell's centre falls on the solid's centre; the edge cylinders
        // below use the same shift and so stay in register with the frame.
        auto corner = [&](int n) {
            const auto& p = cc.corner.at(n);
            return std::array<double, 3>{double(p[0]) - c[0] + S[0], double(p[1]) - c[1] + S[1],
                                         double(p[2]) - c[2] + S[2]};
        };
        for (const auto& edge : cc.edge)
            w.line(w.cylinder(corner(edge[0]), corner(edge[1]), "0.01"));
        w.line(textureLine(vs.sceneColors[2]));
        w.line("}");
        w.line("");
    }

    const int faces = e.faceCount;
    if (!views::sw(views::swHideFaces)) {
        w.line("//[Polygons]");
        // Each plane keeps the half-space behind its normal, and what all of them share is the
        // solid.
        w.line("intersection {");
        for (int i = 0; i < faces; ++i) {
            mBFDHQV4::FaceRecord& face = e.faceList.at(i);
            if (face.present == 0) continue;
            if (face.distance == 0) face.distance = face.distance0;
            // The normal also counts in the extents, so when faces are all that is shown, the
            // normals alone give the camera its distance.
            const auto t = w.transform(face.normal[0], face.normal[1], face.normal[2]);
            w.line("object{plane{<" + povSngComma(t[0]) + povSngComma(t[1]) + povSngSp(t[2]) +
                   ">," + povSngSp(face.distance) + "}");
            if (glass)
                w.line("texture { TXpoly pigment { rgb " + povRGB(face.colour) + " filter " +
                       povNum(xgls) + " }} interior{ I_Glass caustics 1 }}");
            else if (views::sw(views::swTransparent))
                w.line("texture { TXpoly pigment { rgbt " +
                       povRGBF(face.colour, toFloat(1.0 - double(vs.faceTransparency))) + "}}}");
            else
                w.line("texture { TXpoly pigment { rgb " + povRGB(face.colour) + "}}}");
        }
        w.line("}");
        w.line("");
    }

    if (views::sw(views::swEdgeCylinders)) {
        w.line("//[Edge Cylinders]");
        w.line("union {");
        const std::string radius = povNum(vs.cylinderWidth);
        for (int i = 0; i < faces; ++i) {
            const mBFDHQV4::FaceRecord& face = e.faceList.at(i);
            if (face.present == 0) continue;
            const int n = face.cornerCount;
            // A present face without corners ends the whole export, and no file is written.
            if (n < 1) err::raise(err::Subscript);
            auto corner = [&](int j) {
                const auto& p = face.polygon.at(j);
                return std::array<double, 3>{p.x - c[0] + S[0], p.y - c[1] + S[1],
                                             p.z - c[2] + S[2]};
            };
            // The remainder closes the outline: four corners give 0-1, 1-2, 2-3 and 3-0. An edge
            // shared by two faces is written once for each.
            for (int j = 0; j < n; ++j) w.line(w.cylinder(corner(j), corner((j + 1) % n), radius));
        }
        w.line(textureLine(vs.sceneColors[4]));
        w.line("}");
        w.line("");
    }

    // The camera stands on the negative z side at ten times the depth: an extent of 3 gives -30.
    // Zero is refused below because the angle divides by this distance.
    float z = toFloat(-10.0 * w.depthExtent);
    w.line("//[Camera Position]");
    w.line("//You may modify the camera distance to change zoom & perspective distortion");
    w.line("//You may modify the camera angle to change zoom");
    if (z == 0) err::raise(err::DivisionByZero);
    // Twice the arctangent would just span the extent plus 1; the factor 2.5 leaves room around
    // it. A screen extent of 4 at z = -30 gives about 23.7 degrees.
    const float a = toFloat(2.5 * std::atan((double(w.screenExtent) + 1) / std::fabs(z)) / kAngle);
    // The zoom is applied after the angle is fixed, so it moves the camera without widening the
    // view: translateZ 5 takes -30 to -20.
    z = toFloat(double(z) + 2.0 * view.translateZ);
    w.line("camera {");
    w.line(std::string(vs.orthoProjection ? "" : "//") +
           "  orthographic   //(un)comment to toggle perspective/orthonormal projection");
    w.line("  location <0,0," + povNum(z) + ">   //modify this value for zooming & perspective");
    w.line(
        "  right x*image_width/image_height   //the picture keeps the proportions of its render "
        "size");
    w.line("  look_at <0,0,0>");
    w.line("  angle " + povNum(a) + "   //modify this value for zooming");
    w.line("}");
    w.line("");
    w.line("//[Light Sources]");
    w.line("light_source { <0,0," + povNum(z) +
           "> rgb <1.0,1.0,1.0 > area_light <-20,0,0>, <0,-20,0>, 3, 3  adaptive 1 }");
    w.line("light_source { <60,100,-10> rgb <0.5,0.5,0.5>}");
    w.line("");
    w.line("//[Scene Background]");
    w.line("background {" + povRGB(vs.sceneColors[1]) + "}");
    w.line("");
    // Dividing by 2.5 undoes the factor in the angle and gives back the tangent, 5/30 in the
    // example above.
    const double half = std::tan(double(a) / 2.5 * kAngle);
    const float s = toFloat(vs.orthoProjection ? 2 * half * z : 2 * half * (10000.0 + z));
    w.line("//[Background Gradient] uncomment the next line");
    w.line(
        "//plane { z, 10000 pigment { gradient y color_map { [0 rgb <1,1,1> ] [1 rgb <0,0.5,0.75> "
        "] } scale " +
        povNum(std::fabs(s)) + " translate " + povNum(-std::fabs(s) / 2) + "}}");
    w.line("");
    w.commit();
}

}  // namespace exports
