/*
 * Collects the settings for a twin in a dialog that is hidden rather than closed. The widgets hold
 * a draft: OKButton_Click() gathers it with fields(), has computeTwinOK() check it and copies the
 * result into the members, then calls onApply. The getters and twinDialogValues() read those
 * members, so text that is typed but not accepted does not reach them. opTWIN_Click() picks the
 * visible parameter frame, and with it the fields that the vector menu fills.
 */
#include "editor/qt/twin_dialog.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QCursor>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMouseEvent>
#include <QPushButton>
#include <QRadioButton>

#include "engine/util.h"
#include "platform/services.h"

namespace mQV4EDITOR {

namespace {

constexpr int32_t kStartSwatch = 128 + 128 * 256 + 255 * 65536;  // RGB(128, 128, 255)

QColor toQColor(int32_t c) {
    return QColor(c & 0xFF, (c >> 8) & 0xFF, (c >> 16) & 0xFF);
}

QLineEdit* numberField(QWidget* parent, const char* text, int x, int y, int width) {
    auto* f = new QLineEdit(QString::fromLatin1(text), parent);
    f->setGeometry(x, y, width, 22);
    f->setAlignment(Qt::AlignCenter);
    return f;
}

QGroupBox* parameterFrame(QWidget* parent, const char* caption, const char* label, int top) {
    // Labels and fields are placed relative to the frame, so moving the frame takes them along.
    auto* fr = new QGroupBox(QString::fromLatin1(caption), parent);
    fr->setGeometry(8, top, 306, 82);
    auto* lb = new QLabel(QString::fromLatin1(label), fr);
    lb->setGeometry(10, 24, 76, 22);
    return fr;
}

std::string text(const QLineEdit* f) {
    return f->text().toStdString();
}

}  // namespace

dlgTWIN::dlgTWIN(QWidget* owner) : QDialog(owner) {
    setObjectName("dlgTWIN");
    setWindowTitle(" Twinning Options");
    setModal(false);
    setFixedSize(356, 236);

    frTYPE = new QGroupBox("Twin Type", this);
    frTYPE->setGeometry(8, 4, 306, 88);
    const char* types[] = {"Parallel Growth", "Rotation Twin (Penetration Twin)",
                           "Reflection Twin (Contact Twin)"};
    for (int i = 0; i < 3; ++i) {
        auto* op = new QRadioButton(QString::fromLatin1(types[i]), frTYPE);
        op->setObjectName(QString("opTWIN(%1)").arg(i));
        op->setGeometry(12, 20 + 21 * i, 280, 20);
        // clicked, unlike toggled, is not sent by setChecked(), so opTWIN_Click() can check the
        // button itself without being called again.
        connect(op, &QRadioButton::clicked, this, [this, i] { opTWIN_Click(i); });
        opTWIN[static_cast<std::size_t>(i)] = op;
    }
    opTWIN[0]->setChecked(true);

    const int paramTop = 96;
    auto* frP = parameterFrame(this, "Parallel Intergrowth", "Shift [uvw]", paramTop);
    const char* shiftStart[] = {"0", "1", "0"};
    for (int i = 0; i < 3; ++i)
        tfShift[static_cast<std::size_t>(i)] = numberField(frP, shiftStart[i], 90 + 40 * i, 24, 36);
    tfDistance = numberField(frP, "0.5", 220, 24, 56);
    tfDistance->setToolTip("Shift distance");
    chkRandom = new QCheckBox("Random Shift", frP);
    chkRandom->setGeometry(10, 54, 200, 20);
    connect(chkRandom, &QCheckBox::clicked, this, &dlgTWIN::chkRandom_Click);

    // The other two frames start lower and are moved onto the first when the dialog is made.
    auto* frR = parameterFrame(this, "Rotation Twin", "Axis [uvw]", paramTop + 90);
    for (int i = 0; i < 3; ++i)
        tfAxis[static_cast<std::size_t>(i)] = numberField(frR, "0", 90 + 40 * i, 24, 36);
    tfAngle = numberField(frR, "180", 220, 24, 56);
    tfAngle->setToolTip("Angle in [deg]");

    auto* frM = parameterFrame(this, "Reflection Twin", "Plane (hkl)", paramTop + 180);
    for (int i = 0; i < 3; ++i)
        tfPlane[static_cast<std::size_t>(i)] = numberField(frM, "0", 90 + 40 * i, 24, 36);
    chkComposition = new QCheckBox("With Composition Plane", frM);
    chkComposition->setGeometry(10, 54, 180, 20);
    chkComposition->setChecked(true);
    connect(chkComposition, &QCheckBox::clicked, this, &dlgTWIN::chkComposition_Click);
    lbContact = new QLabel("Contact Twin", frM);
    lbContact->setGeometry(200, 54, 100, 20);

    // Same order as the radio buttons, because opTWIN_Click() uses one index for both.
    frameOfType = {frP, frR, frM};
    for (QGroupBox* fr : frameOfType) fr->move(fr->x(), frP->y());

    OKButton = new QPushButton("OK", this);
    OKButton->setGeometry(274, 200, 74, 26);
    OKButton->setDefault(true);
    connect(OKButton, &QPushButton::clicked, this, &dlgTWIN::OKButton_Click);
    CancelButton = new QPushButton("Cancel", this);
    CancelButton->setGeometry(194, 200, 74, 26);
    connect(CancelButton, &QPushButton::clicked, this, &dlgTWIN::CancelButton_Click);
    btVector = new QPushButton("v", this);
    btVector->setGeometry(320, paramTop + 24, 28, 22);
    btVector->setToolTip("Vector Proposals");
    connect(btVector, &QPushButton::clicked, this, &dlgTWIN::btVector_Click);

    mnuVector_ = new QMenu(this);
    const char* proposals[] = {"Hide",  "-",     "1 0 0", "0 1 0", "0 0 1", "1 1 1",
                               "-",     "1 1 0", "1 0 1", "0 1 1", "-",     "0 1 2",
                               "1 1 2", "0 3 1", "2 3 1", "0 2 1"};
    for (const char* p : proposals) {
        if (QString(p) == "-") {
            mnuVector_->addSeparator();
            continue;
        }
        const QString caption = QString::fromLatin1(p);
        // The caption is captured by value, as the action outlives the loop; it is also the text
        // from which proposal_Click() takes the numbers.
        mnuVector_->addAction(caption, this, [this, caption] { proposal_Click(caption); });
    }

    chkColor = new QCheckBox("Color", this);
    chkColor->setGeometry(10, 204, 70, 20);
    chkColor->setToolTip("Assign new color for twin");
    chkColorWidth_ = chkColor->width();
    connect(chkColor, &QCheckBox::clicked, this, &dlgTWIN::chkColor_Click);
    lbCOL = new QLabel(this);
    lbCOL->setObjectName("lbCOL");
    lbCOL->setGeometry(32, 203, 44, 22);
    lbCOL->setFrameStyle(QFrame::Box | QFrame::Plain);
    lbCOL->setAutoFillBackground(true);
    lbCOL->setToolTip("Click to change color");
    lbCOL->setCursor(Qt::PointingHandCursor);
    // A QLabel has no click signal; eventFilter() turns a left-button release on it into
    // lbCOL_Click().
    lbCOL->installEventFilter(this);
    lbCOL->hide();
    setSwatchColour(kStartSwatch);

    // Needs all three frames in place; it hides them and shows the first.
    opTWIN_Click(0);
}

QPoint dlgTWIN::placement(const QRect& windowFrame, const QRect& windowInner,
                          const QPoint& canvasInWindow) {
    // The height difference between frame and inner area stands for the title bar, with the bottom
    // border included. A frame at (100, 50), 639 high, an inner area 600 high and a canvas at (0,
    // 40) give (108, 129).
    return {windowFrame.left() + canvasInWindow.x() + 8,
            windowFrame.top() + canvasInWindow.y() + (windowFrame.height() - windowInner.height())};
}

void dlgTWIN::doShow() {
    // Placed afresh at each call; without a parent the dialog stays where it is, and without a
    // canvas the window's own origin is used.
    if (QWidget* w = parentWidget()) {
        QWidget* top = w->window();
        QWidget* canvas = top->findChild<QWidget*>("glxCtl1");
        const QPoint inWindow = canvas ? canvas->mapTo(top, QPoint(0, 0)) : QPoint(0, 0);
        move(placement(top->frameGeometry(), top->geometry(), inWindow));
    }
    show();
    // The dialog is modeless and may already be open behind another window, where show() alone
    // would not bring it forward.
    raise();
    activateWindow();
}

void dlgTWIN::getVector(std::array<float, 3>& v) const {
    for (std::size_t i = 0; i < 3; ++i) v[i] = twinVector_[i];
}

void dlgTWIN::getHKL(std::array<int16_t, 3>& hkl) const {
    hkl = twinHKL_;
}

void dlgTWIN::setSwatchColour(int32_t colour) {
    swatch_ = colour;
    QPalette p = lbCOL->palette();
    p.setColor(QPalette::Window, toQColor(colour));
    lbCOL->setPalette(p);
}

TwinFields dlgTWIN::fields() const {
    TwinFields f;
    f.twinType = 0;
    // Counts down so that the lowest checked index is the one kept; the signed type lets the loop
    // end at -1.
    for (int16_t i = 2; i >= 0; --i)
        if (opTWIN[static_cast<std::size_t>(i)]->isChecked()) f.twinType = i;
    f.randomShift = randomShift;
    // The texts of hidden frames are included, and computeTwinOK() gets them along with the twin
    // type.
    for (std::size_t i = 0; i < 3; ++i) {
        f.shift[i] = text(tfShift[i]);
        f.axis[i] = text(tfAxis[i]);
        f.plane[i] = text(tfPlane[i]);
    }
    f.shiftDistance = text(tfDistance);
    f.angle = text(tfAngle);
    f.withCompositionPlane = chkComposition->isChecked();
    return f;
}

void dlgTWIN::OKButton_Click() {
    const TwinFields f = fields();
    const TwinOutcome r = computeTwinOK(f, uniform);
    if (!r.refusal.empty()) {
        // A refused input leaves the settings of the last OK in force for a reapplication.
        platform::dialogs().msgBox(r.refusal, platform::vbOKOnly | platform::vbCritical,
                                   windowTitle().toStdString());
        return;
    }
    twinType = f.twinType;
    twinVector_ = r.twinVector;
    twinHKL_ = r.twinHKL;
    // An angle or composition plane missing from the result leaves the earlier value standing.
    if (r.twinAngle) twinAngle = *r.twinAngle;
    if (r.compositionPlane) compositionPlane = *r.compositionPlane;
    useTwinColor = chkColor->isChecked() ? 1 : 0;
    twinColor = swatch_;
    hide();
    // Last, so that the handler finds the new settings in place.
    if (onApply) onApply();
}

void dlgTWIN::CancelButton_Click() {
    hide();
}

// The constructor calls this too, so the button is checked here as well. All frames are hidden
// before the chosen one is shown, as they lie on top of each other, and shownType_ remembers where
// proposal_Click() writes. An index outside 0 to 2 changes nothing.
void dlgTWIN::opTWIN_Click(int index) {
    if (index < 0 || index > 2) return;
    opTWIN[static_cast<std::size_t>(index)]->setChecked(true);
    for (QGroupBox* fr : frameOfType) fr->hide();
    frameOfType[static_cast<std::size_t>(index)]->show();
    shownType_ = static_cast<int16_t>(index);
}

void dlgTWIN::chkRandom_Click() {
    // Takes effect at the click, not at OK. The hidden fields keep their texts, which fields()
    // still reads.
    randomShift = chkRandom->isChecked() ? 1 : 0;
    for (QLineEdit* f : tfShift) f->setVisible(randomShift == 0);
    tfDistance->setVisible(randomShift == 0);
}

void dlgTWIN::chkComposition_Click() {
    lbContact->setVisible(chkComposition->isChecked());
}

void dlgTWIN::chkColor_Click() {
    if (chkColor->isChecked()) {
        chkColor->setText(QString());
        // The box shrinks to 32 - 10 - 2 = 20 pixels, ending just before the swatch; at its full
        // 70 it would lie across it.
        chkColor->resize(lbCOL->x() - chkColor->x() - 2, chkColor->height());
        lbCOL->show();
    } else {
        lbCOL->hide();
        chkColor->resize(chkColorWidth_, chkColor->height());
        chkColor->setText("Color");
    }
}

void dlgTWIN::lbCOL_Click() {
    // Starting from the current colour means that a platform dialog without a result changes
    // nothing; getNewColor, when set, takes precedence and its result is used as it comes.
    long picked = swatch_;
    if (getNewColor) {
        picked = getNewColor(swatch_);
    } else if (auto c = platform::dialogs().chooseColor(swatch_)) {
        picked = *c;
    }
    setSwatchColour(static_cast<int32_t>(picked));
}

void dlgTWIN::btVector_Click() {
    mnuVector_->popup(QCursor::pos());
}

void dlgTWIN::proposal_Click(const QString& caption) {
    if (caption == "Hide") return;
    const std::vector<std::string> n = mQV4UTIL::splitBlanks(caption.toStdString());
    if (n.size() < 3) return;
    // A reference to the field array of the visible frame: with the rotation frame shown, "0 1 2"
    // puts 0, 1 and 2 into tfAxis.
    std::array<QLineEdit*, 3>& target = shownType_ == 0   ? tfShift
                                        : shownType_ == 1 ? tfAxis
                                                          : tfPlane;
    for (std::size_t i = 0; i < 3; ++i) target[i]->setText(QString::fromStdString(n[i]));
}

void dlgTWIN::closeEvent(QCloseEvent* e) {
    // The window's close button acts like Cancel: refusing the event and hiding keeps the dialog
    // and its entries for the next doShow().
    e->ignore();
    hide();
}

bool dlgTWIN::eventFilter(QObject* watched, QEvent* e) {
    if (watched == lbCOL && e->type() == QEvent::MouseButtonRelease &&
        static_cast<QMouseEvent*>(e)->button() == Qt::LeftButton) {
        lbCOL_Click();
        return true;
    }
    return QDialog::eventFilter(watched, e);
}

// Takes a snapshot of the members rather than the fields, so after Cancel it still gives the
// vector, angle, plane and colour of the last accepted OK.
TwinDialogValues twinDialogValues(const dlgTWIN& d) {
    TwinDialogValues v;
    v.twinType = d.twinType;
    v.randomShift = d.randomShift;
    v.useTwinColor = d.useTwinColor;
    v.twinColor = d.twinColor;
    v.twinAngle = d.twinAngle;
    v.compositionPlane = d.compositionPlane;
    d.getVector(v.twinVector);
    d.getHKL(v.twinHKL);
    return v;
}

}  // namespace mQV4EDITOR
