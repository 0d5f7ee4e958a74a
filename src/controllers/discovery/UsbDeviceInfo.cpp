/*
 * Resets a rejected record by assigning a default-constructed one over it.
 */
#include "controllers/discovery/UsbDeviceInfo.h"

void UsbDeviceInfo::Reject()
{
    *this = UsbDeviceInfo();
}
