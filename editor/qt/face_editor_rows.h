// BusyPass, HiddenGrid: what the face editor's files share about the table's rows.
#pragma once
// What the face editor's files share about the table's rows: the tick and tint colours, the
// column numbers, the number helpers, and the guards a command's table pass runs under.
#include <QApplication>
#include <QString>
#include <QWidget>
#include <cstdint>
#include <string>

#include "editor/qt/face_grid.h"
#include "engine/links.h"
#include "platform/conv.h"

namespace mQV4EDITOR::rows {

inline constexpr const char* kTick = "[x]";
inline constexpr int32_t kWhite = 0xFFFFFF;
inline constexpr int32_t kTickTint = 0xDEDEDE;  // RGB(222, 222, 222)
inline constexpr int kColourCol = 1;
inline constexpr int kDistanceCol = 5;

inline float num(const std::string& s) {
    return static_cast<float>(conv::val(s));
}
inline QString qs(const std::string& s) {
    return QString::fromStdString(s);
}
inline int16_t& busy() {
    return links::editorState().busy;
}

// Sets busy for a command's table pass and clears it however the pass ends.
class BusyPass {
  public:
    BusyPass() { busy() = -1; }
    ~BusyPass() { busy() = 0; }
    BusyPass(const BusyPass&) = delete;
    BusyPass& operator=(const BusyPass&) = delete;
};

// Suspends the table's painting while code rewrites it.
class HiddenGrid {
  public:
    explicit HiddenGrid(links::Grid* g) : g_(g) { g_->setRedraw(false); }
    ~HiddenGrid() { g_->setRedraw(true); }
    HiddenGrid(const HiddenGrid&) = delete;
    HiddenGrid& operator=(const HiddenGrid&) = delete;

  private:
    links::Grid* g_;
};

inline void beep() {
    QApplication::beep();
}

inline void trySetFocus(QWidget* w) {
    if (w && w->isEnabled()) w->setFocus(Qt::OtherFocusReason);
}

}  // namespace mQV4EDITOR::rows
