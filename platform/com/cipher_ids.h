// The identity of the file cipher control: class, interfaces and dispatch ids.
#pragma once
// Identity of the file cipher control in sealkit1: what the program and the library must
// agree on to find the class and call its members.
#include "platform/com/com.h"

namespace sealkid {

// {72848A2D-CCB0-4539-9394-5916962A6A6F}, version 1.0
inline constexpr com::GUID LIBID_sealkit1 = {
    0x72848A2D, 0xCCB0, 0x4539, {0x93, 0x94, 0x59, 0x16, 0x96, 0x2A, 0x6A, 0x6F}};
// {E5BE6517-257D-4433-AD36-538C4CAED8A1}
inline constexpr com::GUID CLSID_sealk = {
    0xE5BE6517, 0x257D, 0x4433, {0xAD, 0x36, 0x53, 0x8C, 0x4C, 0xAE, 0xD8, 0xA1}};
// {9DF6D79C-4D02-44EE-882A-FFC52039BF3E}
inline constexpr com::GUID IID_Isealk = {
    0x9DF6D79C, 0x4D02, 0x44EE, {0x88, 0x2A, 0xFF, 0xC5, 0x20, 0x39, 0xBF, 0x3E}};
// {C8B934F7-2086-4CEC-85C9-E09D5EF2C1CC}
inline constexpr com::GUID DIID_IsealkEvents = {
    0xC8B934F7, 0x2086, 0x4CEC, {0x85, 0xC9, 0xE0, 0x9D, 0x5E, 0xF2, 0xC1, 0xCC}};

inline constexpr char kProgId[] = "sealkit1.sealk";
inline constexpr char kLibraryFile[] = "libsealkit1.so";

// Members of Isealk.
enum : com::DISPID {
    DISPID_Visible = 1,
    DISPID_CreateZipFile = 0x2,
    DISPID_AddFiles = 0x3,
    DISPID_Pack = 0x4,
    DISPID_DeleteFiles = 0x5,
    DISPID_recurse = 0x6,
    DISPID_Active = 9,
    DISPID_Compress = 0xF,
    DISPID_UnCompress = 0x10,
    DISPID_AddFile = 0x11,
    DISPID_UnCompressDir = 0x12,
    DISPID_EncryptFile = 0x14,
    DISPID_DeCryptFile = 0x15,
    DISPID_ViewFiles = 0x1A,
    DISPID_GetCRC32 = 0x1B,
    DISPID_Enabled = -514,
    // Also raised on the container's event sink: the control shows no window, the
    // container shows its about box when asked.
    DISPID_AboutBox = -552,
};

// Events of IsealkEvents.
enum : com::DISPID {
    DISPID_OnCompressComplete = 7,
    DISPID_onPercentDone = 8,
    DISPID_OnUnCompressComplete = 9,
    DISPID_OnEncryptComplete = 0xB,
    DISPID_OnUnEncryptComplete = 0xC,
    DISPID_OnPopulate = 0xD,
};

}  // namespace sealkid
