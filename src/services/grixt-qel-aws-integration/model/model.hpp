#pragma once

// Every record of the network integration API.

#include "services/grixt-qel-aws-integration/model/direct_connect.hpp"
#include "services/grixt-qel-aws-integration/model/linked_vpc.hpp"
#include "services/grixt-qel-aws-integration/model/list_result_header.hpp"
#include "services/grixt-qel-aws-integration/model/mgmt_vm.hpp"
#include "services/grixt-qel-aws-integration/model/public_ip.hpp"
#include "services/grixt-qel-aws-integration/model/realized_state.hpp"
#include "services/grixt-qel-aws-integration/model/sddc_user_config.hpp"
