/*
 * Packs, deletes from, lists and extracts zip archives through libzip. The writer and the reader
 * take their orders from public fields such as ZipName, FilesList and Password, and the runs that
 * use FilesList empty it. Each operation opens its own handle with openArchive; changes reach the
 * disk only through closeArchive, while any other way out discards them. UnZip first calls
 * ReadZip, whose list runs parallel to libzip's entry numbers, then chooses and checks entries
 * before it writes any file. Failures met here are thrown by fail as a HabError.
 */
#include "cipher/archive.h"

#include <dlfcn.h>
#include <fcntl.h>
#include <fnmatch.h>
#include <sys/stat.h>
#include <unistd.h>
#include <zip.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <type_traits>

#include "platform/com/com.h"
#include "platform/errors.h"
#include "platform/file_io.h"

namespace fs = std::filesystem;

namespace cipher {

namespace {

// The one number for every failure raised through fail; only the text tells the causes apart.
constexpr int kArchiveError = err::PathFileAccess;

[[noreturn]] void fail(const std::string& what) {
    throw HabError(kArchiveError, what);
}

// libzip, and libcrypto behind it, are loaded with the first archive: the crystal files,
// which are most of what the control reads and writes, need neither, and a start that opens
// one is spared loading both.
struct ZipLibrary {
    // decltype takes the exact signature from zip.h without calling or linking the function, so a
    // member can be used just like the libzip function it is named after.
    decltype(&::zip_close) zip_close = nullptr;
    decltype(&::zip_delete) zip_delete = nullptr;
    decltype(&::zip_discard) zip_discard = nullptr;
    decltype(&::zip_error_fini) zip_error_fini = nullptr;
    decltype(&::zip_error_init_with_code) zip_error_init_with_code = nullptr;
    decltype(&::zip_error_strerror) zip_error_strerror = nullptr;
    decltype(&::zip_fclose) zip_fclose = nullptr;
    decltype(&::zip_file_add) zip_file_add = nullptr;
    decltype(&::zip_file_get_external_attributes) zip_file_get_external_attributes = nullptr;
    decltype(&::zip_file_set_encryption) zip_file_set_encryption = nullptr;
    decltype(&::zip_file_strerror) zip_file_strerror = nullptr;
    decltype(&::zip_fopen_index) zip_fopen_index = nullptr;
    decltype(&::zip_fread) zip_fread = nullptr;
    decltype(&::zip_get_name) zip_get_name = nullptr;
    decltype(&::zip_get_num_entries) zip_get_num_entries = nullptr;
    decltype(&::zip_open) zip_open = nullptr;
    decltype(&::zip_register_progress_callback_with_state)
        zip_register_progress_callback_with_state = nullptr;
    decltype(&::zip_set_default_password) zip_set_default_password = nullptr;
    decltype(&::zip_set_file_compression) zip_set_file_compression = nullptr;
    decltype(&::zip_source_file) zip_source_file = nullptr;
    decltype(&::zip_source_free) zip_source_free = nullptr;
    decltype(&::zip_stat_index) zip_stat_index = nullptr;
    decltype(&::zip_stat_init) zip_stat_init = nullptr;
    decltype(&::zip_strerror) zip_strerror = nullptr;
    std::string error;  // why it could not be loaded; empty when it was
};

// Loads the library on the first call and keeps the result for the life of the process. The handle
// is not closed, so the function pointers stay valid. A failed load is remembered too: each later
// call throws the same text without another try.
const ZipLibrary& zipLib() {
    static const ZipLibrary lib = [] {
        ZipLibrary l;
        // RTLD_NOW resolves the library's functions at once, so an unresolved one shows here and
        // not in the middle of an archive. RTLD_LOCAL keeps its symbols out of the lookup of
        // libraries loaded later.
        void* so = ::dlopen(zipLibraryName(), RTLD_NOW | RTLD_LOCAL);
        if (!so) {
            // dlerror may return null, and a std::string must not be built from null, hence the
            // library's name as the fallback.
            const char* why = ::dlerror();
            l.error = std::string("libzip cannot be loaded: ") + (why ? why : zipLibraryName());
            return l;
        }
        // Looks up one function and casts it to the type of the member it fills. Only the first
        // missing name is kept as the error.
        auto get = [&l, so](auto& fn, const char* name) {
            fn = reinterpret_cast<std::remove_reference_t<decltype(fn)>>(::dlsym(so, name));
            if (!fn && l.error.empty()) l.error = std::string("libzip lacks ") + name;
        };
        get(l.zip_close, "zip_close");
        get(l.zip_delete, "zip_delete");
        get(l.zip_discard, "zip_discard");
        get(l.zip_error_fini, "zip_error_fini");
        get(l.zip_error_init_with_code, "zip_error_init_with_code");
        get(l.zip_error_strerror, "zip_error_strerror");
        get(l.zip_fclose, "zip_fclose");
        get(l.zip_file_add, "zip_file_add");
        get(l.zip_file_get_external_attributes, "zip_file_get_external_attributes");
        get(l.zip_file_set_encryption, "zip_file_set_encryption");
        get(l.zip_file_strerror, "zip_file_strerror");
        get(l.zip_fopen_index, "zip_fopen_index");
        get(l.zip_fread, "zip_fread");
        get(l.zip_get_name, "zip_get_name");
        get(l.zip_get_num_entries, "zip_get_num_entries");
        get(l.zip_open, "zip_open");
        get(l.zip_register_progress_callback_with_state,
            "zip_register_progress_callback_with_state");
        get(l.zip_set_default_password, "zip_set_default_password");
        get(l.zip_set_file_compression, "zip_set_file_compression");
        get(l.zip_source_file, "zip_source_file");
        get(l.zip_source_free, "zip_source_free");
        get(l.zip_stat_index, "zip_stat_index");
        get(l.zip_stat_init, "zip_stat_init");
        get(l.zip_strerror, "zip_strerror");
        return l;
    }();
    // Thrown outside the initializer on purpose: an exception inside it would leave the static
    // unmade, and the next call would load the library again.
    if (!lib.error.empty()) fail(lib.error);
    return lib;
}

}  // namespace

// The name is fixed when the program is built, by the HABITOR_LIBZIP_SONAME macro.
const char* zipLibraryName() {
    return HABITOR_LIBZIP_SONAME;
}

namespace {

// Drops the handle without writing, so an exception between opening and closeArchive abandons the
// pending changes.
struct ZipCloser {
    void operator()(zip_t* z) const {
        if (z) zipLib().zip_discard(z);
    }
};
using ZipPtr = std::unique_ptr<zip_t, ZipCloser>;

// The flags decide what a missing file means: ZIP_CREATE starts a new archive, while 0 and
// ZIP_RDONLY make it an error. Never returns an empty pointer.
ZipPtr openArchive(const std::string& name, int flags) {
    int code = 0;
    zip_t* z = zipLib().zip_open(name.c_str(), flags, &code);
    if (!z) {
        zip_error_t e;
        zipLib().zip_error_init_with_code(&e, code);
        // The message belongs to e, so it is copied into text before zip_error_fini frees it.
        std::string text = name + ": " + zipLib().zip_error_strerror(&e);
        zipLib().zip_error_fini(&e);
        fail(text);
    }
    return ZipPtr(z);
}

// Writes the archive out; libzip builds it in a new file and renames it over the old one
// only when complete, so a failed run leaves the previous archive as it was.
void closeArchive(ZipPtr& z, const std::string& name) {
    // When zip_close fails the handle stays open, so its error text can still be read and ZipPtr
    // discards it as the exception passes.
    if (zipLib().zip_close(z.get()) != 0) fail(name + ": " + zipLib().zip_strerror(z.get()));
    // After a successful close libzip has freed the handle; without release() ZipCloser would
    // discard it a second time.
    z.release();
}

// Turns a stream of fractions into whole percents and passes on only changes: 0.256 and 0.259 both
// give 25, so the second is silent.
class PercentReporter {
  public:
    explicit PercentReporter(ArchiveEvents* ev) : ev_(ev) {}
    void report(double fraction) {
        // Cut off, not rounded, so 100 appears only at a full 1.0 and 0.999 still gives 99. The
        // clamp also holds back fractions above 1, which UnZip can produce.
        int32_t p = static_cast<int32_t>(std::clamp(fraction, 0.0, 1.0) * 100.0);
        if (p != last_ && ev_ && ev_->percentDone) {
            last_ = p;
            ev_->percentDone(p);
        }
    }

