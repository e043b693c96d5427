#include "abstractresponseresult.h"

AbstractResponseResult::~AbstractResponseResult() = default;
