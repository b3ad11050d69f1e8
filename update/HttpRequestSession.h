// One HTTP or HTTPS request to the update server whose response body is streamed into a local
// file, with two progress counters that a waiting dialog reads while the transfer runs.
// Every file the module fetches (catalogue, installer, phase-characteristic and antenna
// update files) comes through here. Safe to use from worker threads: nothing is shared
// between sessions.
#pragma once

#include <atomic>
#include <cstdint>
#include <string>

#include "update/TransferResult.h"

namespace update {

// What a transfer needs besides the request itself.
struct TransferSettings {
  // CA file that signs a private server's certificate; empty: the system's trusted CAs. The
  // server certificate and its name are always verified.
  std::string caBundle;
  // Longest time the whole transfer may take, redirects and authentication included, in
  // milliseconds; 0: no limit (the one-second idle time-outs still hold). The default is that
  // of a data-file download, five minutes.
  long deadlineMs = 300000;
  // Largest body accepted, in bytes; 0: no limit. A larger announced length ends the transfer
  // before anything is stored, a larger body as soon as it passes the limit.
  uint64_t maxBodyBytes = 0;
};

// The two progress counters, owned by the caller (a dialog) and written by the transfer while
// it runs; the user-interface thread reads them without a lock.
struct TransferProgress {
  std::atomic<uint32_t> contentLength{0};  // announced Content-Length; 0 when missing or not
                                           // a number that fits 32 bits
  std::atomic<uint32_t> received{0};       // body bytes received so far
};

// How a request sends its data.
enum class RequestMethod {
  Post,  // data as an application/x-www-form-urlencoded body
  Get,   // data appended to the URL's object as "?" + data
};

class CHttpRequestSession {
 public:
  static constexpr const char* kAgent = "KV HTTP RequestSession";

  explicit CHttpRequestSession(TransferSettings settings);
  ~CHttpRequestSession();
  CHttpRequestSession(const CHttpRequestSession&) = delete;
  CHttpRequestSession& operator=(const CHttpRequestSession&) = delete;

  // Performs one request. Success when the whole body was read (and stored in outputPath when
  // given, replacing a file there; an empty body gives an empty file). Failure codes:
  //  BadArgument (-1) at once, without any traffic, when outputPath is given and is shorter
  //     than 2 characters or names an existing folder, when the URL cannot be parsed or is not
  //     http or https, or when a GET's data holds a blank or control character;
  //  Network (-2) when connecting, sending or receiving fails: refused connection, a
  //     certificate that does not verify, a broken connection, no byte moving for one second
  //     (the connect, send and receive time-outs are all 1000 ms), the deadline of the settings
  //     passed, a body over the size limit of the settings, or a redirect that is refused (more
  //     than 5, to a scheme other than http or https, or from https to plain http);
  //  Status (-3) for a final status other than 200 (no body is read, no file is created);
  //  Create (-5) when the output file cannot be created, Write (-4) when writing a piece to it
  //     fails; both with the file-error message naming the file and the cause
  //     (TransferFailure::strFileError), which the caller shows.
  // The failure's message says why in one line for the command line (the status received or
  // the connection's own error text); it never holds the credentials.
  // method Get sends data (may be null or empty) appended to the URL's object as "?" + data;
  // Post sends data as an application/x-www-form-urlencoded body. data is sent exactly as
  // passed. Redirects are followed (up to 5). user and password (may be null) answer the
  // server's authentication challenge, only over https or to a loopback host (see
  // CredentialsMayTravelTo) and only to the host of url, never to one a redirect leads to; they
  // are never logged or put into the URL. While the output file is being received it is
  // removed when the process is ended by SIGINT, SIGTERM or SIGHUP. On any failure a regular
  // file at outputPath is deleted, also one that an earlier transfer left.
  // progress (may be null) is zeroed first and then written as the body arrives; nothing but
  // the end of the body decides completion (the received count is not compared with the
  // announced length).
  TransferResult Request(const char* url, RequestMethod method, const char* data, const char* user,
                         const char* password, const char* outputPath, TransferProgress* progress);

  // The same as Request with GET, no data and no output file, but the body is the value.
  // Nothing is written anywhere.
  TransferBody Fetch(const char* url, const char* user, const char* password,
                     TransferProgress* progress);

  // Ends the session. Nothing is kept between requests, so there is nothing to release.
  void Close();

  // The URL the last request ended at, after any redirects, without user name and password;
  // empty when it was refused before any traffic.
  const std::string& FinalUrl() const { return finalUrl_; }

 private:
  TransferResult Perform(const char* url, bool get, const char* data, const char* user,
                         const char* password, const char* outputPath, std::string* body,
                         TransferProgress* progress);

  TransferSettings settings_;
  std::string finalUrl_;
};

// Creates a session, runs Request with GET and no data on progress, closes the session and
// returns the result unchanged. *finalUrl (optional) receives FinalUrl, on success and on
// failure alike (a failure's message and the address it ended at are both shown).
TransferResult DownloadFile(const TransferSettings& settings, const char* url, const char* user,
                            const char* password, const char* outputPath,
                            TransferProgress* progress, std::string* finalUrl = nullptr);

// The same with Fetch: the body is the value, nothing is written.
TransferBody DownloadToMemory(const TransferSettings& settings, const char* url, const char* user,
                              const char* password, TransferProgress* progress,
                              std::string* finalUrl = nullptr);

}  // namespace update
