#include "shell/helpers.h"

#include <filesystem>

#include "platform/conv.h"
#include "platform/services.h"
#include "shell/folders.h"

namespace fs = std::filesystem;

namespace shell {

bool askOverwrite(const std::string& path) {
    if (!fileExists(path)) return true;
    std::error_code ec;
    fs::permissions(path, fs::perms::owner_write, fs::perm_options::add, ec);
    int answer = platform::dialogs().msgBox("File already exists. Do you want to overwrite it?\n" + path,
                                            platform::vbYesNo | platform::vbQuestion, kProgramTitle);
    return answer == platform::vbYes;
}

std::string fixDecimalPoint(std::string& text) {
    if (text.find(',') != std::string::npos) text = conv::fixDecimalPoint(text);
    return text;
}

}  // namespace shell
