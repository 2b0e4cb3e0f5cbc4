// The display switches: each tree node against its switch and the one list it rebuilds, the
// exclusions and the block-model rule, ticks from code, the sliders and the display styles.
#include <QGroupBox>
#include <QSlider>
#include <QTreeWidget>
#include <QWidget>
#include <QtTest>
#include <memory>

#include "platform/conv.h"
#include "views/qt/light_colors.h"
#include "views/qt/option_page.h"
#include "views/view_state.h"

using namespace views;

namespace {

// What the page asked of the scene and the editor, in order.
struct Recorder {
    // Tests join this list with spaces and compare it whole, so a missing call, an extra one or a
    // changed order fails alike.
    QStringList calls;
    bool mono = false;
    // The lambdas capture this, so the Recorder must stay at its address while a widget holds the
    // hooks. init() hands out two sets, and both write into the same list.
    OptionHooks hooks() {
        OptionHooks h;
        h.Refresh = [this] { calls << "refresh"; };
        // Any non-zero colour switches mono on and 0 switches it off, so later bMONO answers
        // follow from the recorded calls.
        h.setFacesData = [this](int32_t c) {
            calls << QString("faces(%1)").arg(c);
            mono = c != 0;
        };
        h.setCylinderData = [this] { calls << "cylinders"; };
        h.setHauyData = [this] { calls << "hauy"; };
        h.setBFDHData = [this] { calls << "all"; };
        h.bMONO = [this] { return mono; };
        h.setLightColor = [this](int which, const std::array<float, 4>&) {
            calls << QString("light%1").arg(which);
        };
        h.applyEditor = [this](int16_t a) { calls << QString("applyEditor(%1)").arg(a); };
        h.clearDataEdited = [this] { calls << "clearEdited"; };
        // 0x00FFFF is 65535, the number the mono style's row expects in faces(65535).
        h.monoColour = [] { return 0x00FFFF; };
        return h;
    }
};

// Non-zero switches as "i:v" in index order.
QString switches() {
    QStringList s;
    // The range is wider than the 13 tree nodes, so a stray write to index 0 or to 14-20 also
    // shows up in the comparison.
    for (int i = 0; i <= 20; ++i)
        if (viewState().optionSwitch[i])
            s << QString("%1:%2").arg(i).arg(viewState().optionSwitch[i]);
    return s.join(' ');
}

// Reads the check boxes, not the switches; comparing it beside switches() shows whether the two
// have drifted apart.
QString ticks(const OptionPage& p) {
    QStringList s;
    for (int i = 1; i <= 13; ++i)
        if (p.ticked(i)) s << QString::number(i);
    return s.join(' ');
}

}  // namespace

class OptionPageTest : public QObject {
    Q_OBJECT
    std::unique_ptr<QWidget> window;
    QGroupBox* fr23 = nullptr;
    QSlider* slANI = nullptr;
    LightColors* lights = nullptr;
    OptionPage* page = nullptr;
    Recorder rec;

    // A user's click on the node's check box: the tree reports the changed item.
    void userTick(int node, bool on) {
        // Nodes count from 1 and tree rows from 0. Qt reports an item only when its check state
        // really changes, so ticking a ticked node runs nothing.
        page->tree()->topLevelItem(node - 1)->setCheckState(0, on ? Qt::Checked : Qt::Unchecked);
    }

  private slots:
    void init() {
        // The view state is global and outlives a test, so it goes back to the start defaults
        // before the widgets are built on it.
        resetViewState();
        applyStartDefaults();
        // Assigning in place empties the recorder but keeps its address, which the hooks made
        // below capture.
        rec = Recorder{};
        window = std::make_unique<QWidget>();
        auto* fr24 = new QGroupBox("Display Switches", window.get());
        auto* fr21 = new QGroupBox("Scene Colors", window.get());
        auto* fr22 = new QGroupBox("Light Color and Position", window.get());
        fr23 = new QGroupBox("Transparency / Cylinder Width", window.get());
        slANI = new QSlider(window.get());
        lights = new LightColors(fr21, fr22, rec.hooks(), window.get());
        page = new OptionPage(fr24, fr23, slANI, rec.hooks(), lights, window.get());
        window->show();
        page->initOptionTree();
        // Drops whatever filling the tree called, so each test sees only the calls it causes
        // itself.
        rec.calls.clear();
    }
    // The window deletes its child widgets with it; the raw pointers are stale from here until the
    // next init() sets them.
    void cleanup() { window.reset(); }

