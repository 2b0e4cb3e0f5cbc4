/*
 * Changes the caller's string in place, converting only when a comma occurs.
 */
#include "shell/helpers.h"

#include "platform/conv.h"

namespace shell {

std::string fixDecimalPoint(std::string& text) {
    if (text.find(',') != std::string::npos) text = conv::fixDecimalPoint(text);
    return text;
}

}  // namespace shell
