// The vector view (picture pb1 over the display area) and the stereographic net page (fr(4))
// join the main window: pb1 replaces the window's plain picture, the net page's controls go
// into the side frame, and the scene's redraw requests and the side tab reach them through
// the hooks.
#include <QPointer>
#include <QTabWidget>

#include "platform/frame.h"
#include "shell/qt/hooks.h"
#include "shell/qt/main_window.h"
#include "views/qt/stereo_net.h"
#include "views/qt/vector_view.h"
#include "views/view_state.h"

namespace shell::qt {

void connectVectorView(frmQV4* w) {
    QWidget* old = w->control("pb1");
    QWidget* area = old ? old->parentWidget() : w->control("client");
    if (!area) return;
    const QRect place = old ? old->geometry() : QRect();
    delete old;
    auto* pb1 = new views::VectorPicture(area);
    pb1->setObjectName("pb1");
    pb1->setGeometry(place);
    pb1->setVisible(false);
    auto* vv = new views::VectorView(pb1, w->control("glxCtl1"), w);
    hooks().Display2 = [vv] { vv->Display2(); };
    // After the window's own tab handler has set displayMode.
    QObject::connect(w->displayTabStrip(), &QTabWidget::currentChanged, vv, [vv] {
        if (platform::shellState().displayMode == 5)
            vv->showPage(views::viewState().sceneColors[1]);
        else
            vv->hidePage();
    });

    if (QWidget* fr4 = w->control("fr(4)")) {
        delete w->control("pbSP");
        auto* page = new views::StereoNetPage(fr4, w);
        hooks().drawStereoNet = [page] { page->WULFF_draw(); };
    }
}

}  // namespace shell::qt
