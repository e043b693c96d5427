/*
 * Parses a catalogue document and keeps three of its parts as ready XML texts, plus the set of
 * provider ids. Loading runs in two stages: the document is parsed and checked first, and the
 * members are replaced after that, so a refused text leaves the earlier catalogue whole. The
 * provider list is stored with its "{base}" marks, which are filled in on each request for it
 * because the address is the caller's to give. The constructor loads the built-in text, so a new
 * object already has providers.
 */
#include "fakecatalogue.h"

#include <QDomDocument>
#include <QTextStream>

namespace TestSupport {

namespace {

QString serialized(const QDomElement &element, const QString &emptyName)
{
    // A part the document lacks becomes an empty element, for example "<rates/>", so a caller gets
    // well-formed XML either way.
    if (element.isNull())
        return QStringLiteral("<%1/>").arg(emptyName);
    QString text;
    QTextStream stream(&text);
    element.save(stream, 1);
    // Saving ends the element with a line break; trimming leaves the bare element for embedding in
    // a reply.
    return text.trimmed();
}

} // namespace

FakeCatalogue::FakeCatalogue()
{
    load(builtIn());
}

bool FakeCatalogue::load(const QString &xml, QString *error)
{
    QDomDocument document;
    QString parseError;
    // Namespace processing is off, so a prefixed tag keeps its prefix in its name and does not
    // match the plain names looked up below.
    if (!document.setContent(xml, false, &parseError)) {
        if (error)
            *error = QStringLiteral("Not well-formed: ") + parseError;
        return false;
    }
    const QDomElement root = document.documentElement();
    const QDomElement providerList = root.firstChildElement(QStringLiteral("provlist"));
    if (providerList.isNull()) {
        if (error)
            *error = QStringLiteral("No \"provlist\" element");
        return false;
    }
    // Nothing below can fail. Keep new checks above this line, or a refused document would leave
    // the members half replaced.
    m_providerList = serialized(providerList, QStringLiteral("provlist"));
    m_commissions = serialized(root.firstChildElement(QStringLiteral("comissions")), QStringLiteral("comissions"));
    m_rates = serialized(root.firstChildElement(QStringLiteral("rates")), QStringLiteral("rates"));
    m_providerIds.clear();
    // Walks direct children of "provlist", so the "provider" elements under "rates" are not
    // counted. The built-in text gives 101, 102, 201 and 301; a repeated id is stored once.
    for (QDomElement provider = providerList.firstChildElement(QStringLiteral("provider")); !provider.isNull();
         provider = provider.nextSiblingElement(QStringLiteral("provider")))
        m_providerIds.insert(provider.attribute(QStringLiteral("id")));
    return true;
}

QString FakeCatalogue::providerList(const QString &baseUrl) const
{
    // Replacing works in place, so it is done on a copy and the stored marks survive for the next
    // call.
    QString text = m_providerList;
    return text.replace(QLatin1String("{base}"), baseUrl);
}

QString FakeCatalogue::builtIn()
{
    // The raw literal ends at the first closing bracket directly followed by a double quote, so
    // the XML must not contain that pair.
    return QStringLiteral(R"(<catalogue>
 <provlist>
  <group id="1" title="Mobile" group="">
   <logo url="{base}/logos/group1.png" hash="g1"/>
  </group>
  <group id="2" title="Utilities" group=""/>
  <group id="3" title="Internet" group="2"/>
  <provider id="101" title="Mobile One" group="1" currency="643" min="1" max="15000" schema="default">
   <number id="account" title="Phone number" min="10" max="10" regex="^9[0-9]{9}$" format="(000) 000-00-00;0"/>
   <logo url="{base}/logos/101.png" hash="p101"/>
  </provider>
  <provider id="102" title="Mobile Two" group="1" currency="643" min="10" max="5000" schema="mts default">
   <number id="account" title="Phone number" min="10" max="10" regex="^9[0-9]{9}$"/>
  </provider>
  <provider id="201" title="City Electricity" group="2" currency="643" min="100" max="50000" schema="default">
   <text id="account" title="Account" min="6" max="12" regex="^[0-9]{6,12}$"/>
   <list id="period" title="Period" optional="true">
    <item key="1">Current month</item>
    <item key="2">Last month</item>
   </list>
  </provider>
  <provider id="301" title="Home Internet" group="3" currency="643" min="50" max="30000" schema="default" tags="receipt">
   <text id="contract" title="Contract number" min="4" max="20"/>
  </provider>
 </provlist>
 <comissions>
  <commission provider="101" percent="0" min="0" fix="0"/>
  <commission provider="102" percent="1.5" min="10" fix="0"/>
  <commission provider="201" percent="0" min="0" fix="25"/>
  <commission provider="301" percent="2" min="5" fix="0"/>
 </comissions>
 <rates>
  <provider id="101" currency_id="643"><provider_rate currency_id="643">1.0</provider_rate><dealer_rate currency_id="643">1.0</dealer_rate></provider>
  <provider id="102" currency_id="643"><provider_rate currency_id="643">1.0</provider_rate><dealer_rate currency_id="643">1.0</dealer_rate></provider>
  <provider id="201" currency_id="643"><provider_rate currency_id="643">1.0</provider_rate><dealer_rate currency_id="643">1.0</dealer_rate></provider>
  <provider id="301" currency_id="643"><provider_rate currency_id="643">1.0</provider_rate><dealer_rate currency_id="643">1.0</dealer_rate></provider>
 </rates>
</catalogue>
)");
}

} // namespace TestSupport
