// What every test executable includes besides the project's common headers.
// GoogleMock stays out: two sources use it, and every other test source would
// pay for loading it.
#pragma once

#include "Precompiled.h"

#include <gtest/gtest.h>
