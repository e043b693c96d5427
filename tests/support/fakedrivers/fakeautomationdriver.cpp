/*
 * Stands in for an automation driver: the constructor registers a factory under the ProgID, and
 * each object it makes forwards to the one fake, which journals the traffic. A call is journaled,
 * given its scripted result, and on code 0 passed to perform() and its effects applied; the test's
 * action runs last. Scripts, effects and actions share the bare method name as key, while the
 * journal keeps names as the bridge wrote them. Results travel through the property bag, not
 * through return values.
 */
#include "fakeautomationdriver.h"

#include <com/automationdriver.h>
#include <com/driverregistry.h>

#include <memory>

namespace TestSupport {

namespace {

// Scripts are kept by the bare method name: "SetPrice(double)" and
// "SetPrice" name one method.
QString methodKey(const QString& member)
{
    // "SetPrice(double)" has its bracket at index 8, so the first 8 characters, "SetPrice", become
    // the key.
    const int bracket = member.indexOf(QLatin1Char('('));
    return (bracket < 0 ? member : member.left(bracket)).trimmed();
}

// What a bound driver object holds: a window on the one fake.
class FakeDriverHandle : public Com::AutomationDriver
{
public:
    explicit FakeDriverHandle(FakeAutomationDriver* fake)
        : m_fake(fake)
    {
    }

