// TextClipboard, MemoryClipboard: the clipboard as the face editor uses it.
#pragma once
// The system clipboard as the face editor uses it: plain text in and out. The program puts
// the desktop's clipboard behind it (so two running copies share faces); tests script it.
#include <string>

namespace mQV4EDITOR {

class TextClipboard {
  public:
    virtual ~TextClipboard() = default;
    virtual std::string text() = 0;
    // Empties the clipboard and places the text on it; HabError when the clipboard refuses.
    virtual void setText(const std::string& text) = 0;
};

// Keeps the text in memory: the default until the window installs the desktop's clipboard.
class MemoryClipboard : public TextClipboard {
  public:
    std::string text() override { return text_; }
    void setText(const std::string& t) override { text_ = t; }

  private:
    std::string text_;
};

TextClipboard& clipboard();
// Null restores the memory clipboard.
void installClipboard(TextClipboard* c);

}  // namespace mQV4EDITOR
