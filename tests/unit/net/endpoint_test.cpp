#include <gtest/gtest.h>

#include "ulo/net/endpoint.hpp"

namespace ulo::net {
namespace {

struct AdmissionCase {
  std::string url;
  bool local_only;
  std::string outcome;  // "loopback", "private", "private-cleartext", "internet", or a refusal code
};

std::string outcome_of(const std::expected<Endpoint, EndpointRefusal>& admitted) {
  if (!admitted) return std::string(refusal_code(admitted.error()));
  switch (admitted->reach) {
    case Reach::loopback: return "loopback";
    case Reach::private_network: return admitted->cleartext ? "private-cleartext" : "private";
    case Reach::internet: return "internet";
  }
  return "?";
}

class Admission : public testing::TestWithParam<AdmissionCase> {};

TEST_P(Admission, ByHostSchemeAndStrictLocalMode) {
  EXPECT_EQ(outcome_of(admit_endpoint(GetParam().url, GetParam().local_only)), GetParam().outcome);
}

INSTANTIATE_TEST_SUITE_P(
    Endpoint, Admission,
    testing::Values(AdmissionCase{"http://127.0.0.1:11434/v1", true, "loopback"},
                    AdmissionCase{"http://127.8.9.10/v1", true, "loopback"},
                    AdmissionCase{"http://localhost:1234/v1", true, "loopback"},
                    AdmissionCase{"HTTP://LocalHost:1234/v1", true, "loopback"},
                    AdmissionCase{"http://[::1]:8080/v1", true, "loopback"},
                    AdmissionCase{"http://[::ffff:127.0.0.1]:8080", true, "loopback"},
                    AdmissionCase{"http://192.168.1.20:11434/v1", false, "private-cleartext"},
                    AdmissionCase{"http://10.0.0.5/v1", false, "private-cleartext"},
                    AdmissionCase{"http://172.20.1.1/v1", false, "private-cleartext"},
                    AdmissionCase{"http://172.32.1.1/v1", false, "insecure_url"},
                    AdmissionCase{"http://[fd12::5]:8080", false, "private-cleartext"},
                    AdmissionCase{"http://gpubox:8080", false, "private-cleartext"},
                    AdmissionCase{"http://gpu.home.arpa:8080", false, "private-cleartext"},
                    AdmissionCase{"https://gpubox.lan", false, "private"},
                    AdmissionCase{"https://api.mistral.ai/v1", false, "internet"},
                    AdmissionCase{"http://api.mistral.ai/v1", false, "insecure_url"},
                    AdmissionCase{"http://8.8.8.8/v1", false, "insecure_url"},
                    AdmissionCase{"https://api.mistral.ai/v1", true, "refused_by_privacy"},
                    AdmissionCase{"http://192.168.1.20:11434/v1", true, "refused_by_privacy"},
                    AdmissionCase{"http://localhost.evil.com/v1", true, "refused_by_privacy"},
                    AdmissionCase{"http://127.0.0.1.nip.io/v1", true, "refused_by_privacy"},
                    AdmissionCase{"ftp://127.0.0.1/v1", false, "invalid_url"},
                    AdmissionCase{"127.0.0.1:11434/v1", false, "invalid_url"},
                    AdmissionCase{"http://user:pw@127.0.0.1/v1", false, "invalid_url"},
                    AdmissionCase{"http://127.0.0.1:99999/v1", false, "invalid_url"},
                    AdmissionCase{"http://127.0.0.1:/v1", false, "invalid_url"},
                    AdmissionCase{"http:///v1", false, "invalid_url"},
                    AdmissionCase{"http://[::1/v1", false, "invalid_url"},
                    AdmissionCase{"", false, "invalid_url"}));

TEST(Endpoint, OriginKeepsOnlyAnExplicitPort) {
  EXPECT_EQ(parse_endpoint_url("https://API.Mistral.ai/v1/")->origin, "https://api.mistral.ai");
  EXPECT_EQ(parse_endpoint_url("http://127.0.0.1:11434/v1")->origin, "http://127.0.0.1:11434");
  EXPECT_EQ(parse_endpoint_url("http://[::1]:8080/v1")->origin, "http://[::1]:8080");
  EXPECT_EQ(parse_endpoint_url("https://api.openai.com/v1")->port, 443);
}

}  // namespace
}  // namespace ulo::net
