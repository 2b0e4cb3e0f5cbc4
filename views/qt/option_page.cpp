/*
 * Keeps the tick tree, the optionSwitch array in the view state and the drawn scene in step. A
 * user's tick goes from the tree's signal through itemChanged to Tree1_NodeCheck, which settles
 * conflicts between switches, stores the value and redraws. Ticks set by the code itself are
 * masked by the fromCode_ counter, so the caller has to write the switch array too. The sliders
 * write their value to the view state and rebuild only what depends on it.
 */
#include "views/qt/option_page.h"

#include <QCursor>
#include <QGroupBox>
#include <QSlider>
#include <QToolTip>
#include <QTreeWidget>
#include <exception>
#include <string>

#include "platform/services.h"
#include "views/option_logic.h"
#include "views/qt/light_colors.h"
#include "views/view_state.h"

namespace views {

namespace {

template <class F, class... A>
void call(const F& f, A... a) {
    if (f) f(a...);
}

QSlider* makeSlider(QWidget* parent, const char* name, const options::SliderSpec& spec) {
    auto* s = new QSlider(Qt::Horizontal, parent);
    s->setObjectName(name);
    // The range comes first because setValue clamps to it. No handler is connected yet, so the
    // start value triggers no rebuild.
    s->setRange(spec.minimum, spec.maximum);
    s->setValue(spec.start);
    s->setToolTip(spec.tip);
    return s;
}

// A tick as the tree's handlers store it: all bits set for on.
int16_t tickValue(bool on) {
    return on ? -1 : 0;
}

}  // namespace

OptionPage::OptionPage(QWidget* fr24, QGroupBox* fr23, QSlider* slANI, OptionHooks hooks,
                       LightColors* lights, QObject* parent)
    : QObject(parent), hooks_(std::move(hooks)), lights_(lights), fr23_(fr23), slANI_(slANI) {
    tree_ = new QTreeWidget(fr24);
    tree_->setObjectName("Tree1");
    tree_->setHeaderHidden(true);
    tree_->setRootIsDecorated(false);
    tree_->setIndentation(4);
    tree_->setColumnCount(1);
    connect(tree_, &QTreeWidget::itemChanged, this,
            [this](QTreeWidgetItem* it, int) { itemChanged(it); });

    slT_ = makeSlider(fr23, "slT", options::kSliderT);
    slW_ = makeSlider(fr23, "slW", options::kSliderW);
    slT_->setGeometry(8, 18, 216, 18);
    slW_->setGeometry(8, 38, 216, 18);
    connect(slT_, &QSlider::valueChanged, this, [this] { slT_Scroll(); });
    connect(slW_, &QSlider::valueChanged, this, [this] { slW_Scroll(); });
    if (slANI_) {
        slANI_->setRange(options::kSliderANI.minimum, options::kSliderANI.maximum);
        slANI_->setValue(options::kSliderANI.start);
        slANI_->setToolTip(options::kSliderANI.tip);
        connect(slANI_, &QSlider::valueChanged, this, [this] { slANI_Scroll(); });
    }
}

// Nodes count from 1 and rows from 0, so node 1 is row 0. Numbers outside the tree give null,
// which ticked() reads as off and setTicked() ignores.
QTreeWidgetItem* OptionPage::node(int i) const {
    return i >= 1 && i <= tree_->topLevelItemCount() ? tree_->topLevelItem(i - 1) : nullptr;
}

bool OptionPage::ticked(int i) const {
    QTreeWidgetItem* n = node(i);
    return n && n->checkState(0) == Qt::Checked;
}

void OptionPage::setTicked(int i, bool on) {
    QTreeWidgetItem* n = node(i);
    if (!n) return;
    // The tree signals at once, inside setCheckState, so itemChanged sees the raised counter.
    // Being a count, it can be nested.
    ++fromCode_;
    n->setCheckState(0, on ? Qt::Checked : Qt::Unchecked);
    --fromCode_;
}

void OptionPage::itemChanged(QTreeWidgetItem* item) {
    const int i = tree_->indexOfTopLevelItem(item) + 1;
    if (i < 1) return;
    // Indexed by node number, so slot 0 stays unused.
    if (static_cast<int>(shownTicks_.size()) <= i) shownTicks_.resize(i + 1, false);
    // The tree reports every change of an item; only a changed tick counts, and only the user's.
    const bool now = ticked(i);
    if (now == shownTicks_[i]) return;
    // Recorded for ticks set from code as well; otherwise the next user's tick would be compared
    // with an outdated state.
    shownTicks_[i] = now;
    if (!fromCode_) Tree1_NodeCheck(i);
}

void OptionPage::initOptionTree() {
    ++fromCode_;
    tree_->clear();
    const auto& captions = options::switchCaptions();
    const auto& start = options::switchStartValues();
    for (int i = 1; i <= 20; ++i) {
        // Skipped entries get no row, and node() counts rows, so empty captions may only follow
        // the last real one; one in between would shift all later nodes.
        if (captions[i][0] == '\0') continue;
        auto* n = new QTreeWidgetItem(tree_, QStringList{QString(captions[i])});
        n->setData(0, Qt::UserRole, QString::fromStdString(options::switchKey(i)));
        n->setFlags(n->flags() | Qt::ItemIsUserCheckable);
        n->setCheckState(0, start[i] ? Qt::Checked : Qt::Unchecked);
        viewState().optionSwitch[i] = start[i];
    }
    --fromCode_;
    if (lights_) lights_->initOptionColors();
}

// Relies on sw[i] still holding the value from before the tick, since comparing it with the tick
// tells a real switch-on from a repeat. With sw[3] set, ticking 4 finds sw[4] at 0, clears switch
// 3 and its tick, and only then stores -1 in sw[4].
void OptionPage::Tree1_NodeCheck(int i) {
    ++nodeChecks_;
    auto& sw = viewState().optionSwitch;
    const bool nowOn = ticked(i);
    auto turningOn = [&](int s) { return i == s && nowOn && sw[s] == 0; };
    if (turningOn(4) && sw[3]) {
        sw[3] = 0;
        setTicked(3, false);
    }
    if (turningOn(3) && sw[4]) {
        sw[4] = 0;
        setTicked(4, false);
    }
    if (turningOn(9) && sw[10]) {
        sw[10] = 0;
        setTicked(10, false);
    }
    if (turningOn(10) && sw[9]) {
        sw[9] = 0;
        setTicked(9, false);
    }
    // Greyscale brings its own light preset, 2, and going back to preset 0 happens only if it was
    // really on.
    if (i == 9 && lights_) {
        if (turningOn(9))
            lights_->btDEFLIGHT_Click(2);
        else if (!nowOn && sw[9])
            lights_->btDEFLIGHT_Click(0);
    }
    // Switches 6 and 13 exclude each other; here any change of one clears the other, whichever way
    // it went.
    if (i == 6 && sw[13]) {
        sw[13] = 0;
        setTicked(13, false);
    }
    if (i == 13 && sw[6]) {
        sw[6] = 0;
        setTicked(6, false);
    }
    // Node 3 counts too, because ticking it may just have cleared 4, which the caption depends on.
    if (i == 3 || i == 4 || i == 7)
        fr23_->setTitle(
            QString::fromStdString(options::transparencyFrameCaption(ticked(7), ticked(4))));
    // Must stay below the turningOn tests, which need the old value, and above the rebuilds and
    // redraws, which should see the new one.
    sw[i] = tickValue(nowOn);
    if (i == 7) call(hooks_.setFacesData, 0);
    if (i == 11) {
        // The blocks hide the faces while they are shown; turned off, they give "Hide Faces"
        // back as it was before them, so the crystal is not left a wire frame (nor its faces
        // shown when the user had hidden them).
        auto restoreHideFaces = [&] {
            sw[8] = hiddenBeforeBlocks_ ? 1 : 0;
            setTicked(8, hiddenBeforeBlocks_);
        };
        if (sw[11]) {
            // Has to be read before the next line overwrites switch 8.
            hiddenBeforeBlocks_ = sw[8] != 0;
            sw[8] = 1;
            setTicked(8, true);
            try {
                call(hooks_.setHauyData);
            } catch (const std::exception& e) {
                // A crystal the blocks cannot be sized for (no extent, counts past 16 bits):
                // the user is told and the model stays off.
                sw[11] = 0;
                // Switches and ticks are put back before the message opens, so the page is
                // consistent while it waits for the user.
                setTicked(11, false);
                restoreHideFaces();
                platform::dialogs().msgBox(
                    std::string("The Hauy block model cannot be built for this crystal: ") +
                        e.what(),
                    platform::vbExclamation | platform::vbOKOnly, "Hauy Block-Model");
            }
        } else {
            restoreHideFaces();
        }
    }
    call(hooks_.Refresh);
    call(hooks_.Refresh);
    showSliders();
}

// setTicked is masked, so the handler is called by hand; the switch array still has the old value
// then, as after a user's tick.
void OptionPage::flipSwitch(int i) {
    if (!node(i)) return;
    setTicked(i, !ticked(i));
    Tree1_NodeCheck(i);
}

void OptionPage::showSliders() {
    const auto& sw = viewState().optionSwitch;
    slT_->setVisible(sw[swTransparent] != 0);
    slW_->setVisible(sw[swEdgeCylinders] != 0);
    fr23_->setVisible(sw[swTransparent] != 0 || sw[swEdgeCylinders] != 0);
}

// Sets the ticks silently and copies them all to the switches at the end, so the exclusions in
// Tree1_NodeCheck do not run. Each style must therefore untick the partners itself, as style 5
// clears 3 before ticking 4. An unknown n changes no tick but still copies and redraws.
void OptionPage::applyDisplayStyle(int16_t n) {
    bool facesChanged = false;
    auto untick = [this](std::initializer_list<int> nodes) {
        for (int i : nodes) setTicked(i, false);
    };
    auto tick = [this](std::initializer_list<int> nodes) {
        for (int i : nodes) setTicked(i, true);
    };
    // Asked once at the start, so the branches below judge by the state before the style changed
    // anything.
    const bool mono = hooks_.bMONO && hooks_.bMONO();
    auto restoreOwnColours = [this, mono] {
        if (!mono) return;
        call(hooks_.applyEditor, int16_t{0});
        // Comes after the recompute, so an edited flag raised by it does not remain.
        call(hooks_.clearDataEdited);
    };
    switch (n) {
        case 1:
            untick({9, 10, 8, 12});
            if (!ticked(7)) {
                setTicked(7, true);
                facesChanged = true;
            }
            call(hooks_.Refresh);
            restoreOwnColours();
            if (lights_) lights_->btDEFLIGHT_Click(0);
            break;
        case 2:
            untick({9, 10, 8, 12});
            call(hooks_.Refresh);
            // A colour of 0 means no single colour to the scene, and that is also what an unset
            // monoColour hook gives.
            if (!mono) call(hooks_.setFacesData, hooks_.monoColour ? hooks_.monoColour() : 0);
            break;
        case 3:
            untick({9, 12});
            tick({10});
            break;
        case 4:
            untick({9});
            tick({10, 12});
            break;
        case 5:
            untick({9, 10, 8, 12, 3});
            tick({4});
            if (ticked(7)) {
                setTicked(7, false);
                facesChanged = true;
            }
            call(hooks_.Refresh);
            restoreOwnColours();
            if (lights_) lights_->btDEFLIGHT_Click(1);
            break;
        default:
            break;
    }
    auto& sw = viewState().optionSwitch;
    for (int i = 1; i <= 13; ++i) sw[i] = tickValue(ticked(i));
    // Waits until the switches are stored, so the faces are rebuilt under the new state, and is
    // left out if switch 7 did not change.
    if (facesChanged) call(hooks_.setFacesData, 0);
    call(hooks_.Refresh);
    call(hooks_.Refresh);
    showSliders();
}

int OptionPage::allSwitchesHeight() const {
    const int rows = tree_->topLevelItemCount();
    // Without rows there is no row height to ask for; the size hint would be -1.
    if (rows == 0) return 0;
    // Takes the first row's height for all: 13 rows of 17 pixels and a frame of 1 need 13 * 17 + 2
    // = 223.
    return rows * tree_->sizeHintForRow(0) + 2 * tree_->frameWidth();
}

QString OptionPage::sliderText(const QSlider* s) const {
    return s->property("text").toString();
}

void OptionPage::showSliderText(QSlider* s, const QString& text) {
    s->setProperty("text", text);
    // The text is stored in any case, but pops up only during a drag, not when code or the
    // keyboard moves the slider.
    if (s->isSliderDown() && s->isVisible()) QToolTip::showText(QCursor::pos(), text, s);
}

void OptionPage::slT_Scroll() {
    viewState().faceTransparency = options::transparencyFromSlider(slT_->value());
    // The face list is rebuilt at every step; passing 0 also ends the scene's single-colour state.
    call(hooks_.setFacesData, 0);
    call(hooks_.Refresh);
}

void OptionPage::slW_Scroll() {
    const int p = slW_->value();
    viewState().cylinderWidth = options::cylinderWidthFromSlider(p);
    showSliderText(slW_, QString::fromStdString(options::cylinderWidthText(p)));
    call(hooks_.setCylinderData);
    call(hooks_.Refresh);
}

void OptionPage::slANI_Scroll() {
    const int p = slANI_->value();
    showSliderText(slANI_, QString::fromStdString(options::animationStepText(p)));
    // Nothing is rebuilt or redrawn here: a running animation reads the step on each turn and so
    // changes speed at once.
    viewState().animationStep = options::animationStepFromSlider(p);
}

}  // namespace views
