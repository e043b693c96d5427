#include "layout.h"

namespace Log4Qt {

Layout::~Layout() = default;

} // namespace Log4Qt
