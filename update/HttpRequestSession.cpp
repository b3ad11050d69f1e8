#include "update/HttpRequestSession.h"

#include <curl/curl.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <memory>
#include <mutex>
#include <new>
#include <optional>
#include <thread>
#include <utility>

#include "platform/Translate.h"
#include "update/RemoveOnSignal.h"
#include "update/UrlPolicy.h"

namespace update {

namespace {

using Clock = std::chrono::steady_clock;

constexpr long kTimeoutMs = 1000;    // connect, receive, send, data-send, data-receive
constexpr size_t kPieceSize = 1023;  // bytes written to the file at a time
constexpr int kPollMs = 50;          // how often an idle transfer looks at its clock
constexpr long kMaxRedirects = 5;

void InitCurlOnce() {
  static std::once_flag once;
  std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

struct CurlEasyDeleter {
  void operator()(CURL* h) const { curl_easy_cleanup(h); }
};
struct CurlMultiDeleter {
  void operator()(CURLM* h) const { curl_multi_cleanup(h); }
};
struct CurlUrlDeleter {
  void operator()(CURLU* h) const { curl_url_cleanup(h); }
};
struct CurlSlistDeleter {
  void operator()(curl_slist* l) const { curl_slist_free_all(l); }
};
struct CurlFreeDeleter {
  void operator()(char* p) const { curl_free(p); }
};
using CurlText = std::unique_ptr<char, CurlFreeDeleter>;

// The cause of a file error in the user's words.
std::string FileErrorCause(int err) {
  switch (err) {
    case ENOENT:
      return "フォルダが見つかりません。";
    case ENOTDIR:
      return "パスの途中にフォルダでないものがあります。";
    case EISDIR:
      return "同じ名前のフォルダがあります。";
    case EACCES:
    case EPERM:
      return "アクセスが拒否されました。";
    case EROFS:
      return "書き込み禁止の場所です。";
    case ENOSPC:
      return "ディスクの空き容量が不足しています。";
    case EFBIG:
      return "ファイルが大きすぎます。";
    case ENAMETOOLONG:
      return "パスが長すぎます。";
    default:
      return std::string(std::strerror(err)) + "。";
  }
}

// What one transfer keeps while libcurl calls back.
struct Transfer {
  CURL* easy = nullptr;
  const char* outputPath = nullptr;
  TransferProgress* progress = nullptr;
  int fd = -1;
  std::string* memory = nullptr;     // receives the body instead of a file when not null
  uint64_t maxBytes = 0;             // size limit of the body; 0: none
  uint64_t bodyBytes = 0;            // body bytes accepted so far (the counter has only 32 bits)
  bool credentialsWithheld = false;  // given, but not for this URL (plain http, not loopback)
  bool sawHttps = false;             // a request of this transfer went over https
  long status = 0;                   // status of the final answer
  int redirects = 0;                 // redirects followed so far
  long headStatus = 0;               // status of the response head being received
  bool headLocation = false;         // that head names a Location
  bool bodyStarted = false;
  std::optional<TransferCode> failure;  // Network to Create, taken by a callback
  std::string why;
  std::string fileError;         // the file-error message of Write and Create
  int64_t announcedLength = -1;  // Content-Length of the latest response head, -1 when none
  Clock::time_point lastActivity = Clock::now();
  curl_off_t lastUpload = 0;

  void TakeFileError(const char* what, int err) {
    fileError = std::string("ファイル「") + outputPath + "」" + what + "\n" + FileErrorCause(err);
  }

  // The head of a 200 answer is complete: create the file and reset the counters. False (with
  // the failure taken) when the status is not 200 or the file cannot be created.
  bool BeginBody() {
    bodyStarted = true;
    curl_easy_getinfo(easy, CURLINFO_RESPONSE_CODE, &status);
    if (status != 200) {
      failure = TransferCode::Status;
      why = platform::Tr("the server answered with status %1", std::to_string(status));
      if (status == 401 && credentialsWithheld) {
        why = platform::Tr(
            "%1; the credentials were not sent, because they go only over https "
            "(or to a server on this machine)",
            why);
      }
      return false;
    }
    if (maxBytes > 0 && announcedLength >= 0 && static_cast<uint64_t>(announcedLength) > maxBytes) {
      failure = TransferCode::Network;
      why = platform::Tr("the server announces %1 bytes, more than the %2 this download may have",
                         std::to_string(announcedLength), std::to_string(maxBytes));
      return false;
    }
    if (memory) memory->clear();
    if (outputPath) {
      // A link in the download's place is replaced, never written through: what it points
      // at may be anybody's file.
      const int flags = O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOFOLLOW;
      fd = open(outputPath, flags, 0644);
      if (fd < 0 && errno == ELOOP && unlink(outputPath) == 0) fd = open(outputPath, flags, 0644);
      if (fd < 0) {
        const int err = errno;
        failure = TransferCode::Create;
        why = platform::Tr("%1: cannot be created: %2", outputPath, std::strerror(err));
        TakeFileError("を作成できませんでした。", err);
        return false;
      }
    }
    if (progress) {
      progress->received = 0;
      const bool fits = announcedLength >= 0 && announcedLength <= int64_t{UINT32_MAX};
      progress->contentLength = fits ? static_cast<uint32_t>(announcedLength) : 0u;
    }
    return true;
  }

  // Writes one piece whole. False (with Write taken) when the file refuses it.
  bool WritePiece(const char* p, size_t n) {
    while (n > 0) {
      const ssize_t w = write(fd, p, n);
      if (w < 0 && errno == EINTR) continue;
      if (w <= 0) {
        const int err = w < 0 ? errno : ENOSPC;
        failure = TransferCode::Write;
        why = platform::Tr("%1: cannot be written: %2", outputPath, std::strerror(err));
        TakeFileError("への書き込み中にエラーが発生しました。", err);
        return false;
      }
      p += w;
      n -= static_cast<size_t>(w);
    }
    return true;
  }

  bool CloseFile() {
    if (fd < 0) return true;
    const int rc = close(fd);
    fd = -1;
    if (rc != 0 && !failure) {
      // A file whose last bytes never reached the disk is not a complete download.
      const int err = errno;
      failure = TransferCode::Write;
      why = platform::Tr("%1: cannot be written: %2", outputPath, std::strerror(err));
      TakeFileError("への書き込み中にエラーが発生しました。", err);
      return false;
    }
    return true;
  }
};

size_t OnBody(char* data, size_t size, size_t count, void* user) {
  auto& t = *static_cast<Transfer*>(user);
  t.lastActivity = Clock::now();
  const size_t n = size * count;
  if (!t.bodyStarted && !t.BeginBody()) return 0;  // abort: nothing of this body is read
  if (t.maxBytes > 0 && n > t.maxBytes - t.bodyBytes) {
    // An endless or oversized answer ends here, before it fills the disk or the memory.
    t.failure = TransferCode::Network;
    t.why = platform::Tr("the answer is larger than %1 bytes, the most this download may have",
                         std::to_string(t.maxBytes));
    return 0;
  }
  t.bodyBytes += n;
  if (t.memory) {
    try {
      t.memory->append(data, n);
    } catch (const std::bad_alloc&) {
      t.failure = TransferCode::Network;
      t.why = platform::Tr("not enough memory for the answer");
      return 0;
    }
  }
  for (size_t off = 0; off < n; off += kPieceSize) {
    const size_t piece = n - off < kPieceSize ? n - off : kPieceSize;
    const bool written = t.fd < 0 || t.WritePiece(data + off, piece);
    // The piece counts as received even when its write failed.
    if (t.progress) t.progress->received += static_cast<uint32_t>(piece);
    if (!written) return 0;
  }
  return n;
}

// Parses the digits of a Content-Length value; -1 when it is not a plain number.
int64_t ParseLength(std::string_view v) {
  while (!v.empty() && (v.front() == ' ' || v.front() == '\t')) v.remove_prefix(1);
  while (!v.empty() &&
         (v.back() == ' ' || v.back() == '\t' || v.back() == '\r' || v.back() == '\n')) {
    v.remove_suffix(1);
  }
  if (v.empty() || v.size() > 18) return -1;
  int64_t n = 0;
  for (char c : v) {
    if (c < '0' || c > '9') return -1;
    n = n * 10 + (c - '0');
  }
  return n;
}

bool StartsWithNoCase(std::string_view s, std::string_view prefix) {
  if (s.size() < prefix.size()) return false;
  for (size_t i = 0; i < prefix.size(); ++i) {
    char c = s[i];
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    if (c != prefix[i]) return false;
  }
  return true;
}

size_t OnHeader(char* data, size_t size, size_t count, void* user) {
  auto& t = *static_cast<Transfer*>(user);
  t.lastActivity = Clock::now();
  const size_t n = size * count;
  const std::string_view line(data, n);
  // Each response head (a redirect, an authentication challenge, then the answer) starts anew.
  if (StartsWithNoCase(line, "http/")) {
    t.announcedLength = -1;
    t.headLocation = false;
    const size_t blank = line.find(' ');
    t.headStatus = blank == std::string_view::npos ? 0 : ParseLength(line.substr(blank, 4));
  } else if (StartsWithNoCase(line, "content-length:")) {
    t.announcedLength = ParseLength(line.substr(15));
  } else if (StartsWithNoCase(line, "location:")) {
    t.headLocation = true;
  } else if (line == "\r\n" || line == "\n") {
    // The end of a head. libcurl counts its authentication reloads as redirects too, so the
    // redirects are counted here: those that will be followed.
    const long st = t.headStatus;
    const bool redirect =
        t.headLocation && (st == 301 || st == 302 || st == 303 || st == 307 || st == 308);
    if (redirect && ++t.redirects > kMaxRedirects) {
      t.failure = TransferCode::Network;
      t.why =
          platform::Tr("the server redirected more than %1 times", std::to_string(kMaxRedirects));
      return 0;
    }
  }
  return n;
}

int OnProgress(void* user, curl_off_t, curl_off_t, curl_off_t, curl_off_t ulnow) {
  auto& t = *static_cast<Transfer*>(user);
  if (ulnow != t.lastUpload) {
    t.lastUpload = ulnow;
    t.lastActivity = Clock::now();
  }
  return 0;
}

// Called before each request goes out, the first and every one a redirect or an
// authentication challenge brings: a transfer that went over https never goes on over plain
// http.
int OnPrereq(void* user, char*, char*, int, int) {
  auto& t = *static_cast<Transfer*>(user);
  char* url = nullptr;
  curl_easy_getinfo(t.easy, CURLINFO_EFFECTIVE_URL, &url);
  const bool https = url && StartsWithNoCase(url, "https:");
  if (t.sawHttps && !https) {
    t.failure = TransferCode::Network;
    t.why = platform::Tr("the server redirected from https to plain http (%1), which is refused",
                         UrlForDisplay(url ? url : ""));
    return CURL_PREREQFUNC_ABORT;
  }
  if (https) t.sawHttps = true;
  return CURL_PREREQFUNC_OK;
}

std::string Duration(long ms) {
  if (ms % 1000 == 0) return std::to_string(ms / 1000) + " s";
  return std::to_string(ms) + " ms";
}

// Host and port of url ("h:443"), the scheme's port when none is given; empty when it cannot
// be parsed.
std::string HostAndPort(const char* url) {
  std::unique_ptr<CURLU, CurlUrlDeleter> u(curl_url());
  if (!u || !url || curl_url_set(u.get(), CURLUPART_URL, url, 0) != CURLUE_OK) return {};
  char* host = nullptr;
  char* port = nullptr;
  if (curl_url_get(u.get(), CURLUPART_HOST, &host, 0) != CURLUE_OK) return {};
  const CurlText h(host);
  if (curl_url_get(u.get(), CURLUPART_PORT, &port, CURLU_DEFAULT_PORT) != CURLUE_OK) return {};
  const CurlText p(port);
  return std::string(h.get()) + ":" + p.get();
}

bool IsFolder(const char* path) {
  struct stat st {};
  return stat(path, &st) == 0 && S_ISDIR(st.st_mode);
}

// A query appended to the URL must not be able to change the request line.
bool IsSafeQuery(std::string_view data) {
  for (unsigned char c : data) {
    if (c <= 0x20 || c == 0x7F) return false;
  }
  return true;
}

// Parses url and forms the URL actually requested. False when it cannot be parsed, its scheme
// is neither http nor https or the data cannot go into a query.
bool FormUrl(const char* url, bool get, std::string_view data, std::string* out, std::string* why) {
  std::unique_ptr<CURLU, CurlUrlDeleter> u(curl_url());
  if (!u || curl_url_set(u.get(), CURLUPART_URL, url, 0) != CURLUE_OK) {
    *why = platform::Tr("the address cannot be parsed as a URL");
    return false;
  }
  char* raw = nullptr;
  if (curl_url_get(u.get(), CURLUPART_SCHEME, &raw, 0) != CURLUE_OK) {
    *why = platform::Tr("the address has no scheme");
    return false;
  }
  const CurlText scheme(raw);
  if (std::strcmp(scheme.get(), "http") != 0 && std::strcmp(scheme.get(), "https") != 0) {
    *why = platform::Tr("the scheme %1 is not http or https", scheme.get());
    return false;
  }
  if (get && !data.empty()) {
    if (!IsSafeQuery(data)) {
      *why = platform::Tr("the request data hold a blank or control character");
      return false;
    }
    std::string query(data);
    raw = nullptr;
    if (curl_url_get(u.get(), CURLUPART_QUERY, &raw, 0) == CURLUE_OK) {
      // The object is taken whole and "?" + data appended to it.
      const CurlText old(raw);
      query = std::string(old.get()) + "?" + query;
    }
    if (curl_url_set(u.get(), CURLUPART_QUERY, query.c_str(), 0) != CURLUE_OK) {
      *why = platform::Tr("the request data cannot form a query");
      return false;
    }
  }
  raw = nullptr;
  if (curl_url_get(u.get(), CURLUPART_URL, &raw, 0) != CURLUE_OK) {
    *why = platform::Tr("the address cannot be parsed as a URL");
    return false;
  }
  const CurlText full(raw);
  *out = full.get();
  return true;
}

// Deletes what a failed transfer leaves at the path, never anything but a regular file.
void RemoveOutput(const char* path) {
  struct stat st {};
  if (lstat(path, &st) == 0 && S_ISREG(st.st_mode)) unlink(path);
}

}  // namespace

CHttpRequestSession::CHttpRequestSession(TransferSettings settings)
    : settings_(std::move(settings)) {
  InitCurlOnce();
}

CHttpRequestSession::~CHttpRequestSession() = default;

void CHttpRequestSession::Close() {}

TransferResult CHttpRequestSession::Request(const char* url, RequestMethod method, const char* data,
                                            const char* user, const char* password,
                                            const char* outputPath, TransferProgress* progress) {
  return Perform(url, method == RequestMethod::Get, data, user, password, outputPath, nullptr,
                 progress);
}

TransferBody CHttpRequestSession::Fetch(const char* url, const char* user, const char* password,
                                        TransferProgress* progress) {
  std::string body;
  TransferResult r = Perform(url, true, nullptr, user, password, nullptr, &body, progress);
  if (!r) return std::move(r).error();
  return body;
}

TransferResult CHttpRequestSession::Perform(const char* url, bool get, const char* data,
                                            const char* user, const char* password,
                                            const char* outputPath, std::string* memory,
                                            TransferProgress* progress) {
  finalUrl_.clear();
  if (progress) {
    progress->contentLength = 0;
    progress->received = 0;
  }
  if (outputPath && (std::strlen(outputPath) < 2 || IsFolder(outputPath))) {
    return TransferFail(
        TransferCode::BadArgument,
        platform::Tr("the output path \"%1\" is too short or a folder", outputPath));
  }
  const std::string_view body = data ? data : "";
  std::string target;
  std::string refused;
  if (!url || !FormUrl(url, get, body, &target, &refused)) {
    if (!url) refused = platform::Tr("no address given");
    return TransferFail(TransferCode::BadArgument, std::move(refused));
  }

  Transfer t;
  t.outputPath = outputPath;
  t.memory = memory;
  t.maxBytes = settings_.maxBodyBytes;
  t.progress = progress;
  const bool hasCredentials = (user && *user) || (password && *password);
  const bool sendCredentials = hasCredentials && CredentialsMayTravelTo(target);
  t.credentialsWithheld = hasCredentials && !sendCredentials;
  // A file being received does not outlive an interrupted process.
  std::optional<RemoveOnSignal> removeOnSignal;
  if (outputPath) removeOnSignal.emplace(outputPath);
  std::optional<TransferCode> result;
  {
    std::unique_ptr<CURL, CurlEasyDeleter> easy(curl_easy_init());
    std::unique_ptr<CURLM, CurlMultiDeleter> multi(curl_multi_init());
    std::unique_ptr<curl_slist, CurlSlistDeleter> headers;
    const auto addHeader = [&headers](const char* h) {
      curl_slist* l = curl_slist_append(headers.get(), h);
      if (l) {
        (void)headers.release();
        headers.reset(l);
      }
    };
    char errorText[CURL_ERROR_SIZE] = {};
    if (!easy || !multi) {
      t.why = platform::Tr("the HTTP client could not be started");
      result = TransferCode::Network;
    } else {
      CURL* h = easy.get();
      t.easy = h;
      curl_easy_setopt(h, CURLOPT_URL, target.c_str());
      curl_easy_setopt(h, CURLOPT_PROTOCOLS_STR, "http,https");
      curl_easy_setopt(h, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
      // Redirects are followed as the platform's own transfer did, within bounds; credentials
      // go only to the original host (libcurl's default, never widened).
      curl_easy_setopt(h, CURLOPT_FOLLOWLOCATION, 1L);
      // A backstop only: the redirects themselves are counted by OnHeader.
      curl_easy_setopt(h, CURLOPT_MAXREDIRS, 2 * kMaxRedirects + 2);
      curl_easy_setopt(h, CURLOPT_PREREQFUNCTION, OnPrereq);
      curl_easy_setopt(h, CURLOPT_PREREQDATA, &t);
      curl_easy_setopt(h, CURLOPT_USERAGENT, kAgent);
      curl_easy_setopt(h, CURLOPT_HTTP_VERSION, static_cast<long>(CURL_HTTP_VERSION_1_1));
      curl_easy_setopt(h, CURLOPT_NOSIGNAL, 1L);
      curl_easy_setopt(h, CURLOPT_ERRORBUFFER, errorText);
      curl_easy_setopt(h, CURLOPT_CONNECTTIMEOUT_MS, kTimeoutMs);
      curl_easy_setopt(h, CURLOPT_BUFFERSIZE, 1024L);
      curl_easy_setopt(h, CURLOPT_SSL_VERIFYPEER, 1L);
      curl_easy_setopt(h, CURLOPT_SSL_VERIFYHOST, 2L);
      if (!settings_.caBundle.empty()) {
        curl_easy_setopt(h, CURLOPT_CAINFO, settings_.caBundle.c_str());
      }
      // Always from the server, never from or into a cache.
      addHeader("Cache-Control: no-cache");
      addHeader("Pragma: no-cache");
      if (get) {
        curl_easy_setopt(h, CURLOPT_HTTPGET, 1L);
      } else {
        addHeader("Content-Type: application/x-www-form-urlencoded");
        addHeader("Expect:");
        curl_easy_setopt(h, CURLOPT_POST, 1L);
        curl_easy_setopt(h, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(body.size()));
        curl_easy_setopt(h, CURLOPT_COPYPOSTFIELDS, body.data());
      }
      curl_easy_setopt(h, CURLOPT_HTTPHEADER, headers.get());
      if (sendCredentials) {
        curl_easy_setopt(h, CURLOPT_USERNAME, user ? user : "");
        curl_easy_setopt(h, CURLOPT_PASSWORD, password ? password : "");
        // More than one method: the credentials go out only to answer a challenge.
        curl_easy_setopt(h, CURLOPT_HTTPAUTH, CURLAUTH_BASIC | CURLAUTH_DIGEST);
      }
      curl_easy_setopt(h, CURLOPT_WRITEFUNCTION, OnBody);
      curl_easy_setopt(h, CURLOPT_WRITEDATA, &t);
      curl_easy_setopt(h, CURLOPT_HEADERFUNCTION, OnHeader);
      curl_easy_setopt(h, CURLOPT_HEADERDATA, &t);
      curl_easy_setopt(h, CURLOPT_XFERINFOFUNCTION, OnProgress);
      curl_easy_setopt(h, CURLOPT_XFERINFODATA, &t);
      curl_easy_setopt(h, CURLOPT_NOPROGRESS, 0L);

      CURLcode code = CURLE_OK;
      bool stalled = false;
      bool pastDeadline = false;
      curl_multi_add_handle(multi.get(), h);
      t.lastActivity = Clock::now();
      const Clock::time_point deadline =
          t.lastActivity + std::chrono::milliseconds(settings_.deadlineMs);
      for (;;) {
        int running = 0;
        if (curl_multi_perform(multi.get(), &running) != CURLM_OK) {
          code = CURLE_FAILED_INIT;
          break;
        }
        if (running == 0) {
          int left = 0;
          while (CURLMsg* msg = curl_multi_info_read(multi.get(), &left)) {
            if (msg->msg == CURLMSG_DONE) code = msg->data.result;
          }
          break;
        }
        // The receive and send time-outs: one second without a byte moving either way.
        if (Clock::now() - t.lastActivity > std::chrono::milliseconds(kTimeoutMs)) {
          stalled = true;
          break;
        }
        // The overall bound: a server that trickles keeps the idle time-outs from ending it.
        if (settings_.deadlineMs > 0 && Clock::now() >= deadline) {
          pastDeadline = true;
          break;
        }
        curl_multi_poll(multi.get(), nullptr, 0, kPollMs, nullptr);
      }
      curl_multi_remove_handle(multi.get(), h);
      char* effective = nullptr;
      if (curl_easy_getinfo(h, CURLINFO_EFFECTIVE_URL, &effective) == CURLE_OK && effective) {
        finalUrl_ = UrlForDisplay(effective);
      }

      if (t.failure) {
        result = t.failure;
      } else if (stalled) {
        result = TransferCode::Network;
        t.why = platform::Tr("the server sent nothing for one second (time-out)");
      } else if (pastDeadline) {
        result = TransferCode::Network;
        t.why = platform::Tr("the transfer did not complete within %1 (its deadline)",
                             Duration(settings_.deadlineMs));
      } else if (code != CURLE_OK) {
        result = TransferCode::Network;
        t.why = errorText[0] ? errorText : curl_easy_strerror(code);
      } else if (!t.bodyStarted && !t.BeginBody()) {
        // An answer without a body: the status decides, an empty file is still made.
        result = t.failure;
      }
      if (result == TransferCode::Status && t.redirects > 0) {
        t.why = platform::Tr("%1 at %2", t.why, finalUrl_);
        if (t.status == 401 && sendCredentials &&
            HostAndPort(effective) != HostAndPort(target.c_str())) {
          t.why = platform::Tr(
              "%1; the credentials were not sent, because they go only to the host first asked",
              t.why);
        }
      }
    }
    // The output file is closed first, then the request and the connection (the handles at
    // the end of this block); a failed close makes the download incomplete.
    if (!t.CloseFile() && !result) result = t.failure;
  }
  if (result) {
    if (outputPath) RemoveOutput(outputPath);
    if (memory) memory->clear();
  }
  removeOnSignal.reset();
  // Every transfer that went as far as the network ends with a pause of just over 10 ms.
  std::this_thread::sleep_for(std::chrono::milliseconds(11));
  if (result) return TransferFail(*result, std::move(t.why), std::move(t.fileError));
  return {};
}

TransferResult DownloadFile(const TransferSettings& settings, const char* url, const char* user,
                            const char* password, const char* outputPath,
                            TransferProgress* progress, std::string* finalUrl) {
  CHttpRequestSession session(settings);
  TransferResult r =
      session.Request(url, RequestMethod::Get, nullptr, user, password, outputPath, progress);
  if (finalUrl) *finalUrl = session.FinalUrl();
  session.Close();
  return r;
}

TransferBody DownloadToMemory(const TransferSettings& settings, const char* url, const char* user,
                              const char* password, TransferProgress* progress,
                              std::string* finalUrl) {
  CHttpRequestSession session(settings);
  TransferBody r = session.Fetch(url, user, password, progress);
  if (finalUrl) *finalUrl = session.FinalUrl();
  session.Close();
  return r;
}

}  // namespace update