  private:
    ArchiveEvents* ev_;
    // Starts below any real percent, so that 0 is reported too.
    int32_t last_ = -1;
};

// Plain function for libzip's C interface; ud is the PercentReporter that Zip registers, which has
// to live until the archive is closed.
void progressCallback(zip_t*, double fraction, void* ud) {
    static_cast<PercentReporter*>(ud)->report(fraction);
}

// Only * and ? make a mask. A name like a[1].txt counts as plain, though fnmatch would read its
// brackets as a set.
bool isWild(const std::string& s) {
    return s.find_first_of("*?") != std::string::npos;
}

// The files one FilesList item stands for: the file itself, or the files a mask matches
// in its folder (and below it when recursing); a folder stands for its files when recursing.
void expandItem(const std::string& item, bool recurse, std::vector<fs::path>& out) {
    // File system errors are not thrown: an item that is missing or cannot be read simply adds no
    // files.
    std::error_code ec;
    fs::path p(item);
    // Only the last part of the path may be a mask; the folder before it is taken literally. A
    // bare "*.txt" has no folder and searches the current one.
    if (isWild(p.filename().string())) {
        fs::path folder = p.parent_path().empty() ? fs::path(".") : p.parent_path();
        std::string mask = p.filename().string();
        // Tests the file name alone, ignoring case. It has its own error code, so one file that
        // cannot be examined does not end the walk, whose loops stop on ec.
        auto consider = [&](const fs::directory_entry& e) {
            std::error_code ec2;
            if (e.is_regular_file(ec2) &&
                fnmatch(mask.c_str(), e.path().filename().c_str(), FNM_CASEFOLD) == 0)
                out.push_back(e.path());
        };
        if (recurse) {
            for (fs::recursive_directory_iterator it(folder, ec), end; !ec && it != end;
                 it.increment(ec))
                consider(*it);
        } else {
            for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec))
                consider(*it);
        }
        return;
    }
    if (fs::is_directory(p, ec)) {
        if (!recurse) return;
        for (fs::recursive_directory_iterator it(p, ec), end; !ec && it != end; it.increment(ec))
            if (it->is_regular_file(ec)) out.push_back(it->path());
        return;
    }
    if (fs::is_regular_file(p, ec)) out.push_back(p);
}

