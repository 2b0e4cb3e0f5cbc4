// FrameHold: holds the canvas's frames back during a recomputation.
#pragma once
// A recomputation draws its crystal once, when it is done. While a FrameHold lives, the canvas
// (glCanvas) renders no frame and its window puts none on the screen: each of them costs a
// whole frame of the software renderer, and a long computation lets the window repaint every
// time it looks for Esc. Redraws asked for meanwhile become one, rendered when the outermost
// hold ends, and the window then shows what changed. Keys, the busy pointer and Esc are not
// held. A box that comes up meanwhile (an error message) lets the window paint again.
namespace views {

class FrameHold {
  public:
    FrameHold();
    ~FrameHold();
    FrameHold(const FrameHold&) = delete;
    FrameHold& operator=(const FrameHold&) = delete;
};

}  // namespace views
