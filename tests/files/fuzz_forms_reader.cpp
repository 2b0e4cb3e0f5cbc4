// libFuzzer target: the add-forms dialog's "forms.ini" text. Any bytes are read without fault;
// the rows taken are the file's lines of more than six characters.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "editor/point_group_table.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    mQV4EDITOR::FormsIni ini;
    mQV4EDITOR::parseFormsIni(std::string_view(reinterpret_cast<const char*>(data), size), ini);
    for (const auto& row : ini.rows)
        if (!row.empty() && (row.size() <= 6 || row.size() > size)) __builtin_trap();
    return 0;
}
