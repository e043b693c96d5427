#include "abstractcommand.h"

AbstractCommand::~AbstractCommand() = default;