// Without paths the bare file name is stored, so equal names from two folders share one entry.
// With paths the absolute name is stored without its leading slash: /data/a.txt becomes
// data/a.txt. Resolving it first removes any "..", which UnZip would refuse.
std::string storedName(const fs::path& file, bool storePaths) {
    if (!storePaths) return file.filename().string();
    std::error_code ec;
    fs::path abs = fs::weakly_canonical(fs::absolute(file, ec), ec);
    std::string s = abs.string();
    while (!s.empty() && s.front() == '/') s.erase(0, 1);
    return s;
}

// Folds A to Z and the Latin-1 capitals 0xC0 to 0xDE, whose small letters lie 32 higher: 0xC9
// becomes 0xE9. 0xD7 is the multiplication sign and has no small form. Other characters, Greek or
// Cyrillic for example, stay as they are.
char32_t foldCase(char16_t c) {
    if (c >= u'A' && c <= u'Z') return c + 32;
    if (c >= 0xC0 && c <= 0xDE && c != 0xD7) return c + 32;
    return c;
}

}  // namespace

bool sameTextIgnoringCase(const std::string& a, const std::string& b) {
    // Compared as UTF-16 because foldCase works on whole characters there; in UTF-8 an accented
    // letter is two bytes. Folding never changes the length, so unequal sizes settle it early.
    std::u16string x = com::utf8ToUtf16(a), y = com::utf8ToUtf16(b);
    if (x.size() != y.size()) return false;
    for (size_t i = 0; i < x.size(); ++i)
        if (foldCase(x[i]) != foldCase(y[i])) return false;
    return true;
}

