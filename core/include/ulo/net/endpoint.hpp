#pragma once
// Whether a service the user points us at (a language model, a recognition
// server) may be reached, and how far its traffic travels: this machine, the
// home or office network, or the internet. Plain HTTP is fine on loopback and
// on private networks (with a note), never across the internet; strict local
// mode admits loopback only.

#include <expected>
#include <optional>
#include <string>
#include <string_view>

namespace ulo::net {

struct EndpointUrl {
  std::string scheme;  // "http" or "https", lower case
  std::string host;    // lower case; an IPv6 literal without its brackets
  int port = 0;        // the explicit port, else the scheme's
  std::string origin;  // "scheme://host[:port]" as written back, port only when explicit
};

// http(s)://host[:port][/path…]; no user name or password in the URL.
std::optional<EndpointUrl> parse_endpoint_url(std::string_view url);

enum class Reach { loopback, private_network, internet };

// From the host alone, never a DNS look-up: address literals by range;
// "localhost" (and *.localhost) is loopback; a single-label name or one under
// .local, .lan, .home.arpa or .internal is on the private network.
Reach reach_of_host(std::string_view host);

// "loopback", "private_network", "internet".
std::string_view reach_name(Reach reach);

enum class EndpointRefusal { invalid_url, insecure_url, refused_by_privacy };

// "invalid_url", "insecure_url", "refused_by_privacy".
std::string_view refusal_code(EndpointRefusal refusal);

struct Endpoint {
  EndpointUrl url;
  Reach reach = Reach::internet;
  bool cleartext = false;  // plain HTTP beyond this machine
};

std::expected<Endpoint, EndpointRefusal> admit_endpoint(std::string_view url, bool local_only);

}  // namespace ulo::net