    void startState() {
        QTreeWidget* t = page->tree();
        QCOMPARE(t->topLevelItemCount(), 13);
        QCOMPARE(t->topLevelItem(0)->text(0), QString("Show Crystal Axes"));
        QCOMPARE(t->topLevelItem(10)->text(0), QString("Hauy Block-Model"));
        QCOMPARE(t->topLevelItem(12)->text(0), QString("Show Face Numbers"));
        QCOMPARE(t->topLevelItem(12)->data(0, Qt::UserRole).toString(), QString("OptionSwitch 13"));
        QCOMPARE(ticks(*page), QString("4 7 12"));
        QCOMPARE(switches(), QString("4:1 7:1 12:1"));
        QCOMPARE(fr23->title(), QString("Transparency / Cylinder Width"));
        // Setting the start ticks must not count as user clicks, or each later count would be off.
        QCOMPARE(page->nodeChecks(), 0);
        // the scene swatches took the scene colours
        QCOMPARE(lights->swatchColour(3), rgb(0, 155, 155));
        QCOMPARE(lights->swatchColour(8), rgb(255, 255, 0));
        // By the rule the slider rows check, 1 - position/100, position 25 stands for a
        // transparency value of 0.75.
        QCOMPARE(page->slT()->value(), 25);
        QCOMPARE(page->slW()->value(), 10);
        QCOMPARE(slANI->value(), 10);
        QCOMPARE(slANI->minimum(), 1);
        QCOMPARE(slANI->maximum(), 100);
        QCOMPARE(page->slT()->toolTip(), QString("Face Transparency [10%-90%]"));
        QCOMPARE(page->slW()->toolTip(), QString("Edge Cylinder Width"));
        QCOMPARE(slANI->toolTip(), QString("Animation Speed"));
    }

    // A user's tick of each node from the start state.
    void userTickPerNode_data() {
        QTest::addColumn<int>("node");
        QTest::addColumn<QString>("calls");
        // A node the user ticks is expected as -1 while the start defaults hold 1, so code that
        // asks whether a switch is on must test for non-zero, not for 1.
        QTest::addColumn<QString>("switchesAfter");
        QTest::addColumn<QString>("ticksAfter");
        QTest::addColumn<QString>("frameCaption");
        const QString two = "refresh refresh";
        const QString cap = "Transparency / Cylinder Width";
        // clang-format off
        QTest::newRow("1 axes") << 1 << two << "1:-1 4:1 7:1 12:1" << "1 4 7 12" << cap;
        QTest::newRow("2 cell") << 2 << two << "2:-1 4:1 7:1 12:1" << "2 4 7 12" << cap;
        // Node 3 excludes node 4: 4:1 disappears from the switches, and the caption loses the half
        // that names the cylinder width.
        QTest::newRow("3 lines drop cylinders") << 3 << two << "3:-1 7:1 12:1" << "3 7 12" << "Transparency";
        QTest::newRow("4 cylinders off") << 4 << two << "7:1 12:1" << "7 12" << "Transparency";
        QTest::newRow("5 normals") << 5 << two << "4:1 5:-1 7:1 12:1" << "4 5 7 12" << cap;
        QTest::newRow("6 hkl") << 6 << two << "4:1 6:-1 7:1 12:1" << "4 6 7 12" << cap;
        // Faces are rebuilt with colour 0 because mono is off at this point; that call must come
        // before the refreshes.
        QTest::newRow("7 opaque faces") << 7 << "faces(0) " + two << "4:1 12:1" << "4 12" << "Cylinder Width";
        QTest::newRow("8 hide faces") << 8 << two << "4:1 7:1 8:-1 12:1" << "4 7 8 12" << cap;
        // The three lights are coloured and refreshed first, then come the two refreshes that end
        // every tick.
        QTest::newRow("9 grey preset") << 9 << "light0 light1 light2 refresh " + two << "4:1 7:1 9:-1 12:1"
                                       << "4 7 9 12" << cap;
        QTest::newRow("10 black/white") << 10 << two << "4:1 7:1 10:-1 12:1" << "4 7 10 12" << cap;
        // Node 8 is switched on along with node 11, and gets 1 where the clicked node gets -1.
        QTest::newRow("11 block model") << 11 << "hauy " + two << "4:1 7:1 8:1 11:-1 12:1" << "4 7 8 11 12" << cap;
        QTest::newRow("12 culling off") << 12 << two << "4:1 7:1" << "4 7" << cap;
        QTest::newRow("13 numbers") << 13 << two << "4:1 7:1 12:1 13:-1" << "4 7 12 13" << cap;
        // clang-format on
    }
    void userTickPerNode() {
        QFETCH(int, node);
        QFETCH(QString, calls);
        QFETCH(QString, switchesAfter);
        QFETCH(QString, ticksAfter);
        QFETCH(QString, frameCaption);
        // Flips the node from its start state, so rows 4, 7 and 12 test switching off and the
        // others switching on.
        userTick(node, !page->ticked(node));
        // Rows 3 and 11 change a second tick as well, yet the handler may run only once: the
        // coupled tick must not start it again.
        QCOMPARE(page->nodeChecks(), 1);
        QCOMPARE(rec.calls.join(' '), calls);
        QCOMPARE(switches(), switchesAfter);
        QCOMPARE(ticks(*page), ticksAfter);
        QCOMPARE(fr23->title(), frameCaption);
        QCOMPARE(page->slT()->isVisibleTo(window.get()), page->ticked(7));
        QCOMPARE(page->slW()->isVisibleTo(window.get()), page->ticked(4));
        // One click from the start state leaves node 4 or node 7 ticked, so the frame is expected
        // to stay visible in every row.
        QCOMPARE(fr23->isVisibleTo(window.get()), page->ticked(7) || page->ticked(4));
    }

