/*
 * Turns the engine's current solid into VRML text, writes it to disk and hands the file to the
 * desktop. vrmlWorldText builds the whole world in memory from the engine's face list, and
 * writeVRML saves it before opening it. installBFDHWorldWriter registers a callback with the
 * engine that runs the same path and turns failures into status line messages.
 */
#include "exports/vrml.h"

#include "engine/colors.h"
#include "engine/model.h"
#include "engine/util.h"
#include "platform/conv.h"
#include "platform/errors.h"
#include "platform/file_io.h"
#include "platform/frame.h"
#include "platform/services.h"
#include "views/view_state.h"

namespace exports {

namespace {

std::string number(double x, const char* pattern) {
    return conv::format(x, pattern);
}

}  // namespace

std::string vrmlWorldText(int32_t background) {
    const auto& e = mBFDHQV4::engine();
    std::string out;
    auto line = [&](const std::string& text) {
        out += text;
        out += "\r\n";
    };
    line("#VRML V2.0 utf8");
    line("WorldInfo { title \"created By Habitor\"}");
    line("NavigationInfo { type \"EXAMINE\"}");
    line("DEF BKG Background { skyColor [ " + mCOLOR::colorToVRML(background) + " ] }");

    // Bounded by the list's real size too, so a count larger than the list cannot index past its
    // end; the corners below get the same guard.
    const int faces = std::min<int>(e.faceCount, static_cast<int>(e.faceList.size()));
    for (int i = 0; i < faces; ++i) {
        const mBFDHQV4::FaceRecord& face = e.faceList[i];
        if (face.present == 0) continue;
        line("");
        line("Transform { children [ Shape{ ");
        std::string diffuse;
        for (int16_t part : {mCOLOR::getRed(face.colour), mCOLOR::getGreen(face.colour),
                             mCOLOR::getBlue(face.colour)}) {
            // The blank that ends the pattern separates the three parts: 55 / 255 gives "0.216 ".
            diffuse += number(static_cast<float>(part) / 255.0f, "0.0## ");
        }
        line("appearance Appearance{material Material{diffuseColor " +
             conv::fixDecimalPoint(diffuse) + " }}");
        line("geometry IndexedFaceSet{ coord Coordinate{ point[");
        const int corners = std::min<int>(face.cornerCount, static_cast<int>(face.polygon.size()));
        for (int j = 0; j < corners; ++j) {
            const mBFDHQV4::PolygonVertex& p = face.polygon[j];
            line(conv::fixDecimalPoint(number(p.x, "0.0### ") + number(p.y, "0.0### ") +
                                       number(p.z, "0.0### ")) +
                 ", ");
        }
        std::string index = "]} coordIndex[ ";
        // Each face has a point list of its own, so its indices start at 0: four corners give 0 to
        // 3, and -1 ends the face.
        for (int j = 0; j < corners; ++j) index += conv::str(j) + ",";
        line(index + " -1] }}]}");
    }
    return out;
}

void writeVRML(const std::string& path, int32_t background,
               std::function<void(const std::string&)> viewerFailed) {
    // The viewer is only started on a world written whole: never on an old or missing file.
    platform::writeFileReplacing(path, vrmlWorldText(background));
    // Reached only when the write did not throw.
    platform::openOnDesktop(path, std::move(viewerFailed));
}

void writeVRML(const std::string& path, std::function<void(const std::string&)> viewerFailed) {
    writeVRML(path, views::viewState().sceneColors[1], std::move(viewerFailed));
}

void installBFDHWorldWriter(std::function<int32_t()> background) {
    // The callback owns its copy of background, as the engine calls it after this function has
    // returned.
    mBFDHQV4::setVRMLWriter([background = std::move(background)](const std::string& path) {
        // Written after every solid build: a failure goes to the status line, not into a box
        // that would interrupt every recomputation.
        // Every build writes the world: a missing viewer must not put a box in each one's way.
        auto viewerFailed = [path](const std::string& why) {
            platform::mainFrame().Msg("Unable to open " + mQV4UTIL::getFileName(path) + ": " + why);
        };
        try {
            // An empty function takes the overload that uses the scene's colour; calling it would
            // throw.
            if (background)
                writeVRML(path, background(), viewerFailed);
            else
                writeVRML(path, viewerFailed);
        } catch (const HabError& e) {
            platform::mainFrame().Msg("Unable to write " + mQV4UTIL::getFileName(path) + ": " +
                                      e.description);
        }
    });
}

}  // namespace exports
