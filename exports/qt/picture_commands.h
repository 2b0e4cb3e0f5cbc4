#pragma once
// The picture commands of the main window: Save Image, the 2D Export items, Copy Image,
// Print Image and the 3D Import items. Every picture starts as a snapshot of the 3D canvas;
// JPEG pictures are encoded from a DIB section, PNG and GIF pictures are converted by the
// image-file library, BMP pictures are the snapshot itself. A picture that cannot be made is
// reported to the user; cancelling a dialog ends a command without a word.
#include <cstdint>
#include <string>

namespace exports {

// Picture types, also the filter index of the Save Image dialog.
enum PictureType : int16_t { pictureNone = 0, pictureJPEG = 1, pictureGIF = 2, pictureBMP = 3, picturePNG = 4 };

// The state the main window's common dialog keeps between commands: its last filter index.
struct PictureCommandState {
    int16_t filterIndex = 1;
};
PictureCommandState& pictureCommandState();

// The name without its extension: when the file name (after the last "/") holds a ".",
// everything from its first "." on goes; the folder is never cut.
std::string pictureBaseName(const std::string& name);
// The type a name and filter index give: PNG for ".png" in the given name or index 4, GIF for
// ".gif" or index 2, JPEG for index 1 or any given name, BMP for index 3, else none. The
// extensions are looked for case-sensitively anywhere in the given name.
PictureType pictureTypeOf(const std::string& givenName, int filterIndex);
const char* pictureExtension(PictureType t);

// An empty name asks for name and type in a dialog; a given name is written without asking,
// its type by its extension. quality 0 means 100 (JPEG); resize scales a GIF to width pixels.
void SaveImage(const std::string& fileName = "", int32_t quality = 0, int16_t width = 0, bool resize = false);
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

// Where a picture of pw x ph goes on a printer page of PW x PH (left PL, top PT): at most
// 90 % of the width and of the height, centred.
struct PrintPlace {
    double scale, x, y, w, h;
};
PrintPlace printPlace(double pw, double ph, double PW, double PH, double PL, double PT);

// "The picture could not be saved" and why, in a message box.
void reportFailure(const std::string& what, const std::string& path, const std::string& reason);

}  // namespace exports
