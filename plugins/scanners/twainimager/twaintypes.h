/*
 * Supplies the vocabulary for calls through DSMENTRYPROC. A call names its origin and destination
 * and says what it wants by a data group, a data argument type and a message; the data pointer
 * leads to the structure that goes with the type, such as TW_EVENT for DAT_EVENT. The return code
 * tells how the call went. Field order, widths and packing are a binary contract with the other
 * side, so changing them breaks the exchange even though the code still compiles.
 */
#pragma once

#include <win32types.h>

#include <cstdint>

// The TWAIN data types, structures and codes this driver exchanges with a
// source manager, laid out as the TWAIN standard lays them out (two-byte
// packing) so that they pass to a real source manager unchanged.

using TW_INT16 = std::int16_t;
using TW_INT32 = std::int32_t;
using TW_UINT16 = std::uint16_t;
using TW_UINT32 = std::uint32_t;
using TW_BOOL = std::uint16_t;
using TW_HANDLE = HANDLE;
using TW_MEMREF = void*;
using TW_STR32 = char[34];

#pragma pack(push, 2)

// A fixed-point number, Whole + Frac / 65536: 300.5 is Whole 300 and Frac 32768. Frac always adds,
// so -0.5 is Whole -1 and Frac 32768.
struct TW_FIX32
{
    TW_INT16 Whole;
    TW_UINT16 Frac;
};

struct TW_VERSION
{
    TW_UINT16 MajorNum;
    TW_UINT16 MinorNum;
    TW_UINT16 Language;
    TW_UINT16 Country;
    TW_STR32 Info;
};

// 4 + 42 + 2 + 2 + 4 + 3 * 34 = 156 bytes. SupportedGroups lies at offset 50; natural alignment
// would move it to 52, which is why the packing matters.
struct TW_IDENTITY
{
    TW_UINT32 Id;
    TW_VERSION Version;
    TW_UINT16 ProtocolMajor;
    TW_UINT16 ProtocolMinor;
    TW_UINT32 SupportedGroups;
    TW_STR32 Manufacturer;
    TW_STR32 ProductFamily;
    TW_STR32 ProductName;
};
using pTW_IDENTITY = TW_IDENTITY*;

// The reason behind a TWRC_FAILURE, asked for separately with DAT_STATUS.
struct TW_STATUS
{
    TW_UINT16 ConditionCode;
    TW_UINT16 Reserved;
};

// ConType tells how to read the memory behind hContainer: for TWON_ONEVALUE it holds a
// TW_ONEVALUE. The handle must be locked to reach it.
struct TW_CAPABILITY
{
    TW_UINT16 Cap;
    TW_UINT16 ConType;
    TW_HANDLE hContainer;
};

// Item is 32 bits wide whatever ItemType says; a TWTY_INT16 of -1 is 0xFFFF in its low half and
// needs narrowing to 16 bits before it reads as negative.
struct TW_ONEVALUE
{
    TW_UINT16 ItemType;
    TW_UINT32 Item;
};

struct TW_USERINTERFACE
{
    TW_BOOL ShowUI;
    TW_BOOL ModalUI;
    TW_HANDLE hParent;
};

// pEvent points to the window message passed in; TWMessage is the source's answer, MSG_NULL when
// it has nothing to say.
struct TW_EVENT
{
    TW_MEMREF pEvent;
    TW_UINT16 TWMessage;
};

// Only the first SamplesPerPixel entries of BitsPerSample count. BitsPerPixel is the total: three
// samples of 8 bits make 24.
struct TW_IMAGEINFO
{
    TW_FIX32 XResolution;
    TW_FIX32 YResolution;
    TW_INT32 ImageWidth;
    TW_INT32 ImageLength;
    TW_INT16 SamplesPerPixel;
    TW_INT16 BitsPerSample[8];
    TW_INT16 BitsPerPixel;
    TW_BOOL Planar;
    TW_INT16 PixelType;
    TW_UINT16 Compression;
};

// Count is unsigned, so a source that reports -1 for an unknown number of further images shows up
// as 65535; only zero means that none are left.
struct TW_PENDINGXFERS
{
    TW_UINT16 Count;
    TW_UINT32 EOJ;
};

#pragma pack(pop)

// Both structures are free of handles, so their sizes hold for 32-bit and 64-bit builds alike.
static_assert(sizeof(TW_IDENTITY) == 156, "TW_IDENTITY must keep the standard's layout");
static_assert(sizeof(TW_ONEVALUE) == 6, "TW_ONEVALUE must keep the standard's layout");

