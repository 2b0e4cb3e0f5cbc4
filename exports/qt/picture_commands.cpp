/*
 * Turns the 3D canvas into picture files, clipboard images, printed pages and GIF frames, and
 * routes the export and import menu items. Saving and printing take a BMP snapshot of the redrawn
 * canvas, mostly in a ScratchFile that goes with its scope, and convert or draw it. After a
 * dialog, the save commands settle type and final name, ask about overwriting, and only then show
 * the busy pointer and write. Failures rise as exceptions to the command, which names the file or
 * printer through reportFailure. The last filter index and the printer stay in pictureCommandState
 * between commands.
 */
#include "exports/qt/picture_commands.h"

#include <QClipboard>
#include <QDate>
#include <QFont>
#include <QFontMetricsF>
#include <QGuiApplication>
#include <QImage>
#include <QLocale>
#include <QPainter>
#include <QPrintDialog>
#include <QPrinter>
#include <QPrinterInfo>
#include <QStringList>
#include <cmath>
#include <cstring>
#include <memory>

#include "engine/links.h"
#include "engine/util.h"
#include "exports/bitmap_picture.h"
#include "exports/jpeg_writer.h"
#include "exports/qt/image_conversions.h"
#include "exports/qt/movie.h"
#include "exports/qt/pdf_export.h"
#include "exports/qt/picture_support.h"
#include "platform/errors.h"
#include "platform/file_io.h"
#include "platform/folders.h"
#include "platform/services.h"
#include "views/qt/gl_canvas.h"
#include "views/qt/scene_globals.h"
#include "views/qt/snapshot.h"
#include "views/view_state.h"

