/*
 * Builds a modal dialog for the options of a morphology run and hands it to the engine as a
 * callback. The callback fills a new dialog from the caller's BFDHOptions with init, runs exec,
 * and copies the dialog's public members back only when ok is 1. The widgets hold what is being
 * edited; the members change only in OKButton_Click, once both number fields have been read.
 * Check1 is addressed by position, so its captions, the flags in init and the reads in
 * OKButton_Click must keep one order.
 */
#include "engine/qt/bfdh_options_dialog.h"

#include <QApplication>
#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include "engine/bfdh.h"
#include "platform/conv.h"
#include "platform/errors.h"
#include "platform/services.h"

namespace {

QFont dialogFont(bool bold) {
    QFont f(QStringLiteral("Arial"));
    f.setPointSizeF(8.25);
    f.setBold(bold);
    return f;
}

// Turns the check state into the 1 or 0 that the int16_t option members hold.
int16_t checked(const QCheckBox* box) {
    return box->isChecked() ? 1 : 0;
}

}  // namespace

// Creates each widget with the dialog or Frame1 as its Qt parent, which deletes it, so the member
// pointers own nothing. The values set here are what shows until init replaces them.
dlgBFDH::dlgBFDH(QWidget* owner) : QDialog(owner) {
    setWindowTitle(QStringLiteral(" BFDH-Morphology Prediction"));
    setFont(dialogFont(false));
    setModal(true);

    Frame1 = new QGroupBox(QStringLiteral("Growth rate function"), this);
    // Qt children inherit their parent's font, so the bold title would spread to the frame's
    // contents; each widget inside is therefore set back to the plain font.
    Frame1->setFont(dialogFont(true));
    // The position in this list is the law number: init checks Option1[law_] and OK stores the
    // index of the checked button.
    const char* laws[3] = {"D = 1/d", "D = Exp(-kd)", "D = d Exp(-kd)"};
    const char* lawTips[3] = {"Bravais-Friedel-Donnay-Harker: the central distance grows as 1/d",
                              "Growth rate falling exponentially with the interplanar spacing d",
                              "Growth rate proportional to d, damped exponentially with d"};
    auto* frameLayout = new QGridLayout(Frame1);
    for (int i = 0; i < 3; ++i) {
        Option1[i] = new QRadioButton(QString::fromLatin1(laws[i]), Frame1);
        Option1[i]->setFont(dialogFont(false));
        Option1[i]->setToolTip(QString::fromLatin1(lawTips[i]));
        frameLayout->addWidget(Option1[i], i, 0, 1, 2);
    }
    Option1[0]->setChecked(true);
    const char* labels[2] = {"k =", "max hkl"};
    const char* texts[2] = {"0.5", "2"};
    for (int i = 0; i < 2; ++i) {
        Label1[i] = new QLabel(QString::fromLatin1(labels[i]), Frame1);
        Label1[i]->setFont(dialogFont(false));
        Text1[i] = new QLineEdit(QString::fromLatin1(texts[i]), Frame1);
        Text1[i]->setFont(dialogFont(false));
        // Rows 0 to 2 hold the radio buttons, so the fields follow from row 3: k in row 3, max hkl
        // in row 4.
        frameLayout->addWidget(Label1[i], 3 + i, 0);
        frameLayout->addWidget(Text1[i], 3 + i, 1);
    }
    Text1[0]->setToolTip(QStringLiteral("Constant k of the exponential growth laws"));
    Text1[1]->setToolTip(QStringLiteral("Maximum HKL index: '0' for automatic value"));

    const char* checks[6] = {"Maximise number of visible facets",
                             "Apply XRD enhancement factor",
                             "Also write each solid as VRML (BFDH.wrl)",
                             "Use random colors",
                             "Show stereographic projection",
                             "Show HKLD List"};
    auto* checkLayout = new QVBoxLayout;
    for (int i = 0; i < 6; ++i) {
        Check1[i] = new QCheckBox(QString::fromLatin1(checks[i]), this);
        checkLayout->addWidget(Check1[i]);
    }
    // No viewer is started: the world is written for one the user opens it with.
    Check1[2]->setToolTip(
        QStringLiteral("Every solid built is written as the VRML world BFDH.wrl in the program "
                       "folder (or the per-user program folder), where a VRML viewer can open it"));

    OKButton = new QPushButton(QStringLiteral("OK"), this);
    CancelButton = new QPushButton(QStringLiteral("Cancel"), this);
    OKButton->setDefault(true);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(OKButton);
    buttons->addWidget(CancelButton);

    auto* top = new QHBoxLayout;
    top->addWidget(Frame1);
    top->addLayout(checkLayout);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addLayout(buttons);

    connect(OKButton, &QPushButton::clicked, this, &dlgBFDH::OKButton_Click);
    connect(CancelButton, &QPushButton::clicked, this, &dlgBFDH::CancelButton_Click);
}

