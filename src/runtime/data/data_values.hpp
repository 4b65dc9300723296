#pragma once

// Every data value record in one include.

#include "runtime/data/data_value.hpp"
#include "runtime/data/list_value.hpp"
#include "runtime/data/optional_value.hpp"
#include "runtime/data/scalar_values.hpp"
#include "runtime/data/struct_value.hpp"