    // Walks through the pairs 6/13, 3/4 and 9/10, where ticking one node clears the other. The
    // ticks carry over from step to step, so the order of the lines matters.
    void exclusivePairsAndLights() {
        userTick(13, true);
        userTick(6, true);
        QCOMPARE(ticks(*page), QString("4 6 7 12"));
        userTick(13, true);
        QCOMPARE(ticks(*page), QString("4 7 12 13"));
        QCOMPARE(viewState().optionSwitch[6], 0);
        // Node 4 starts ticked, so it is cleared first; then 3 goes on, and ticking 4 again has to
        // push 3 out.
        userTick(4, false);
        userTick(3, true);
        userTick(4, true);
        QCOMPARE(ticks(*page), QString("4 7 12 13"));
        // grey preset on, black/white takes over without touching the lights, grey off again
        auto& ls = viewState().lightSettings;
        userTick(9, true);
        // The entries are the ambient, diffuse and specular colours: the grey preset leaves only a
        // grey diffuse light.
        QCOMPARE(ls.lightColor, (std::array<int32_t, 3>{0, rgb(192, 192, 192), 0}));
        userTick(10, true);
        QCOMPARE(ticks(*page), QString("4 7 10 12 13"));
        QCOMPARE(ls.lightColor, (std::array<int32_t, 3>{0, rgb(192, 192, 192), 0}));
        // Node 10 had cleared node 9, so 9 is ticked again to have something to untick below.
        userTick(9, true);
        rec.calls.clear();
        userTick(9, false);
        // Unticking 9 by hand brings back white diffuse and specular light, unlike losing the tick
        // to node 10, which left the grey in place.
        QCOMPARE(ls.lightColor, (std::array<int32_t, 3>{0, 0xFFFFFF, 0xFFFFFF}));
        QCOMPARE(ls.lightDistance, 30.0f);
        QCOMPARE(lights->swatchColour(1), 0xFFFFFF);
    }

    // Node 8 follows node 11 both ways. Even after the user has cleared and set 8 by hand,
    // switching 11 off clears it too.
    void blockModelDragsHideFaces() {
        userTick(11, true);
        userTick(8, false);
        userTick(8, true);
        userTick(11, false);
        QCOMPARE(ticks(*page), QString("4 7 12"));
        QCOMPARE(viewState().optionSwitch[8], 0);
        // on with the model; the magnitude of switch 11 is what the frame drawing offsets by
        userTick(11, true);
        QCOMPARE(viewState().optionSwitch[8], 1);
        QCOMPARE(std::abs(viewState().optionSwitch[11]), 1);
    }

