#pragma once

#include <twaintypes.h>
#include <win32calls.h>

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QStringList>
#include <QVector>

// A TWAIN source manager and its sources in memory, installed as the source
// manager of every CTwain while it lives. It answers as a source manager
// does, keeps the states a source goes through (a source must be disabled
// before it closes, closed before the source manager closes) and records
// every call it gets.
class FakeSourceManager
{
public:
    // The window messages that the sources turn into their own events.
    static constexpr UINT transferReadyMessage = 0x8001;
    static constexpr UINT closeRequestMessage = 0x8002;

    struct Call
    {
        TW_UINT32 group;
        TW_UINT16 dataType;
        TW_UINT16 message;
        bool operator==(const Call& other) const
        {
            return group == other.group && dataType == other.dataType && message == other.message;
        }
    };

    FakeSourceManager();
    ~FakeSourceManager();

    // The calls of one data type and message, in order.
    int count(TW_UINT16 dataType, TW_UINT16 message) const;
    bool called(TW_UINT16 dataType, TW_UINT16 message) const { return count(dataType, message) > 0; }
    // The calls in order, leaving out event checks and status queries.
    QVector<Call> sequence() const;

    // Set up by the tests.
    bool opens = true;
    QStringList sources{QStringLiteral("Flatbed A"), QStringLiteral("Sheet feeder B")};
    int chosenSource = 1;                        // -1: the user cancels the selection
    bool sourceOpens = true;
    bool sourceEnables = true;
    TW_UINT16 countAnswer = TWRC_SUCCESS;        // to the first transfer-count setting
    TW_UINT16 ownCount = 1;                      // the count a source that refuses -1 keeps
    QList<QByteArray> images;                    // DIBs pending; an empty one comes as a null handle
    TW_UINT16 transferAnswer = TWRC_XFERDONE;
    int imageInfoAnswers = -1;                   // image information answers left; -1 for ever

    // What happened.
    QVector<Call> calls;
    TW_IDENTITY application{};
    QString openedSource;
    TW_USERINTERFACE enabledWith{};
    QList<QPair<TW_UINT16, TW_UINT32>> countsSet;   // item type and value of every setting
    bool dsmOpen = false;
    bool sourceOpen = false;
    bool sourceEnabled = false;

private:
    static TW_UINT16 TW_CALLINGSTYLE entry(pTW_IDENTITY origin, pTW_IDENTITY destination, TW_UINT32 group,
                                           TW_UINT16 dataType, TW_UINT16 message, TW_MEMREF data);
    TW_UINT16 answer(pTW_IDENTITY origin, pTW_IDENTITY destination, TW_UINT32 group, TW_UINT16 dataType,
                     TW_UINT16 message, TW_MEMREF data);
    TW_UINT16 answerIdentity(TW_UINT16 message, TW_IDENTITY& identity);
    TW_UINT16 answerCapability(TW_UINT16 message, TW_CAPABILITY& capability);
    TW_UINT16 answerEvent(TW_EVENT& event);
    TW_UINT16 answerTransfer(TW_HANDLE& image);
    TW_UINT16 fail(TW_UINT16 condition);
    void fillIdentity(TW_IDENTITY& identity, int index) const;

    static FakeSourceManager* s_current;
    int m_listed = 0;
    TW_UINT16 m_condition = 0;
};
