/*
 * Ties both check command types to one reader, which leaves the parsing to
 * AnswerValues::readJson().
 */
#include "ordalisvalues.h"

#include <common/answervalues.h>

namespace OrdalisValues {

bool read(const QString &text, CustomerValues::Found *found)
{
    return AnswerValues::readJson(text, found);
}

void install()
{
    CustomerValues::setReader(CommandType::OrdalisCheckPassport, &read);
    CustomerValues::setReader(CommandType::OrdalisCheckFizBankrot, &read);
}

} // namespace OrdalisValues
