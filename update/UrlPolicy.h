// Where the update-server credentials may travel, and URLs as the user is shown them.
#pragma once

#include <string>
#include <string_view>

namespace update {

// True for the host name "localhost" (any letter case) and for a literal loopback address:
// 127.0.0.0/8, ::1 or an IPv4-mapped 127.x.y.z, an IPv6 address with or without its brackets.
// Any other name is not loopback, even one that resolves to this machine.
bool IsLoopbackHost(std::string_view host);

// True when credentials may be sent to url: an https URL, or an http URL whose host is
// loopback (a server on this machine, as the tests and the demo run). False for plain http to
// any other host and for a URL that cannot be parsed.
bool CredentialsMayTravelTo(const std::string& url);

// True when url holds a user name or a password before its host ("scheme://user:pass@host").
// The transfer library would send them on its own, whatever the credentials rule says.
bool HasUserInfo(const std::string& url);

// url with any user name and password taken out, for showing it.
std::string UrlForDisplay(const std::string& url);

}  // namespace update
