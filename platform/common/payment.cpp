/*
 * Resets a payment by assigning a default-constructed one, so every member, the nested provider
 * included, gets its default back.
 */
#include <common/payment.h>

void Payment::clear()
{
    *this = Payment();
}
