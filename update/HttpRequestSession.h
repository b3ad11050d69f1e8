// One HTTP or HTTPS request to the update server whose response body is streamed into a local
// file, with two progress counters that a waiting dialog reads while the transfer runs.
// Every file the module fetches (catalogue, installer, phase-characteristic and antenna
// update files) comes through here. Safe to use from worker threads: nothing is shared
// between sessions.
#pragma once

#include <atomic>
#include <cstdint>
#include <string>

#include "host/MessageBox.h"
#include "update/TransferResult.h"

namespace update {

// What a transfer needs besides the request itself.
struct TransferSettings {
  // CA file that signs a private server's certificate; empty: the system's trusted CAs. The
  // server certificate and its name are always verified.
  std::string m_strCaBundle;
  // Shows the file-error message of results -4 and -5 (from the calling thread); not owned;
  // null shows nothing.
  host::IMessageBox* m_pMessageBox = nullptr;
  // Longest time the whole transfer may take, redirects and authentication included, in
  // milliseconds; 0: no limit (the one-second idle time-outs still hold). The default is that
  // of a data-file download, five minutes.
  long m_nDeadlineMs = 300000;
  // Largest body accepted, in bytes; 0: no limit. A larger announced length ends the transfer
  // before anything is stored, a larger body as soon as it passes the limit.
  uint64_t m_nMaxBodyBytes = 0;
};

// The two progress counters, owned by the caller (a dialog) and written by the transfer while
// it runs; the user-interface thread reads them without a lock.
struct TransferProgress {
  std::atomic<uint32_t> m_nContentLength{0};  // announced Content-Length; 0 when missing or not
                                              // a number that fits 32 bits
  std::atomic<uint32_t> m_nReceived{0};       // body bytes received so far
};

class CHttpRequestSession {
 public:
  static constexpr const char* kAgent = "KV HTTP RequestSession";

  explicit CHttpRequestSession(TransferSettings settings);
  ~CHttpRequestSession();
  CHttpRequestSession(const CHttpRequestSession&) = delete;
  CHttpRequestSession& operator=(const CHttpRequestSession&) = delete;

  // Performs one request and returns its result:
  //  -1 at once, without any traffic, when outputPath is given and is shorter than 2
  //     characters or names an existing folder, when the URL cannot be parsed or is not http or
  //     https, or when a GET's data holds a blank or control character;
  //  -2 when connecting, sending or receiving fails: refused connection, a certificate that
  //     does not verify, a broken connection, no byte moving for one second (the connect,
  //     send and receive time-outs are all 1000 ms), the deadline of the settings passed, a
  //     body over the size limit of the settings, or a redirect that is refused (more than 5,
  //     to a scheme other than http or https, or from https to plain http);
  //  -3 for a final status other than 200 (no body is read, no file is created);
  //  -5 when the output file cannot be created, -4 when writing a piece to it fails; both after
  //     the file-error message naming the file and the cause;
  //   0 when the whole body was read (and stored in outputPath when given, replacing a file
  //     there; an empty body gives an empty file).
  // useGet non-zero sends GET with data (may be null or empty) appended to the URL's object as
  // "?" + data; zero sends POST with data as an application/x-www-form-urlencoded body. data is
  // sent exactly as passed. Redirects are followed (up to 5). user and password (may be null)
  // answer the server's authentication challenge, only over https or to a loopback host (see
  // CredentialsMayTravelTo) and only to the host of url, never to one a redirect leads to; they
  // are never logged or put into the URL. While the output file is being received it is
  // removed when the process is ended by SIGINT, SIGTERM or SIGHUP. On any result other than 0
  // a regular file at outputPath is deleted, also one that an earlier transfer left.
  // progress (may be null) is zeroed first and then written as the body arrives; nothing but
  // the end of the body decides completion (the received count is not compared with the
  // announced length).
  TransferResult Request(const char* url, int useGet, const char* data, const char* user,
                         const char* password, const char* outputPath, TransferProgress* progress);

  // The same as Request with GET, no data and no output file, but the body is kept in *body
  // (emptied first, and again on any result other than 0). Nothing is written anywhere.
  TransferResult Fetch(const char* url, const char* user, const char* password, std::string* body,
                       TransferProgress* progress);

  // Ends the session. Nothing is kept between requests, so this only clears LastError.
  void Close();

  // Why the last request did not give 0, in one line for the command line (the status received
  // or the connection's own error text); empty after a success. Never holds the credentials.
  const std::string& LastError() const { return m_strLastError; }

  // The URL the last request ended at, after any redirects, without user name and password;
  // empty when it was refused before any traffic.
  const std::string& FinalUrl() const { return m_strFinalUrl; }

 private:
  TransferResult Perform(const char* url, bool get, const char* data, const char* user,
                         const char* password, const char* outputPath, std::string* body,
                         TransferProgress* progress);

  TransferSettings m_settings;
  std::string m_strLastError;
  std::string m_strFinalUrl;
};

// Creates a session, runs Request with GET and no data on progress, closes the session and
// returns the result unchanged. *why (optional) receives LastError, *finalUrl (optional)
// FinalUrl.
TransferResult DownloadFile(const TransferSettings& settings, const char* url, const char* user,
                            const char* password, const char* outputPath,
                            TransferProgress* progress, std::string* why = nullptr,
                            std::string* finalUrl = nullptr);

// The same with Fetch: the body goes to *body, nothing is written.
TransferResult DownloadToMemory(const TransferSettings& settings, const char* url, const char* user,
                                const char* password, std::string* body, TransferProgress* progress,
                                std::string* why = nullptr, std::string* finalUrl = nullptr);

}  // namespace update