namespace {

// Compares with the whole stored name. A * also crosses slashes, so "*.txt" takes "sub/a.txt",
// while the plain item "a.txt" does not.
bool matchesItem(const std::string& name, const std::string& item) {
    if (isWild(item)) return fnmatch(item.c_str(), name.c_str(), FNM_CASEFOLD) == 0;
    return sameTextIgnoringCase(name, item);
}

// Makes a prefix that names can be appended to: "" gives "./", "out" gives "out/", and "/" stays.
std::string withSlash(std::string folder) {
    if (folder.empty()) folder = ".";
    if (folder.back() != '/') folder += '/';
    return folder;
}

// Splits at both kinds of slash and keeps empty parts: "a/b/" gives "a", "b" and "". There is
// always at least one part, so callers may use back().
std::vector<std::string> splitPath(const std::string& name) {
    std::vector<std::string> parts;
    std::string cur;
    for (char c : name) {
        if (c == '/' || c == '\\') {
            parts.push_back(cur);
            cur.clear();
        } else {
            cur += c;
        }
    }
    parts.push_back(cur);
    return parts;
}

// Creates the folders of `rel` below `base`; false when one of them is a link or a file,
// which could send the entry somewhere else.
bool makeFolders(const std::string& base, const std::vector<std::string>& folders) {
    // base must already end in a slash, as withSlash leaves it, because the first folder is
    // appended directly.
    std::string path = base;
    for (const std::string& f : folders) {
        if (f.empty() || f == ".") continue;
        path += f;
        struct stat st;
        // lstat looks at a link itself and not at its target, so even a link to a folder is turned
        // down.
        if (::lstat(path.c_str(), &st) == 0) {
            if (!S_ISDIR(st.st_mode)) return false;
        } else if (::mkdir(path.c_str(), 0777) != 0 && errno != EEXIST) {
            fail(path + ": " + std::strerror(errno));
        }
        // Added only after the check, since with a trailing slash lstat would follow a link.
        path += '/';
    }
    return true;
}

}  // namespace

// True for names that could lead out of the destination: empty, starting with a slash, with a
// colon in second place as in "C:x", or with a ".." part. Only a whole part counts, so "a..b/c"
// passes.
bool unsafeEntryName(const std::string& name) {
    if (name.empty() || name.front() == '/' || name.front() == '\\') return true;
    if (name.size() >= 2 && name[1] == ':') return true;
    for (const std::string& part : splitPath(name))
        if (part == "..") return true;
    return false;
}

