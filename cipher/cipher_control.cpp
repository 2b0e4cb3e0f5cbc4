/*
 * Turns late-bound COM calls into file encryption, ZIP work and checksums, and reports progress
 * and completion as events. Invoke checks the call kind and arguments, converts them to UTF-8
 * paths or single-byte text, runs the member and turns exceptions into HRESULTs. Archive members
 * set the properties of one writer and one reader that live as long as the control, so settings
 * stay from call to call unless a member sets them again. The file list of AddFiles, the pack
 * level and the recurse flag live in serverState, shared by all controls in the process.
 */
#include "cipher/cipher_control.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <ctime>

#include "cipher/crc32.h"
#include "cipher/encrypted_file.h"
#include "platform/com/cipher_ids.h"
#include "platform/conv.h"
#include "platform/errors.h"

namespace cipher {

using namespace com;
using namespace sealkid;

namespace {

// The names GetIDsOfNames resolves. A new entry also needs a case in Invoke, or calling it answers
// DISP_E_MEMBERNOTFOUND.
constexpr MemberName kMembers[] = {
    {DISPID_Visible, "Visible"},
    {DISPID_Active, "Active"},
    {DISPID_Enabled, "Enabled"},
    {DISPID_AboutBox, "AboutBox"},
    {DISPID_Compress, "Compress"},
    {DISPID_UnCompress, "UnCompress"},
    {DISPID_AddFile, "AddFile"},
    {DISPID_UnCompressDir, "UnCompressDir"},
    {DISPID_EncryptFile, "EncryptFile"},
    {DISPID_DeCryptFile, "DeCryptFile"},
    {DISPID_ViewFiles, "ViewFiles"},
    {DISPID_GetCRC32, "GetCRC32"},
    {DISPID_CreateZipFile, "CreateZipFile"},
    {DISPID_AddFiles, "AddFiles"},
    {DISPID_Pack, "Pack"},
    {DISPID_DeleteFiles, "DeleteFiles"},
    {DISPID_recurse, "recurse"},
};

// A member's arguments could not be taken: the caller's mistake, not the member's failure.
struct BadArguments {
    // Returned by Invoke as it is, without filling the exception details.
    HRESULT status;
};

// Checks the argument count once, on construction, so the accessors index args without a bounds
// check: an index must stay below the expected count. A failed conversion throws BadArguments,
// which ends the call before the member runs.
class Args {
  public:
    Args(const DISPPARAMS* p, uint32_t expected) : p_(p) {
        // A null parameter block counts as no arguments, which suits members that take none.
        uint32_t n = p ? p->count : 0;
        if (n != expected || (n && !p->args)) throw BadArguments{DISP_E_BADPARAMCOUNT};
    }
    // The text as the control uses it: single-byte Windows-1252.
    std::string ansi(uint32_t i) const {
        std::u16string s;
        if (!variantToString(p_->args[i], s)) throw BadArguments{DISP_E_TYPEMISMATCH};
        return utf16ToAnsi(s);
    }
    // A single-byte name as the file system wants it.
    std::string path(uint32_t i) const { return ansiToUtf8(ansi(i)); }
    bool boolean(uint32_t i) const {
        bool b;
        if (!variantToBool(p_->args[i], b)) throw BadArguments{DISP_E_TYPEMISMATCH};
        return b;
    }
    int32_t i4(uint32_t i) const {
        int32_t x;
        if (!variantToI4(p_->args[i], x)) throw BadArguments{DISP_E_TYPEMISMATCH};
        return x;
    }

