#pragma once
// The record types and column maps of the unit, map and mode, economy, guide and text tables.
#include "foundation/tables/EconomyTables.h"
#include "foundation/tables/GuideTables.h"
#include "foundation/tables/MapTables.h"
#include "foundation/tables/UnitTables.h"
