#pragma once

// Every record of the qel service's core model.

#include "services/qel/model/account_link.hpp"
#include "services/qel/model/aws_sddc_resource_config.hpp"
#include "services/qel/model/cluster.hpp"
#include "services/qel/model/host_instance_types.hpp"
#include "services/qel/model/organization.hpp"
#include "services/qel/model/resource_config_parts.hpp"
#include "services/qel/model/sddc.hpp"
#include "services/qel/model/sddc_config.hpp"
#include "services/qel/model/sddc_manifest.hpp"
#include "services/qel/model/task.hpp"
#include "services/qel/model/vpc_info.hpp"
