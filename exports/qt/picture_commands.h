// PictureCommandState, PrintPlace: the picture commands of the main window.
#pragma once
// The picture commands of the main window: Save Image, the 2D Export items, Copy Image,
// Print Image and the 3D Import items. Every picture starts as a snapshot of the 3D canvas;
// JPEG pictures are encoded from a DIB section, PNG and GIF pictures are converted by the
// image-file library, BMP pictures are the snapshot itself. A picture that cannot be made is
// reported to the user; cancelling a dialog ends a command without a word.
#include <cstdint>
#include <future>
#include <memory>
#include <string>

#include "platform/pictures/gif_codec.h"

class QPrinter;

namespace exports {

// Picture types, also the filter index of the Save Image dialog.
enum PictureType : int16_t {
    pictureNone = 0,
    pictureJPEG = 1,
    pictureGIF = 2,
    pictureBMP = 3,
    picturePNG = 4
};

// What the picture commands keep between uses, one for the program; a test starts afresh with
// pictureCommandState() = {}.
struct PictureCommandState {
    // The type the Save Image dialog last wrote, offered again the next time.
    int16_t filterIndex = 1;
    // The printer of Print Image, made at the first print: it keeps what the user chose in
    // the printer dialog (printer, paper, copies) for the next print. It goes when the
    // application quits.
    std::shared_ptr<QPrinter> printer;
};
PictureCommandState& pictureCommandState();

// The name without its extension: when the file name (after the last "/") holds a ".",
// everything from its first "." on goes; the folder is never cut.
std::string pictureBaseName(const std::string& name);
// The type a name and filter index give: PNG for the extension "png" of the given name or
// index 4, GIF for "gif" or index 2, JPEG for index 1 or any given name, BMP for index 3,
// else none. Only the file name's own extension counts (a folder "my.gifts" says nothing),
// case-sensitively.
PictureType pictureTypeOf(const std::string& givenName, int filterIndex);
const char* pictureExtension(PictureType t);
// The extension of the file name itself (after its last "."), without the dot; empty when it
// has none.
std::string fileExtension(const std::string& name);
// The filter index of a save dialog's answer: the type the typed name's own extension names
// when the dialog offers it (in any case: "snow.PNG" is the PNG entry), else the chosen one.
int typedFilterIndex(const std::string& chosen, const std::string& filter, int chosenIndex);

// An empty name asks for name and type in a dialog; a given name is written without asking,
// its type by its extension. quality 0 means 100 (JPEG); resize scales a GIF to width pixels.
void SaveImage(const std::string& fileName = "", int32_t quality = 0, int16_t width = 0,
               bool resize = false);
// The canvas as a 24-bit BMP file, after a redraw.
void SaveOpenGLimage(const std::string& fileName);
// 2D Export items 0..3: the dialog offers the one type; a beep after the picture is written.
void saveImageAs(int16_t pictureType);
void copyImageToClipboard();
void printImage();
void mnuE2D_Click(int index);
void mnuE3D_Click(int index);
void mnuI3D_Click(int index);
void importOBJFile();
void importOFFFile();

// The same as SaveImage with a given name, for the commands built on it (sequences, PDF):
// true when written; false when the picture library failed and has said so already; a
// HabError for any other failure, which the caller reports.
bool writePictureFile(const std::string& fileName, int32_t quality, int16_t width, bool resize);
// The view as a frame of an animated GIF, in memory: the picture a GIF saved with the width
// (and resize) would hold. The snapshot is taken now; the frame is made of it on a worker
// thread while the caller turns the scene and renders the next one. The future gives "" when
// the frame is made, else the library's reason; `frame` stays where it is until then.
std::future<std::string> gifFrameOfView(int16_t width, platform::gif::IndexedImage& frame);

// Where a picture of pw x ph goes on a printer page of PW x PH (left PL, top PT): at most
// 90 % of the width and of the height, centred.
struct PrintPlace {
    double scale, x, y, w, h;
};
PrintPlace printPlace(double pw, double ph, double PW, double PH, double PL, double PT);

// "The picture could not be saved" and why, in a message box.
void reportFailure(const std::string& what, const std::string& path, const std::string& reason);

}  // namespace exports
