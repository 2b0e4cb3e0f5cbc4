#include "exports/qt/movie.h"

#include <QApplication>
#include <QCheckBox>
#include <QCursor>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSlider>
#include <QStyle>
#include <QToolTip>
#include <QVBoxLayout>
#include <algorithm>
#include <deque>
#include <future>

#include "engine/links.h"
#include "engine/util.h"
#include "exports/qt/image_conversions.h"
#include "exports/qt/picture_commands.h"
#include "exports/qt/picture_support.h"
#include "platform/conv.h"
#include "platform/errors.h"
#include "platform/folders.h"
#include "platform/frame.h"
#include "platform/pictures/qt/image_library.h"
#include "platform/services.h"
#include "views/qt/scene.h"
#include "views/qt/scene_globals.h"

namespace exports {

namespace {

QSlider* slider(int lo, int hi, int value, int small, int large, int tick, const char* tip) {
    auto* s = new QSlider(Qt::Horizontal);
    s->setRange(lo, hi);
    s->setValue(value);
    s->setSingleStep(small);
    s->setPageStep(large);
    s->setTickInterval(tick);
    s->setTickPosition(QSlider::TicksBelow);
    s->setToolTip(tip);
    return s;
}

QGroupBox* frame(const char* caption, const char* tip, QWidget* content) {
    auto* g = new QGroupBox(caption);
    if (tip) g->setToolTip(tip);
    auto* l = new QVBoxLayout(g);
    l->addWidget(content);
    return g;
}

// A typed number as the sliders and the width take it: a value too large for a double
// (1e999) is as far out as a number gets, one too small (1e-400) is 0, so both end up at
// the nearest end of the range like any other number outside it.
double typedNumber(const std::string& text) {
    try {
        return std::clamp(conv::val(text), -1e6, 1e6);
    } catch (const HabError&) {
        std::string s;
        for (char c : text)
            if (c != ' ' && c != '\t' && c != '\r' && c != '\n') s += c;
        const size_t e = s.find_first_of("EeDd");
        if (e != std::string::npos && e + 1 < s.size() && s[e + 1] == '-') return 0;
        return !s.empty() && s[0] == '-' ? -1e6 : 1e6;
    }
}

// The GIF width the field holds: a whole number of pixels from 16 to 800. Letters, 0 or
// 99999 are no width the user meant, so they are refused rather than moved to a limit.
int16_t gifWidth(const QString& text) {
    const conv::Field f{.name = "Width of Animated GIF", .low = 16, .high = 800};
    const float v = conv::entry(text.trimmed().toStdString(), f);
    return conv::cint(v);
}

}  // namespace

AnimationSettings& animationSettings() {
    static AnimationSettings s;
    return s;
}

dlgMOVIE::dlgMOVIE(QWidget* owner) : QDialog(owner) {
    setObjectName("dlgMOVIE");
    setWindowTitle("  Animation Options");
    setProperty("tag", QString("3960"));

    slN = slider(2, 100, 10, 1, 5, 10, "Number of Frames");
    slQ = slider(70, 100, 90, 5, 10, 5, "Image Quality (affects file size)");
    slR = slider(5, 360, 180, 5, 10, 50, "Rotation Range [deg]");
    slD = slider(10, 500, 150, 50, 50, 100, "Delay [millisec]");
    slN->setObjectName("slN");
    slQ->setObjectName("slQ");
    slR->setObjectName("slR");
    slD->setObjectName("slD");
    frames[0] = frame("Number Of Frames", "Click for text input", slN);
    frames[1] = frame("JPG Image Quality", "Click for text input", slQ);
    frames[2] = frame("Rotation Range [deg]", "Click for text input", slR);
    // Viewers play a GIF delay below 20 msec ten times slower; the dialog says what is stored.
    auto* delayBox = new QWidget;
    auto* delayRows = new QVBoxLayout(delayBox);
    delayRows->setContentsMargins(0, 0, 0, 0);
    delayRows->addWidget(slD);
    lbDelay = new QLabel(
        QString("Stored as at least %1 msec").arg(platform::ImageLibrary::kShortestGifDelay * 10));
    lbDelay->setObjectName("lbDelay");
    delayRows->addWidget(lbDelay);
    frames[3] = frame("Frame Delay [millisec]", nullptr, delayBox);
    for (int i = 0; i < 4; ++i) frames[i]->setObjectName(QString("Frame%1").arg(i + 1));
    for (int i = 0; i < 3; ++i) frames[i]->installEventFilter(this);

    // The four directions as a cross around the picture of a turning arrow.
    auto* cross = new QWidget;
    auto* cl = new QGridLayout(cross);
    static const char* tips[] = {"Rotate to the left", "Rotate up", "Rotate to the right",
                                 "Rotate down"};
    for (int i = 0; i < 4; ++i) {
        op[i] = new QRadioButton;
        op[i]->setObjectName(QString("op(%1)").arg(i));
        op[i]->setToolTip(tips[i]);
    }
    op[0]->setChecked(true);
    auto* image1 = new QLabel;
    image1->setObjectName("Image1");
    image1->setPixmap(style()->standardIcon(QStyle::SP_BrowserReload).pixmap(24, 24));
    image1->setToolTip("Direction of Rotation");
    cl->addWidget(op[1], 0, 1, Qt::AlignCenter);
    cl->addWidget(op[0], 1, 0, Qt::AlignCenter);
    cl->addWidget(image1, 1, 1, Qt::AlignCenter);
    cl->addWidget(op[2], 1, 2, Qt::AlignCenter);
    cl->addWidget(op[3], 2, 1, Qt::AlignCenter);

    // The title and the atom table are kept for what reads them, but no picture uses them:
    // they are not shown.
    tf = new QLineEdit;
    tf->setObjectName("tf");
    tf->setToolTip("Enter Title");
    tf->hide();
    cb1 = new QCheckBox("Include Atom Table in HTML File");
    cb1->setObjectName("cb1");
    cb1->setToolTip("List atom coordinate table in HTML file");
    cb1->hide();
    ta = new QPlainTextEdit;
    ta->setObjectName("ta");
    ta->setReadOnly(true);
    ta->setFixedHeight(ta->fontMetrics().lineSpacing() * 4 + 12);
    lb1 = new QLabel("Width of Animated GIF");
    lb1->setObjectName("lb1");
    tfW = new QLineEdit("200");
    tfW->setObjectName("tfW");
    tfW->setMaximumWidth(80);
    OKButton = new QPushButton("OK");
    OKButton->setObjectName("OKButton");
    OKButton->setDefault(true);
    CancelButton = new QPushButton("Cancel");
    CancelButton->setObjectName("CancelButton");

    auto* grid = new QGridLayout(this);
    grid->addWidget(frames[0], 0, 0);
    grid->addWidget(frames[2], 1, 0);
    // The JPEG quality and the GIF's delay share the middle column: a type shows one of
    // them or neither, and the column closes up when it has nothing to show.
    auto* middle = new QVBoxLayout;
    middle->addWidget(frames[1]);
    middle->addWidget(frames[3]);
    middle->addStretch();
    grid->addLayout(middle, 0, 1, 2, 1);
    grid->addWidget(cross, 0, 2);
    grid->addWidget(ta, 1, 2);

    auto* buttons = new QVBoxLayout;
    buttons->addWidget(OKButton);
    buttons->addWidget(CancelButton);
    grid->addLayout(buttons, 2, 2);
    auto* gifRow = new QHBoxLayout;
    gifRow->addWidget(lb1);
    gifRow->addWidget(tfW);
    gifRow->addStretch();
    grid->addLayout(gifRow, 2, 0, 1, 2, Qt::AlignBottom);

    for (QSlider* s : {slQ, slR, slD, slN}) {
        connect(s, &QSlider::valueChanged, this, [this, s] { sliderMoved(s); });
        // A press on the slider gives it the focus, so the arrow keys move it at once.
        s->setFocusPolicy(Qt::StrongFocus);
    }
    connect(cb1, &QCheckBox::clicked, this, [this] { showMovieSummary(); });
    connect(OKButton, &QPushButton::clicked, this, [this] { OKButton_Click(); });
    connect(CancelButton, &QPushButton::clicked, this, [this] { CancelButton_Click(); });
    showMovieSummary();
    setGif(false);
}

void dlgMOVIE::setGif(bool gifMode) {
    setType(gifMode ? 3 : 1);
}

void dlgMOVIE::setType(int type) {
    const bool gifMode = type == 3;
    type_ = type;
    animationSettings().bGIF = gifMode;
    lb1->setVisible(gifMode);
    tfW->setVisible(gifMode);
    frames[1]->setVisible(type == 1);
    frames[3]->setVisible(gifMode);
    showMovieSummary();
    const int tpp = std::max(1, platform::desktop().twipsPerPixelY());
    const int twips = gifMode ? property("tag").toString().toInt() : 3120;
    // The rows decide the height the dialog needs; the twips set the least it gets.
    adjustSize();
    resize(width(), std::max(sizeHint().height(), twips / tpp));
}

QString dlgMOVIE::tipText(const QSlider* s) {
    const QString n = s->objectName();
    const char* unit = n == "slQ" ? " %" : n == "slR" ? " deg" : n == "slD" ? " msec" : " frames";
    return QString::number(s->value()) + unit;
}

void dlgMOVIE::sliderMoved(QSlider* s) {
    s->setProperty("dragText", tipText(s));
    if (s->isSliderDown()) QToolTip::showText(QCursor::pos(), tipText(s), s);
    showMovieSummary();
}

void dlgMOVIE::showMovieSummary() {
    const QString step =
        QString::fromStdString(conv::format(double(slR->value()) / slN->value(), "0.0#"));
    // The quality is a JPEG frame's only.
    const QString quality =
        type_ == 1 ? "Quality:  " + QString::number(slQ->value()) + " %\r\n" : QString();
    ta->setPlainText(quality + "Frames:  " + QString::number(slN->value()) + "\r\nRange:   " +
                     QString::number(slR->value()) + " deg\r\nStep:   " + step + " deg");
    OKButton->setFocus();
}

bool dlgMOVIE::eventFilter(QObject* watched, QEvent* e) {
    if (e->type() == QEvent::MouseButtonPress) {
        for (int i = 0; i < 3; ++i)
            if (watched == frames[i]) {
                // Only the caption is the "click for text input" area; the slider keeps its clicks.
                const auto* me = static_cast<QMouseEvent*>(e);
                if (me->position().y() <= frames[i]->fontMetrics().height() + 4) {
                    Frame_Click(i + 1);
                    return true;
                }
            }
    }
    return QDialog::eventFilter(watched, e);
}

void dlgMOVIE::Frame_Click(int frame) {
    QSlider* s = frame == 1 ? slN : frame == 2 ? slQ : slR;
    const char* prompt = frame == 1   ? "Enter value [2-100]"
                         : frame == 2 ? "Enter value [70-100]"
                                      : "Enter value [5-360]";
    const auto answer =
        platform::dialogs().inputBox(prompt, "Custom Value", std::to_string(s->value()));
    if (!answer || answer->empty()) return;
    // The slider keeps to its range: a number outside it (or no number) takes the nearest end.
    s->setValue(static_cast<int>(conv::roundHalfEven(typedNumber(*answer))));
}

void dlgMOVIE::OKButton_Click() {
    AnimationSettings& a = animationSettings();
    // Only an animated GIF has a width; the field is hidden for the other sequences.
    int16_t width = a.jW;
    if (a.bGIF) {
        try {
            width = gifWidth(tfW->text());
        } catch (const HabError& e) {
            platform::showError(e, windowTitle().toStdString());
            tfW->setFocus();
            tfW->selectAll();
            return;
        }
    }
    a.jN = static_cast<int16_t>(slN->value());
    a.jQ = static_cast<int16_t>(slQ->value());
    a.jR = static_cast<int16_t>(slR->value());
    a.jD = static_cast<int16_t>(slD->value());
    a.jA = cb1->isChecked() ? 1 : 0;
    a.jT = tf->text().trimmed().toStdString();
    a.jW = width;
    for (int i = 0; i < 4; ++i)
        if (op[i]->isChecked()) a.jX = static_cast<int16_t>(i);
    accept();
}

void dlgMOVIE::CancelButton_Click() {
    reject();
}

void dlgMOVIE::reject() {
    animationSettings().jN = -1;
    QDialog::reject();
}

std::vector<std::string> sequenceFrameNames(const std::string& base, int frames,
                                            const std::string& extension) {
    std::vector<std::string> names(1);
    for (int i = 1; i <= frames; ++i)
        names.push_back(base + "_" + conv::format(i, "000") + extension);
    return names;
}

namespace {

// Turns the scene by one step of the sequence: axis 1 or 2, sign by direction. Between
// frames the next snapshot draws the view anyway, so only the last turn redraws it.
void turn(int16_t direction, float w, bool noRedraw) {
    if (!views::glScene) return;
    switch (direction) {
        case 0:
            views::glScene->keyRotate(1, -w, noRedraw);
            break;
        case 1:
            views::glScene->keyRotate(2, -w, noRedraw);
            break;
        case 2:
            views::glScene->keyRotate(1, w, noRedraw);
            break;
        case 3:
            views::glScene->keyRotate(2, w, noRedraw);
            break;
        default:
            break;
    }
}

}  // namespace

void SaveMovie(int16_t fileType) {
    FolderGuard folder;
    std::string target;
    try {
        platform::Dialogs::FileDialog d;
        d.title = "Save Crystal Animation";
        d.initDir = platform::folders().DIR_IMAGE;
        d.fileName =
            mQV4UTIL::stripExtension(mQV4UTIL::getFileName(links::documentState().currentFile)) +
            "_sequence";
        d.filter =
            "JPEG Image Sequence (*.jpg)|*.jpg|Transparent PNG Sequence (*.png)|*.png|Animated GIF "
            "Image (*.gif)|*.gif";
        d.filterIndex = fileType > 0 ? fileType : animationSettings().filterIndex;
        if (!platform::dialogs().saveFile(d) || d.fileName.empty()) return;
        platform::desktop().processEvents();
        int index = typedFilterIndex(d.fileName, d.filter, d.filterIndex);
        if (index < 1 || index > 3) index = 1;
        animationSettings().filterIndex = static_cast<int16_t>(index);
        const std::string E = index == 2 ? ".png" : index == 3 ? ".gif" : ".jpg";
        const std::string B = pictureBaseName(d.fileName);
        // The question is about a file the command writes: the GIF, or the first frame.
        target = index == 3 ? B + ".gif" : B + "_001" + E;
        if (!platform::askOverwrite(target)) return;

        dlgMOVIE dlg(QApplication::activeWindow());
        dlg.setType(index);
        if (pictureHooks().runMovieDialog)
            pictureHooks().runMovieDialog(dlg);
        else
            dlg.exec();
        const AnimationSettings a = animationSettings();
        if (a.jN < 0 || dlg.result() != QDialog::Accepted) return;
        const int N = a.jN;
        const int16_t delay = static_cast<int16_t>(conv::roundHalfEven(mQV4UTIL::max2(a.jD, 10)));
        const float w = static_cast<float>(a.jR) / static_cast<float>(N - 1) / 5.0f;

        // The frames of an animated GIF are only its makings: they are kept in memory, reduced
        // to their colours as they come, and no frame file is ever written.
        const bool gif = E == ".gif";
        std::vector<platform::gif::IndexedImage> gifFrames(gif ? N : 0);
        // Frames being made on worker threads, the oldest first; at most two wait while the
        // next one renders. (Declared after the frames: they are waited for before those go.)
        std::deque<std::future<std::string>> making;
        std::vector<std::string> frames;
        if (!gif) {
            frames = sequenceFrameNames(B, N, E);
            for (int i = 1; i <= N; ++i) mQV4UTIL::deleteFile(frames[i]);
        }

        int turned = 0;
        bool complete = true;
        std::string failure, libraryFailure;
        // Waits for the frames being made until at most `keep` are left; a frame that could
        // not be made ends the sequence.
        auto settle = [&](size_t keep) {
            while (making.size() > keep) {
                std::string why;
                try {
                    why = making.front().get();
                } catch (const std::exception& e) {
                    why = e.what();
                }
                making.pop_front();
                if (!why.empty() && libraryFailure.empty()) libraryFailure = why;
            }
            if (!libraryFailure.empty()) complete = false;
        };
        for (int i = 1; i <= N && complete; ++i) {
            platform::mainFrame().Msg("Saving Frame " + std::to_string(i) + " ...");
            target = gif ? B + ".gif" : frames[i];
            try {
                if (gif) {
                    making.push_back(gifFrameOfView(a.jW, gifFrames[static_cast<size_t>(i - 1)]));
                    settle(2);
                } else {
                    complete = writePictureFile(frames[i], a.jQ, a.jW, true);
                }
            } catch (const std::exception& e) {
                complete = false;
                failure = e.what();
            }
            if (complete && i < N) {
                turn(a.jX, w, true);
                ++turned;
            }
        }
        settle(0);
        if (!libraryFailure.empty()) showLibraryError(libraryFailure);
        platform::mainFrame().Msg("");
        // Back to where the sequence started, also when a frame failed on the way.
        turn(a.jX, -w * static_cast<float>(turned), false);
        if (!complete) {
            if (!failure.empty())
                reportFailure("The picture sequence stopped at a frame that could not be saved:",
                              target, failure);
            return;
        }
        if (gif) makeAnimatedGIF(gifFrames, B + ".gif", delay);
    } catch (const std::exception& e) {
        reportFailure("The picture sequence could not be saved:", target, e.what());
    }
}

}  // namespace exports
