// What the plugin does with one SDDC reply below the HTTP exchange: the
// body decoded into data values and those converted into the native SDDC
// record, repeated. A plain loop, so that `valgrind --tool=callgrind` of
// two iteration counts gives the exact instructions of one reply:
//
//   read_reply_bench [iterations] [reply.json]
//
// Without a file it reads the services tests' SDDC fixture, compacted.

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <nlohmann/json.hpp>
#include <string>

#include "runtime/bindings/errors_to_error.hpp"
#include "runtime/bindings/type_converter.hpp"
#include "runtime/data/serializers/rest/response_deserializer.hpp"
#include "services/qel/model/model.hpp"

int main(int argc, char** argv) {
  const long iterations = argc > 1 ? std::strtol(argv[1], nullptr, 10) : 10000;
  const std::string path = argc > 2 ? argv[2] : DEFAULT_REPLY;
  std::ifstream in(path);
  std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  if (argc <= 2) text = nlohmann::json::parse(text).dump();
  if (text.empty()) {
    std::fprintf(stderr, "no reply in %s\n", path.c_str());
    return 2;
  }

  const auto type = qel::services::model::SddcBindingType();
  plix::bindings::TypeConverter converter(true, "REST");
  const auto start = std::chrono::steady_clock::now();
  std::size_t hosts = 0;
  for (long i = 0; i < iterations; ++i) {
    auto decoded = plix::rest::DeserializeResponse(200, text);
    if (!decoded || !decoded->result) {
      std::fprintf(stderr, "the reply does not decode\n");
      return 1;
    }
    auto sddc = converter.ConvertToNative<qel::services::model::Sddc>(decoded->result, type);
    if (!sddc) {
      std::fprintf(stderr, "%s\n", plix::bindings::PLIXerrorsToError(sddc.error()).Text().c_str());
      return 1;
    }
    hosts += sddc->Name ? sddc->Name->size() : 0;
  }
  const std::chrono::duration<double, std::micro> took = std::chrono::steady_clock::now() - start;
  std::printf("%zu-byte reply, %ld iterations: %.2f us each (%zu)\n", text.size(), iterations,
              took.count() / static_cast<double>(iterations), hosts);
  return 0;
}
