// FrameHold: holds the canvas's frames and the face table's painting back during a recomputation.
#pragma once
// A recomputation draws its crystal once, when it is done. While a FrameHold lives, the canvas
// (glCanvas) renders no frame (each costs a whole frame of the software renderer, and a long
// computation looks for Esc, and lets the window paint, many times) and keeps the one it
// showed; the table given with the hold (the face table, which the builds tint row by row)
// paints nothing either. Redraws asked for meanwhile become one frame, rendered when the
// outermost hold ends, and the table then paints once as it is. The rest of the window paints
// as usual, and only what changed: the status line, the busy pointer and Esc are not held. A
// box that comes up meanwhile (an error message) lets the table paint while it is up.
class QWidget;

namespace views {

class FrameHold {
  public:
    explicit FrameHold(QWidget* table = nullptr);
    ~FrameHold();
    FrameHold(const FrameHold&) = delete;
    FrameHold& operator=(const FrameHold&) = delete;
};

}  // namespace views
