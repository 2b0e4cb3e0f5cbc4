// The control as the program meets it: libsealkit1.so loaded by path, one `sealk` from its
// class factory, every member called late-bound by id and by name, events on a sink.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <map>

#include "control_fixture.h"

namespace fs = std::filesystem;
using namespace com;
using namespace sealkid;
using testutil::readFile;
using testutil::writeFile;

namespace {

// Drives the cipher control across its library boundary, first through the raw entry points and
// class factory, then through IDispatch on the object that ControlTest creates and connects to a
// sink. Calls carry UTF-8 text in; a status, an answer text and an error text come back, while
// completion events collect in the fixture's log. A wrong pass phrase is an ordinary answer with
// status S_OK, whereas a file that cannot be processed gives E_UNEXPECTED. The last test repeats
// the round trip through SealkHost, which needs neither the fixture nor a sink.
TEST(ServerLibrary, ExportsItsEntryPointsAndRefusesOtherClasses) {
    std::string error;
    auto lib = ServerLibrary::load(SEALKIT1_PATH, &error);
    ASSERT_TRUE(lib) << error;
    for (const char* name :
         {"DllRegisterServer", "DllUnregisterServer", "DllGetClassObject", "DllCanUnloadNow"})
        EXPECT_NE(lib->symbol(name), nullptr) << name;
    auto reg = reinterpret_cast<DllRegisterServerFn>(lib->symbol("DllRegisterServer"));
    auto unreg = reinterpret_cast<DllRegisterServerFn>(lib->symbol("DllUnregisterServer"));
    EXPECT_EQ(reg(), S_OK);
    EXPECT_EQ(unreg(), S_OK);

    // An interface id is passed where a class id belongs, so the library must refuse it. The
    // refused request must not count as a use either: the library still reports that it can be
    // unloaded.
    ComPtr<IClassFactory> f;
    EXPECT_EQ(lib->getClassObject(IID_Isealk, f), CLASS_E_CLASSNOTAVAILABLE);
    EXPECT_EQ(lib->canUnloadNow(), S_OK);
    {
        // The inner block bounds the object's life. While a reference exists the library answers
        // S_FALSE to an unload query, and once the pointers release at the closing brace it must
        // answer S_OK again.
        ComPtr<IDispatch> obj;
        ASSERT_EQ(lib->createInstance(CLSID_sealk, obj), S_OK);
        EXPECT_EQ(lib->canUnloadNow(), S_FALSE);
        ComPtr<IUnknown> asIsealk;
        EXPECT_EQ(obj->QueryInterface(IID_Isealk, asIsealk.putVoid()), S_OK);
        ComPtr<IUnknown> other;
        EXPECT_EQ(obj->QueryInterface(IID_IClassFactory, other.putVoid()), E_NOINTERFACE);
    }
    EXPECT_EQ(lib->canUnloadNow(), S_OK);

    // A failed load shows twice: the returned pointer is empty and the reason is written to the
    // error string.
    EXPECT_FALSE(ServerLibrary::load("/nonexistent/libsealkit1.so", &error));
    EXPECT_FALSE(error.empty());
}

TEST_F(ControlTest, PropertiesAnswerByIdAndByName) {
    VARIANT r;
    // The same variant receives several results below, so it has to start out as a valid empty
    // one.
    variantInit(r);
    EXPECT_EQ(invokeDispatch(obj(), DISPID_Enabled, DISPATCH_PROPERTYGET, {}, &r).status, S_OK);
    EXPECT_EQ(r.vt, VT_BOOL);
    EXPECT_EQ(r.boolVal, VARIANT_TRUE);
    // Any non-zero value enables.
    EXPECT_EQ(invokeDispatch(obj(), DISPID_Enabled, DISPATCH_PROPERTYPUT, {variantFromBool(false)})
                  .status,
              S_OK);
    // The name is in lower case here although the member is listed as Enabled: lookup by name
    // ignores case. It also reads what was just put by id, so both routes reach the same property.
    EXPECT_EQ(invokeByName(obj(), "enabled", DISPATCH_PROPERTYGET, {}, &r).status, S_OK);
    EXPECT_EQ(r.boolVal, VARIANT_FALSE);
    EXPECT_EQ(
        invokeDispatch(obj(), DISPID_Enabled, DISPATCH_PROPERTYPUT, {variantFromI4(5)}).status,
        S_OK);
    invokeDispatch(obj(), DISPID_Enabled, DISPATCH_PROPERTYGET, {}, &r);
    // The 5 put above reads back as VARIANT_TRUE, which is -1 in COM, so the property holds a
    // truth value and not the number it was given.
    EXPECT_EQ(r.boolVal, VARIANT_TRUE);

    invokeByName(obj(), "Visible", DISPATCH_PROPERTYPUT, {variantFromBool(true)});
    invokeDispatch(obj(), DISPID_Visible, DISPATCH_PROPERTYGET, {}, &r);
    EXPECT_EQ(r.boolVal, VARIANT_TRUE);
    // Active can be read but not written. A put on it gets the same answer as an id that does not
    // exist, although the get with that id succeeds.
    EXPECT_EQ(invokeDispatch(obj(), DISPID_Active, DISPATCH_PROPERTYGET, {}, &r).status, S_OK);
    EXPECT_EQ(r.vt, VT_BOOL);
    EXPECT_EQ(
        invokeDispatch(obj(), DISPID_Active, DISPATCH_PROPERTYPUT, {variantFromBool(true)}).status,
        DISP_E_MEMBERNOTFOUND);
    variantClear(r);
}

TEST_F(ControlTest, EveryMemberNameMapsToItsId) {
    // Callers may have these numbers built in, so a changed id breaks them even if the name still
    // resolves. The negative ones are the standard COM ids for Enabled and AboutBox; the positive
    // ones belong to this control and have gaps.
    const std::map<std::string, DISPID> members = {
        {"Visible", 1},         {"Active", 9},         {"Enabled", -514},   {"AboutBox", -552},
        {"Compress", 0xF},      {"UnCompress", 0x10},  {"AddFile", 0x11},   {"UnCompressDir", 0x12},
        {"EncryptFile", 0x14},  {"DeCryptFile", 0x15}, {"ViewFiles", 0x1A}, {"GetCRC32", 0x1B},
        {"CreateZipFile", 0x2}, {"AddFiles", 0x3},     {"Pack", 0x4},       {"DeleteFiles", 0x5},
        {"recurse", 0x6}};
    for (const auto& [name, id] : members) {
        std::u16string w = utf8ToUtf16(name);
        const char16_t* names[] = {w.c_str()};
        // Cleared for each name, so an id left over from the previous round cannot pass for an
        // answer.
        DISPID got = 0;
        EXPECT_EQ(obj()->GetIDsOfNames(names, 1, &got), S_OK) << name;
        EXPECT_EQ(got, id) << name;
    }
    const char16_t* unknown[] = {u"Decrypt"};
    DISPID got = 0;
    EXPECT_EQ(obj()->GetIDsOfNames(unknown, 1, &got), DISP_E_UNKNOWNNAME);
    // Three ways to call wrongly, each with its own status: an id that no member has, one argument
    // where EncryptFile takes two, and a text for Pack that cannot be converted to the type it
    // wants.
    EXPECT_EQ(invokeDispatch(obj(), 0x77, DISPATCH_METHOD, {}).status, DISP_E_MEMBERNOTFOUND);
    EXPECT_EQ(callDispatch(obj(), DISPID_EncryptFile, {"only one"}).status, DISP_E_BADPARAMCOUNT);
    EXPECT_EQ(invokeDispatch(obj(), DISPID_Pack, DISPATCH_METHOD, {variantFromUtf8("x")}).status,
              DISP_E_TYPEMISMATCH);
}

TEST_F(ControlTest, EncryptAndDecryptThroughDispatch) {
    fs::path p = dir_ / "Kristall \xC3\xA9.hbr";  // a name with a Windows-1252 letter
    auto plain = testutil::pattern(10000);
    writeFile(p, plain);

    // The path travels as UTF-8 into a UTF-16 string, and the control must still find the file on
    // disk by its accented name.
    CallResult r = callDispatch(obj(), DISPID_EncryptFile, {p.string(), "MT7RW"});
    EXPECT_EQ(r.status, S_OK);
    EXPECT_EQ(r.text, "success");
    // Encryption puts 32 bytes in front of the data and adds no padding, so 10000 bytes become
    // 10032.
    EXPECT_EQ(readFile(p).size(), plain.size() + 32);
    EXPECT_EQ(events_.count(DISPID_OnEncryptComplete), 1);

    // The status alone does not tell whether decryption worked: a wrong pass phrase still gives
    // S_OK, and the caller has to compare the text.
    r = callDispatch(obj(), DISPID_DeCryptFile, {p.string(), "wrong"});
    EXPECT_EQ(r.status, S_OK);
    EXPECT_EQ(r.text, "Bad Key");

    // The program's way: no result wanted.
    VARIANT none;
    (void)none;
    EXPECT_EQ(invokeDispatch(obj(), DISPID_DeCryptFile, DISPATCH_METHOD,
                             {variantFromUtf8(p.string()), variantFromUtf8("MT7RW")}, nullptr)
                  .status,
              S_OK);
    EXPECT_EQ(readFile(p), plain);
    // Two decryptions have run by now, and the count of one shows that the attempt with the wrong
    // pass phrase raised no completion event.
    EXPECT_EQ(events_.count(DISPID_OnUnEncryptComplete), 1);

    // This only seals the file again for the call by name; its answer is overwritten, and the
    // final comparison with the plain bytes covers both steps.
    r = callDispatch(obj(), DISPID_EncryptFile, {p.string(), "MT7RW"});
    r = invokeByName(obj(), "decryptfile", DISPATCH_METHOD,
                     {variantFromUtf8(p.string()), variantFromUtf8("MT7RW")});
    EXPECT_EQ(r.status, S_OK);
    EXPECT_EQ(readFile(p), plain);
}

TEST_F(ControlTest, FailureAnswersUnexpectedWithTheMessage) {
    // Unlike a wrong pass phrase, a missing file fails the call itself: the message arrives in the
    // error field and the answer text stays empty.
    CallResult r = callDispatch(obj(), DISPID_EncryptFile, {(dir_ / "missing.hbr").string(), "k"});
    EXPECT_EQ(r.status, E_UNEXPECTED);
    EXPECT_FALSE(r.error.empty());
    EXPECT_EQ(r.text, "");
    fs::path shortFile = dir_ / "short.hbr";
    // 20 bytes cannot hold the 32-byte head, so there is nothing to check a pass phrase against.
    // The call fails instead of answering "Bad Key" and leaves the file alone.
    writeFile(shortFile, testutil::pattern(20));
    r = callDispatch(obj(), DISPID_DeCryptFile, {shortFile.string(), "k"});
    EXPECT_EQ(r.status, E_UNEXPECTED);
    EXPECT_EQ(readFile(shortFile), testutil::pattern(20));
}

TEST_F(ControlTest, PassPhraseIsHashedFromItsWindows1252Bytes) {
    fs::path a = dir_ / "a", b = dir_ / "b";
    auto plain = testutil::pattern(64);
    writeFile(a, plain);
    writeFile(b, plain);
    // Two characters outside the code page both become "?", so both give one key.
    callDispatch(obj(), DISPID_EncryptFile, {a.string(), "key\xE4\xB8\xAD"});
    callDispatch(obj(), DISPID_EncryptFile, {b.string(), "key\xE6\x97\xA5"});
    EXPECT_EQ(readFile(a), readFile(b));
    // The fixture made with the Windows-1252 bytes of "Kristall-é€" opens with that text.
    fs::path fx = dir_ / "fx";
    // Decryption rewrites the file in place, so the test works on a copy and the shared fixture
    // stays sealed for other tests.
    fs::copy_file(fs::path(HABITOR_TEST_DATA) / "cipher" / "plain_kristall.enc", fx);
    EXPECT_EQ(
        callDispatch(obj(), DISPID_DeCryptFile, {fx.string(), "Kristall-\xC3\xA9\xE2\x82\xAC"})
            .text,
        "success");
    EXPECT_EQ(readFile(fx), readFile(fs::path(HABITOR_TEST_DATA) / "cipher" / "plain.bin"));
}

TEST_F(ControlTest, GetCrc32OfFiles) {
    fs::path abc = dir_ / "abc", empty = dir_ / "empty";
    writeFile(abc, {'a', 'b', 'c'});
    writeFile(empty, {});
    // The answer has twelve characters: four zeros, then the eight hex digits of the CRC-32, which
    // is 352441C2 for "abc". An empty file gives twelve zeros and so differs from an unreadable
    // one, which gives an empty text with status S_OK.
    EXPECT_EQ(callDispatch(obj(), DISPID_GetCRC32, {abc.string()}).text, "0000352441C2");
    EXPECT_EQ(callDispatch(obj(), DISPID_GetCRC32, {empty.string()}).text, "000000000000");
    CallResult missing = callDispatch(obj(), DISPID_GetCRC32, {(dir_ / "none").string()});
    EXPECT_EQ(missing.status, S_OK);
    EXPECT_EQ(missing.text, "");
    // Opening a pipe for reading normally waits for a writer, and none exists here. If the control
    // did not turn the pipe away, this call would hang instead of failing.
    ASSERT_EQ(::mkfifo((dir_ / "pipe").c_str(), 0600), 0);
    EXPECT_EQ(callDispatch(obj(), DISPID_GetCRC32, {(dir_ / "pipe").string()}).text, "");
    // A read-only file is checksummed as well.
    fs::permissions(abc, fs::perms::owner_read, fs::perm_options::replace);
    EXPECT_EQ(callDispatch(obj(), DISPID_GetCRC32, {abc.string()}).text, "0000352441C2");
}

TEST_F(ControlTest, EventsStopWhenTheSinkDisconnectsAndAboutReachesTheHost) {
    // The control shows no window of its own here: the request reaches the host as an event
    // carrying the method's own id.
    EXPECT_EQ(invokeDispatch(obj(), DISPID_AboutBox, DISPATCH_METHOD, {}).status, S_OK);
    EXPECT_EQ(events_.count(DISPID_AboutBox), 1);
    // One sink at a time.
    auto second = EventSink::create(nullptr, DIID_IsealkEvents);
    uint32_t cookie2 = 0;
    // The fixture's sink still holds the single connection, so the second one is refused.
    // Disconnecting below uses the first sink's cookie.
    EXPECT_EQ(connectEvents(obj(), DIID_IsealkEvents, second.get(), cookie2),
              CONNECT_E_ADVISELIMIT);
    ASSERT_EQ(disconnectEvents(obj(), DIID_IsealkEvents, cookie_), S_OK);
    fs::path p = dir_ / "x";
    writeFile(p, {1, 2, 3});
    // Encryption must work with nobody listening. It is the first one in this test, so a count of
    // zero means that no event reached the old sink.
    EXPECT_EQ(callDispatch(obj(), DISPID_EncryptFile, {p.string(), "k"}).text, "success");
    EXPECT_EQ(events_.count(DISPID_OnEncryptComplete), 0);
    // The cookie has been used up, and without this TearDown would disconnect it a second time.
    connected_ = false;
}

}  // namespace