// Shows the given options in the widgets without touching the members of the same names. A k_ of 0
// is not shown: the field keeps the constructor's 0.5, which OK then reads as k.
void dlgBFDH::init(int16_t law_, int16_t maxIndex_, float k_, int16_t maximiseFacets_,
                   int16_t applyXRD_, int16_t launchViewer_, int16_t randomColors_,
                   int16_t showStereo_, int16_t showHKLD_) {
    // law_ indexes the three radio buttons, so only 0 to 2 can be accepted.
    if (law_ < 0 || law_ > 2) err::raise(err::InvalidCall);
    // Radio buttons with one parent exclude each other, so checking this one clears the
    // constructor's choice of the first.
    Option1[static_cast<std::size_t>(law_)]->setChecked(true);
    Text1[1]->setText(QString::fromStdString(conv::str(maxIndex_)));
    // Written with a full stop, so that OK reads the same k back in every locale.
    if (k_ != 0) Text1[0]->setText(QString::fromStdString(conv::fixDecimalPoint(conv::str(k_))));
    const int16_t flags[6] = {maximiseFacets_, applyXRD_,   launchViewer_,
                              randomColors_,   showStereo_, showHKLD_};
    for (int i = 0; i < 6; ++i) Check1[i]->setChecked(flags[i] != 0);
}

void dlgBFDH::OKButton_Click() {
    // Both numbers are checked before anything is taken: the dialog stays open with what
    // was typed, and the options keep their values.
    float kTyped = 0;
    int16_t indexTyped = 0;
    for (int field : {0, 1}) {
        try {
            const std::string t = Text1[field]->text().toStdString();
            if (field == 0)
                kTyped = conv::entry(t, {.name = "k"});
            else
                indexTyped = conv::entryInt16(t, {.name = "max hkl", .low = -32768, .high = 32767});
        } catch (const HabError& e) {
            platform::showError(e, windowTitle().toStdString());
            // Puts the cursor in the field that failed. As k is read first, it is the one reported
            // when both entries are bad.
            Text1[field]->setFocus();
            return;
        }
    }
    ok = 1;
    law = 0;
    for (int i = 0; i < 3; ++i)
        if (Option1[i]->isChecked()) law = static_cast<int16_t>(i);
    k = kTyped;
    maxIndex = indexTyped;
    maximiseFacets = checked(Check1[0]);
    applyXRD = checked(Check1[1]);
    launchViewer = checked(Check1[2]);
    randomColors = checked(Check1[3]);
    showStereo = checked(Check1[4]);
    showHKLD = checked(Check1[5]);
    // The choices are already in the members here. Hiding and handling events come before done, so
    // the dialog can leave the screen before exec returns to the caller.
    hide();
    platform::desktop().processEvents();
    done(QDialog::Accepted);
}

// Leaves ok and the option members as they were, so the callback reports a cancelled run.
void dlgBFDH::CancelButton_Click() {
    hide();
    platform::desktop().processEvents();
    done(QDialog::Rejected);
}

namespace mBFDHQV4::qt {

void installBFDHDialog() {
    setBFDHDialog([](BFDHOptions& options, void* owner) {
        // The void pointer must have been made from a QWidget*, since the cast cannot check it.
        // With no owner and no active window the dialog simply has no parent.
        auto* parent = owner ? static_cast<QWidget*>(owner) : QApplication::activeWindow();
        dlgBFDH dialog(parent);
        dialog.init(options.law, options.maxIndex, options.k, options.maximiseFacets,
                    options.applyXRD, options.launchViewer, options.randomColors,
                    options.showStereo, options.showHKLD);
        dialog.exec();
        // Tests ok, not exec's result: it starts at 0 and only OKButton_Click sets it, so Cancel,
        // Esc and the window's close button all return false with options unchanged.
        if (dialog.ok != 1) return false;
        options.law = dialog.law;
        options.maxIndex = dialog.maxIndex;
        options.k = dialog.k;
        options.maximiseFacets = dialog.maximiseFacets;
        options.applyXRD = dialog.applyXRD;
        options.launchViewer = dialog.launchViewer;
        options.randomColors = dialog.randomColors;
        options.showStereo = dialog.showStereo;
        options.showHKLD = dialog.showHKLD;
        return true;
    });
}

}  // namespace mBFDHQV4::qt
