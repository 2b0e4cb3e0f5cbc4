// QtClipboard: the face editor's clipboard on the desktop's clipboard.
#pragma once
#include "editor/clipboard.h"

namespace mQV4EDITOR {

// The desktop clipboard through Qt.
class QtClipboard : public TextClipboard {
  public:
    std::string text() override;
    void setText(const std::string& text) override;
};

}  // namespace mQV4EDITOR
