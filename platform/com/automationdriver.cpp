/*
 * Defines the virtual destructor through which owners delete a driver.
 */
#include "automationdriver.h"

namespace Com {

AutomationDriver::~AutomationDriver() = default;

} // namespace Com
