// A real HTTP or HTTPS server on 127.0.0.1 for the tests (tests/update/local_server.py as a
// child process), and self-signed certificates made with openssl at test time.
#pragma once

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/Process.h"
#include "support/FixturePaths.h"
#include "support/TestSupport.h"

extern char** environ;

namespace updatetest {

// Every test here talks to 127.0.0.1 only, never through a proxy.
inline void KeepOffProxies() {
  setenv("NO_PROXY", "127.0.0.1,localhost", 1);
  setenv("no_proxy", "127.0.0.1,localhost", 1);
}

struct Certificate {
  std::string cert;
  std::string key;
};

// A self-signed certificate for the given subject alternative name ("IP:127.0.0.1").
inline Certificate MakeCertificate(const std::string& dir, const std::string& name,
                                   const std::string& altName) {
  Certificate c{dir + "/" + name + ".crt", dir + "/" + name + ".key"};
  const platform::Result<platform::ProgramEnd> r = platform::SpawnAndWait(
      {"openssl", "req", "-x509", "-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:prime256v1",
       "-nodes", "-batch", "-days", "2", "-subj", "/CN=" + name, "-addext",
       "subjectAltName=" + altName, "-keyout", c.key, "-out", c.cert});
  if (!r.ok() || r->exitCode != 0) throw std::runtime_error("openssl could not make " + name);
  return c;
}

class LocalServer {
 public:
  struct Options {
    std::string root;  // folder whose files are served; empty: none
    std::string cert;  // with key: serve HTTPS
    std::string key;
    std::string auth;  // user:password that /auth/ paths want
  };

  explicit LocalServer(const Options& opt) : tls_(!opt.cert.empty()) {
    KeepOffProxies();
    log_ = dir_.File("requests.log");
    std::vector<std::string> args = {
        "python3", testsupport::SourceDir() + "/tests/update/local_server.py", "--log", log_};
    if (!opt.root.empty()) args.insert(args.end(), {"--root", opt.root});
    if (tls_) args.insert(args.end(), {"--cert", opt.cert, "--key", opt.key});
    int in[2];
    int out[2];
    if (pipe2(in, O_CLOEXEC) != 0 || pipe2(out, O_CLOEXEC) != 0) throw std::runtime_error("pipe");
    posix_spawn_file_actions_t fa;
    posix_spawn_file_actions_init(&fa);
    posix_spawn_file_actions_adddup2(&fa, in[0], 0);
    posix_spawn_file_actions_adddup2(&fa, out[1], 1);
    posix_spawn_file_actions_addclose(&fa, in[1]);
    posix_spawn_file_actions_addclose(&fa, out[0]);
    std::vector<std::string> env;
    for (char** e = environ; *e; ++e) env.emplace_back(*e);
    // The expected credentials go through the environment, never the command line.
    env.push_back("LOCAL_SERVER_AUTH=" + opt.auth);
    std::vector<char*> argv;
    for (std::string& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    std::vector<char*> envp;
    for (std::string& e : env) envp.push_back(e.data());
    envp.push_back(nullptr);
    const int rc = posix_spawnp(&pid_, "python3", &fa, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&fa);
    close(in[0]);
    close(out[1]);
    stdin_ = in[1];
    if (rc != 0) {
      close(out[0]);
      throw std::runtime_error("python3 could not be started");
    }
    FILE* f = fdopen(out[0], "r");
    char line[64] = {};
    const bool got = f && std::fgets(line, sizeof line, f) != nullptr;
    if (f) std::fclose(f);
    if (!got || std::sscanf(line, "PORT %d", &port_) != 1) {
      throw std::runtime_error("the local server did not start");
    }
  }

  ~LocalServer() {
    close(stdin_);  // the server ends when its input closes
    kill(pid_, SIGTERM);
    int status = 0;
    waitpid(pid_, &status, 0);
  }
  LocalServer(const LocalServer&) = delete;
  LocalServer& operator=(const LocalServer&) = delete;

  int Port() const { return port_; }
  std::string Base() const {
    return std::string(tls_ ? "https" : "http") + "://127.0.0.1:" + std::to_string(port_);
  }
  std::string Url(const std::string& target) const { return Base() + target; }

  // How many requests the server received whose target begins with prefix.
  int Hits(const std::string& prefix) const { return Count(prefix, false); }
  // How many of them carried credentials (an Authorization header).
  int CredentialedHits(const std::string& prefix) const { return Count(prefix, true); }

 private:
  int Count(const std::string& prefix, bool credentialedOnly) const {
    std::ifstream in(log_);
    std::string line;
    int n = 0;
    while (std::getline(in, line)) {
      std::istringstream fields(line);
      std::string method;
      std::string target;
      std::string auth;
      if (!(fields >> method >> target >> auth)) continue;
      if (target.compare(0, prefix.size(), prefix) != 0) continue;
      if (!credentialedOnly || auth == "auth") ++n;
    }
    return n;
  }

  testsupport::TempDir dir_;
  std::string log_;
  bool tls_;
  pid_t pid_ = -1;
  int stdin_ = -1;
  int port_ = 0;
};

}  // namespace updatetest