    void ticksFromCodeDoNotRunTheHandler() {
        page->setTicked(1, true);
        page->setTicked(7, false);
        // A new text makes the tree report a changed item just as a tick does, so the handler has
        // to tell the two apart.
        page->tree()->topLevelItem(0)->setText(0, "renamed");
        QCOMPARE(page->nodeChecks(), 0);
        QVERIFY(rec.calls.isEmpty());
        QCOMPARE(switches(), QString("4:1 7:1 12:1"));
        // the toolbar flips the tick and then runs the handler once
        page->setTicked(1, false);
        // Puts the ticks back to 4 7 12, which the switches still hold, before the handler runs
        // for the first time.
        page->setTicked(7, true);
        page->flipSwitch(1);
        QCOMPARE(page->nodeChecks(), 1);
        QCOMPARE(viewState().optionSwitch[1], -1);
        page->flipSwitch(13);
        page->flipSwitch(6);
        // Flipping 13 and then 6 leaves only 6 of that pair, while 1 stays from the earlier flip.
        QCOMPARE(ticks(*page), QString("1 4 6 7 12"));
        QCOMPARE(page->nodeChecks(), 3);
    }

    void sliders_data() {
        QTest::addColumn<QString>("slider");
        QTest::addColumn<int>("position");
        QTest::addColumn<float>("value");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("calls");
        // clang-format off
        QTest::newRow("slT 10") << "slT" << 10 << 0.9f << "" << "faces(0) refresh";
        // 1 - 90/100 = 0.1. This slider has no text of its own, and moving it rebuilds the faces
        // before the refresh.
        QTest::newRow("slT 90") << "slT" << 90 << 0.1f << "" << "faces(0) refresh";
        QTest::newRow("slW 0") << "slW" << 0 << 0.0f << "0.0000" << "cylinders refresh";
        // The width is position/2000, so 37 gives 0.0185, and the text always carries four
        // decimals in these rows.
        QTest::newRow("slW 37") << "slW" << 37 << 0.0185f << "0.0185" << "cylinders refresh";
        QTest::newRow("slW 200") << "slW" << 200 << 0.1f << "0.1000" << "cylinders refresh";
        QTest::newRow("slANI 1") << "slANI" << 1 << 0.01f << "0.01 deg/frame" << "";
        // The step is position/100 degrees. No hook is expected, so changing the speed neither
        // rebuilds a list nor draws a frame.
        QTest::newRow("slANI 11") << "slANI" << 11 << 0.11f << "0.11 deg/frame" << "";
        // Trailing zeros are cut but one decimal stays: 1.0 here, against 0.11 in the row above.
        QTest::newRow("slANI 100") << "slANI" << 100 << 1.0f << "1.0 deg/frame" << "";
        // clang-format on
    }
    void sliders() {
        QFETCH(QString, slider);
        QFETCH(int, position);
        QFETCH(float, value);
        QFETCH(QString, text);
        QFETCH(QString, calls);
        QSlider* s = slider == "slT" ? page->slT() : slider == "slW" ? page->slW() : slANI;
        // A slider signals only a real change, so the rows avoid the start positions 25, 10 and
        // 10.
        s->setValue(position);
        const ViewState& v = viewState();
        const float got = slider == "slT"   ? v.faceTransparency
                          : slider == "slW" ? v.cylinderWidth
                                            : v.animationStep;
        // QCOMPARE allows floats a small relative error, so 1 - 0.9 need not match 0.1f bit for
        // bit.
        QCOMPARE(got, value);
        QCOMPARE(page->sliderText(s), text);
        QCOMPARE(rec.calls.join(' '), calls);
    }

    void sliderTextUsesTheDecimalSeparator() {
        conv::setDecimalSeparator(',');
        slANI->setValue(20);
        // The separator is global, so it is restored before the check, which may leave the
        // function early. It also shows that the text is made when the slider moves: the comma is
        // still there afterwards.
        conv::setDecimalSeparator('.');
        QCOMPARE(page->sliderText(slANI), QString("0,2 deg/frame"));
    }

