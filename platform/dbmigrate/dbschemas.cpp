// Run by the build: writes the schema each version of a database
// description makes, and its statements' digest, beside it, for the update
// to compare files with.
//   dbschemas <description.xml> <description.schemas>
#include "databasedescription.h"
#include "versionschemas.h"

#include <QCoreApplication>
#include <QSaveFile>

#include <cstdio>

int main(int argc, char *argv[])
{
    QCoreApplication application(argc, argv);
    const QStringList arguments = QCoreApplication::arguments();
    if (arguments.size() != 3) {
        std::fprintf(stderr, "usage: dbschemas <description.xml> <description.schemas>\n");
        return 2;
    }
    DatabaseTools::DatabaseDescription description;
    DatabaseTools::VersionSchemas schemas;
    QString error;
    if (!description.load(arguments.at(1), error) || !schemas.build(description, error)) {
        std::fprintf(stderr, "%s\n", qPrintable(error));
        return 1;
    }
    QSaveFile written(arguments.at(2));
    if (!written.open(QIODevice::WriteOnly) || written.write(schemas.text()) < 0 || !written.commit()) {
        std::fprintf(stderr, "cannot write '%s': %s\n", qPrintable(arguments.at(2)), qPrintable(written.errorString()));
        return 1;
    }
    return 0;
}
