#pragma once

#include <wiacom.h>

#include <QByteArray>
#include <QList>
#include <QString>
#include <QVariant>

// A WIA system in memory: a device manager with its devices, its device
// dialog, and the picture dialog of the device chosen there, whose pictures
// are transferred as files into a folder. It is the WIA device manager class
// while it lives, and it counts the objects it handed out that are not
// released yet.
class FakeWia
{
public:
    struct Picture
    {
        LONG type = 1;                   // 1: an image; 4: a folder
        QByteArray file;                 // what the transfer writes
        bool hasPropertyStorage = true;
        HRESULT writeAnswer = S_OK;      // to the format and medium
        bool hasDataTransfer = true;
        HRESULT transferAnswer = S_OK;
    };

    struct Property
    {
        PROPID id;
        VARTYPE type;
        QVariant value;                  // a GUID as its bytes
        bool operator==(const Property& other) const
        {
            return id == other.id && type == other.type && value == other.value;
        }
    };

    explicit FakeWia(const QString& transferFolder);
    ~FakeWia();

    // Set up by the tests.
    QList<QVariant> devices;             // device names; a text is a BSTR, anything else is not
    HRESULT listAnswer = S_OK;
    HRESULT resetAnswer = S_OK;
    int nextFailsAt = -1;
    HRESULT selectAnswer = S_OK;         // S_FALSE: the user cancelled
    HRESULT dialogAnswer = S_OK;
    QList<Picture> pictures;

    // What happened.
    int liveObjects = 0;
    QList<LONG> listFlags;
    HWND selectParent = nullptr;
    LONG selectDeviceType = -1;
    LONG selectFlags = -1;
    bool deviceIdAsked = false;
    HWND dialogParent = nullptr;
    LONG dialogFlags = -1;
    LONG dialogIntent = -1;
    QList<QList<Property>> writes;       // per picture, the properties written
    QList<PROPID> firstPropertyIds;
    QStringList transferredFiles;
    int transfers = 0;
    bool callbacksAnswered = true;       // every callback answered as a data callback does
    bool mediaEmpty = true;              // every transfer got an empty medium

    const QString transferFolder;
};

// The bytes of a GUID, as FakeWia records them.
QByteArray guidBytes(const GUID& guid);
