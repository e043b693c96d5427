#include "fakeidentificationcheck.h"

#include <QTimer>

namespace SchemeTest {

bool FakeIdentificationCheck::start()
{
    if (m_active)
        return false;
    m_active = true;
    inputs << m_inputData.toMap();
    QTimer::singleShot(0, this, &FakeIdentificationCheck::finish);
    return true;
}

bool FakeIdentificationCheck::stop()
{
    m_active = false;
    return true;
}

void FakeIdentificationCheck::finish()
{
    QVariantMap output = m_inputData.toMap();
    if (succeed) {
        for (auto it = client.cbegin(); it != client.cend(); ++it)
            output.insert(it.key(), it.value());
    }
    m_outputData = output;
    m_active = false;
    emit processFinished(succeed);
}

} // namespace SchemeTest
