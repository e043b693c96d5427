#pragma once

#include <common/printablepaymentreceipt.h>
#include <common/provider.h>

#include <QObject>
#include <QStringList>

// A stand-in for the main window: slots with the window's argument types,
// to connect widget signals by their signature text as the window does, and
// a log of what arrived.
class SignalRecorder : public QObject
{
    Q_OBJECT

public:
    QStringList calls;
    Provider provider;
    PrintablePaymentReceipt receipt;
    qlonglong id = 0;
    int userId = 0;
    bool flag = false;
    QString text;

    // Connects by signature text; answers whether Qt accepted the connection.
    static bool link(QObject *sender, const char *signal, SignalRecorder *recorder, const char *slot)
    {
        return bool(QObject::connect(sender, signal, recorder, slot));
    }

public slots:
    void onVoid() { calls << QStringLiteral("void"); }
    void onInt(int value)
    {
        calls << QStringLiteral("int");
        id = value;
    }
    void onBool(bool value)
    {
        calls << QStringLiteral("bool");
        flag = value;
    }
    void onText(QString value)
    {
        calls << QStringLiteral("text");
        text = value;
    }
    void onProvider(Provider value)
    {
        calls << QStringLiteral("provider");
        provider = value;
    }
    void onPayment(qlonglong paymentId, int user)
    {
        calls << QStringLiteral("payment");
        id = paymentId;
        userId = user;
    }
    void onId(qlonglong value)
    {
        calls << QStringLiteral("id");
        id = value;
    }
    void onReceipt(PrintablePaymentReceipt value)
    {
        calls << QStringLiteral("receipt");
        receipt = value;
    }
    void onCopy(qlonglong paymentId, int user, bool fiscal)
    {
        calls << QStringLiteral("copy");
        id = paymentId;
        userId = user;
        flag = fiscal;
    }
};