namespace exports {

namespace {

// The pairs stand in the order of PictureType, because the dialog's 1-based filter index becomes
// the type through pictureTypeOf: the fourth pair, PNG, is picturePNG = 4. A new order here needs
// the same change there.
const char* kSaveImageFilter =
    "JPEG Image (*.jpg)|*.jpg|GIF Image (*.gif)|*.gif|BMP Image (*.bmp)|*.bmp|Transparent PNG "
    "(*.png)|*.png";

std::string defaultPictureName() {
    return mQV4UTIL::replaceExtension(mQV4UTIL::getFileName(links::documentState().currentFile),
                                      "");
}

// The save dialog of the picture commands; false when cancelled.
bool askPictureName(const std::string& filter, int filterIndex, std::string& chosen,
                    int& chosenIndex) {
    // chosen and chosenIndex are written only when the dialog returns a name. As filterIndex is a
    // copy, a caller may pass one variable as both the start value and the result, as SaveImage
    // does.
    platform::Dialogs::FileDialog d;
    d.title = "Save Image";
    d.initDir = platform::folders().DIR_IMAGE;
    d.filter = filter;
    d.filterIndex = filterIndex;
    d.fileName = defaultPictureName();
    if (!platform::dialogs().saveFile(d) || d.fileName.empty()) return false;
    chosen = d.fileName;
    chosenIndex = d.filterIndex;
    return true;
}

int32_t transparentColour() {
    return views::viewState().sceneColors[1];
}

// The snapshot behind every picture; a HabError when the view cannot be read.
void snapshot(const std::string& file) {
    // Pending window events run before the redraw, so nothing is handled between drawing the
    // canvas and reading it. Both failures raise, so a caller that gets control back can rely on
    // the file having been written.
    views::glxCtl* canvas = views::glCanvas.data();
    if (!canvas) err::raise(err::PathFileAccess, "There is no 3D view to take a picture of");
    platform::desktop().processEvents();
    canvas->redraw();
    if (!views::saveGLBitmap(file, 0, 0, canvas->canvasWidth(), canvas->canvasHeight()))
        err::raise(err::PathFileAccess, "The 3D view could not be read or its picture not written");
}

bool writeJpegPicture(const std::string& target, int32_t quality) {
    ScratchFile snap(".bmp");
    snapshot(snap.path());
    cDIBSection dib;
    if (!dib.CreateFromBMP(platform::readWholeFile(snap.path(), 512u << 20)))
        err::raise(err::PathFileAccess, "The snapshot of the 3D view could not be read");
    return writeJPEG(dib, target, quality == 0 ? 100 : quality);
}

// The size of a GIF scaled to `width` pixels wide, the canvas's shape kept.
void gifSize(int16_t width, int16_t& nw, int16_t& nh) {
    // Both sides get the same factor: for a canvas of 800 x 600 and a width of 400 it is 0.5,
    // which gives 400 x 300. Under the default rounding mode nearbyint takes halves to the even
    // number, so a height of 262.5 becomes 262. The canvas must exist; the callers take a snapshot
    // first, which raises when there is none.
    const views::glxCtl* canvas = views::glCanvas.data();
    const float cw = static_cast<float>(canvas->canvasWidth()),
                ch = static_cast<float>(canvas->canvasHeight());
    const float s = static_cast<float>(width) / cw;
    nw = static_cast<int16_t>(std::nearbyint(cw * s));
    nh = static_cast<int16_t>(std::nearbyint(ch * s));
}

bool writeConvertedPicture(PictureType type, const std::string& target, int16_t width,
                           bool resize) {
    // width and resize count for a GIF only; a PNG keeps the size of the canvas whatever the
    // caller passes. The scratch file lasts until the conversion has returned, and is removed even
    // when something raises.
    ScratchFile snap(".bmp");
    snapshot(snap.path());
    if (type == picturePNG) return convertToPNG(snap.path(), target, transparentColour());
    if (!resize) return convertToGIF(snap.path(), target, transparentColour());
    int16_t nw = 0, nh = 0;
    gifSize(width, nw, nh);
    // Scaled and converted in one pass over the snapshot: the same picture as scaling the
    // file in place and converting it, without writing and reading it once more.
    return resizeAndConvertToGIF(snap.path(), nw, nh, target, transparentColour());
}

// Writes the picture of the type to target.
bool writePicture(PictureType type, const std::string& target, int32_t quality, int16_t width,
                  bool resize) {
    switch (type) {
        case picturePNG:
        case pictureGIF:
            return writeConvertedPicture(type, target, width, resize);
        case pictureJPEG:
            return writeJpegPicture(target, quality);
        case pictureBMP:
            // A BMP needs no conversion, so the snapshot goes straight to the target. Since
            // snapshot raises on failure, coming back from it means success.
            snapshot(target);
            return true;
        default:
            return false;
    }
}

QPrinter& picturePrinter() {
    // The reference is to the state's own pointer, so assigning it keeps the printer for later
    // prints. After the state has been cleared, the next call makes a new printer and connects
    // again; an older connection then at worst resets a pointer that is already empty.
    std::shared_ptr<QPrinter>& printer = pictureCommandState().printer;
    if (!printer) {
        printer = std::make_shared<QPrinter>(QPrinter::HighResolution);
        // The printer stands on the application's print support, so it goes before the
        // application does.
        QObject::connect(
            QCoreApplication::instance(), &QCoreApplication::aboutToQuit,
            QCoreApplication::instance(), [] { pictureCommandState().printer.reset(); },
            Qt::SingleShotConnection);
    }
    return *printer;
}

}  // namespace

PictureCommandState& pictureCommandState() {
    static PictureCommandState s;
    return s;
}

// Cuts at the first dot after the last slash: in "out.d/snow.v2.png" the slash is at 5, the search
// from 6 finds the dot at 10, and the result is "out.d/snow". fileExtension goes by the last dot
// instead, so the "v2" appears in neither result.
std::string pictureBaseName(const std::string& name) {
    const size_t slash = name.rfind('/');
    const size_t start = slash == std::string::npos ? 0 : slash + 1;
    const size_t dot = name.find('.', start);
    return dot == std::string::npos ? name : name.substr(0, dot);
}

std::string fileExtension(const std::string& name) {
    const size_t slash = name.rfind('/');
    const size_t dot = name.rfind('.');
    // A dot left of the last slash belongs to a folder: in "my.gifts/snow" the dot at 2 comes
    // before the slash at 8, so the result is empty. "snow.v2.png" gives "png", and a name that
    // ends in a dot gives an empty text.
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return "";
    return name.substr(dot + 1);
}

int typedFilterIndex(const std::string& chosen, const std::string& filter, int chosenIndex) {
    const QString typed = QString::fromStdString(fileExtension(chosen));
    if (typed.isEmpty()) return chosenIndex;
    // Split at "|", the filter has labels at even places and patterns at odd ones, so the pattern
    // at i belongs to entry (i + 1) / 2. With the Save Image filter "snow.PNG" matches "*.png" at
    // place 7, which gives 4. One entry may hold several patterns parted by ";".
    const QStringList parts = QString::fromStdString(filter).split('|');
    for (int i = 1; i < parts.size(); i += 2)
        for (const QString& pattern : parts[i].split(';'))
            if (pattern.trimmed().startsWith("*.") &&
                pattern.trimmed().mid(2).compare(typed, Qt::CaseInsensitive) == 0)
                return (i + 1) / 2;
    return chosenIndex;
}

PictureType pictureTypeOf(const std::string& givenName, int filterIndex) {
    const bool given = !givenName.empty();
    const std::string ext = fileExtension(givenName);
    // The order of the tests decides. "a.gif" with index 1 is a GIF because the GIF test comes
    // before the JPEG one, while "a.bmp" with index 1 or 3 is a JPEG because any given name stops
    // there. BMP is reached only with an empty name, which is what SaveImage passes after its
    // dialog.
    if (ext == "png" || filterIndex == 4) return picturePNG;
    if (ext == "gif" || filterIndex == 2) return pictureGIF;
    if (filterIndex == 1 || given) return pictureJPEG;
    if (filterIndex == 3) return pictureBMP;
    return pictureNone;
}

const char* pictureExtension(PictureType t) {
    switch (t) {
        case pictureJPEG:
            return ".jpg";
        case pictureGIF:
            return ".gif";
        case pictureBMP:
            return ".bmp";
        case picturePNG:
            return ".png";
        default:
            return "";
    }
}

void reportFailure(const std::string& what, const std::string& path, const std::string& reason) {
    platform::dialogs().msgBox(what + "\n" + path + "\n\n" + reason,
                               platform::vbOKOnly | platform::vbExclamation,
                               platform::kProgramTitle);
}

bool writePictureFile(const std::string& fileName, int32_t quality, int16_t width, bool resize) {
    // Index 1 makes JPEG the fallback, so "snow.v2.gif" is written as "snow.gif" and "snow.bmp" as
    // "snow.jpg". The file on disk can thus differ from fileName.
    const PictureType type = pictureTypeOf(fileName, 1);
    return writePicture(type, pictureBaseName(fileName) + pictureExtension(type), quality, width,
                        resize);
}

std::future<std::string> gifFrameOfView(int16_t width, platform::gif::IndexedImage& frame) {
    // Snapshot, size and colour are fetched on the calling thread, so the worker touches neither
    // the canvas nor the view state. The shared pointer keeps the scratch file on disk until the
    // task lets go of it. frame is captured by reference and must outlive the task; a future from
    // std::async waits in its destructor, so dropping it blocks until the worker is done.
    auto snap = std::make_shared<ScratchFile>(".bmp");
    snapshot(snap->path());
    int16_t nw = 0, nh = 0;
    gifSize(width, nw, nh);
    const int32_t transparent = transparentColour();
    // The snapshot goes with the worker's task, when the frame is made of it.
    return std::async(std::launch::async, [snap, nw, nh, transparent, &frame] {
        return gifFrameOf(snap->path(), nw, nh, transparent, frame);
    });
}

void SaveImage(const std::string& fileName, int32_t quality, int16_t width, bool resize) {
    // Declared outside the try block so that the handler can name the file. It is still empty when
    // the dialog itself raises.
    std::string target;
    try {
        if (!fileName.empty()) {
            target = pictureBaseName(fileName) + pictureExtension(pictureTypeOf(fileName, 1));
            BusyPointer busy;
            writePictureFile(fileName, quality, width, resize);
            return;
        }
        std::string chosen;
        int index = pictureCommandState().filterIndex;
        if (!askPictureName(kSaveImageFilter, index, chosen, index)) return;
        // A typed extension wins over the chosen filter. The index is stored before the overwrite
        // question, so answering no there still keeps it for the next dialog.
        index = typedFilterIndex(chosen, kSaveImageFilter, index);
        pictureCommandState().filterIndex = static_cast<int16_t>(index);
        const PictureType type = pictureTypeOf("", index);
        if (type == pictureNone) return;
        // The question is about the file that is written, whatever extension was typed.
        target = pictureBaseName(chosen) + pictureExtension(type);
        if (!platform::askOverwrite(target)) return;
        BusyPointer busy;
        writePicture(type, target, quality, width, resize);
    } catch (const std::exception& e) {
        reportFailure("The picture could not be saved:", target, e.what());
    }
}

// Unlike snapshot this one stays silent: without a canvas, or when the view cannot be read, it
// just returns, and the caller has to examine the file to find out.
void SaveOpenGLimage(const std::string& fileName) {
    platform::desktop().processEvents();
    views::glxCtl* canvas = views::glCanvas.data();
    if (!canvas) return;
    canvas->redraw();
    views::saveGLBitmap(fileName, 0, 0, canvas->canvasWidth(), canvas->canvasHeight());
}

void saveImageAs(int16_t pictureType) {
    // The empty first entry lets a PictureType index the table directly, and known keeps other
    // numbers away from it. Such a number still brings up the dialog, without a filter, and ends
    // in a beep with nothing written.
    static const char* filters[] = {"", "JPEG Image (*.jpg)|*.jpg", "GIF Image (*.gif)|*.gif",
                                    "BMP Image (*.bmp)|*.bmp", "Transparent PNG (*.png)|*.png"};
    const bool known = pictureType >= 1 && pictureType <= 4;
    std::string target;
    try {
        std::string chosen;
        int index = 1;
        if (!askPictureName(known ? filters[pictureType] : "", 1, chosen, index)) return;
        if (!known) {
            beep();
            return;
        }
        const auto type = static_cast<PictureType>(pictureType);
        target = pictureBaseName(chosen) + pictureExtension(type);
        if (!platform::askOverwrite(target)) return;
        BusyPointer busy;
        if (writePicture(type, target, 100, 0, false)) beep();
    } catch (const std::exception& e) {
        reportFailure("The picture could not be saved:", target, e.what());
    }
}

void copyImageToClipboard() {
    QClipboard* clip = QGuiApplication::clipboard();
    if (clip) clip->clear();
    try {
        ScratchFile snap(".bmp");
        SaveOpenGLimage(snap.path());
        // ScratchFile has already created an empty file, so its existence proves no picture. A
        // snapshot that was not written shows up as a null image, and the clipboard then stays
        // empty; the beep below sounds either way.
        if (mQV4UTIL::fileExists(snap.path())) {
            const QImage img(QString::fromStdString(snap.path()), "BMP");
            if (clip && !img.isNull()) clip->setImage(img);
        }
    } catch (const std::exception&) {
        // No scratch file: nothing goes on the clipboard, which is empty by now.
    }
    beep();
}

// The smaller of the two factors wins, so the picture fits both ways. A picture of 800 x 600 on a
// page of 1000 x 1400 has factors 1.125 and 2.1: it becomes 900 x 675, placed at x = 50 and y =
// 362.5 from the page's left and top. pw, ph and pw * scale are divisors or factors here, so pw
// and ph must not be zero.
PrintPlace printPlace(double pw, double ph, double PW, double PH, double PL, double PT) {
    PrintPlace p{};
    const double aspect = ph / pw;
    p.scale = mQV4UTIL::min2((PW * 0.9) / pw, (PH * 0.9) / ph);
    p.w = pw * p.scale;
    p.h = p.w * aspect;
    p.x = PL + (PW - p.w) / 2;
    p.y = PT + (PH - p.h) / 2;
    return p;
}

void printImage() {
    QPrinter& printer = picturePrinter();
    const QString def = QPrinterInfo::defaultPrinterName();
    // Each print starts from the system's default printer when there is one. The dialog then works
    // on this same QPrinter, so an accepted choice holds for the painter below.
    if (!def.isEmpty()) printer.setPrinterName(def);
    // The lambda is called on the spot, so the QPrintDialog is built only when no hook answers,
    // and it is gone before the snapshot is taken.
    const bool chosen =
        pictureHooks().printerDialog ? pictureHooks().printerDialog(printer) : [&printer] {
            QPrintDialog dlg(&printer, nullptr);
            return dlg.exec() == QDialog::Accepted;
        }();
    if (!chosen) return;
    platform::desktop().processEvents();
    BusyPointer busy;
    try {
        // The snapshot is read before the painter begins, so a view that cannot be read raises
        // before a print job is opened.
        ScratchFile snap(".bmp");
        snapshot(snap.path());
        const QImage picture(QString::fromStdString(snap.path()), "BMP");
        if (picture.isNull())
            err::raise(err::PathFileAccess, "The snapshot of the 3D view could not be read");
        QPainter p;
        if (!p.begin(&printer))
            err::raise(err::PathFileAccess, "The printer could not start the page");
        QFont font("Arial");
        font.setPointSizeF(6);
        p.setFont(font);
        const std::string title = pictureHooks().crystalTitle ? pictureHooks().crystalTitle() : "";
        const QString header = "[Habitor " +
                               QLocale().toString(QDate::currentDate(), QLocale::ShortFormat) +
                               "] " + QString::fromStdString(title);
        // drawText takes the baseline, so the ascent, measured at the printer's resolution, puts
        // the top of the header at the top of the page.
        p.drawText(QPointF(0, QFontMetricsF(font, &printer).ascent()), header);
        const PrintPlace place =
            printPlace(picture.width(), picture.height(), printer.width(), printer.height(), 0, 0);
        p.drawImage(QRectF(place.x, place.y, place.w, place.h), picture);
        // Ended by hand, because the painter's destructor could not report a failure.
        if (!p.end()) err::raise(err::PathFileAccess, "The printer could not finish the page");
        beep();
    } catch (const std::exception& e) {
        reportFailure("The picture could not be printed:", printer.printerName().toStdString(),
                      e.what());
    }
}

void mnuE2D_Click(int index) {
    if (pictureHooks().showMainDisplay) pictureHooks().showMainDisplay();
    // Items 0 to 3 are PictureType 1 to 4, so item 2 saves a BMP.
    if (index >= 0 && index <= 3)
        saveImageAs(static_cast<int16_t>(index + 1));
    else if (index == 4)
        exportPDFFile();
}

void mnuE3D_Click(int index) {
    if (index == 4) SaveMovie(3);
}

void mnuI3D_Click(int index) {
    if (pictureHooks().showMainDisplay) pictureHooks().showMainDisplay();
    if (index == 0)
        importOBJFile();
    else if (index == 1)
        importOFFFile();
}

namespace {
void import3D(const char* filter) {
    // Without a reader for the format the user is told so before choosing a file for nothing.
    if (!pictureHooks().import3DFile) {
        // The text before the first "|" names the format for the message, such as "Wavefront OBJ
        // File (*.obj)". The filter must therefore contain a "|".
        const std::string format(filter, std::strchr(filter, '|'));
        platform::dialogs().msgBox(
            "This version of Habitor does not read the format " + format + ": nothing is imported.",
            platform::vbOKOnly | platform::vbInformation, "Import 3D-Data");
        return;
    }
    platform::Dialogs::FileDialog d;
    d.title = "Import 3D-Data";
    d.filter = filter;
    if (!platform::dialogs().openFile(d)) return;
    platform::desktop().processEvents();
    BusyPointer busy;
    if (pictureHooks().import3DFile) pictureHooks().import3DFile(d.fileName);
}
}  // namespace

void importOBJFile() {
    import3D("Wavefront OBJ File (*.obj)|*.obj");
}
void importOFFFile() {
    import3D("Object File Format (*.off)|*.off");
}

}  // namespace exports
