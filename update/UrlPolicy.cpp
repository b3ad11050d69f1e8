/*
 * Judges from a URL's text whether credentials may be sent to it, and finds or cuts out those
 * written into the address. CredentialsMayTravelTo has libcurl parse the URL and leaves a plain
 * http host to IsLoopbackHost, which looks up no names. HasUserInfo and UrlForDisplay share
 * FindUserInfo's string search instead.
 */
#include "update/UrlPolicy.h"

#include <arpa/inet.h>
#include <curl/curl.h>
#include <netinet/in.h>

#include <cstring>
#include <memory>

namespace update {

namespace {

struct CurlUrlDeleter {
  void operator()(CURLU* h) const { curl_url_cleanup(h); }
};
struct CurlFreeDeleter {
  void operator()(char* p) const { curl_free(p); }
};

// Only a is folded, and only its ASCII letters, so b must be given in lower case.
bool EqualsNoCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    char c = a[i];
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    if (c != b[i]) return false;
  }
  return true;
}

}  // namespace

bool IsLoopbackHost(std::string_view host) {
  if (EqualsNoCase(host, "localhost")) return true;
  // A URL writes an IPv6 host in brackets, which inet_pton rejects: [::1] becomes ::1.
  if (host.size() >= 2 && host.front() == '[' && host.back() == ']') {
    host = host.substr(1, host.size() - 2);
  }
  const std::string text(host);
  in_addr v4{};
  if (inet_pton(AF_INET, text.c_str(), &v4) == 1) {
    return (ntohl(v4.s_addr) >> 24) == 127;
  }
  in6_addr v6{};
  if (inet_pton(AF_INET6, text.c_str(), &v6) == 1) {
    if (IN6_IS_ADDR_LOOPBACK(&v6)) return true;
    return IN6_IS_ADDR_V4MAPPED(&v6) && v6.s6_addr[12] == 127;
  }
  return false;
}

bool CredentialsMayTravelTo(const std::string& url) {
  std::unique_ptr<CURLU, CurlUrlDeleter> u(curl_url());
  // Without flags, an address lacking a scheme fails to parse; each failure here refuses the
  // credentials.
  if (!u || curl_url_set(u.get(), CURLUPART_URL, url.c_str(), 0) != CURLUE_OK) return false;
  char* raw = nullptr;
  if (curl_url_get(u.get(), CURLUPART_SCHEME, &raw, 0) != CURLUE_OK) return false;
  const std::unique_ptr<char, CurlFreeDeleter> scheme(raw);
  if (std::strcmp(scheme.get(), "https") == 0) return true;
  if (std::strcmp(scheme.get(), "http") != 0) return false;
  raw = nullptr;
  if (curl_url_get(u.get(), CURLUPART_HOST, &raw, 0) != CURLUE_OK) return false;
  const std::unique_ptr<char, CurlFreeDeleter> host(raw);
  return IsLoopbackHost(host.get());
}

namespace {

// Where the host part of url begins and where its user information ends (the '@'): npos for
// the '@' when there is none.
void FindUserInfo(const std::string& url, size_t* hostStart, size_t* at) {
  *hostStart = std::string::npos;
  *at = std::string::npos;
  const size_t scheme = url.find("://");
  if (scheme == std::string::npos) return;
  *hostStart = scheme + 3;
  const size_t hostEnd = url.find_first_of("/?#", *hostStart);
  const size_t found = url.rfind('@', hostEnd == std::string::npos ? url.size() : hostEnd);
  if (found != std::string::npos && found >= *hostStart) *at = found;
}

}  // namespace

bool HasUserInfo(const std::string& url) {
  size_t hostStart = 0;
  size_t at = 0;
  FindUserInfo(url, &hostStart, &at);
  return at != std::string::npos;
}

std::string UrlForDisplay(const std::string& url) {
  size_t hostStart = 0;
  size_t at = 0;
  FindUserInfo(url, &hostStart, &at);
  if (at == std::string::npos) return url;
  return url.substr(0, hostStart) + url.substr(at + 1);
}

}  // namespace update
