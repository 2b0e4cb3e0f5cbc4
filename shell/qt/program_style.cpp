#include "shell/qt/program_style.h"

#include <QGroupBox>
#include <algorithm>
#include <QImageReader>
#include <QPixmap>
#include <QStyleOption>
#include <qdrawutil.h>

#include "shell/qt/icons.h"

namespace shell::qt {

namespace {

// Fusion's frame of a group box, read without asking every image plugin first.
const QPixmap& groupBoxFrame() {
    static const QPixmap frame = [] {
        QImageReader r(QStringLiteral(":/qt-project.org/styles/commonstyle/images/fusion_groupbox.png"),
                       "png");
        r.setAutoDetectImageFormat(false);
        return QPixmap::fromImage(r.read());
    }();
    return frame;
}

}  // namespace

QIcon ProgramStyle::standardIcon(StandardPixmap sp, const QStyleOption* opt,
                                 const QWidget* w) const {
    if (sp == SP_ToolBarHorizontalExtensionButton) return extensionIcon(true);
    if (sp == SP_ToolBarVerticalExtensionButton) return extensionIcon(false);
    return QProxyStyle::standardIcon(sp, opt, w);
}

void ProgramStyle::drawPrimitive(PrimitiveElement pe, const QStyleOption* opt, QPainter* p,
                                 const QWidget* w) const {
    if (pe != PE_FrameGroupBox || baseStyle()->name().compare("fusion", Qt::CaseInsensitive) != 0 ||
        groupBoxFrame().isNull()) {
        QProxyStyle::drawPrimitive(pe, opt, p, w);
        return;
    }
    // As Fusion places it: below the title, or a little below the top without one.
    constexpr int kTopMargin = 3;
    int top = kTopMargin;
    const auto* box = qobject_cast<const QGroupBox*>(w);
    if (!box || box->isCheckable() || !box->title().isEmpty())
        top += std::max(proxy()->pixelMetric(PM_ExclusiveIndicatorHeight, nullptr, nullptr),
                        opt->fontMetrics.height());
    qDrawBorderPixmap(p, opt->rect.adjusted(0, top, 0, 0), QMargins(6, 6, 6, 6), groupBoxFrame());
}

}  // namespace shell::qt
