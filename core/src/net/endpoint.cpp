/*
 * Parses HTTP endpoint URLs, classifies how far their host reaches, and decides whether such an
 * endpoint may be used. admit_endpoint() drives the whole path: parse the URL, classify the host
 * as loopback, private network or internet, then apply the privacy and plaintext rules.
 * Classification looks only at the text of the host and does no name lookup. Names and addresses
 * that match no local rule count as internet, the strictest class for plain http.
 */
#include "ulo/net/endpoint.hpp"

#include <arpa/inet.h>

#include <algorithm>
#include <array>
#include <charconv>
#include <cstdint>

namespace ulo::net {
namespace {

std::string lower_ascii(std::string_view text) {
  std::string out(text);
  std::ranges::transform(out, out.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return out;
}

// `suffix` must start with a dot. For `.local`, both `local` and `printer.local` match, but
// `notlocal` does not, because the dot marks a label boundary.
bool ends_with_label(std::string_view host, std::string_view suffix) {
  return host == suffix.substr(1) || host.ends_with(suffix);
}

std::optional<int> parse_port(std::string_view text) {
  int port = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), port);
  // from_chars stops at the first non-digit, so `end` must reach the end of the text: `80x` parses
  // 80 but is rejected. Values too large for an int come back as an error.
  if (text.empty() || error != std::errc() || end != text.data() + text.size() || port < 1 || port > 65535) {
    return std::nullopt;
  }
  return port;
}

Reach reach_of_ipv4(std::uint32_t address) {
  const auto in = [address](std::uint32_t network, int bits) {
    const std::uint32_t mask = bits == 0 ? 0 : ~std::uint32_t{0} << (32 - bits);
    return (address & mask) == network;
  };
  if (in(0x7F000000, 8)) return Reach::loopback;
  if (in(0x0A000000, 8) || in(0xAC100000, 12) || in(0xC0A80000, 16) || in(0xA9FE0000, 16)) {
    return Reach::private_network;
  }
  return Reach::internet;
}

Reach reach_of_ipv6(const std::array<unsigned char, 16>& bytes) {
  constexpr std::array<unsigned char, 16> loopback{0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1};
  if (bytes == loopback) return Reach::loopback;
  const bool mapped_v4 = std::all_of(bytes.begin(), bytes.begin() + 10, [](unsigned char b) { return b == 0; }) &&
                         bytes[10] == 0xFF && bytes[11] == 0xFF;
  if (mapped_v4) {
    return reach_of_ipv4(std::uint32_t{bytes[12]} << 24 | std::uint32_t{bytes[13]} << 16 |
                         std::uint32_t{bytes[14]} << 8 | bytes[15]);
  }
  if ((bytes[0] & 0xFE) == 0xFC) return Reach::private_network;                       // fc00::/7
  if (bytes[0] == 0xFE && (bytes[1] & 0xC0) == 0x80) return Reach::private_network;  // fe80::/10
  return Reach::internet;
}

}  // namespace

