#pragma once

#include <QHash>
#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVariantHash>

#include <functional>

namespace TestSupport {

// One thing a bridge did to a driver, in the order it happened.
struct DriverEvent {
    enum Kind { Call, Write, Read };
    Kind kind;
    QString name;
    QVariant value;

    // "Connect()", "SetSumm1(double) 19.99", "ComNumber = 3", "read ResultCode".
    QString text() const;
};

// A scriptable automation driver registered under its ProgID while it
// lives: every driver object bound to that ProgID reaches this one object,
// which keeps a property bag and records every call, write and read.
//
// A method's outcome is scripted per method as a queue of results, taken one
// per call with the last one staying; so are the properties a method sets
// (its effects), which a call applies when it succeeds. The result and its
// description land in the driver's result properties after every call.
class FakeAutomationDriver
{
public:
    struct Result {
        int code = 0;
        QString description;
    };

    FakeAutomationDriver(const QString& progId, const QString& resultCodeName, const QString& descriptionName,
                         const QStringList& methodNames);
    virtual ~FakeAutomationDriver();

    QString progId() const { return m_progId; }
    // How many driver objects bound this driver so far.
    int bindCount() const { return m_bindCount; }

    QVariant value(const QString& name) const { return m_properties.value(name); }
    void set(const QString& name, const QVariant& value) { m_properties.insert(name, value); }
    void set(const QVariantHash& values);

    void setResult(const QString& method, int code, const QString& description = QString());
    void setResults(const QString& method, const QList<Result>& results);
    void setEffects(const QString& method, const QList<QVariantHash>& effects);
    // Runs after every call of method, after its effects when it succeeded.
    void onCall(const QString& method, std::function<void()> action);

    QList<DriverEvent> journal() const { return m_journal; }
    // The texts of the recorded events of the given kinds, in order.
    QStringList trace(QSet<DriverEvent::Kind> kinds = {DriverEvent::Call, DriverEvent::Write, DriverEvent::Read}) const;
    QStringList calls() const { return trace({DriverEvent::Call}); }
    // Calls and writes: what a bridge sent.
    QStringList sent() const { return trace({DriverEvent::Call, DriverEvent::Write}); }
    // Whether the bridge sent every text of part, in that order, with
    // anything between.
    bool sentInOrder(const QStringList& part) const;
    // How often method was called.
    int callCount(const QString& method) const;
    // Every value written to a property, in order.
    QVariantList written(const QString& property) const;
    void clearJournal() { m_journal.clear(); }

    // The driver's own entry points, as a bound driver object reaches them.
    QVariant invoke(const QString& member, const QVariantList& arguments);
    QVariant read(const QString& name);
    void write(const QString& name, const QVariant& value);
    bool hasMethod(const QString& name) const;

protected:
    // The device's own reaction to a successful call, before the scripted effects.
    virtual void perform(const QString& member, const QVariantList& arguments);
    // The outcome of a property write; success unless a subclass says otherwise.
    virtual void afterWrite(const QString& name, const QVariant& value);
    void setOutcome(const Result& result);

private:
    template <class T>
    static T take(QHash<QString, QList<T>>& queues, const QString& key, const T& fallback);

    const QString m_progId;
    const QString m_resultCodeName;
    const QString m_descriptionName;
    const QSet<QString> m_methodNames;
    int m_bindCount = 0;
    QVariantHash m_properties;
    QHash<QString, QList<Result>> m_results;
    QHash<QString, QList<QVariantHash>> m_effects;
    QHash<QString, std::function<void()>> m_actions;
    QList<DriverEvent> m_journal;
};

} // namespace TestSupport
