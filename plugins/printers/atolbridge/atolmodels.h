#pragma once

#include <QList>
#include <QString>

// The register models the ATOL driver knows, by its model numbers.
namespace AtolModels {

// The display name of a model; empty for a number the driver does not list.
QString name(int code);
// The models a bridge offers before any added in "devices.conf", in search order.
QList<int> builtIn();
// The speeds a search tries for a model, in order.
QList<int> searchBaudRates(int code);

} // namespace AtolModels
