// The display options page (switch tree, sliders, lights, scene colours) and the face colour
// palette join the main window: their controls go into fr24, fr23, fr22, fr21 and fr01, and
// the window's View menu, toolbar switch buttons and side tab reach them through the hooks.
#include <QGroupBox>
#include <QSlider>
#include <QVariant>

#include "engine/links.h"
#include "exports/applet_options.h"
#include "shell/qt/hooks.h"
#include "shell/qt/main_window.h"
#include "views/qt/color_palette.h"
#include "views/qt/light_colors.h"
#include "views/qt/option_page.h"

namespace shell::qt {

// The Edit menu's "Randomize Distances" turns the block model off behind the tree's back.
void untickBlockModelNodes() {
    frmQV4* w = mainWindow();
    auto* page =
        w ? w->findChild<views::OptionPage*>(QString(), Qt::FindDirectChildrenOnly) : nullptr;
    if (!page) return;
    page->setTicked(8, false);
    page->setTicked(11, false);
}

void connectOptionPages(frmQV4* w) {
    views::OptionHooks oh = views::sceneOptionHooks();
    oh.applyEditor = [](int16_t a) {
        if (hooks().applyEditor) hooks().applyEditor(a);
    };
    oh.clearDataEdited = [] { links::documentState().dataEdited = 0; };
    // lbHTM(3) shows the applet page's fourth colour; the options keep it while that page is
    // not built.
    oh.monoColour = [w] {
        if (QWidget* l = w->control("lbHTM(3)")) return views::backColour(l);
        return exports::appletOptions().colors[3];
    };
    oh.setMonoColour = [w](int32_t c) {
        exports::appletOptions().colors[3] = c;
        if (QWidget* l = w->control("lbHTM(3)")) views::setBackColour(l, c);
    };
    oh.setVectorBackground = [w](int32_t c) {
        if (QWidget* pb1 = w->control("pb1")) views::setBackColour(pb1, c);
    };

    auto* fr23 = qobject_cast<QGroupBox*>(w->control("fr23"));
    auto* slANI = qobject_cast<QSlider*>(w->control("slANI"));
    if (!fr23 || !w->control("fr24") || !w->control("fr21") || !w->control("fr22")) return;
    auto* lights = new views::LightColors(w->control("fr21"), w->control("fr22"), oh, w);
    auto* page = new views::OptionPage(w->control("fr24"), fr23, slANI, oh, lights, w);

    // The palette replaces the window's plain picture, keeping its colour.
    if (QWidget* old = w->control("pbCOL")) {
        QWidget* parent = old->parentWidget();
        const QVariant tag = old->property("tag");
        delete old;
        auto* pal = new views::ColorPalette(oh, parent);
        if (tag.isValid()) pal->setProperty("tag", tag);
    }

    Hooks& h = hooks();
    h.flipSwitch = [page](int n) { page->flipSwitch(n); };
    h.applyDisplayStyle = [page](int n) { page->applyDisplayStyle(static_cast<int16_t>(n)); };
    h.applyLightColors = [lights] { lights->applyLightColors(); };
    h.drawLightPosition = [lights] { lights->drawLightPosition(-99, -99); };
    h.initOptionTree = [page, w] {
        page->initOptionTree();
        // Room for every switch, where the page has it.
        w->layoutModel().Tree1Full = page->allSwitchesHeight() * w->twipsY();
        w->Form_Resize();
    };
    h.initOptionColors = [lights] { lights->initOptionColors(); };
    for (int i = 0; i <= 4; ++i)
        h.commands["mnu3(" + std::to_string(i) + ")"] = [page, i] {
            page->applyDisplayStyle(static_cast<int16_t>(i + 1));
        };
}

}  // namespace shell::qt
