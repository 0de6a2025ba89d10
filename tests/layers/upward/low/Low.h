#pragma once
// A lower folder reaching up: the layer check must refuse it.
#include "High.h"