  private:
    const DISPPARAMS* p_;
};

// A null result means the caller wants no value. Clearing first releases what the variant held, so
// Invoke can set an empty text and then replace it without a leak; the new string then belongs to
// the variant.
void setText(VARIANT* result, const std::string& ansiText) {
    if (!result) return;
    variantClear(*result);
    result->vt = VT_BSTR;
    result->bstrVal = sysAllocString(ansiToUtf16(ansiText));
}

void setBool(VARIANT* result, bool b) {
    if (!result) return;
    variantClear(*result);
    *result = variantFromBool(b);
}

// Gives the local time of day in the locale's format, without the date, or an empty text when the
// time cannot be converted.
std::string timeOfDay(std::time_t t) {
    struct tm parts;
    char text[64];
    if (!localtime_r(&t, &parts) || std::strftime(text, sizeof text, "%X", &parts) == 0) return {};
    return text;
}

}  // namespace

// One instance for the whole process, made on first use.
ServerState& serverState() {
    static ServerState state;
    return state;
}

Tsealk::Tsealk() : events_(*static_cast<IDispatch*>(this), DIID_IsealkEvents) {
    ++serverState().objects;
    CAlgorithmCBx.emplace_back(DCP_blowfish1.Algorithm(), &DCP_blowfish1);
    HAlgorithmCBx.emplace_back(DCP_sha11.Algorithm(), &DCP_sha11);
    // Sorted by name, so the index of Blowfish is known only after this and has to be searched
    // for.
    std::sort(CAlgorithmCBx.begin(), CAlgorithmCBx.end());
    std::sort(HAlgorithmCBx.begin(), HAlgorithmCBx.end());
    auto bf = std::find_if(CAlgorithmCBx.begin(), CAlgorithmCBx.end(),
                           [](const auto& e) { return e.first == "Blowfish"; });
    cipherIndex_ = bf == CAlgorithmCBx.end() ? 0 : size_t(bf - CAlgorithmCBx.begin());

    ServerState& s = serverState();
    // Each new control empties the shared list and sets the shared level back to 9, so what was
    // queued through an earlier control is gone. The recurse flag keeps its value.
    s.pendingFiles.clear();
    s.packLevel = 9;

    // These callbacks hold this, and the writer and reader point at archiveEvents_, so the control
    // must stay at one address for its whole life.
    archiveEvents_.percentDone = [this](int32_t p) {
        events_.fire(DISPID_onPercentDone, {variantFromI4(p)});
    };
    archiveEvents_.zipComplete = [this] { events_.fire(DISPID_OnCompressComplete); };
    archiveEvents_.unzipComplete = [this] { events_.fire(DISPID_OnUnCompressComplete); };
    VCLZip1.PackLevel = 9;
    VCLZip1.events = &archiveEvents_;
    VCLUnZip1.events = &archiveEvents_;
}

Tsealk::~Tsealk() {
    --serverState().objects;
}

ULONG Tsealk::Release() {
    // The count goes into a local because refs_ no longer exists after the delete.
    ULONG n = --refs_;
    if (n == 0) delete this;
    return n;
}

HRESULT Tsealk::QueryInterface(const GUID& iid, void** out) {
    if (!out) return E_POINTER;
    // IUnknown is answered with the IDispatch pointer: COM tells objects apart by that pointer, so
    // it must be the same on every query. The casts matter, as each base may sit at its own
    // address.
    if (iid == IID_IUnknown || iid == IID_IDispatch || iid == IID_Isealk) {
        *out = static_cast<IDispatch*>(this);
    } else if (iid == IID_IConnectionPointContainer) {
        *out = static_cast<IConnectionPointContainer*>(this);
    } else {
        *out = nullptr;
        return E_NOINTERFACE;
    }
    // Counted only on success; the caller owes one Release for it.
    AddRef();
    return S_OK;
}

HRESULT Tsealk::FindConnectionPoint(const GUID& iid, IConnectionPoint** out) {
    if (!out) return E_POINTER;
    if (iid != DIID_IsealkEvents) {
        *out = nullptr;
        return CONNECT_E_NOCONNECTION;
    }
    *out = &events_;
    // The caller receives a counted reference, as COM requires of a returned interface.
    events_.AddRef();
    return S_OK;
}

HRESULT Tsealk::GetIDsOfNames(const char16_t* const* names, uint32_t count, DISPID* ids) {
    return lookupNames(kMembers, names, count, ids);
}

// Property members are handled in the first switch and methods in the second. Unknown ids and
// kinds that do not fit the member answer DISP_E_MEMBERNOTFOUND.
HRESULT Tsealk::Invoke(DISPID id, uint16_t kind, DISPPARAMS* params, VARIANT* result,
                       EXCEPINFO* excep) {
    const bool get = kind & DISPATCH_PROPERTYGET;
    const bool put = kind & DISPATCH_PROPERTYPUT;
    // Late-bound callers may mark a method call as a property get, or as both, because the syntax
    // looks the same to them. Either is taken as a call.
    const bool call = (kind & DISPATCH_METHOD) || get;
    // Keep the control alive through a member whose events make the container let go of it.
    ComPtr<IDispatch> self(ComPtr<IDispatch>::attach(this));
    // attach takes the pointer without counting it, so this supplies the reference that self gives
    // back on leaving. That release may delete the control, so nothing may touch its members
    // afterwards.
    AddRef();
    try {
        switch (id) {
            case DISPID_Visible:
            case DISPID_Enabled: {
                bool& flag = id == DISPID_Visible ? Visible : Enabled;
                // Put is tested before get, so a call marked as both writes.
                if (put) {
                    flag = Args(params, 1).boolean(0);
                    return S_OK;
                }
                if (!get) return DISP_E_MEMBERNOTFOUND;
                // Built only for its check that no arguments came.
                Args(params, 0);
                setBool(result, flag);
                return S_OK;
            }
            case DISPID_Active:
                if (!get || put) return DISP_E_MEMBERNOTFOUND;
                Args(params, 0);
                // No window of its own ever holds the focus.
                setBool(result, false);
                return S_OK;
            default:
                break;
        }
        if (!call || put) return DISP_E_MEMBERNOTFOUND;
        switch (id) {
            case DISPID_AboutBox:
                Args(params, 0);
                AboutBox();
                return S_OK;
            case DISPID_Compress: {
                Args a(params, 3);
                Compress(a.path(0), a.path(1), a.ansi(2));
                return S_OK;
            }
            case DISPID_UnCompress: {
                Args a(params, 4);
                // Stands as the answer if the work below throws, in place of whatever the caller's
                // variant held.
                setText(result, "");
                setText(result, UnCompress(a.path(0), a.path(1), a.path(2), a.ansi(3)));
                return S_OK;
            }
            case DISPID_AddFile:
                AddFile(Args(params, 1).path(0));
                return S_OK;
            case DISPID_UnCompressDir:
                UnCompressDir(Args(params, 1).path(0));
                return S_OK;
            case DISPID_EncryptFile:
            case DISPID_DeCryptFile: {
                Args a(params, 2);
                setText(result, "");
                // The name stays single-byte text here, while the archive members and GetCRC32
                // take theirs through path as UTF-8.
                std::string name = a.ansi(0), key = a.ansi(1);
                setText(result,
                        id == DISPID_EncryptFile ? EncryptFile(name, key) : DeCryptFile(name, key));
                return S_OK;
            }
            case DISPID_ViewFiles:
                ViewFiles(Args(params, 1).path(0));
                return S_OK;
            case DISPID_GetCRC32: {
                Args a(params, 1);
                setText(result, "");
                setText(result, GetCRC32(a.path(0)));
                return S_OK;
            }
            case DISPID_CreateZipFile: {
                Args a(params, 2);
                CreateZipFile(a.path(0), a.ansi(1));
                return S_OK;
            }
            case DISPID_AddFiles:
                AddFiles(Args(params, 1).path(0));
                return S_OK;
            case DISPID_Pack:
                Pack(Args(params, 1).i4(0));
                return S_OK;
            case DISPID_DeleteFiles: {
                Args a(params, 3);
                DeleteFiles(a.path(0), a.ansi(1), a.path(2));
                return S_OK;
            }
            case DISPID_recurse:
                recurse(Args(params, 1).boolean(0));
                return S_OK;
            default:
                return DISP_E_MEMBERNOTFOUND;
        }
    } catch (const BadArguments& b) {
        // No C++ exception may leave Invoke, since a COM caller cannot handle one. Wrong arguments
        // answer their own status; failures inside a member answer E_UNEXPECTED with a
        // description.
        return b.status;
    } catch (const HabError& e) {
        return reportFailure(E_UNEXPECTED, e.description, excep);
    } catch (const std::exception& e) {
        return reportFailure(E_UNEXPECTED, e.what(), excep);
    } catch (...) {
        return reportFailure(E_UNEXPECTED, "Catastrophic failure", excep);
    }
}

TDCP_blockcipher& Tsealk::selectedCipher() {
    // at throws for an index outside the list, which Invoke reports as a failure.
    return *CAlgorithmCBx.at(cipherIndex_).second;
}

// The completion event is handed over as a callback, so encryptFile needs to know nothing about
// COM. DeCryptFile does the same with its own event.
std::string Tsealk::EncryptFile(const std::string& fileName, const std::string& key) {
    return encryptFile(selectedCipher(), fileName, key,
                       [this] { events_.fire(DISPID_OnEncryptComplete); });
}

std::string Tsealk::DeCryptFile(const std::string& fileName, const std::string& key) {
    return decryptFile(selectedCipher(), fileName, key,
                       [this] { events_.fire(DISPID_OnUnEncryptComplete); });
}

void Tsealk::Compress(const std::string& fileName, const std::string&,
                      const std::string& password) {
    // The files come from earlier AddFile calls. The level is set again because CreateZipFile uses
    // the same writer and may have left another one; the value given to Pack plays no part here.
    VCLZip1.DoProcessMessages = true;
    VCLZip1.ZipName = fileName;
    VCLZip1.Password = password;
    VCLZip1.StorePaths = true;
    VCLZip1.PackLevel = 9;
    VCLZip1.Zip();
}

std::string Tsealk::UnCompress(const std::string& fileName, const std::string& directory,
                               const std::string& pattern, const std::string& password) {
    // The root is the archive's own folder: "/data/in/a.zip" gives "/data/in", and a bare "a.zip"
    // gives an empty text.
    size_t cut = fileName.rfind('/');
    std::string root = cut == std::string::npos ? "" : fileName.substr(0, cut);
    VCLUnZip1.Password = password;
    VCLUnZip1.ZipName = fileName;
    // Must run before entries() is used, and after ZipName is set.
    VCLUnZip1.ReadZip();
    for (const ZipEntryInfo& e : VCLUnZip1.entries()) {
        // Lets a caller name a file without its folder. For "readme.txt" and the entry
        // "docs/ReadMe.txt" this queues "docs/readme.txt", which UnZip matches regardless of case.
        // Only the first such file is taken.
        if (!e.isDirectory && sameTextIgnoringCase(e.fileName, pattern)) {
            VCLUnZip1.FilesList.push_back(e.directory + pattern);
            break;
        }
    }
    // The pattern is queued as given too, so wildcards such as "*.txt" and full names with a
    // folder also work.
    VCLUnZip1.FilesList.push_back(pattern);
    // With DoAll set, the list just built would be ignored.
    VCLUnZip1.DoAll = false;
    VCLUnZip1.DestDir = directory;
    VCLUnZip1.RecreateDirs = true;
    VCLUnZip1.RootDir = root;
    VCLUnZip1.RetainAttributes = true;
    // Entries that UnZip skips are not counted, so the number can be lower than the number of
    // matches.
    int count = VCLUnZip1.UnZip();
    return conv::str(count) + " file(s) un-compressed";
}

void Tsealk::AddFile(const std::string& fileName) {
    // Queues on this control's own writer, unlike AddFiles, whose list all controls share.
    VCLZip1.FilesList.push_back(fileName);
}

void Tsealk::UnCompressDir(const std::string& directory) {
    VCLUnZip1.DestDir = directory;
}

void Tsealk::ViewFiles(const std::string& fileName) {
    VCLUnZip1.ZipName = fileName;
    VCLUnZip1.RecreateDirs = false;
    VCLUnZip1.ReadZip();
    for (const ZipEntryInfo& e : VCLUnZip1.entries()) {
        // Fires once per entry, folders included. Sizes travel as doubles, which hold whole
        // numbers exactly up to 2^53.
        events_.fire(
            DISPID_OnPopulate,
            {variantFromUtf8(e.fullName()), variantFromUtf8(timeOfDay(e.dateTime)),
             variantFromR8(double(e.uncompressedSize)), variantFromR8(double(e.compressedSize))});
    }
}

std::string Tsealk::GetCRC32(const std::string& fileName) {
    // Read-only access is enough to checksum, so read-only files answer too. A file that
    // cannot be read answers no text rather than the checksum of an empty file.
    int fd = ::open(fileName.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return "";
    struct stat st;
    // Refuses folders, devices and pipes. The non-blocking open matters here: opening a pipe
    // without a writer would otherwise wait and never reach this check.
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        return "";
    }
    uint32_t crc = 0;
    std::vector<uint8_t> buf(1 << 16);
    for (;;) {
        ssize_t n = ::read(fd, buf.data(), buf.size());
        // A signal interrupted the read before any data came, so it is simply repeated.
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            ::close(fd);
            return "";
        }
        if (n == 0) break;
        // The checksum of one chunk is the start value for the next, so the 64 KiB buffer size
        // does not affect the result.
        crc = crc32::update(crc, buf.data(), static_cast<size_t>(n));
    }
    ::close(fd);
    std::string hex = conv::hex(crc);
    // A 32-bit value has at most 8 hex digits, so the subtraction cannot wrap. CBF43926 becomes
    // 0000CBF43926.
    return std::string(12 - hex.size(), '0') + hex;
}

