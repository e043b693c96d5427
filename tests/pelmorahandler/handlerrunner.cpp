// A workstation reduced to its gateway side, for tests that end it the hard
// way: the database worker on the files of a writable folder, the HTTP
// client and the handler bound in full mode to one operator. It runs one
// payment cycle, posts at once, says "posted" and then serves replies until
// it is killed; it says "asked for the code" once the gateway's demand for
// the one-time code has held its request back.
//
//   handlerrunner <writable folder> <gateway url> <operator id>
#include <dbworker/sqlitewrk.h>
#include <httpclient/httpclient.h>
#include <pelmorahandler/pelmorahandler.h>
#include <support/fakesettings.h>

#include <common/commonmetatypes.h>
#include <common/instanceholder.h>

#include <QCoreApplication>
#include <QTextStream>

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    QTextStream out(stdout);
    const QStringList args = app.arguments();
    if (args.size() != 4) {
        out << "usage: handlerrunner <writable folder> <gateway url> <operator id>" << Qt::endl;
        return 2;
    }
    qputenv("TELLARY_HOME", args.at(1).toUtf8());
    registerCommonMetaTypes();
    InstanceHolder *registry = InstanceHolder::instance();

    auto *settings = new TestSupport::FakeSettings;
    settings->values[SettingKey::GatewayUrl] = args.at(2);
    registry->put(QStringLiteral("settings"), QSharedPointer<QObject>(settings));

    auto *db = new SQLiteWrk;
    registry->put(QStringLiteral("database"), QSharedPointer<QObject>(db));
    const int userId = args.at(3).toInt();
    UserInfo user;
    if (!db->connectDB(args.at(1) + QStringLiteral("/databases")) || !db->setActiveUser(userId)
        || !db->getUserInfo(userId, user)) {
        out << "no database" << Qt::endl;
        return 1;
    }

    auto *http = new HttpClient;
    registry->put(QStringLiteral("httpclient"), QSharedPointer<QObject>(http));

    PelmoraHandler handler;
    handler.initHandler();
    handler.bindUser(&user, true);
    QObject::connect(&handler, &AbstractHandler::askDisposableCode,
                     [&out] { out << "asked for the code" << Qt::endl; });
    handler.runCycle();
    http->sendQueued();
    out << "posted" << Qt::endl;
    return app.exec();
}