    void displayStyles_data() {
        QTest::addColumn<int>("style");
        QTest::addColumn<bool>("monoBefore");
        QTest::addColumn<QString>("before");  // ticks set by hand first (user ticks)
        QTest::addColumn<QString>("calls");
        QTest::addColumn<QString>("ticksAfter");
        const QString lights3 = "light0 light1 light2 refresh";
        // clang-format off
        QTest::newRow("1 own colours") << 1 << true << "9 11"
                                       << "refresh applyEditor(0) clearEdited " + lights3 + " refresh refresh"
                                       << "4 7 11";
        // The leading minus unticks node 7 first. The style ticks it again and therefore rebuilds
        // the faces; with mono off, the editor calls are left out.
        QTest::newRow("1 transparency back") << 1 << false << "-7"
                                             << "refresh " + lights3 + " faces(0) refresh refresh" << "4 7";
        QTest::newRow("2 mono") << 2 << false << "" << "refresh faces(65535) refresh refresh" << "4 7";
        // With mono already on, the faces are not rebuilt, and only the refreshes remain.
        QTest::newRow("2 already mono") << 2 << true << "" << "refresh refresh refresh" << "4 7";
        // Node 10 is added and node 12 dropped; the solid style in the next row keeps 12.
        QTest::newRow("3 drawing tran") << 3 << false << "" << "refresh refresh" << "4 7 10";
        QTest::newRow("4 drawing solid") << 4 << false << "3" << "refresh refresh" << "3 7 10 12";
        // From ticks 1 3 7 12 the style swaps 3 for 4 and clears 7 and 12, but leaves the axes as
        // the user had them.
        QTest::newRow("5 cartoon") << 5 << true << "3 1"
                                   << "refresh applyEditor(0) clearEdited " + lights3 + " faces(0) refresh refresh"
                                   << "1 4";
        // A number with no style of its own changes no tick and runs just the two closing
        // refreshes.
        QTest::newRow("6 tail only") << 6 << false << "" << "refresh refresh" << "4 7 12";
        // clang-format on
    }
    void displayStyles() {
        QFETCH(int, style);
        QFETCH(bool, monoBefore);
        QFETCH(QString, before);
        QFETCH(QString, calls);
        QFETCH(QString, ticksAfter);
        // "-7" becomes node 7 with on = false, "9 11" ticks both in that order, and an empty
        // string skips the loop.
        for (const QString& n : before.split(' ', Qt::SkipEmptyParts))
            userTick(std::abs(n.toInt()), !n.startsWith('-'));
        rec.calls.clear();
        // Set after the preparing ticks, because unticking node 7 records faces(0) and would reset
        // it.
        rec.mono = monoBefore;
        const int checks = page->nodeChecks();
        const QString caption = fr23->title();
        page->applyDisplayStyle(static_cast<int16_t>(style));
        QCOMPARE(rec.calls.join(' '), calls);
        QCOMPARE(ticks(*page), ticksAfter);
        QCOMPARE(page->nodeChecks(), checks);  // styles set ticks without the handler
        // Signs may differ between ticks from clicks and from styles, so only zero against
        // non-zero is compared.
        for (int i = 1; i <= 13; ++i) QCOMPARE(viewState().optionSwitch[i] != 0, page->ticked(i));
        QCOMPARE(fr23->title(), caption);
        QCOMPARE(page->slT()->isVisibleTo(window.get()), page->ticked(7));
        QCOMPARE(page->slW()->isVisibleTo(window.get()), page->ticked(4));
    }

    void cartoonPresetIsFlat() {
        page->applyDisplayStyle(5);
        // All the light is ambient, with no diffuse or specular part, so shading does not vary
        // with the angle of a face.
        QCOMPARE(viewState().lightSettings.lightColor,
                 (std::array<int32_t, 3>{rgb(192, 192, 192), 0, 0}));
        QCOMPARE(viewState().lightSettings.flatLighting, int16_t{0});
        QVERIFY(!page->slT()->isVisibleTo(window.get()));
        QVERIFY(page->slW()->isVisibleTo(window.get()));
    }
};

QTEST_MAIN(OptionPageTest)
#include "option_page_qtest.moc"