#include "platform/com/cipher_host.h"

namespace {

TEST(SealkHost, ProgramSideHelperEncryptsAndDecrypts) {
    std::string error;
    auto host = sealkid::SealkHost::load(SEALKIT1_PATH, &error);
    ASSERT_TRUE(host) << error;
    testutil::TempDir dir;
    fs::path p = dir / "doc.hbr";
    auto plain = testutil::pattern(4321);
    writeFile(p, plain);
    EXPECT_EQ(host->encryptFile(p.string(), sealkid::kDefaultPassPhrase).text, "success");
    // A file sealed by an independent implementation under the default pass phrase opens.
    EXPECT_EQ(host->decryptFile(p.string(), sealkid::kDefaultPassPhrase).text, "success");
    EXPECT_EQ(readFile(p), plain);
    fs::path fx = dir / "fx.hbr";
    fs::copy_file(fs::path(HABITOR_TEST_DATA) / "cipher" / "plain_MT7RW.enc", fx);
    EXPECT_EQ(host->decryptFile(fx.string(), sealkid::kDefaultPassPhrase).text, "success");
    EXPECT_EQ(readFile(fx), readFile(fs::path(HABITOR_TEST_DATA) / "cipher" / "plain.bin"));
    // The folder already ends in a slash, and the result must not contain two.
    EXPECT_EQ(sealkid::SealkHost::libraryBeside("/opt/habitor/"), "/opt/habitor/libsealkit1.so");
    EXPECT_FALSE(sealkid::SealkHost::load("/nonexistent.so", &error));
}

}  // namespace