// Queues the files and lets closeArchive do the packing. libzip reads the sources only then, so
// they must still exist at that point. Returns the number of files queued; one listed twice counts
// twice but is stored once.
int ZipWriter::Zip() {
    std::vector<fs::path> files;
    for (const std::string& item : FilesList) expandItem(item, Recurse, files);
    // Emptied before the archive is opened, so a run that fails has used up the list as well.
    FilesList.clear();

    ZipPtr z = openArchive(ZipName, ZIP_CREATE);
    std::error_code ec;
    fs::path self = fs::weakly_canonical(fs::absolute(ZipName, ec), ec);
    int count = 0;
    for (const fs::path& f : files) {
        // Leaves out the archive itself, which a mask over its own folder would match. Both paths
        // are made absolute and resolved, so different spellings of one file compare equal.
        if (fs::weakly_canonical(fs::absolute(f, ec), ec) == self) continue;
        zip_source_t* src = zipLib().zip_source_file(z.get(), f.c_str(), 0, -1);
        if (!src) fail(f.string() + ": " + zipLib().zip_strerror(z.get()));
        zip_int64_t idx = zipLib().zip_file_add(z.get(), storedName(f, StorePaths).c_str(), src,
                                                ZIP_FL_OVERWRITE | ZIP_FL_ENC_UTF_8);
        // zip_file_add takes over the source only when it succeeds; after a failure it still has
        // to be freed here.
        if (idx < 0) {
            zipLib().zip_source_free(src);
            fail(f.string() + ": " + zipLib().zip_strerror(z.get()));
        }
        // Out of range levels are pulled in: 12 packs as 9, and -3 becomes 0, which stores the
        // file without compression.
        int level = std::clamp(PackLevel, 0, 9);
        if (level == 0)
            zipLib().zip_set_file_compression(z.get(), idx, ZIP_CM_STORE, 0);
        else
            zipLib().zip_set_file_compression(z.get(), idx, ZIP_CM_DEFLATE,
                                              static_cast<uint32_t>(level));
        // Traditional PKWARE encryption: the form every unzip tool reads with a password.
        if (!Password.empty() && zipLib().zip_file_set_encryption(z.get(), idx, ZIP_EM_TRAD_PKWARE,
                                                                  Password.c_str()) != 0)
            fail(ZipName + ": " + zipLib().zip_strerror(z.get()));
        ++count;
    }
    PercentReporter reporter(events);
    // Has to be registered before closeArchive, where the work happens. The step of 0.01 matches
    // the whole percents that the reporter passes on.
    zipLib().zip_register_progress_callback_with_state(z.get(), 0.01, progressCallback, nullptr,
                                                       &reporter);
    closeArchive(z, ZipName);
    if (events && events->zipComplete) events->zipComplete();
    return count;
}

// Names must match exactly, case included, and masks are not expanded, unlike in UnZip. Names not
// found are ignored; the result counts the entries deleted.
int ZipWriter::DeleteEntries() {
    std::vector<std::string> names = std::move(FilesList);
    FilesList.clear();
    ZipPtr z = openArchive(ZipName, 0);
    int count = 0;
    // zip_delete only marks an entry until the close and the numbers do not shift, so counting up
    // to the first n skips nothing.
    zip_int64_t n = zipLib().zip_get_num_entries(z.get(), 0);
    for (zip_int64_t i = 0; i < n; ++i) {
        const char* name =
            zipLib().zip_get_name(z.get(), static_cast<zip_uint64_t>(i), ZIP_FL_ENC_GUESS);
        if (name && std::find(names.begin(), names.end(), name) != names.end()) {
            if (zipLib().zip_delete(z.get(), static_cast<zip_uint64_t>(i)) != 0)
                fail(ZipName + ": " + zipLib().zip_strerror(z.get()));
            ++count;
        }
    }
    closeArchive(z, ZipName);
    return count;
}

