/*
 * Fills three frames of the main window with the applet page's controls and carries their values
 * into the shared applet options. Stored settings come in through fillFromSettings and the entries
 * go out through getAppletOptions, both offered to the rest of the program as hooks. The colour
 * swatches and the picture are plain labels, so their clicks arrive through an event filter. A
 * chosen picture and the first three colours reach the options at once; the other entries wait for
 * getAppletOptions.
 */
#include "shell/qt/applet_panel.h"

#include <QCheckBox>
#include <QEvent>
#include <QImageReader>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QPushButton>
#include <filesystem>

#include "engine/util.h"
#include "exports/applet_options.h"
#include "exports/qt/export_commands_text.h"
#include "platform/conv.h"
#include "platform/errors.h"
#include "platform/file_io.h"
#include "platform/folders.h"
#include "platform/services.h"
#include "shell/qt/hooks.h"
#include "shell/qt/main_window.h"
#include "shell/settings.h"
#include "views/qt/light_colors.h"

namespace fs = std::filesystem;

namespace shell::qt {

// Finds the panel by type among the window's direct children, which works because the constructor
// makes the window its parent. The result is null before the window or the panel exists.
AppletPanel* appletPanel() {
    frmQV4* w = mainWindow();
    return w ? w->findChild<AppletPanel*>(QString(), Qt::FindDirectChildrenOnly) : nullptr;
}

// Qt parents own everything made here: the window owns the panel and the frames own the controls,
// so nothing is deleted by hand. All three frames must exist already.
AppletPanel::AppletPanel(frmQV4* w) : QObject(w), w_(w) {
    const int tx = w->twipsX(), ty = w->twipsY();
    // Converts twips to pixels by integer division, dropping any remainder: at 15 twips per pixel,
    // 120 becomes 8 and 330 becomes 22.
    auto place = [tx, ty](QWidget* c, int l, int t, int wd, int h) {
        c->setGeometry(l / tx, t / ty, wd / tx, h / ty);
    };
    QWidget* size = w->control("frHTM(0)");
    QWidget* page = w->control("frHTM(1)");
    QWidget* note = w->control("frHTM(2)");

    const char* tips[2] = {"Width in [Pixel]", "Height in [Pixel]"};
    const char* values[2] = {"450", "350"};
    for (int i = 0; i < 2; ++i) {
        tfHTM[i] = new QLineEdit(values[i], size);
        tfHTM[i]->setObjectName(QString("tfHTM(%1)").arg(i));
        tfHTM[i]->setToolTip(tips[i]);
        place(tfHTM[i], 120 + i * 1110, 300, 900, 330);
    }
    // Fills the gap between the two fields exactly: the width field ends at 120 + 900 = 1020 and
    // the height field starts at 120 + 1110 = 1230.
    auto* times = new QLabel("x", size);
    times->setAlignment(Qt::AlignCenter);
    place(times, 1020, 300, 210, 330);
    btHTM = new QPushButton("Apply", size);
    btHTM->setObjectName("btHTM");
    place(btHTM, 2400, 285, 975, 360);
    connect(btHTM, &QPushButton::clicked, this, &AppletPanel::btHTM_Click);

    const char* checks[2] = {"Use Background Image", "Animate Applet at Start"};
    for (int i = 0; i < 2; ++i) {
        optHTM[i] = new QCheckBox(checks[i], page);
        optHTM[i]->setObjectName(QString("optHTM(%1)").arg(i));
        place(optHTM[i], 120, 270 + i * 300, 3300, 285);
    }
    const char* captions[4] = {"Page Color", "Title Color", "Text Color", "Mono Color"};
    const int32_t colours[4] = {0xFFFFFF, 0, 0, 0xFFFF00};
    for (int i = 0; i < 4; ++i) {
        auto* caption = new QLabel(captions[i], page);
        place(caption, 120, 930 + i * 285, 1200, 240);
        lbHTM[i] = new QLabel(page);
        lbHTM[i]->setObjectName(QString("lbHTM(%1)").arg(i));
        lbHTM[i]->setFrameStyle(QFrame::Box | QFrame::Plain);
        lbHTM[i]->installEventFilter(this);
        views::setBackColour(lbHTM[i], colours[i]);
        place(lbHTM[i], 1320, 930 + i * 285, 420, 225);
    }
    imgHTM = new QLabel(page);
    imgHTM->setObjectName("imgHTM");
    imgHTM->setToolTip("Click to browse for image");
    imgHTM->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    imgHTM->setAlignment(Qt::AlignCenter);
    // The filter serves two purposes here: it catches the click and also the Show event that
    // triggers a postponed load.
    imgHTM->installEventFilter(this);
    place(imgHTM, 1950, 930, 1425, 1080);

    taHTM = new QPlainTextEdit(note);
    taHTM->setObjectName("taHTM");
    place(taHTM, 120, 270, 3255, 2115);
}

bool AppletPanel::getAppletOptions() {
    exports::AppletOptions& a = exports::appletOptions();
    // A size that is no number or does not fit is told, by the field's name and what it
    // takes, and leaves the applied size as it was. 0, or a field left empty, asks for the
    // page's default size.
    auto size = [](const QLineEdit* field, const char* name, int32_t& into) {
        const conv::Field f{.name = name, .low = 0, .high = 32767};
        const std::string text = conv::trim(field->text().toStdString(), conv::kWhiteSpace);
        try {
            into = text.empty() ? 0 : conv::clng(conv::entry(text, f));
            return true;
        } catch (const HabError& e) {
            platform::showError(e, platform::kProgramTitle);
            return false;
        }
    };
    // The && stops at a bad width, so the height is then not read and at most one message appears.
    // The remaining options are stored either way; the result speaks only for the size.
    const bool sized =
        size(tfHTM[0], "Applet width", a.width) && size(tfHTM[1], "Applet height", a.height);
    // Flags are stored as -1 for on and 0 for off; fillFromSettings takes any nonzero value as on.
    a.useBgImage = optHTM[0]->isChecked() ? -1 : 0;
    a.animate = optHTM[1]->isChecked() ? -1 : 0;
    for (int i = 0; i < 4; ++i) a.colors[i] = views::backColour(lbHTM[i]);
    a.annotation = conv::trim(taHTM->toPlainText().toStdString(), conv::kWhiteSpace);
    return sized;
}

// The outside applet viewer that Apply would also start is not part of this program.
void AppletPanel::btHTM_Click() {
    // The hook is looked up at each click, so it may be set after the panel is built. While it is
    // empty the button does nothing.
    if (auto& apply = exports::textExportHooks().applyAppletPanel) apply();
}

void AppletPanel::lbHTM_Click(int i) {
    std::optional<long> c = platform::dialogs().chooseColor(views::backColour(lbHTM[i]));
    if (!c) return;
    views::setBackColour(lbHTM[i], static_cast<int32_t>(*c));
    // The mono colour reaches the options only with the next Apply.
    if (i < 3) exports::appletOptions().colors[i] = static_cast<int32_t>(*c);
}

// The path is taken by value because callers pass pendingPicture_ itself, which the first
// statement clears; a reference would be left empty. Clearing before reading also means that an
// unreadable file is tried once and not again at each Show. On failure the previous preview stays.
bool AppletPanel::showPicture(QString path) {
    pendingPicture_.clear();
    QImageReader reader(path);
    // Applies the orientation stored in the image's metadata, so a photo taken sideways is shown
    // upright.
    reader.setAutoTransform(true);
    QImage image = reader.read();
    if (image.isNull()) return false;
    imgHTM->setPixmap(QPixmap::fromImage(image.scaled(
        imgHTM->contentsRect().size(), Qt::KeepAspectRatio, Qt::SmoothTransformation)));
    return true;
}

void AppletPanel::imgHTM_Click() {
    platform::Dialogs::FileDialog d;
    d.title = "Select Image File";
    d.initDir = platform::folders().DIR_HTML;
    d.filter = "JPEG Image (*.jpg)|*.jpg|GIF Image (*.gif)|*.gif";
    if (!platform::dialogs().openFile(d)) return;
    platform::desktop().processEvents();
    const std::string source = d.fileName;
    // An unreadable picture ends here, before the options or the html folder are touched.
    if (!showPicture(QString::fromStdString(source))) return;
    const std::string name = fs::path(source).filename().string();
    exports::appletOptions().bgImage = name;
    // The parts are simply joined, so DIR_HTML has to end with its separator.
    const std::string target = platform::folders().DIR_HTML + name;
    std::error_code ec;
    // A picture chosen inside the html folder is already where the page expects it.
    if (fs::equivalent(source, target, ec)) return;
    try {
        platform::writeFileReplacing(target, platform::readWholeFile(source));
    } catch (const HabError& e) {
        platform::dialogs().msgBox("Error: " + e.description + "\n" + target, platform::vbCritical,
                                   "");
    }
}

// Fills the controls without writing to the options. The picture's name comes from the applet
// options and not from s, so bgImage has to be set before this runs. The size texts go in
// unchecked; getAppletOptions checks them.
void AppletPanel::fillFromSettings(const StoredSettings& s) {
    tfHTM[0]->setText(QString::fromStdString(s.appletWidthText));
    tfHTM[1]->setText(QString::fromStdString(s.appletHeightText));
    optHTM[0]->setChecked(s.appletUseBgImage != 0);
    optHTM[1]->setChecked(s.appletAnimate != 0);
    for (int i = 0; i < 4; ++i) views::setBackColour(lbHTM[i], s.appletColors[i]);
    const std::string& picture = exports::appletOptions().bgImage;
    // Read and scaled when the page first shows it: most starts never open this page.
    if (!picture.empty() && platform::fileExists(platform::folders().DIR_HTML + picture)) {
        pendingPicture_ = QString::fromStdString(platform::folders().DIR_HTML + picture);
        // A label already on screen gets no further Show event for this picture, so it is loaded
        // now.
        if (imgHTM->isVisible()) showPicture(pendingPicture_);
    }
}

bool AppletPanel::eventFilter(QObject* watched, QEvent* e) {
    // This branch does not return, so the label still receives its own Show event.
    if (watched == imgHTM && e->type() == QEvent::Show && !pendingPicture_.isEmpty())
        showPicture(pendingPicture_);
    // The type is tested before the cast, which is valid only for mouse events. Other buttons fall
    // through to the default handling, while a handled left click returns true and goes no
    // further.
    if (e->type() == QEvent::MouseButtonRelease &&
        static_cast<QMouseEvent*>(e)->button() == Qt::LeftButton) {
        for (int i = 0; i < 4; ++i)
            if (watched == lbHTM[i]) {
                lbHTM_Click(i);
                return true;
            }
        if (watched == imgHTM) {
            imgHTM_Click();
            return true;
        }
    }
    return QObject::eventFilter(watched, e);
}

// Does nothing when the window lacks the applet frames. A hook that is already set is kept. The
// lambdas hold plain pointers to the panel and the window, so they may be called only while the
// window lives.
void connectAppletPanel(frmQV4* w) {
    if (!w->control("frHTM(0)")) return;
    auto* panel = new AppletPanel(w);
    Hooks& h = hooks();
    if (!h.getAppletOptions) h.getAppletOptions = [panel] { return panel->getAppletOptions(); };
    if (!h.fillAppletPanel)
        h.fillAppletPanel = [panel, w] { panel->fillFromSettings(w->settings()); };
}

}  // namespace shell::qt
