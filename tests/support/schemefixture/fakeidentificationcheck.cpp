/*
 * start() records the input and queues finish(), so processFinished comes from the event loop and
 * never from inside start().
 */
#include "fakeidentificationcheck.h"

#include <QTimer>

namespace SchemeTest {

bool FakeIdentificationCheck::start()
{
    if (isActive())
        return false;
    setActive(true);
    inputs << inputData().toMap();
    QTimer::singleShot(0, this, &FakeIdentificationCheck::finish);
    return true;
}

bool FakeIdentificationCheck::stop()
{
    setActive(false);
    return true;
}

void FakeIdentificationCheck::finish()
{
    QVariantMap output = inputData().toMap();
    if (succeed) {
        for (auto it = client.cbegin(); it != client.cend(); ++it)
            output.insert(it.key(), it.value());
    }
    setOutputData(output);
    // Inactive before the signal goes out, so that a slot may call start() again at once.
    setActive(false);
    ++answered;
    emit processFinished(succeed);
}

} // namespace SchemeTest
