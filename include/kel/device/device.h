#pragma once

#include "kel/device/EDeviceType.h"
#include "kel/device/IDevice.h"
#include "kel/device/SDeviceCreationParameters.h"
#include "kel/device/createDevice.h"
