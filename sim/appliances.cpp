/*
 * Invents hosts and recovery nodes by turning an SDDC's id, region and counters into names and
 * addresses. The hash of the id and the host number settle a host's name and addresses, while its
 * own id is new each time. Both builders only return the record; adding it to the SDDC is left to
 * the caller.
 */
#include "sim/appliances.hpp"

#include <cctype>
#include <cstdio>

#include "sim/random_ids.hpp"

namespace qelsim {

SddcNumbers sddc_numbers(const std::string& sddcId) {
  // FNV-1a: stable across runs, unlike std::hash.
  uint32_t h = 2166136261u;
  // Unsigned arithmetic wraps at 32 bits, which the hash relies on. An empty id leaves the
  // starting value and gives 12 and 220.
  for (unsigned char c : sddcId) h = (h ^ c) * 16777619u;
  return {static_cast<int>(h % 250) + 1, static_cast<int>((h >> 8) % 250) + 1};
}

std::string aws_region_name(const std::string& region) {
  std::string out;
  for (char c : region) out.push_back(c == '_' ? '-' : static_cast<char>(std::tolower(static_cast<unsigned char>(c))));
  return out;
}

std::string ec2_instance_type(const std::string& hostInstanceType) {
  if (hostInstanceType == "R5_METAL") return "r5.metal";
  if (hostInstanceType == "I3EN_METAL") return "i3en.metal";
  return "i3.metal";
}

std::vector<std::string> sddc_zones(const Sddc& sddc) {
  std::string region = aws_region_name(sddc.region);
  if (sddc.deployment_type == "MultiAZ") return {region + "a", region + "b"};
  return {region + "a"};
}

Host make_host(Sddc& sddc, std::string state) {
  // The only change made to the SDDC: the host takes the current number and the counter moves on,
  // so numbers are not reused.
  auto n = sddc.next_host_number++;
  auto zones = sddc_zones(sddc);
  auto [a, b] = sddc_numbers(sddc.id);
  char mac[32];
  std::snprintf(mac, sizeof mac, "06:%02x:%02x:%02x:%02x:%02x", a, b, static_cast<int>((n >> 16) & 0xff),
                static_cast<int>((n >> 8) & 0xff), static_cast<int>(n & 0xff));
  Host h;
  h.id = new_uuid();
  h.name = "hyx-" + std::to_string(n);
  // Host 300 becomes "10-2-129-54": 128 + 300 / 250, then 4 + 300 % 250.
  h.hostname = "10-2-" + std::to_string(128 + n / 250) + "-" + std::to_string(4 + n % 250) + ".sddc-" +
               std::to_string(a) + "-" + std::to_string(b) + ".qel.example";
  // Hosts take the zones in turn: with two zones, host 1 is in "a", host 2 in "b", host 3 in "a".
  h.availability_zone = zones[static_cast<size_t>(n - 1) % zones.size()];
  h.instance_type = ec2_instance_type(sddc.host_instance_type);
  h.mac_address = mac;
  h.state = std::move(state);
  return h;
}

RecoveryNode make_recovery_node(const Sddc& sddc, const std::string& type, const std::string& suffix, int number,
                                std::string state) {
  RecoveryNode node;
  node.id = new_uuid();
  std::string domain = sddc.sso_domain.empty() ? "qel.local" : sddc.sso_domain;
  if (type == "JPQ")
    node.hostname = "jpq-" + std::to_string(number) + "." + domain;
  else
    node.hostname = "wabe-" + (suffix.empty() ? std::string("main") : suffix) + "." + domain;
  // The last part stays from 10 to 249, wrapping every 240 numbers: number 250 gives 20.
  node.ip_address = "10.2.224." + std::to_string(10 + number % 240);
  node.vm_moref_id = "vm-" + std::to_string(1000 + number);
  node.state = std::move(state);
  node.type = type;
  node.suffix = suffix;
  return node;
}

}  // namespace qelsim
