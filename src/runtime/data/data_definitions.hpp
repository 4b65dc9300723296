#pragma once

// Every data definition record in one include.

#include "runtime/data/container_definitions.hpp"
#include "runtime/data/data_definition.hpp"
#include "runtime/data/reference_resolver.hpp"
#include "runtime/data/simple_definitions.hpp"
#include "runtime/data/struct_definition.hpp"
#include "runtime/data/struct_ref_definition.hpp"
