// TextExportHooks, PovRender: the 3D export commands that write text scenes and pages.
#pragma once
// The main window's 3D export commands that write text scenes and pages: the POV-Ray scene
// and its launch, the VRML world, the applet page, and the index of the html folder. They
// talk to the user only through platform::dialogs(); what they need of the window comes
// through textExportHooks().
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "exports/povray.h"

namespace exports {

struct TextExportHooks {
    // The scene's orientation and zoom and the window's caption; refreshes the scene's box.
    std::function<PovView()> povView;
    // The crystal title box (tfTIT).
    std::function<std::string()> crystalTitle;
    // The applet panel's Apply button: the preview page written with the title heading;
    // false when it could not be (the reason has been shown).
    std::function<bool()> applyAppletPanel;
    // Width and height of the 3D canvas in pixels: the size of POV-Ray's render.
    std::function<std::pair<int, int>()> canvasSize;
};
TextExportHooks& textExportHooks();

// 3D Export "Povray File (*.pov)": file dialog, overwrite question, then exportPOVRay.
void exportPOVFile();
// Material values from an input box, the scene, then POV-Ray opened on it.
void exportPOVRay(const std::string& f);
// The POV-Ray program: "povray" found on PATH; empty when there is none.
std::string findPOVRay();
// POV-Ray's options for rendering scene into a picture of width x height beside it, named
// by the scene's file name; POV-Ray runs in the scene's folder.
std::vector<std::string> povRenderArgs(const std::string& scene, int width, int height);
// A render of scene into the picture beside it named by the scene. POV-Ray drops letters
// outside ASCII from the names it is given, so a scene whose name has such letters is read
// through a copy under a unique ASCII name in its folder, and POV-Ray writes the picture under
// the matching ASCII name. finish() gives the rendered picture the scene's name and removes the
// scratch names, whether the render succeeded or not; so does the destructor of a render that
// never finished. HabError when the scratch copy cannot be made, or (from finish) when the
// picture cannot take its name.
class PovRender {
  public:
    PovRender(const std::string& scene, int width, int height);
    ~PovRender();
    PovRender(const PovRender&) = delete;
    PovRender& operator=(const PovRender&) = delete;

    // POV-Ray's options; it runs in the scene's folder.
    const std::vector<std::string>& args() const { return args_; }
    void finish(bool rendered);

  private:
    void removeScratch();
    std::string picture_;
    std::string scratchScene_, scratchPicture_;
    std::vector<std::string> args_;
};
// 3D Export "VRML2 (*.wrl)".
void exportVRMLFile();
// 3D Export "Webpage (*.htm)": the preview page, written by the Apply action, copied.
void exportAppletFile();
// Options "Browse HTML Folder".
void browseHTMLFolder();

// The address named when POV-Ray is missing.
inline constexpr const char* kPOVRayDownload = "https://www.povray.org/download/";

}  // namespace exports