// The source manager's entry point.
#if defined(Q_OS_WIN)
#define TW_CALLINGSTYLE __stdcall
#else
#define TW_CALLINGSTYLE
#endif
using DSMENTRYPROC = TW_UINT16(TW_CALLINGSTYLE*)(pTW_IDENTITY origin, pTW_IDENTITY destination,
                                                 TW_UINT32 group, TW_UINT16 dataType, TW_UINT16 message,
                                                 TW_MEMREF data);

// Data groups.
constexpr TW_UINT32 DG_CONTROL = 0x1;
constexpr TW_UINT32 DG_IMAGE = 0x2;
// The application speaks TWAIN 2.
constexpr TW_UINT32 DF_APP2 = 0x20000000;

// Data argument types.
constexpr TW_UINT16 DAT_CAPABILITY = 0x1;
constexpr TW_UINT16 DAT_EVENT = 0x2;
constexpr TW_UINT16 DAT_IDENTITY = 0x3;
constexpr TW_UINT16 DAT_PARENT = 0x4;
constexpr TW_UINT16 DAT_PENDINGXFERS = 0x5;
constexpr TW_UINT16 DAT_STATUS = 0x8;
constexpr TW_UINT16 DAT_USERINTERFACE = 0x9;
constexpr TW_UINT16 DAT_IMAGEINFO = 0x101;
constexpr TW_UINT16 DAT_IMAGENATIVEXFER = 0x104;

// Messages.
constexpr TW_UINT16 MSG_NULL = 0x0;
constexpr TW_UINT16 MSG_GET = 0x1;
constexpr TW_UINT16 MSG_GETDEFAULT = 0x3;
constexpr TW_UINT16 MSG_GETFIRST = 0x4;
constexpr TW_UINT16 MSG_GETNEXT = 0x5;
constexpr TW_UINT16 MSG_SET = 0x6;
constexpr TW_UINT16 MSG_RESET = 0x7;
// This message and MSG_CLOSEDSREQ come from the source, in TW_EVENT::TWMessage, rather than being
// sent to it.
constexpr TW_UINT16 MSG_XFERREADY = 0x101;
constexpr TW_UINT16 MSG_CLOSEDSREQ = 0x102;
constexpr TW_UINT16 MSG_OPENDSM = 0x301;
constexpr TW_UINT16 MSG_CLOSEDSM = 0x302;
constexpr TW_UINT16 MSG_OPENDS = 0x401;
constexpr TW_UINT16 MSG_CLOSEDS = 0x402;
constexpr TW_UINT16 MSG_USERSELECT = 0x403;
constexpr TW_UINT16 MSG_DISABLEDS = 0x501;
constexpr TW_UINT16 MSG_ENABLEDS = 0x502;
constexpr TW_UINT16 MSG_PROCESSEVENT = 0x601;
constexpr TW_UINT16 MSG_ENDXFER = 0x701;

// Return codes.
constexpr TW_UINT16 TWRC_SUCCESS = 0;
constexpr TW_UINT16 TWRC_FAILURE = 1;
constexpr TW_UINT16 TWRC_CHECKSTATUS = 2;
constexpr TW_UINT16 TWRC_CANCEL = 3;
// TWRC_DSEVENT and TWRC_NOTDSEVENT answer MSG_PROCESSEVENT: whether the window message belonged to
// the source.
constexpr TW_UINT16 TWRC_DSEVENT = 4;
constexpr TW_UINT16 TWRC_NOTDSEVENT = 5;
// The good outcome of an image transfer, yet not TWRC_SUCCESS: CTwain::callDsm() returns false for
// it, so the return code has to be looked at.
constexpr TW_UINT16 TWRC_XFERDONE = 6;
constexpr TW_UINT16 TWRC_ENDOFLIST = 7;

// Capabilities, containers and item types.
constexpr TW_UINT16 CAP_XFERCOUNT = 0x1;
constexpr TW_UINT16 TWON_ONEVALUE = 5;
constexpr TW_UINT16 TWON_DONTCARE16 = 0xFFFF;
constexpr TW_UINT16 TWTY_INT16 = 0x1;
constexpr TW_UINT16 TWTY_UINT16 = 0x4;

// Identity values.
constexpr TW_UINT16 TWLG_ENGLISH = 2;
constexpr TW_UINT16 TWCY_USA = 1;
constexpr TW_UINT16 TWON_PROTOCOLMAJOR = 2;
constexpr TW_UINT16 TWON_PROTOCOLMINOR = 1;
