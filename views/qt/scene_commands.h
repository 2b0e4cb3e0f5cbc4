// The scene operations of the main window: projection and stereo mode (functions).
#pragma once
// The main window's operations on the scene that are the view's own work: switching the
// projection and reporting the stereo mode. frmQV4's toggleProjection and showStereoMode
// forward here.
namespace views {

void toggleProjection();
void showStereoMode();

}  // namespace views