// Adds one element for every entry, links and folders included, in libzip's order. UnZip uses
// positions in entries_ as entry numbers, so none may be left out or sorted.
void ZipReader::ReadZip() {
    entries_.clear();
    ZipPtr z = openArchive(ZipName, ZIP_RDONLY);
    zip_int64_t n = zipLib().zip_get_num_entries(z.get(), 0);
    for (zip_int64_t i = 0; i < n; ++i) {
        zip_stat_t st;
        zipLib().zip_stat_init(&st);
        if (zipLib().zip_stat_index(z.get(), static_cast<zip_uint64_t>(i), ZIP_FL_ENC_GUESS, &st) !=
            0)
            fail(ZipName + ": " + zipLib().zip_strerror(z.get()));
        ZipEntryInfo e;
        std::string name = st.name ? st.name : "";
        // "a/b.txt" splits into "a/" and "b.txt". "a/" leaves an empty file name, which marks a
        // folder.
        size_t cut = name.find_last_of("/\\");
        e.directory = cut == std::string::npos ? "" : name.substr(0, cut + 1);
        e.fileName = cut == std::string::npos ? name : name.substr(cut + 1);
        e.isDirectory = !name.empty() && e.fileName.empty();
        // libzip says in valid which fields it filled; the others are recorded as 0.
        e.dateTime = (st.valid & ZIP_STAT_MTIME) ? st.mtime : 0;
        e.compressedSize = (st.valid & ZIP_STAT_COMP_SIZE) ? st.comp_size : 0;
        e.uncompressedSize = (st.valid & ZIP_STAT_SIZE) ? st.size : 0;
        zip_uint8_t opsys = 0;
        zip_uint32_t attr = 0;
        // Entries made on Unix keep their mode in the upper 16 bits: 0xA1FF0000 gives octal
        // 120777, a link. For other systems those bits are not read as a mode.
        if (zipLib().zip_file_get_external_attributes(z.get(), static_cast<zip_uint64_t>(i), 0,
                                                      &opsys, &attr) == 0 &&
            opsys == ZIP_OPSYS_UNIX)
            e.isLink = S_ISLNK((attr >> 16) & 0xFFFF);
        entries_.push_back(std::move(e));
    }
}

namespace {

mode_t currentUmask() {
    // umask() tells the old value only while setting a new one, so the old one is put straight
    // back.
    mode_t m = ::umask(0);
    ::umask(m);
    return m;
}

// The mode an extracted file gets: what a new file of this user gets, less the write bits the
// entry did not have and plus its execute bits when asked to keep its attributes; never
// writable by others and never set-id, whatever the archive says.
mode_t extractedMode(bool retain, bool unixEntry, uint32_t entryMode) {
    const mode_t mask = currentUmask();
    mode_t mode = 0666;
    // An entry with no permission bits at all says nothing useful and gets the plain mode. With
    // umask 022, an entry of 0755 ends as 0755 and one of 0555 as 0555.
    if (retain && unixEntry && (entryMode & 0777)) {
        if (!(entryMode & 0222)) mode &= ~0222;
        if (entryMode & 0111) mode |= 0111;
    }
    return mode & ~mask & ~static_cast<mode_t>(S_IWOTH);
}

// Shifting by 20 divides by 1,048,576 and rounds down, so 1,572,864 bytes read as "1 MB".
std::string sizeText(uint64_t bytes) {
    return std::to_string(bytes >> 20) + " MB";
}

}  // namespace

