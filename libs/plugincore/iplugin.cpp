#include "iplugin.h"

namespace PluginsSystem {

IPlugin::~IPlugin() = default;

} // namespace PluginsSystem
