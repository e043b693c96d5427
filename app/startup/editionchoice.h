#pragma once

#include <QString>

// The three editions of the program, chosen after sign-in from the
// operator's dealer name.
enum class Edition {
    Default,
    Velmont,
    Dravik
};

class EditionChoice
{
public:
    // Velmont when the dealer name contains the Velmont marker (case
    // ignored), else Dravik when it contains the Dravik marker, else the
    // default edition. An empty marker matches no dealer.
    static Edition choose(const QString& dealerName, const QString& velmontMarker, const QString& dravikMarker);
    static QString name(Edition edition);
};