// Works in two passes: the first chooses entries and adds up their claimed sizes, the second
// writes them. Returns the number of files written; folders and skipped entries are not counted.
int ZipReader::UnZip() {
    std::vector<std::string> wanted = std::move(FilesList);
    FilesList.clear();
    ReadZip();
    ZipPtr z = openArchive(ZipName, ZIP_RDONLY);
    // Set before any entry is opened, because zip_fopen_index decrypts with the default password.
    if (!Password.empty()) zipLib().zip_set_default_password(z.get(), Password.c_str());

    std::vector<size_t> chosen;
    uint64_t total = 0;
    for (size_t i = 0; i < entries_.size(); ++i) {
        const ZipEntryInfo& e = entries_[i];
        bool take = DoAll || std::any_of(wanted.begin(), wanted.end(), [&](const std::string& w) {
                        return matchesItem(e.fullName(), w);
                    });
        // Links and names that could lead elsewhere are passed over without an error, even under
        // DoAll.
        if (!take || e.isLink || unsafeEntryName(e.fullName())) continue;
        // What the directory claims is checked before anything is written.
        if (e.uncompressedSize > MaxEntrySize)
            fail(ZipName + ": " + e.fullName() + ": the entry is too large (" +
                 sizeText(e.uncompressedSize) + "; at most " + sizeText(MaxEntrySize) + ")");
        chosen.push_back(i);
        total += e.uncompressedSize;
        if (total > MaxTotalSize)
            fail(ZipName + ": the archive is too large to extract (more than " +
                 sizeText(MaxTotalSize) + ")");
    }

    // DestDir goes before RootDir; with both empty the files land in the current folder.
    std::string base = withSlash(DestDir.empty() ? RootDir : DestDir);
    std::error_code ec;
    fs::create_directories(base, ec);
    PercentReporter reporter(events);
    uint64_t done = 0;
    int count = 0;
    std::vector<char> buf(65536);
    for (size_t i : chosen) {
        const ZipEntryInfo& e = entries_[i];
        // With RecreateDirs "a/b.txt" gives the folder "a" and the leaf "b.txt"; without it only
        // "b.txt" is left.
        std::vector<std::string> parts = splitPath(RecreateDirs ? e.fullName() : e.fileName);
        std::string leaf = parts.back();
        parts.pop_back();
        if (!RecreateDirs) parts.clear();
        // An entry whose folder is blocked by a link or a file is skipped, and the run goes on.
        if (!makeFolders(base, parts)) continue;
        // A folder entry such as "a/" is finished here, as makeFolders has just created it.
        if (e.isDirectory || leaf.empty() || leaf == ".") continue;
        // Leaves out the same parts as makeFolders, so the path names the folder made there.
        std::string folder = base;
        for (const std::string& p : parts)
            if (!p.empty() && p != ".") folder += p + "/";

        zip_file_t* zf = zipLib().zip_fopen_index(z.get(), i, 0);
        if (!zf) fail(ZipName + ": " + e.fullName() + ": " + zipLib().zip_strerror(z.get()));
        // Closes the entry at the end of each pass or on an exception, in both cases before z
        // goes.
        std::unique_ptr<zip_file_t, int (*)(zip_file_t*)> zfOwner(zf, zipLib().zip_fclose);

        // Written beside the target and renamed over it once whole: a wrong password, a
        // damaged entry or a cap never leaves a half-written file or spoils the one there.
        platform::ReplacingFile out(folder + leaf);
        // Counts this entry alone, while done runs over all of them; each has its own cap.
        uint64_t written = 0;
        for (;;) {
            zip_int64_t got = zipLib().zip_fread(zf, buf.data(), buf.size());
            if (got < 0)
                fail(ZipName + ": " + e.fullName() + ": " + zipLib().zip_file_strerror(zf));
            if (got == 0) break;
            // An entry may inflate to far more than its directory said.
            written += static_cast<uint64_t>(got);
            done += static_cast<uint64_t>(got);
            if (written > MaxEntrySize)
                fail(ZipName + ": " + e.fullName() + ": the entry is too large (more than " +
                     sizeText(MaxEntrySize) + ")");
            if (done > MaxTotalSize)
                fail(ZipName + ": the archive is too large to extract (more than " +
                     sizeText(MaxTotalSize) + ")");
            out.write(buf.data(), static_cast<size_t>(got));
            // Skipped when the claimed total is 0, which would divide by zero.
            if (total) reporter.report(double(done) / double(total));
        }
        zip_uint8_t opsys = 0;
        zip_uint32_t attr = 0;
        const bool unixEntry =
            zipLib().zip_file_get_external_attributes(z.get(), i, 0, &opsys, &attr) == 0 &&
            opsys == ZIP_OPSYS_UNIX;
        // Mode and time are set before commit, so the file already has them when it appears under
        // its final name.
        out.setMode(extractedMode(RetainAttributes, unixEntry, (attr >> 16) & 0xFFFF));
        if (RetainAttributes && e.dateTime) out.setTimes(e.dateTime);
        out.commit();
        ++count;
    }
    // With a claimed total of 0 the loop reported nothing, so 100 percent is sent here.
    if (total == 0) reporter.report(1.0);
    if (events && events->unzipComplete) events->unzipComplete();
    return count;
}

}  // namespace cipher
