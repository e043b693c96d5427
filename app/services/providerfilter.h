#pragma once

#include <common/provider.h>

#include <functional>

// Answers whether a provider is shown or used. The application objects build
// it; the provider repository's list operations take one, never an empty one.
using ProviderFilter = std::function<bool(const Provider&)>;