void Tsealk::CreateZipFile(const std::string& fileName, const std::string& password) {
    ServerState& s = serverState();
    VCLZip1.ZipName = fileName;
    VCLZip1.Password = password;
    VCLZip1.PackLevel = s.packLevel;
    VCLZip1.Recurse = s.recurse;
    // Paths are stored whenever subfolders are walked, so files of the same name from different
    // folders stay apart.
    VCLZip1.StorePaths = s.recurse;
    // Added to whatever AddFile has queued on this control, so both lists go into the archive.
    for (const std::string& f : s.pendingFiles) VCLZip1.FilesList.push_back(f);
    VCLZip1.Zip();
    // Reached only when Zip returns; if it throws, the shared list stays as it was.
    s.pendingFiles.clear();
}

void Tsealk::AddFiles(const std::string& files) {
    // The text is kept as one item, and a mask in it is expanded only when Zip runs.
    serverState().pendingFiles.push_back(files);
}

void Tsealk::Pack(int32_t value) {
    // Used by the next CreateZipFile or DeleteFiles of any control, until another Pack or a new
    // control changes it.
    serverState().packLevel = value;
}

void Tsealk::DeleteFiles(const std::string& fileName, const std::string& password,
                         const std::string& entry) {
    ServerState& s = serverState();
    VCLUnZip1.ZipName = fileName;
    VCLUnZip1.RecreateDirs = false;
    VCLUnZip1.ReadZip();
    VCLZip1.ZipName = fileName;
    VCLZip1.Password = password;
    VCLZip1.PackLevel = s.packLevel;
    // The name must match in full, folder and letter case included, unlike the looser match in
    // UnCompress. "a.txt" does not select "docs/a.txt".
    for (const ZipEntryInfo& e : VCLUnZip1.entries())
        if (e.fullName() == entry) VCLZip1.FilesList.push_back(e.fullName());
    VCLZip1.DeleteEntries();
}

void Tsealk::recurse(bool value) {
    // Takes effect at the next CreateZipFile, where it decides both walking subfolders and storing
    // paths.
    serverState().recurse = value;
}

void Tsealk::AboutBox() {
    // The library shows no window: the container's sink gets the request under the
    // member's own id and shows its about window, if it has one.
    events_.fire(DISPID_AboutBox);
}

}  // namespace cipher
