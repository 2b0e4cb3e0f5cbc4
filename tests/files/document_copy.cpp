// One copy of the program's document layer, started as its own process by the two-copies test.
// It takes its folders from the environment and starts as the program does (the folders, the
// sweep of what killed copies left, the cipher control beside it), then saves or opens its
// own document many times through the program's native-file reader and writer, checking
// each time that what it reads back is its own.
//
//   document_copy save|open <document> <title> <count>
//
// Prints "ready" once started and waits for a line on its input, so that two copies begin at
// the same moment; then one line "<count> <mode>s: <n> mixed, <n> refused" and each refusal
// with how often it came. Exits 0 only when nothing was mixed and nothing refused.
#include <cstdlib>
#include <iostream>
#include <map>
#include <string>

#include "files/native_file.h"
#include "platform/errors.h"
#include "platform/folders.h"
#include "test_support.h"

int main(int argc, char** argv) {
    if (argc != 5) {
        std::cerr << "usage: document_copy save|open <document> <title> <count>\n";
        return 2;
    }
    const std::string mode = argv[1];
    const std::string document = argv[2];
    const std::string title = argv[3];
    const int count = std::atoi(argv[4]);

    platform::initFolders(filestest::exeFolder());
    platform::clearStaleScratchFiles();
    // The program's control, loaded with the first file, and its scratch folder.
    auto control =
        mQV4IMPORT::cipherControlOnFirstUse(platform::folders().DIR_EXE + "libsealkit1.so");
    mQV4IMPORT::nativeFileContext().cipherControl = control.get();
    mQV4IMPORT::nativeFileContext().scratchFolder = platform::folders().TMP;
    const mQV4IMPORT::FileRecord own = filestest::cubeRecord(title);
    if (mode == "open") mQV4IMPORT::saveNativeFile(document, own);

    std::cout << "ready" << std::endl;
    std::string go;
    std::getline(std::cin, go);

    int mixed = 0;
    int refused = 0;
    std::map<std::string, int> refusals;
    for (int i = 0; i < count; ++i) {
        try {
            if (mode == "save") mQV4IMPORT::saveNativeFile(document, own);
            const auto back = mQV4IMPORT::readNativeFile(document);
            if (!back || back->title != title) ++mixed;
        } catch (const HabError& e) {
            ++refused;
            ++refusals["HabError " + std::to_string(e.number) + ": " + e.description];
        }
    }
    std::cout << count << " " << mode << "s: " << mixed << " mixed, " << refused << " refused"
              << std::endl;
    for (const auto& [what, times] : refusals) std::cout << times << " x " << what << std::endl;
    return mixed == 0 && refused == 0 ? 0 : 1;
}