std::optional<EndpointUrl> parse_endpoint_url(std::string_view url) {
  const auto separator = url.find("://");
  if (separator == std::string_view::npos) return std::nullopt;
  EndpointUrl parsed;
  parsed.scheme = lower_ascii(url.substr(0, separator));
  if (parsed.scheme != "http" && parsed.scheme != "https") return std::nullopt;
  auto authority = url.substr(separator + 3);
  // The authority ends at the first path, query or fragment character; without one, find_first_of
  // returns npos and substr keeps the rest.
  authority = authority.substr(0, authority.find_first_of("/?#"));
  // User info is refused, so the text before an `@` can never be mistaken for the host.
  if (authority.empty() || authority.find('@') != std::string_view::npos) return std::nullopt;

  std::string_view host = authority;
  std::string_view port_text;
  // An IPv6 literal has colons of its own, so the brackets are what separates it from the port.
  if (authority.front() == '[') {
    const auto close = authority.find(']');
    if (close == std::string_view::npos) return std::nullopt;
    host = authority.substr(1, close - 1);
    const auto rest = authority.substr(close + 1);
    if (!rest.empty()) {
      if (rest.front() != ':') return std::nullopt;
      port_text = rest.substr(1);
    }
    std::array<unsigned char, 16> bytes{};
    if (inet_pton(AF_INET6, std::string(host).c_str(), bytes.data()) != 1) return std::nullopt;
  } else if (const auto colon = authority.rfind(':'); colon != std::string_view::npos) {
    host = authority.substr(0, colon);
    port_text = authority.substr(colon + 1);
  }
  if (host.empty() || host.find_first_of(" \t\r\n\\") != std::string_view::npos) return std::nullopt;
  parsed.host = lower_ascii(host);
  const bool explicit_port = !port_text.empty() || authority.ends_with(':');
  if (explicit_port) {
    const auto port = parse_port(port_text);
    if (!port) return std::nullopt;
    parsed.port = *port;
  } else {
    parsed.port = parsed.scheme == "https" ? 443 : 80;
  }
  // The brackets were stripped from the host above and have to be put back for the origin. A
  // default port is left out, while a written one is kept, even 80 for http.
  const bool ipv6 = parsed.host.find(':') != std::string::npos;
  parsed.origin = parsed.scheme + "://" + (ipv6 ? "[" + parsed.host + "]" : parsed.host) +
                  (explicit_port ? ":" + std::to_string(parsed.port) : std::string());
  return parsed;
}

std::string_view reach_name(Reach reach) {
  switch (reach) {
    case Reach::loopback: return "loopback";
    case Reach::private_network: return "private_network";
    case Reach::internet: return "internet";
  }
  return "internet";
}

Reach reach_of_host(std::string_view host_text) {
  const auto host = lower_ascii(host_text);
  // Numeric forms are tried before names, since the single-label rule below would otherwise take
  // `::1`, which has no dot, for a private network name.
  if (std::array<unsigned char, 16> v6{}; inet_pton(AF_INET6, host.c_str(), v6.data()) == 1) {
    return reach_of_ipv6(v6);
  }
  // inet_pton stores network byte order, while reach_of_ipv4 compares host-order constants.
  if (in_addr v4{}; inet_pton(AF_INET, host.c_str(), &v4) == 1) return reach_of_ipv4(ntohl(v4.s_addr));
  if (ends_with_label(host, ".localhost")) return Reach::loopback;
  const bool single_label = host.find('.') == std::string::npos;
  if (single_label || ends_with_label(host, ".local") || ends_with_label(host, ".lan") ||
      ends_with_label(host, ".home.arpa") || ends_with_label(host, ".internal")) {
    return Reach::private_network;
  }
  return Reach::internet;
}

std::string_view refusal_code(EndpointRefusal refusal) {
  switch (refusal) {
    case EndpointRefusal::invalid_url: return "invalid_url";
    case EndpointRefusal::insecure_url: return "insecure_url";
    case EndpointRefusal::refused_by_privacy: return "refused_by_privacy";
  }
  return "invalid_url";
}

std::expected<Endpoint, EndpointRefusal> admit_endpoint(std::string_view url, bool local_only) {
  auto parsed = parse_endpoint_url(url);
  if (!parsed) return std::unexpected(EndpointRefusal::invalid_url);
  const auto reach = reach_of_host(parsed->host);
  // This check runs before the plaintext one, so with `local_only` an http internet URL reports
  // refused_by_privacy, not insecure_url.
  if (local_only && reach != Reach::loopback) return std::unexpected(EndpointRefusal::refused_by_privacy);
  const bool plain = parsed->scheme == "http";
  if (plain && reach == Reach::internet) return std::unexpected(EndpointRefusal::insecure_url);
  // The last member is true just for plain http to a private network: traffic that is admitted but
  // leaves the machine unencrypted.
  return Endpoint{std::move(*parsed), reach, plain && reach != Reach::loopback};
}

}  // namespace ulo::net
