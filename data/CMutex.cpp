/*
 * Takes the instance lock; a null name locks nothing and succeeds.
 */
#include "data/CMutex.h"

bool CMutex::Acquire(const char* name) {
    if (!name)
        return true;
    return lock_.Acquire(name) != platform::InstanceLock::Result::HeldElsewhere;
}