    QVariant invoke(const QString& member, const QVariantList& arguments) override
    {
        return m_fake->invoke(member, arguments);
    }
    QVariant property(const QString& name) override { return m_fake->read(name); }
    void setProperty(const QString& name, const QVariant& value) override { m_fake->write(name, value); }
    bool hasMethod(const QString& name) const override { return m_fake->hasMethod(name); }

private:
    // Not owned: the fake must outlive the driver objects bound to it, as unregistering the ProgID
    // does not reach those already handed out.
    FakeAutomationDriver* m_fake;
};

} // namespace

QString DriverEvent::text() const
{
    // A call without arguments carries an invalid value and shows as its name alone; otherwise the
    // first argument follows the name.
    switch (kind) {
    case Call:
        return value.isValid() ? QStringLiteral("%1 %2").arg(name, value.toString()) : name;
    case Write:
        return QStringLiteral("%1 = %2").arg(name, value.toString());
    case Read:
        break;
    }
    return QStringLiteral("read ") + name;
}

FakeAutomationDriver::FakeAutomationDriver(const QString& progId, const QString& resultCodeName,
                                           const QString& descriptionName, const QStringList& methodNames)
    : m_progId(progId)
    , m_resultCodeName(resultCodeName)
    , m_descriptionName(descriptionName)
    , m_methodNames(QSet<QString>(methodNames.cbegin(), methodNames.cend()))
{
    // Seeded so that a bridge reading the result before its first call finds success.
    m_properties.insert(m_resultCodeName, 0);
    m_properties.insert(m_descriptionName, QStringLiteral("Ошибок нет"));
    Com::DriverRegistry::registerDriver(m_progId, [this]() {
        ++m_bindCount;
        return std::unique_ptr<Com::AutomationDriver>(new FakeDriverHandle(this));
    });
}

FakeAutomationDriver::~FakeAutomationDriver()
{
    // The registered factory captured this object, so it must not stay behind to be called after
    // destruction.
    Com::DriverRegistry::unregisterDriver(m_progId);
}

void FakeAutomationDriver::set(const QVariantHash& values)
{
    // Merges into the bag: properties not named here keep their values. Neither the journal nor
    // afterWrite() sees these changes, so a test's setup does not look like a bridge's write.
    for (auto it = values.constBegin(); it != values.constEnd(); ++it)
        m_properties.insert(it.key(), it.value());
}

void FakeAutomationDriver::setResult(const QString& method, int code, const QString& description)
{
    // A queue of one never runs out, so this result holds for all later calls until it is scripted
    // again.
    setResults(method, {{code, description}});
}

void FakeAutomationDriver::setResults(const QString& method, const QList<Result>& results)
{
    // Replaces what was left of an earlier queue; an empty list means plain success.
    m_results.insert(methodKey(method), results);
}

void FakeAutomationDriver::setEffects(const QString& method, const QList<QVariantHash>& effects)
{
    // Failed calls do not use up effects: with results 5, 0 and effects A, B, the first call
    // applies nothing and the second applies A.
    m_effects.insert(methodKey(method), effects);
}

void FakeAutomationDriver::onCall(const QString& method, std::function<void()> action)
{
    m_actions.insert(methodKey(method), std::move(action));
}

QStringList FakeAutomationDriver::trace(QSet<DriverEvent::Kind> kinds) const
{
    QStringList texts;
    for (const DriverEvent& event : m_journal) {
        if (kinds.contains(event.kind))
            texts << event.text();
    }
    return texts;
}

bool FakeAutomationDriver::sentInOrder(const QStringList& part) const
{
    const QStringList whole = sent();
    int from = 0;
    for (const QString& text : part) {
        // Searching on from the last match keeps the order, and stepping past it stops one event
        // from matching twice: "A", "A" needs two sent events. An empty part is found in any
        // journal.
        from = whole.indexOf(text, from);
        if (from < 0)
            return false;
        ++from;
    }
    return true;
}

int FakeAutomationDriver::callCount(const QString& method) const
{
    int count = 0;
    for (const DriverEvent& event : m_journal) {
        // Both names are reduced to keys, so asking for "SetPrice" also counts "SetPrice(double)".
        if (event.kind == DriverEvent::Call && methodKey(event.name) == methodKey(method))
            ++count;
    }
    return count;
}

QVariantList FakeAutomationDriver::written(const QString& property) const
{
    QVariantList values;
    for (const DriverEvent& event : m_journal) {
        if (event.kind == DriverEvent::Write && event.name == property)
            values << event.value;
    }
    return values;
}

template <class T>
T FakeAutomationDriver::take(QHash<QString, QList<T>>& queues, const QString& key, const T& fallback)
{
    auto it = queues.find(key);
    if (it == queues.end() || it->isEmpty())
        return fallback;
    // With results 1, 2 the first call takes 1 and the later ones keep getting 2.
    return it->size() > 1 ? it->takeFirst() : it->first();
}

QVariant FakeAutomationDriver::invoke(const QString& member, const QVariantList& arguments)
{
    // Recorded before anything else, so failed calls are in the journal too and the test's action
    // already finds this one there. Arguments after the first are not kept.
    m_journal.append({DriverEvent::Call, member, arguments.isEmpty() ? QVariant() : arguments.first()});
    const QString key = methodKey(member);
    const Result result = take(m_results, key, Result());
    // Set before perform() and the effects, which may therefore overwrite the result properties.
    setOutcome(result);
    if (result.code == 0) {
        perform(key, arguments);
        set(take(m_effects, key, QVariantHash()));
    }
    // The action is copied out of the hash, so it may replace its own script with onCall() while
    // it runs.
    if (const std::function<void()> action = m_actions.value(key))
        action();
    return QVariant();
}

QVariant FakeAutomationDriver::read(const QString& name)
{
    m_journal.append({DriverEvent::Read, name, QVariant()});
    return m_properties.value(name);
}

void FakeAutomationDriver::write(const QString& name, const QVariant& value)
{
    m_journal.append({DriverEvent::Write, name, value});
    // Stored before the hook runs, so a write that a subclass refuses still changes the bag.
    m_properties.insert(name, value);
    afterWrite(name, value);
}

bool FakeAutomationDriver::hasMethod(const QString& name) const
{
    return m_methodNames.contains(methodKey(name));
}

void FakeAutomationDriver::perform(const QString&, const QVariantList&)
{
}

// Leaves the result properties as the last call set them; a driver that reports on writes
// overrides this and calls setOutcome().
void FakeAutomationDriver::afterWrite(const QString&, const QVariant&)
{
}

void FakeAutomationDriver::setOutcome(const Result& result)
{
    // Goes straight into the bag and so leaves no journal entry. A failure without a description
    // gets an empty text, not the success text.
    m_properties.insert(m_resultCodeName, result.code);
    m_properties.insert(m_descriptionName,
                        result.code == 0 && result.description.isEmpty() ? QStringLiteral("Ошибок нет")
                                                                          : result.description);
}

} // namespace TestSupport
