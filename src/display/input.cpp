/*
 * Polls DOS function 0Bh; AL = 0xFF means a key waits.
 */
#include "input.h"
#include "host/vpc.h"

bool Input_keyWaiting()
{
    VpcRegs r = {};
    r.eax = 0x0B00;
    Vpc_int21(r);
    return (r.eax & 0xFF) == 0xFF;
}
